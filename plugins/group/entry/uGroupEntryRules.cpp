/*
 * Turns the texts and records behind an order entry panel into checked numbers, formatted prices
 * and a per-client order plan, and keeps no state between calls. Prices typed by hand, stepped or
 * picked from a quote go through ParseDecimal on the way in and mostly through PlainNumber or
 * FormatPrice on the way out. A link found by FindPriceLink shifts the price in both ReadQuotePick
 * and FollowPrice. PlanGroupOrder reads the client records through the small lookups before it and
 * returns either the first fault, with the field to focus, or the complete list of shares.
 * GroupOrderSummary words the outcome once the members' results are known.
 */
#include "plugins/group/entry/uGroupEntryRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "plugins/group/uSDK.h"

namespace basketplug {

namespace {

std::string account(const TAgencyClientRecord& r) {
  return platform::trimBlanks(platform::readFixed(r.FundAccount));
}

// Has to pass before a 64-bit lot count is narrowed to the 32-bit share field; otherwise the cast
// would change the number.
bool fitsLots(std::int64_t lots) {
  return lots >= std::numeric_limits<std::int32_t>::min() && lots <= std::numeric_limits<std::int32_t>::max();
}

// The whole trimmed text as a 64-bit whole number (0 when it is none).
std::int64_t wholeOr0(std::string_view text) {
  const std::string_view t = platform::trimView(text);
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be consumed, so "1.5" and "12a" give 0, and so does "+5", because
  // from_chars takes no plus sign. PlanGroupOrder then refuses that 0 as a bad quantity.
  if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return 0;
  return value;
}

}  // namespace

// ------------------------------------------------------------ numbers

std::optional<double> ParseDecimal(std::string_view text) {
  const std::string t = platform::trimBlanks(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  int digits = 0;
  int dots = 0;
  // Checked by hand because strtod alone would also take exponents, hexadecimal, "inf" and a
  // number followed by other text. ".5" and "5." pass; a second dot or an inner blank refuses the
  // text.
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      ++digits;
    } else if (t[i] == '.' && dots == 0) {
      ++dots;
    } else {
      return std::nullopt;
    }
  }
  // A lone sign, a lone dot and an empty text get this far without a digit.
  if (digits == 0) return std::nullopt;
  return std::strtod(t.c_str(), nullptr);
}

std::string PlainNumber(double value) {
  if (value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  // %.15g changes to exponent form for very small or large values, which ParseDecimal would refuse
  // on the way back. 0.00001 prints as "1e-05", is printed again as "0.0000100000" and trimmed to
  // "0.00001".
  if (std::strchr(buf, 'e') == nullptr) return buf;
  std::snprintf(buf, sizeof buf, "%.10f", value);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The dot stops the zero trimming above, so zeros of the whole part survive; it goes only when
  // no decimals are left.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// ------------------------------------------------------- price formats

int StepDecimals(double step) {
  // Counts the characters after the dot in the shortest text: 0.25 gives "0.25" and 2, while 5 has
  // no dot and gives 0.
  const std::string text = PlainNumber(step);
  const auto dot = text.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

// A count outside 0 to 4 falls back to whole numbers.
std::string PriceFormatOfDecimals(int decimals) {
  if (decimals < 0 || decimals > 4) return "%.0f";
  return "%." + std::to_string(decimals) + "f";
}

// Differs from PriceFormatOfDecimals only for a negative count, which shows two decimals here; a
// count above 4 still gives whole numbers.
std::string GridPriceFormatOfDecimals(int decimals) {
  return decimals < 0 ? std::string("%.2f") : PriceFormatOfDecimals(decimals);
}

// The tag is a step in thousandths, as StepPrice applies it: 10 means 0.01 and needs two decimals.
// Below 1 the result is empty, which StepPrice takes as plain number output.
std::string StepFormatOfTag(std::int32_t tag) {
  if (tag >= 1000) return "%.0f";
  if (tag >= 100) return "%.1f";
  if (tag >= 10) return "%.2f";
  if (tag >= 1) return "%.3f";
  return {};
}

std::string FormatPrice(std::string_view format, double value) {
  // Only the formats made above are used; anything else gives a plain text.
  if (format.size() != 4 || format.substr(0, 2) != "%." || format[3] != 'f' || format[2] < '0' ||
      format[2] > '9')
    return PlainNumber(value);
  char buf[64];
  // The format text itself never reaches snprintf; only its digit does, as the precision, so
  // "%.2f" turns 3.14159 into "3.14".
  std::snprintf(buf, sizeof buf, "%.*f", format[2] - '0', value);
  return buf;
}

// ------------------------------------------------------- quick codes

std::string QuickEntryAt(const TQuickList& list, std::string_view digitText) {
  const auto index = platform::parseInt32(platform::trimView(digitText));
  if (!index || *index < 0 || *index >= static_cast<std::int32_t>(list.size())) return {};
  return list[static_cast<std::size_t>(*index)];
}

// ---------------------------------------------------------- steppers

TStepOutcome StepPrice(std::string_view text, std::int32_t tag, bool up, std::string_view format) {
  const std::string t = platform::trimBlanks(text);
  if (t.empty()) return {TStepOutcome::Set, PlainNumber(tag / 100.0)};
  const auto price = ParseDecimal(t);
  if (!price) return {TStepOutcome::Invalid, {}};
  double value = *price;
  // With tag 200 a step is 0.2: "3.4" goes up to 3.6, and "0.1" goes down to -0.1, which the floor
  // below turns into 0. A price already at or under 0.001 is not lowered further.
  if (up) {
    value += tag / 1000.0;
  } else if (value > 0.001) {
    value -= tag / 1000.0;
  }
  if (value < 0.001) value = 0;
  return {TStepOutcome::Set, format.empty() ? PlainNumber(value) : FormatPrice(format, value)};
}

TStepOutcome StepAmount(std::string_view text, std::int32_t step, bool up) {
  const std::string t = platform::trimBlanks(text);
  if (t.empty()) return {TStepOutcome::Set, "1"};
  const auto amount = platform::parseInt32(t);
  if (!amount) return {TStepOutcome::Invalid, {}};
  if (*amount < 0) return {TStepOutcome::Unchanged, {}};
  // Widened so that a step up from near the 32-bit maximum can be detected below and leaves the
  // text unchanged instead of wrapping.
  std::int64_t value = *amount;
  if (up) {
    value += step;
  } else if (value > 1) {
    value -= step;
  }
  // The floor is one lot: 5 stepped down by 10 gives -5 and ends as 1, and 0 becomes 1 in either
  // direction.
  if (value < 1) value = 1;
  if (value > std::numeric_limits<std::int32_t>::max()) return {TStepOutcome::Unchanged, {}};
  return {TStepOutcome::Set, std::to_string(value)};
}

// ------------------------------------------------------ price links

std::optional<TPriceLink> FindPriceLink(const std::vector<std::string>& lines, std::string_view code) {
  const std::string wanted = platform::trimBlanks(code);
  for (const auto& line : lines) {
    // A line holds code, buy amount, sell amount and offset, separated by commas. The first line
    // with the code wins; an offset that is no decimal counts as 0.
    if (TToolKit::GetField(line, 0, ',') != wanted) continue;
    TPriceLink link;
    link.buyAmount = platform::trimBlanks(TToolKit::GetField(line, 1, ','));
    link.sellAmount = platform::trimBlanks(TToolKit::GetField(line, 2, ','));
    link.offset = ParseDecimal(TToolKit::GetField(line, 3, ',')).value_or(0.0);
    return link;
  }
  return std::nullopt;
}

// ------------------------------------------------------- quote picks

std::string QuotePickCode(std::string_view text) { return TToolKit::GetField(text, 0, ';'); }

TQuotePick ReadQuotePick(std::string_view text, const std::optional<TPriceLink>& link) {
  TQuotePick pick;
  pick.code = TToolKit::GetField(text, 0, ';');
  // The host counts directions from 1 and the index from 0, so "1" becomes 0, a buy. A missing or
  // unreadable direction also ends as a buy.
  pick.directionIndex = platform::parseInt32(TToolKit::GetField(text, 1, ';')).value_or(1) - 1;
  pick.price = TToolKit::GetField(text, 2, ';');
  if (pick.price == "-") pick.price = TToolKit::GetField(text, 3, ';');
  if (!link) return pick;
  const bool buying = pick.directionIndex == 0;
  pick.amount = buying ? link->buyAmount : link->sellAmount;
  // A price that is no number stays as the host gave it.
  const auto price = ParseDecimal(pick.price);
  if (!price) return pick;
  if (buying) {
    const std::string upperText = TToolKit::GetField(text, 4, ';');
    const double upper = ParseDecimal(upperText).value_or(0.0);
    const double shifted = *price + link->offset;
    // An upper limit the host does not know (0) limits nothing.
    pick.price = upper <= 0 || upper >= shifted ? PlainNumber(shifted) : upperText;
  } else {
    const std::string lowerText = TToolKit::GetField(text, 5, ';');
    const double lower = ParseDecimal(lowerText).value_or(0.0);
    const double shifted = *price - link->offset;
    // A sell is shifted down and held at the lower limit: price 100, offset 2 and limit 99 give
    // 98, so the limit's own text is used.
    pick.price = lower > shifted ? lowerText : PlainNumber(shifted);
  }
  return pick;
}

std::optional<TFollowQuote> ReadFollowQuote(const void* record, std::size_t length) {
  // The last field read is the double at offset 128, which ends at byte 136; a shorter record is
  // refused before any read.
  if (!record || length < 136) return std::nullopt;
  const char* bytes = static_cast<const char*>(record);
  auto real = [bytes](std::size_t at) {
    double v = 0;
    // Copied bytewise, since the record need not be aligned for a double. NaN and infinity become
    // 0, so later comparisons stay meaningful.
    std::memcpy(&v, bytes + at, sizeof v);
    return std::isfinite(v) ? v : 0.0;
  };
  TFollowQuote q;
  q.code = platform::trimBlanks(platform::gbkToUtf8(platform::readFixedGbk(bytes, 13)));
  q.last = real(32);
  q.bid = real(40);
  q.ask = real(56);
  q.upper = real(120);
  q.lower = real(128);
  return q;
}

double FollowPrice(const TFollowQuote& quote, bool buying, const std::optional<TPriceLink>& link) {
  double price = buying ? quote.ask : quote.bid;
  if (price == 0) price = quote.last;
  if (!link) return price;
  if (buying) {
    const double shifted = price + link->offset;
    // A shift past the limit is dropped, not cut to the limit as in ReadQuotePick: ask 100, offset
    // 2 and upper limit 101 give 100.
    return shifted <= quote.upper ? shifted : price;
  }
  const double shifted = price - link->offset;
  return shifted >= quote.lower ? shifted : price;
}

// ------------------------------------------------------ group orders

bool IsKnownClient(const TClientRecords& records, std::string_view acct) {
  const std::string_view wanted = platform::trimView(acct);
  for (const auto& r : records)
    if (r.Kind == kCreditedClient && account(r) == wanted) return true;
  return false;
}

bool GroupHasMembers(const TClientRecords& records, std::int32_t groupNo) {
  for (const auto& r : records)
    if (r.Kind == kCreditedMember && r.GroupNo == groupNo) return true;
  return false;
}

std::int32_t GetGroupOrderMode(const TClientRecords& records, std::int32_t groupNo) {
  for (const auto& r : records)
    if (r.Kind == kCreditedGroup && r.GroupNo == groupNo) return r.OrderMode;
  // A group without a record of its own counts as mode 1, where each member's ratio multiplies the
  // quantity.
  return 1;
}

std::int64_t SumGroupMultiples(const TClientRecords& records, std::int32_t groupNo) {
  std::int64_t sum = 0;
  for (const auto& r : records)
    if (r.Kind == kCreditedMember && r.GroupNo == groupNo) sum += r.BaseRatio;
  return sum;
}

// The checks run in a fixed order and the first failure decides both message and focus, so moving
// one changes what the user sees. Nothing is returned in part: a fault in any member's share
// discards the whole plan.
std::variant<TEntryFault, TGroupOrderPlan> PlanGroupOrder(const TClientRecords& records,
                                                          const TGroupOrderInput& in,
                                                          const TIsChecked& isChecked) {
  using F = TEntryFocus;
  const bool group = in.entryMode == kEntryGroup;
  const std::string selector = platform::trimBlanks(in.selector);
  const std::string field0 = platform::trimBlanks(TToolKit::GetField(selector, 0, ' '));
  const std::int32_t groupNo = platform::parseInt32(field0).value_or(-1);
  // 1, 2
  if (selector.empty()) return TEntryFault{F::GroupList, group ? "请选择下单小组！" : "请选择下单帐户！"};
  if (!group && !IsKnownClient(records, field0)) return TEntryFault{F::GroupList, "代理客户中未找到该帐户！"};
  if (group && !GroupHasMembers(records, groupNo)) return TEntryFault{F::GroupList, "当前小组尚未添加组员！"};
  // 3 to 8
  if (platform::trimView(in.code).empty()) return TEntryFault{F::Code, "请输入合约代码！"};
  const std::string price = platform::trimBlanks(in.price);
  if (price.empty()) return TEntryFault{F::Price, "请输入委托价格！"};
  const auto value = ParseDecimal(price);
  if (!value || *value == 0.00001) return TEntryFault{F::Price, "请检查委托价格输入是否符合要求！"};
  if (platform::trimView(in.exchType) == "F3" && *value == 0)
    return TEntryFault{F::Price, "该市场暂不支持市价委托！"};
  if (platform::trimView(in.amount).empty()) return TEntryFault{F::Amount, "请输入委托手数！"};
  const std::int64_t quantity = wholeOr0(in.amount);
  if (quantity <= 0 || !fitsLots(quantity)) return TEntryFault{F::Amount, "请正确输入委托手数！"};

  TGroupOrderPlan plan;
  // One client gets the entered quantity as it stands, so the group's mode and ratios play no
  // part.
  if (!group) {
    plan.groupNo = 0;
    plan.orderMode = 2;
    plan.baseType = '0';
    plan.account = field0;
    plan.shares.push_back({field0, static_cast<std::int32_t>(quantity), isChecked(field0)});
    return plan;
  }
  plan.groupNo = groupNo;
  plan.orderMode = GetGroupOrderMode(records, groupNo);
  plan.baseType = plan.orderMode == 1 ? '1' : '2';
  if (plan.orderMode != 1 && plan.orderMode != 2)
    return TEntryFault{F::GroupList,
                       "该小组的下单方式[" + std::to_string(plan.orderMode) + "]无效，请检查小组设置！"};
  // In mode 2 the quantity is the group's total. The zero check must come before the remainder and
  // the later division. Requiring a multiple makes each share exact: ratios 1, 2 and 3 sum to 6,
  // so 12 lots split into 2, 4 and 6, while 10 is refused.
  if (plan.orderMode == 2) {
    plan.sum = SumGroupMultiples(records, groupNo);
    // 9, 10
    if (plan.sum == 0)
      return TEntryFault{F::Amount, "该小组最小委托手数显示为0，请检查小组设置是否存在异常！"};
    if (quantity % plan.sum != 0)
      return TEntryFault{F::Amount,
                         "委托手数必须为该小组最小委托手数[" + std::to_string(plan.sum) + "]的整倍数！"};
  }
  for (const auto& r : records) {
    if (r.Kind != kCreditedMember || r.GroupNo != groupNo) continue;
    // Multiplied in 64 bits so that the range check sees the true value: 100000 lots at ratio
    // 30000 make 3000000000, too many for a 32-bit share.
    const std::int64_t product = quantity * static_cast<std::int64_t>(r.BaseRatio);
    const std::int64_t lots = plan.orderMode == 1 ? product : product / plan.sum;
    const std::string member = account(r);
    if (!fitsLots(lots)) return TEntryFault{F::Amount, "客户" + member + "的委托手数超出范围！"};
    // An unchecked member is still listed, with its flag; the flag does not alter the split.
    plan.shares.push_back({member, static_cast<std::int32_t>(lots), isChecked(member)});
  }
  return plan;
}

// --------------------------------------------------- sending results

std::string GroupOrderLine(std::string_view code, std::string_view bs, std::string_view hedge,
                           std::string_view kp, std::string_view price, std::string_view amount) {
  return "合约：" + platform::trimBlanks(code) + "|" +
         platform::trimBlanks(TBusinessToolKit::BuySellText(bs)) + "(" + TBusinessToolKit::HedgeText(hedge) +
         ")" + "|" + platform::trimBlanks(TBusinessToolKit::OpenCloseText(kp)) + "|" + "价格：" +
         platform::trimBlanks(price) + "|" + "数量：" + platform::trimBlanks(amount);
}

TOrderLogLine GroupOrderSummary(std::int32_t batchNo, const std::vector<TMemberResult>& results) {
  std::string failed;
  std::size_t ok = 0;
  for (const auto& r : results) {
    if (r.ok) {
      ++ok;
      continue;
    }
    if (!failed.empty()) failed += "；";
    failed += r.account + "(" + (r.reason.empty() ? "未收到应答" : r.reason) + ")";
  }
  const std::string batch = "委托批号：" + std::to_string(batchNo);
  // The test for an empty list is needed because 0 of 0 would otherwise read as full success.
  if (!results.empty() && ok == results.size()) return {"代理委托下单成功！" + batch, 1};
  if (ok > 0) return {"代理委托下单部分失败！" + batch + "，失败客户：" + failed, -1};
  if (results.empty()) return {"代理委托下单失败！", -1};
  return {"代理委托下单失败！失败客户：" + failed, -1};
}

}  // namespace basketplug
