/*
 * Turns grid cells and pushed report records into decisions: whether an order or batch may be
 * cancelled, what a double-click on a position asks for, and how a report changes a row. Columns
 * are looked up by name and quantities pass through one lenient integer reader, so a missing
 * column or unreadable number leads to a default, not an error. Results go back as texts, flags or
 * small structs, and the caller shows or sends them. Only the query throttle remembers anything
 * between calls.
 */
#include "plugins/group/orders/uOrderRules.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/uSDK.h"
#include "tradelink/reports/uReportThreads.h"

namespace basketplug {

namespace {

std::int32_t wholeNumber(std::string_view text) {
  return platform::parseInt32(platform::trimBlanks(text)).value_or(0);
}

}  // namespace

bool IsCancellableStatus(std::string_view statusText) {
  static constexpr std::array<std::string_view, 5> kCancellable = {"未报", "待报", "已报", "部成", "撤废"};
  const std::string text = platform::trimBlanks(statusText);
  for (std::string_view s : kCancellable)
    if (text == s) return true;
  return false;
}

std::string BatchCancelRefusal(std::string_view entrustAmount, std::string_view businessAmount,
                               std::string_view cancelAmount) {
  const std::int32_t ordered = wholeNumber(entrustAmount);
  // Filled is tested before cancelled. Ordered 10, filled 6, cancelled 4 matches neither, so the
  // text is empty and the single orders decide.
  if (ordered == wholeNumber(businessAmount)) return "该笔委托状态为[已成],不可撤单！";
  if (ordered == wholeNumber(cancelAmount)) return "该笔委托状态为[已撤],不可撤单！";
  return {};
}

std::string OrderCancelRefusal(std::string_view statusText) {
  return "该笔委托状态为[" + std::string(statusText) + "],不可撤单！";
}

TCloseFromPosition CloseFromPosition(const platform::ui::StringGrid& hold, int col, int row,
                                     std::string_view account) {
  TCloseFromPosition out;
  const int codeCol = hold.columnByName("ContractCode");
  if (row < 1 || row >= hold.rowCount() || codeCol < 0) return out;
  // Tests the first data row, not the clicked one: a blank code there means no positions are
  // shown, and then not even the page is switched.
  if (platform::trimBlanks(hold.cell(codeCol, 1)).empty()) return out;
  out.switchPage = true;
  const int today = hold.columnByName("TodayOpen");
  // A negative col is refused first, because a column the grid lacks is also looked up as a
  // negative number and could compare equal.
  if (col < 0 ||
      (col != today && col != hold.columnByName("HisOpen") && col != hold.columnByName("TotalEnable")))
    return out;
  if (wholeNumber(hold.cell(col, row)) <= 0) return out;
  TClosePositionOrder order;
  order.account = std::string(account);
  order.contract = platform::trimBlanks(hold.cell(codeCol, row));
  const int exchCol = hold.columnByName("ExchType");
  order.exchType = exchCol >= 0 ? platform::trimBlanks(hold.cell(exchCol, row)) : std::string();
  const int bsCol = hold.columnByName("EntrustBS");
  const bool longPosition = bsCol >= 0 && platform::trimBlanks(hold.cell(bsCol, row)) == "买入";
  order.direction = longPosition ? "2 卖出" : "1 买入";
  // Only today's quantity on exchange type F3 closes today's lots; TotalEnable on F3, or TodayOpen
  // on another exchange, gives a plain close.
  order.closeToday = col == today && order.exchType == "F3";
  order.openClose = order.closeToday ? "4 平今仓" : "2 平仓";
  order.quantity = hold.cell(col, row);
  out.order = std::move(order);
  return out;
}

// The host's report texts, without its time stamp (the order-log line adds
// its own).
std::string OrderReportText(const TEntrustReportRecord& r) {
  return fxdesk::TRealBackProcessThread::OrderReportText(r, "");
}

std::string FillReportText(const TBusinessReportRecord& r) {
  if (r.entrust_status != '7' && r.entrust_status != '8') return {};
  return fxdesk::TRealBackProcessThread::FillReportText(r, "");
}

int ReportLogLevel(char entrustStatus) { return entrustStatus == '9' || entrustStatus == 'D' ? -1 : 1; }

bool UpdateEntrustByPush(platform::ui::StringGrid& grid, std::int32_t entrustNo,
                         const std::optional<std::string>& filledQuantity, char entrustStatus,
                         std::int32_t fundAccount, std::int32_t filledTotal) {
  const int noCol = grid.columnByName("EntrustNo");
  const int statusCol = grid.columnByName("Status");
  const int orderedCol = grid.columnByName("EntrustAmount");
  const int filledCol = grid.columnByName("RealAmount");
  const int accountCol = grid.columnByName("FundAccount");
  // Only the two key columns are required; the state and filled cells are each skipped when their
  // column is missing.
  if (noCol < 0 || accountCol < 0) return false;
  const std::string no = std::to_string(entrustNo);
  const std::string account = std::to_string(fundAccount);
  for (int row = 1; row < grid.rowCount(); ++row) {
    if (platform::trimBlanks(grid.cell(noCol, row)) != no ||
        platform::trimBlanks(grid.cell(accountCol, row)) != account)
      continue;
    // Noted before the batch update and put back after it has ended, so a push does not move the
    // user's selection.
    const int selected = grid.row();
    {
      platform::ui::StringGrid::UpdateBatch batch(grid);
      if (statusCol >= 0)
        grid.setCell(statusCol, row, TBusinessToolKit::EntrustStatusName(entrustStatus, "2006"));
      if (filledQuantity && filledCol >= 0) {
        // Ordered 10, shown 4, pushed 3: without a total the row becomes 7, and a push of 8 gives
        // 12, which is cut to 10. The sum is made in 64 bits so that two large quantities cannot
        // overflow.
        const std::int64_t filled = filledTotal > 0 ? std::int64_t{filledTotal}
                                                    : std::int64_t{wholeNumber(grid.cell(filledCol, row))} +
                                                          wholeNumber(*filledQuantity);
        const std::int32_t ordered = orderedCol >= 0 ? wholeNumber(grid.cell(orderedCol, row)) : 0;
        grid.setCell(
            filledCol, row,
            orderedCol >= 0 && ordered < filled ? grid.cell(orderedCol, row) : std::to_string(filled));
      }
    }
    if (selected > 0 && selected < grid.rowCount()) grid.setRow(selected);
    return true;
  }
  return false;
}

std::string HideFilter(bool hideCancelled, bool hideFilled) {
  return std::string(hideCancelled ? "1" : "") + (hideFilled ? "2" : "");
}

TQueryThrottle::TQueryThrottle(Tick tick)
    : tick_(tick ? std::move(tick) : Tick([] { return platform::tickCount(); })) {}

bool TQueryThrottle::Refuse() {
  const std::uint32_t now = tick_();
  // The first query passes whatever the tick is. A refusal leaves last_ alone, so a held key still
  // gets through: accepted at 1000, refused at 1249, accepted at 1250.
  if (any_ && platform::ticksSince(last_, now) < kMinInterval) return true;
  any_ = true;
  last_ = now;
  return false;
}

}  // namespace basketplug
