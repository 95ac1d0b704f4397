#pragma once
// Rules of the order actions that need no widget: which orders may be
// cancelled, what the four cancel-all variants cancel, the checks of the
// amend, reverse-open and lock dialogs, the close-today split, the lock
// proposal, the quick-close pricing and row checks, and the quick-close
// option file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fxdesk {

// ---- orders

// The values of one row of an order grid, by column name.
struct TOrderRowValues {
  std::string Status;
  std::string EntrustNo;
  std::string ContractCode;
  std::string EntrustBS;
  std::string EntrustKP;
  std::string EntrustPrice;
  std::string EntrustAmount;
  std::string Hedge;
  std::string WeaveType;
  std::string EntrustProperty;
};

// The order statuses a cancel may be sent for: fxdesk's list below; the VIP
// edition passes its own.
using TStatusSet = std::span<const std::string_view>;
inline constexpr std::string_view kWithdrawableStates[] = {"未报", "待报", "已报", "部成", "撤废"};
// The trimmed status text is one of states.
bool IsWithdrawableStatus(std::string_view status, TStatusSet states = kWithdrawableStates);
// "委托状态为[" + status + "]时不可撤单！"
std::string NotWithdrawableText(std::string_view status);
// "真的要撤消委托号为[" + number + "]的委托单吗？"
std::string WithdrawQuestion(std::string_view entrustNo);

// What cancelling one row does.
struct TCancelOne {
  enum Kind { Nothing, Refuse, Cancel } kind = Nothing;
  std::string text;  // Refuse: the box text
  std::string entrustNo;
};
TCancelOne DecideCancelOne(const TOrderRowValues& row, TStatusSet states = kWithdrawableStates);

// The order number as a positive integer; nullopt when it is none.
std::optional<std::int32_t> EntrustNumberOf(std::string_view text);

// Cancel all, by the WithDrawAllType setting.
struct TCancelAllPlan {
  std::string question;                 // empty: no question for this type
  std::vector<std::string> entrustNos;  // the cancels to send, in order
  bool byContract = false;              // type 3: one cancel of every order
  bool selectedRow = false;             // type 2: cancel the selected row as Delete does
  // Rows whose order number is not a number: skipped, each "委托号[x]不是数字".
  std::vector<std::string> skipped;
};
std::string CancelAllQuestion(int type);
// Types 0 and 1 list the rows whose status is one of states: type 0 all of
// them in grid order, type 1 the one with the highest order number (the
// last one sent).
TCancelAllPlan PlanCancelAll(int type, const std::vector<TOrderRowValues>& rows,
                             TStatusSet states = kWithdrawableStates);

// The amend command's row check; empty when the row may be amended. An
// empty status is reported as "-" (nothing to do).
std::string AmendRowRefusal(const TOrderRowValues& row, TStatusSet states = kWithdrawableStates);

// ---- dialogs' checks

enum class TActionField : std::uint8_t { None, Price, Amount };
struct TActionCheck {
  bool ok = true;
  std::string message;
  std::string caption = "操作提示";
  bool error = false;  // error icon instead of the warning one
  TActionField focus = TActionField::None;
};

// The price format of a contract ("%10.3f" when empty) applied to a value,
// trimmed.
std::string FormatPrice(std::string_view priceFormat, double value);

// What an edition's amend dialog refuses beyond the common checks.
struct TModiPriceRules {
  // OK waits until the contract check has brought the limits
  // ("正在检查合约，请稍候再试！").
  bool waitForLimits = true;
  // A price of 0 (a market order) is refused on "F3".
  bool noMarketOnF3 = true;
};

// TfrmModiPrice.CheckInput. Limits and step are plain values (0 unknown).
struct TModiPriceInput {
  std::string price;
  std::string amount;
  std::string priceFormat;
  std::string exchType;  // "F3" takes no market price
  double upLimit = 0;
  double downLimit = 0;
  double priceStep = 0;
  bool limitsKnown = false;  // the contract check has answered
};
TActionCheck CheckModiPrice(const TModiPriceInput& in, const TModiPriceRules& rules = {});

// TfrmHoldDone.CheckInput.
struct THoldDoneInput {
  std::string price;
  std::string amount;
  std::string priceFormat;
  std::string exchType;
  double upLimit = 0;
  double downLimit = 0;
  // The VIP edition sends a price of 0 as a market order on "F3" too.
  bool marketOnF3 = false;
};
TActionCheck CheckHoldDone(const THoldDoneInput& in);

// TfrmLockHold.CheckInput.
struct TLockInput {
  std::string code, sideText, openCloseText, price, amount;
  std::string priceFormat;
  std::string exchType;
  double upLimit = 0;
  double downLimit = 0;
};
TActionCheck CheckLockHold(const TLockInput& in);

// ---- close-today split

// One closing order: open/close code and hands.
struct TClosePart {
  std::string direction;  // "2" close, "4" close today
  std::int32_t amount = 0;
};
// Reverse open and lock: on "F3" with today's hands above 0, today's hands
// close today first and the rest closes; otherwise one close.
std::vector<TClosePart> SplitCloseToday(std::string_view exchType, std::int32_t todayHands,
                                        std::int32_t hands);
// Quick close on "F3": close today for today's hands, then close for the rest.
std::vector<TClosePart> QuickCloseParts(std::string_view exchType, std::int32_t todayHands,
                                        std::int32_t hands);

// ---- lock proposal

struct TLockProposal {
  bool ok = false;
  std::string message;  // the box text when !ok
  bool buy = false;
  std::string openCloseText;  // "开仓" / "平仓"
  std::int32_t amount = 0;
};
// A double click on the long (longColumn) or short column of a lock row.
TLockProposal ProposeLock(std::string_view code, std::string_view longText, std::string_view shortText,
                          bool longColumn);

// ---- positions double click

// What a double click on a positions row puts into the entry to close it.
struct THoldPick {
  bool act = false;
  std::string code, exchType;
  bool sell = false;        // closing a long position
  bool hedge = false;       // "套保"
  bool closeToday = false;  // "4 平今仓" (a TodayOpen click on "F3"), else "2 平仓"
  std::string amount;
};
// column is the clicked column's name; the values are the row's cells.
THoldPick PickHoldToClose(std::string_view code, std::string_view exchType, std::string_view entrustBS,
                          std::string_view hedgeType, std::string_view column, std::string_view cellHands);

// ---- quick close

struct TQuickDropOption {
  std::string contractCode;  // at most 10 characters
  std::int32_t style = 0;    // 0 market price, else N ticks past the opposite price
  std::int32_t step = 0;
};
// Reads QuickQropOption.xml: replaces the list when the document element is
// "QuickDropCfg" (children read from the last to the first); a missing or
// other file leaves it; a malformed file leaves it as well and gives false.
bool LoadQuickDropOptions(const std::filesystem::path& file, std::vector<TQuickDropOption>& options);
TQuickDropOption GetQuickDropOption(const std::vector<TQuickDropOption>& options, std::string_view code,
                                    std::int32_t defaultType, std::int32_t defaultStep);

// The prices a quick-close row is priced from.
struct TQuickPrices {
  bool fetched = false;
  double bid = 0, ask = 0, last = 0, preSettle = 0;
  double upLimit = 0, downLimit = 0, step = 0;
};
// The closing price of a row (buyRow: the row's side holds "买"); nullopt
// when it has none (its cell stays empty).
// decimals: the contract's price decimals, -1 when unknown (then three).
std::optional<std::string> QuickClosePrice(std::int32_t style, std::int32_t ticks, bool buyRow,
                                           std::string_view exchType, const TQuickPrices& prices,
                                           int decimals = -1);
// A closing price written with the contract's decimals (three when unknown).
std::string QuickClosePriceText(double price, int decimals);
// The send step's price test (the price as typed or priced, the row's limit
// cells); empty when the price may go, else the reason. A price above 0 is
// checked against both limits, and refused when they are not known.
std::string QuickClosePriceRefusal(std::string_view price, std::string_view exchType,
                                   std::string_view upLimit, std::string_view downLimit);
// Text colour of a quick-close cell (a colour value of platform/ui's
// ColorText): the side maroon for 买 and green for 卖, the status red on a
// failure and green once sent; every other cell black.
std::int32_t QuickCloseCellColor(std::string_view column, std::string_view text);

}  // namespace fxdesk
