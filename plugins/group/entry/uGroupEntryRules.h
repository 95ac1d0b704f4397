#pragma once
// Rules of the group order entry that need no widget: price formats, the
// quick-code lists, the price and quantity steppers, the price links of
// DefaultAmount.csv, the host's quote text and market record, and the checks
// and split of a group order. The window (ufrmCombinEntrust*) applies them to
// its controls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugins/group/uAgencyRecords.h"

namespace basketplug {

// ------------------------------------------------------------ numbers

// The whole text (blanks around it allowed) as a decimal number: an optional
// sign, digits and at most one "."; nullopt for anything else.
std::optional<double> ParseDecimal(std::string_view text);
// A plain decimal text of up to 15 significant digits ("0.2", "3500", "0").
std::string PlainNumber(double value);

// ------------------------------------------------------- price formats

// Characters after the "." of the step's shortest decimal text (0 without).
int StepDecimals(double step);
// "%.0f" to "%.4f" for 0 to 4 decimals; "%.0f" for any other number.
std::string PriceFormatOfDecimals(int decimals);
// The grids' format: the same, but "%.2f" for a contract whose step is not
// known (-1), so that its prices are not shown rounded to whole numbers.
std::string GridPriceFormatOfDecimals(int decimals);
// The window's step format from the step in thousandths: 1000 and above
// "%.0f", 100.. "%.1f", 10.. "%.2f", 1.. "%.3f", 0 or less "" (no format).
std::string StepFormatOfTag(std::int32_t tag);
// The value written with one of the formats above.
std::string FormatPrice(std::string_view format, double value);

// ------------------------------------------------------- quick codes

using TQuickList = std::array<std::string, 10>;
// The entry whose index is the number in the text; "" when the text is no
// number or the index lies outside the list.
std::string QuickEntryAt(const TQuickList& list, std::string_view digitText);

// ---------------------------------------------------------- steppers

struct TStepOutcome {
  enum Kind { Set, Invalid, Unchanged } kind = Unchanged;
  std::string text;  // Set: the new text
};
// Price up-down: tag is the price step in thousandths; format the window's
// step format ("" for none).
TStepOutcome StepPrice(std::string_view text, std::int32_t tag, bool up, std::string_view format);
// Quantity up-down by step lots; never below 1.
TStepOutcome StepAmount(std::string_view text, std::int32_t step, bool up);

// ------------------------------------------------------ price links

// One line of DefaultAmount.csv: contract, buy quantity, sell quantity, price
// offset (0 when empty or no number).
struct TPriceLink {
  std::string buyAmount;
  std::string sellAmount;
  double offset = 0;
};
// The first line whose field 0 equals the code exactly.
std::optional<TPriceLink> FindPriceLink(const std::vector<std::string>& lines, std::string_view code);

// ------------------------------------------------------- quote picks

// The host's quote text "code;side;price;fallback;upper;lower;" applied to the
// entry: the code, the direction item (0 buy, 1 sell), the price and, with a
// price link, the quantity.
struct TQuotePick {
  std::string code;
  int directionIndex = 0;
  std::string price;
  std::string amount;  // "" unless a price link gave one
};
// link: the contract's price link when UsePriceLink is on.
TQuotePick ReadQuotePick(std::string_view text, const std::optional<TPriceLink>& link);
// The contract code of a quote text (field 0).
std::string QuotePickCode(std::string_view text);

// The fields of the host's market record that the follow price reads.
struct TFollowQuote {
  std::string code;
  double last = 0, bid = 0, ask = 0, upper = 0, lower = 0;
};
// nullopt when the record is shorter than the fields read.
std::optional<TFollowQuote> ReadFollowQuote(const void* record, std::size_t length);
// The price to follow: the opposite best price (the last price when that is
// 0), shifted by the link's offset when the shift stays within the limit.
double FollowPrice(const TFollowQuote& quote, bool buying, const std::optional<TPriceLink>& link);

// ------------------------------------------------------ group orders

using TClientRecords = std::deque<TAgencyClientRecord>;

inline constexpr int kEntryGroup = 0;   // rgEntrustType "按小组"
inline constexpr int kEntryClient = 1;  // rgEntrustType "按个人"

bool IsKnownClient(const TClientRecords& records, std::string_view account);
bool GroupHasMembers(const TClientRecords& records, std::int32_t groupNo);
// 1 when the group has no record.
std::int32_t GetGroupOrderMode(const TClientRecords& records, std::int32_t groupNo);
// The sum of every member's base ratio, checked or not (64 bits).
std::int64_t SumGroupMultiples(const TClientRecords& records, std::int32_t groupNo);

// The entry panel's fields as a group order reads them.
struct TGroupOrderInput {
  int entryMode = kEntryGroup;
  std::string selector;  // cbbGroupList text
  std::string exchType;  // code box hint
  std::string code;
  std::string bs;  // direction hint
  std::string kp;  // open/close hint
  std::string price;
  std::string amount;
  bool hedge = false;
};

enum class TEntryFocus { GroupList, Code, Price, Amount };
struct TEntryFault {
  TEntryFocus focus;
  std::string text;
};

// One client's share of the order.
struct TMemberShare {
  std::string account;
  std::int32_t lots = 0;
  bool checked = false;  // among the checked clients: only these are sent
};

struct TGroupOrderPlan {
  std::int32_t groupNo = 0;    // 0: one client
  std::int32_t orderMode = 2;  // 1 by base, 2 by total (2 for one client)
  char baseType = '0';         // '1', '2', '0' one client
  std::int64_t sum = 0;        // by total: the sum of the base ratios
  std::string account;         // one client: its account
  std::vector<TMemberShare> shares;
};

using TIsChecked = std::function<bool(std::string_view account)>;

// The checks of a group order, in order (the first failing one is returned),
// then the split over the group's members in the order of the records, or
// the one client's share. Lots are computed in 64 bits; a share that does
// not fit an order's 32-bit quantity refuses the order.
std::variant<TEntryFault, TGroupOrderPlan> PlanGroupOrder(const TClientRecords& records,
                                                          const TGroupOrderInput& in,
                                                          const TIsChecked& isChecked);

// --------------------------------------------------- sending results

// What one member's request came to.
struct TMemberResult {
  std::string account;
  bool ok = false;
  std::string reason;  // why it failed
};
struct TOrderLogLine {
  std::string text;
  int level = 0;
};
// The order line "合约：...|买入(投机)|开仓|价格：...|数量：..." of the order log.
std::string GroupOrderLine(std::string_view code, std::string_view bs, std::string_view hedge,
                           std::string_view kp, std::string_view price, std::string_view amount);
// The closing line of a sending: success only when every member's request
// was answered with success; otherwise which members failed and why.
TOrderLogLine GroupOrderSummary(std::int32_t batchNo, const std::vector<TMemberResult>& results);

}  // namespace basketplug
