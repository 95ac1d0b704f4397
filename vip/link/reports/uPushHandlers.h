#pragma once
// What the VIP main window does with a pushed quote and a pushed order or fill
// report, on the main thread: the handlers of the market-price and real-back
// threads (vip/link/threads/uRCThreadManager.h), and the rules they follow as
// free functions that the grids use too.

#include <cstdint>
#include <string>
#include <string_view>

#include "tradelink/threads/uCommThread.h"
#include "vip/link/records/uPushRecords.h"

namespace vip {

class IMainWindowServices;

// Whether a report takes the order's row out of the pending-orders grid. An
// order report does unless the order may still be cancelled from that grid
// (kStillCancellable: "0" 未报, "2" 已报, "7" 部成, "D" 撤废, the statuses the
// cancel-all list takes); one waiting for its cancel ("3", "4") or ended
// leaves. A fill does when the order's status after it is "5" (部撤) or "8"
// (已成).
inline constexpr std::string_view kStillCancellable = "027D";
bool PendingRowEnds(char status, bool fill) noexcept;

// The order hint of a pushed order report (fxdesk's texts, "撤单成功" for "3"
// to "6"); stamp is "HH:MM:SS ZZZ ->". Empty for a status without a text.
std::string OrderReportText(const TEntrustReportRecord& report, std::string_view stamp);
// The order hint of a pushed fill with status "7" or "8"; empty otherwise.
std::string FillReportText(const TBusinessReportRecord& report, std::string_view stamp);

class TPushHandlers {
 public:
  explicit TPushHandlers(IMainWindowServices& main) : main_(main) {}

  // One queued item of the market-price thread (kind 0) or of the real-back
  // thread (kinds 2 and 3). A failure leaves as an exception, which the
  // thread writes to the application log and the status line.
  void HandleQuote(const TQueueNode& node);
  void HandleReport(const TQueueNode& node);

  void ShowQuote(const TQuoteRecord& quote);
  // A report is taken by the fields of the edition's record alone: an order
  // report names no account and is the subscribed account's; a fill of
  // another fund account is dropped and logged.
  void HandleEntrustReport(const TEntrustReportRecord& report, std::string_view stamp);
  void HandleBusinessReport(const TBusinessReportRecord& report, std::string_view stamp);

 private:
  IMainWindowServices& main_;
};

}  // namespace vip
