#include "plugins/group/orders/uGroupReports.h"

#include <QTimer>
#include <cstring>
#include <exception>

#include "platform/core/TextCodec.h"
#include "plugins/group/uSDK.h"
#include "tradelink/reports/uReportAnswers.h"
#include "tradelink/threads/uCommThread.h"

namespace basketplug {

namespace {

// The host's builder reads every field the same way; the plug-in shows the
// long direction and open/close texts.
template <typename Record>
void longTexts(TBizUnpacker& reader, Record& r) {
  platform::writeFixed(r.bs_name,
                       TBusinessToolKit::BuySellText(reader.FieldByName("entrust_bs")->AsString()));
  platform::writeFixed(r.direction_name,
                       TBusinessToolKit::OpenCloseText(reader.FieldByName("futures_direction")->AsString()));
}

template <typename Record, typename Build>
std::optional<Record> readReport(TBizUnpacker& reader, Build build) {
  try {
    if (reader.GetRowCount() <= 0) return std::nullopt;
    reader.First();
    Record r;
    build(reader, r);
    longTexts(reader, r);
    return r;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<TEntrustReportRecord> ReadEntrustReport(TBizUnpacker& reader) {
  return readReport<TEntrustReportRecord>(reader, &fxdesk::BuildEntrustReportRecord);
}

std::optional<TBusinessReportRecord> ReadBusinessReport(TBizUnpacker& reader) {
  return readReport<TBusinessReportRecord>(reader, &fxdesk::BuildBusinessReportRecord);
}

void TReportHandOver::ProcessReport(const TQueueNode& node) {
  try {
    if (node.kind == qkEntrustReport &&
        node.length == static_cast<std::int32_t>(sizeof(TEntrustReportRecord))) {
      TEntrustReportRecord r;
      std::memcpy(&r, node.data.get(), sizeof r);
      ProcessEntrustReport(r);
    } else if (node.kind == qkBusinessReport &&
               node.length == static_cast<std::int32_t>(sizeof(TBusinessReportRecord))) {
      TBusinessReportRecord r;
      std::memcpy(&r, node.data.get(), sizeof r);
      ProcessBusinessReport(r);
    }
  } catch (...) {
    // This record's hand-over ends here; the next one is handled as usual.
  }
}

void TReportHandOver::ProcessEntrustReport(const TEntrustReportRecord& r) {
  Hand(r.entrust_status, OrderReportText(r), r.entrust_no, r.fund_account, std::nullopt, 0);
}

void TReportHandOver::ProcessBusinessReport(const TBusinessReportRecord& r) {
  Hand(r.entrust_status, FillReportText(r), r.entrust_no, r.fund_account, PlainNumber(r.business_amount),
       r.business_total_amount);
}

void TReportHandOver::Hand(char status, const std::string& text, std::int32_t entrustNo,
                           std::int32_t fundAccount, const std::optional<std::string>& filled,
                           std::int32_t filledTotal) {
  if (hooks_.codeBoxFilled && hooks_.codeBoxFilled()) ScheduleRecheck();
  // A state without a text writes no line; a refused order or cancel is
  // logged as a failure.
  if (!text.empty() && hooks_.orderLog) hooks_.orderLog(text, ReportLogLevel(status));
  if (hooks_.reportGrid) {
    if (platform::ui::StringGrid* grid = hooks_.reportGrid())
      UpdateEntrustByPush(*grid, entrustNo, filled, status, fundAccount, filledTotal);
  }
  if (hooks_.queryShowsFillsOrFunds && hooks_.queryShowsFillsOrFunds() && hooks_.requestRefresh)
    hooks_.requestRefresh();
  if (hooks_.playStatusSound) hooks_.playStatusSound(status);
}

void TReportHandOver::ScheduleRecheck() {
  if (recheckPending_) return;
  recheckPending_ = true;
  // After the hand-over returns: the real-back thread's synchronised call is
  // not held while the check runs, and a burst of reports checks once.
  QTimer::singleShot(0, this, [this] {
    recheckPending_ = false;
    if (hooks_.codeBoxFilled && hooks_.codeBoxFilled() && hooks_.recheckContract) hooks_.recheckContract();
  });
}

}  // namespace basketplug
