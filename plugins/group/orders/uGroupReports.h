#pragma once
// Pushed order (644491) and fill (644492) reports of the clients' orders,
// turned into the plug-in's report records, and their hand-over on the main
// thread: the host's order log, the row of the visible order grid, a refresh
// of the query page, the re-check of the entry contract and the state's sound.

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plugins/group/orders/uOrderRules.h"
#include "tradelink/packets/BizPacket.h"

struct TQueueNode;

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

// The record of the report's first row; none when a field other than the
// six optional ones cannot be read (the report is then dropped).
std::optional<TEntrustReportRecord> ReadEntrustReport(TBizUnpacker& reader);
std::optional<TBusinessReportRecord> ReadBusinessReport(TBizUnpacker& reader);

// What the hand-over needs of the group window.
struct TReportHandOverHooks {
  // The host's order log (text, level -1 / 0 / 1).
  std::function<void(std::string_view text, int level)> orderLog;
  // The order grid a report updates on the active page; nullptr for none.
  std::function<platform::ui::StringGrid*()> reportGrid;
  // The query page shows fills or funds and positions.
  std::function<bool()> queryShowsFillsOrFunds;
  std::function<void()> requestRefresh;
  std::function<void(char status)> playStatusSound;
  // The entry panel's code box holds a contract.
  std::function<bool()> codeBoxFilled;
  // Checks the code box's contract again. Must not wait for the answer: it
  // runs once after a burst of reports, from the event loop.
  std::function<void()> recheckContract;
};

class TReportHandOver : public QObject {
 public:
  explicit TReportHandOver(TReportHandOverHooks hooks, QObject* parent = nullptr)
      : QObject(parent), hooks_(std::move(hooks)) {}

  // The real-back thread's hand-over of one queued record (main thread).
  // Records of another kind or length are skipped.
  void ProcessReport(const TQueueNode& node);
  void ProcessEntrustReport(const TEntrustReportRecord& r);
  void ProcessBusinessReport(const TBusinessReportRecord& r);
  bool RecheckPending() const { return recheckPending_; }

 private:
  void Hand(char status, const std::string& text, std::int32_t entrustNo, std::int32_t fundAccount,
            const std::optional<std::string>& filled, std::int32_t filledTotal);
  void ScheduleRecheck();

  TReportHandOverHooks hooks_;
  bool recheckPending_ = false;
};

}  // namespace basketplug
