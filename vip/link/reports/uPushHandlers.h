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
struct TSessionRecord;

// Whether a report with this order status takes the order's row out of the
// pending-orders grid: only when the order can no longer change or be
// cancelled ("5" 部撤, "6" 已撤, "8" 已成, "9" 废单). An order waiting for its
// cancel ("3", "4"), partly filled ("7") or whose cancel was refused ("D")
// keeps its row.
bool PendingRowEnds(char status) noexcept;

// The order hint of a pushed order report (fxdesk's texts); stamp is
// "HH:MM:SS ZZZ ->". Empty for a status without a text. "3" and "4" only ask
// for the cancel: they say nothing until the back end reports the cancel
// done ("5", "6").
inline constexpr std::string_view kCancelDoneStatuses = "56";
std::string OrderReportText(const TEntrustReportRecord& report, std::string_view stamp);
// The order hint of a pushed fill with status "7" or "8"; empty otherwise.
std::string FillReportText(const TBusinessReportRecord& report, std::string_view stamp);

// Whether a report's fund account is the account of the session; an
// account that is no number owns none.
bool IsOwnReport(const TSessionRecord& session, std::int32_t reportFundAccount);

class TPushHandlers {
 public:
  explicit TPushHandlers(IMainWindowServices& main) : main_(main) {}

  // One queued item of the market-price thread (kind 0) or of the real-back
  // thread (kinds 2 and 3). A failure leaves as an exception, which the
  // thread writes to the application log and the status line.
  void HandleQuote(const TQueueNode& node);
  void HandleReport(const TQueueNode& node);

  void ShowQuote(const TQuoteRecord& quote);
  // Reports of another fund account are dropped and logged.
  void HandleEntrustReport(const TEntrustReportRecord& report, std::string_view stamp);
  void HandleBusinessReport(const TBusinessReportRecord& report, std::string_view stamp);

 private:
  bool Own(std::int32_t reportFundAccount, std::int32_t entrustNo);

  IMainWindowServices& main_;
};

}  // namespace vip
