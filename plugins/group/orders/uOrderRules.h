#pragma once
// Rules of the orders page that need no window: which order states may be
// cancelled, when a batch refuses a cancel, what a double-click in the
// positions grid turns into, the order-log texts of pushed reports and the
// level each carries, the row update a pushed report makes, the hide filter
// of the batch query and the rate limit of paged queries.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plugins/group/entry/uGroupEntryRules.h"  // PlainNumber
#include "tradelink/records/uReportRecords.h"

namespace platform::ui {
class StringGrid;
}

namespace basketplug {

// The plug-in's report records share the host's layouts; only the direction
// and open/close texts differ (the long forms "买入", " 平今仓" here).
using TEntrustReportRecord = fxdesk::TEntrustReportRecord;
using TBusinessReportRecord = fxdesk::TBusinessReportRecord;

// A client order whose status text ("未报", "待报", "已报", "部成", "撤废")
// may still be cancelled.
bool IsCancellableStatus(std::string_view statusText);

// A batch that cannot be cancelled at all: "该笔委托状态为[已成],不可撤单！"
// when every lot is filled, "...[已撤]..." when every lot is cancelled;
// empty otherwise. The cells are read as whole numbers, 0 when none.
std::string BatchCancelRefusal(std::string_view entrustAmount, std::string_view businessAmount,
                               std::string_view cancelAmount);
// The refusal of one client order in a state that cannot be cancelled.
std::string OrderCancelRefusal(std::string_view statusText);

// What a double-click in the positions grid asks of the entry panel.
struct TClosePositionOrder {
  std::string account;      // the client whose positions the grid shows
  std::string contract;     // trimmed contract code
  std::string exchType;     // trimmed exchange type
  std::string direction;    // "1 买入" or "2 卖出": the opposite of the position
  std::string openClose;    // "4 平今仓" or "2 平仓"
  bool closeToday = false;  // "4 平今仓" must be offered and chosen
  std::string quantity;     // the clicked cell's text
};
struct TCloseFromPosition {
  bool switchPage = false;                   // the orders page and single-client mode for `account`
  std::optional<TClosePositionOrder> order;  // only for a quantity above 0 in a quantity column
};
// The double-click at (col, row) of the positions grid for `account`.
TCloseFromPosition CloseFromPosition(const platform::ui::StringGrid& hold, int col, int row,
                                     std::string_view account);

// Order-log texts of pushed reports ("" when the state has none).
std::string OrderReportText(const TEntrustReportRecord& r);
std::string FillReportText(const TBusinessReportRecord& r);
// The host's order-log level of a report's line: a refused order ("9") or a
// refused cancel ("D") is a failure (-1); everything else a success (1).
int ReportLogLevel(char entrustStatus);

// Sets the state of the row showing that order of that client and, with a
// filled quantity, adds it to the row's filled lots (never beyond the ordered
// lots). A fill report's total of the order's filled lots (filledTotal above
// 0) replaces the row's figure instead: a refresh of the grid that already
// counted this fill is not counted twice. False when no row shows the order.
bool UpdateEntrustByPush(platform::ui::StringGrid& grid, std::int32_t entrustNo,
                         const std::optional<std::string>& filledQuantity, char entrustStatus,
                         std::int32_t fundAccount, std::int32_t filledTotal = 0);

// The hide filter of the batch query: "1" hides cancelled, "2" filled.
std::string HideFilter(bool hideCancelled, bool hideFilled);

// Paged queries at most once in 250 ms (unsigned tick difference).
class TQueryThrottle {
 public:
  using Tick = std::function<std::uint32_t()>;
  explicit TQueryThrottle(Tick tick = {});
  // True (refused) when less than 250 ms passed since the last accepted
  // query; otherwise notes now and lets it through.
  bool Refuse();
  static constexpr std::uint32_t kMinInterval = 250;
  static constexpr std::string_view kRefusedText = "您的查询频率太快了，请减慢按键速度！";

 private:
  Tick tick_;
  bool any_ = false;
  std::uint32_t last_ = 0;
};

}  // namespace basketplug
