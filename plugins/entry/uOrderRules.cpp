/*
 * Turns the order panel's typed inputs into a checked order record, or into a refusal that names a
 * message and the control to focus. FillOrderRecord drives it: it resets the record, tests the
 * inputs in a fixed order, runs the check that CheckOf picks for the order type, then copies the
 * remaining fields. The per-type checks write the entrust property and conditions into that same
 * record, and some compare prices with limits from an earlier contract or combination check. The
 * number and format helpers keep no state.
 */
#include "plugins/entry/uOrderRules.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/TextUtil.h"

namespace orderplug {

namespace {

// The width counts bytes of UTF-8, not characters; a shorter text is kept whole.
std::string Cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

TOrderCheck Refuse(std::string message, TFocus focus) { return {false, std::move(message), focus}; }

std::string LimitMessage(const char* what, double limit) { return what + GeneralText(limit) + "！"; }

// Price and trigger against the limits; threshold: the smallest limit that
// counts as set.
std::optional<TOrderCheck> CheckLimits(double value, double down, double up, double downThreshold,
                                       double upThreshold, bool trigger) {
  // A limit at or below its threshold counts as not set and is skipped. The comparison is strict:
  // with a down limit of 3500, a value of 3500 passes and 3499 is refused.
  if (down > downThreshold && value < down)
    return Refuse(LimitMessage(trigger ? "触发价格不能小于跌停价" : "委托价格不能小于跌停价", down),
                  trigger ? TFocus::Trigger : TFocus::Price);
  if (up > upThreshold && value > up)
    return Refuse(LimitMessage(trigger ? "触发价格不能大于涨停价" : "委托价格不能大于涨停价", up),
                  trigger ? TFocus::Trigger : TFocus::Price);
  return std::nullopt;
}

// With a trigger of 3500, a buy at 3490 is refused and a sell at 3490 passes; a price equal to the
// trigger passes for both sides.
std::optional<TOrderCheck> CheckBuySell(bool buy, double price, double trigger) {
  if (buy && price < trigger) return Refuse("委托价格必须大于或等于触发价格！", TFocus::Price);
  if (!buy && price > trigger) return Refuse("委托价格必须小于或等于触发价格！", TFocus::Price);
  return std::nullopt;
}

// The contract check's limits apply only to the code it checked.
bool LimitsMatch(const TOrderInput& in) {
  // Without the empty test, a zeroed check record would match a blank code.
  return !in.contract.contract_code.empty() &&
         platform::trimView(in.contract.contract_code) == platform::trimView(in.code);
}

}  // namespace

std::optional<double> ReadFloat(std::string_view text) {
  text = platform::trimView(text);
  if (text.empty()) return std::nullopt;
  // from_chars takes no leading plus sign, so it is dropped first; a lone plus then leaves nothing
  // to read and gives nullopt.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so 12.5x is refused rather than read as 12.5. from_chars also
  // reads inf and nan, which the finite test keeps out of the price comparisons.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ReadInteger(std::string_view text) {
  text = platform::trimView(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string GeneralText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

std::string PriceFormatFor(std::int64_t stepTag) {
  // The tests run from coarse to fine and the first match decides: a step of 0.2 arrives as 200
  // and gives one decimal, 0.005 arrives as 5 and gives three. Zero or less gives an empty format,
  // which FormatPrice writes with two decimals.
  if (stepTag >= 1000) return "%.0f";
  if (stepTag >= 100) return "%.1f";
  if (stepTag >= 10) return "%.2f";
  if (stepTag >= 1) return "%.3f";
  return {};
}

std::string FormatPrice(const std::string& format, double value) {
  int decimals = 2;
  // The format itself is not handed to snprintf; its digit becomes the precision, so "%.3f" gives
  // 3.
  if (format.size() == 4 && format[0] == '%' && format[1] == '.' && format[3] == 'f')
    decimals = format[2] - '0';
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

int ConditionNumber(std::string_view conditionText) {
  const std::string_view head = conditionText.substr(0, conditionText.find(' '));
  const auto n = ReadInteger(head);
  // ReadInteger can return values an int cannot hold, so the range is tested before the cast;
  // those values end as 0, like a text without a number.
  return n && *n >= INT32_MIN && *n <= INT32_MAX ? static_cast<int>(*n) : 0;
}

bool PriceKeyAccepted(std::string_view text, char key) {
  if (key == '\b') return true;
  // The text is measured before the key is added, so a tenth character still gets in and an
  // eleventh does not.
  if (text.size() > 9) return false;
  if (key == '-') return platform::trimView(text).find('-') == std::string_view::npos;
  return key == '.' || (key >= '0' && key <= '9');
}

bool QuantityKeyAccepted(char key) { return key == '\b' || (key >= '0' && key <= '9'); }

// The selected value is an index into the items, not a condition number: index 1 of the F1 list is
// "3 GFD当日有效". ConditionNumber reads the number back from the text, so an item must start with its
// number and a blank.
std::optional<TConditionList> TimeConditions(std::optional<std::string_view> exchange, int orderType) {
  if (!exchange) return TConditionList{{"0 无"}, 0};
  if (*exchange == "F1")
    return TConditionList{{"2 IOC即时部分成交", "3 GFD当日有效", "4 GTC撤单前有效", "5 GTD指定日期前有效"},
                          1};
  if (*exchange == "F2") return TConditionList{{"0 无", "1 FOK即时全部成交", "2 FAK即时部分成交"}, 0};
  if (*exchange == "F3" || *exchange == "F4")
    return TConditionList{{"1 IOC即时部分成交", "3 GFD当日有效", "4 GTC撤单前有效", "5 GTD指定日期前有效"},
                          *exchange == "F4" && orderType == otMarket ? 0 : 1};
  return std::nullopt;
}

namespace {

// What the per-type checks share: the price and trigger as numbers (the
// steps before them have read both), the condition number and whether the
// contract check's limits apply.
struct TCheckInput {
  double price = 0, trigger = 0;
  int condition = 0;
  bool match = false;
};
TCheckInput ReadCheckInput(const TOrderInput& in) {
  return {ReadFloat(in.price).value_or(0), ReadFloat(in.trigger).value_or(0),
          ConditionNumber(in.conditionText), LimitsMatch(in)};
}

TOrderCheck Passed() { return {true, {}, TFocus::None}; }

}  // namespace

// The condition number goes to volume_condition for F2 and to time_condition otherwise; the other
// field keeps the 0 from the reset in FillOrderRecord.
TOrderCheck CheckLimitOrder(const TOrderInput& in, TCommEntrustRecord& r) {
  const TCheckInput v = ReadCheckInput(in);
  const TContractCheckInfo& c = in.contract;
  if (v.price <= 0) return Refuse("委托价格必须大于0！", TFocus::Price);
  if (v.match)
    if (auto refused = CheckLimits(v.price, c.down_limit, c.up_limit, 0, 0, false)) return *refused;
  r.futu_entrust_prop = "0";
  (in.exchange == "F2" ? r.volume_condition : r.time_condition) = v.condition;
  return Passed();
}

// The price is not tested here, because the panel fills in 0 for a market order and the limit
// order's rule would refuse that.
TOrderCheck CheckMarketOrder(const TOrderInput& in, TCommEntrustRecord& r) {
  r.futu_entrust_prop = "1";
  if (in.exchange == "F3") return Refuse("该市场暂不支持市价委托！", TFocus::Code);
  (in.exchange == "F2" ? r.volume_condition : r.time_condition) = ConditionNumber(in.conditionText);
  return Passed();
}

TOrderCheck CheckStopProfitOrder(const TOrderInput& in, TCommEntrustRecord& r) {
  if (in.exchange != "F2") return Refuse("目前仅大连市场支持止盈指令！", TFocus::Code);
  const TCheckInput v = ReadCheckInput(in);
  const TContractCheckInfo& c = in.contract;
  r.volume_condition = 0;
  r.time_condition = v.condition;
  // Price 0 takes property 3 and leaves before the limits, since a set down limit would refuse it.
  // Other prices that pass the checks below take property 5.
  if (v.price == 0) {
    r.futu_entrust_prop = "3";
    return Passed();
  }
  // Trigger limits too only for the contract they were checked for.
  if (v.match) {
    if (auto refused = CheckLimits(v.price, c.down_limit, c.up_limit, 0, 0, false)) return *refused;
    if (auto refused = CheckLimits(v.trigger, c.down_limit, c.up_limit, 0, 0, true)) return *refused;
  }
  if (auto refused = CheckBuySell(in.buy, v.price, v.trigger)) return *refused;
  r.futu_entrust_prop = "5";
  return Passed();
}

// F2 tells two forms apart by the price, property 2 for 0 and 4 above it, while F1 uses 6 for
// both. Other exchanges are refused at the end, after the condition fields have been written.
TOrderCheck CheckStopLossOrder(const TOrderInput& in, TCommEntrustRecord& r) {
  const TCheckInput v = ReadCheckInput(in);
  const TContractCheckInfo& c = in.contract;
  r.volume_condition = 0;
  r.time_condition = v.condition;
  if (in.exchange == "F2") {
    // Replaces the value set above, so an F2 stop loss carries no condition in either field.
    r.time_condition = 0;
    if (v.price < 0) return Refuse("委托价格不能小于0！", TFocus::Price);
    if (v.price == 0) {
      r.futu_entrust_prop = "2";
      return Passed();
    }
    if (v.match) {
      if (auto refused = CheckLimits(v.price, c.down_limit, c.up_limit, 0.0001, 0.0001, false))
        return *refused;
      if (auto refused = CheckLimits(v.trigger, c.down_limit, c.up_limit, 0.001, 0.0001, true))
        return *refused;
    }
    if (auto refused = CheckBuySell(in.buy, v.price, v.trigger)) return *refused;
    r.futu_entrust_prop = "4";
    return Passed();
  }
  if (in.exchange == "F1") {
    r.futu_entrust_prop = "6";
    if (v.match && v.price != 0) {
      if (auto refused = CheckLimits(v.price, c.down_limit, c.up_limit, 0.0001, 0.0001, false))
        return *refused;
      if (auto refused = CheckBuySell(in.buy, v.price, v.trigger)) return *refused;
    }
    return Passed();
  }
  return Refuse("该市场暂不支持该类委托！", TFocus::Code);
}

namespace {
// The combination's arbitrage code, or the refusal of a failed check.
std::optional<TOrderCheck> TakeArbitrageCode(const TOrderInput& in, TCommEntrustRecord& r) {
  const std::string arb = platform::trimBlanks(in.combination.arbitrage_code);
  // The code is empty after a failed check and before the first one, so emptiness is the test for
  // both.
  if (arb.empty()) return Refuse("检查组合合约失败！" + in.combination.error_text, TFocus::Code);
  r.arbitrage_code = Cut(arb, 32);
  // The spread layout hides the condition box, so the conditions are fixed here; 3 is the number
  // of "GFD当日有效" in the F1 list.
  r.time_condition = 3;
  r.volume_condition = 0;
  return std::nullopt;
}
}  // namespace

TOrderCheck CheckArbitrageOrder(const TOrderInput& in, TCommEntrustRecord& r) {
  const std::string& ex = in.exchange;
  if (ex != "F1" && ex != "F2") return Refuse("该市场暂不支持该类委托！", TFocus::Code);
  if (auto refused = TakeArbitrageCode(in, r)) return *refused;
  // The price need not be positive, since a spread is a difference of two prices. It is held
  // against the combination's own limits, not the contract check's.
  const double price = ReadFloat(in.price).value_or(0);
  if (auto refused = CheckLimits(price, in.combination.down_limit, in.combination.up_limit, 0, 0, false))
    return *refused;
  if (ex == "F1") {
    r.futu_entrust_prop = "7";
    // The first two characters decide: SR501 with SR505 gives 7, SR501 with CF501 gives 8.
    r.weave_type = in.code.substr(0, 2) == in.code2.substr(0, 2) ? "7" : "8";
  } else {
    r.weave_type = "1";
    r.futu_entrust_prop = "0";
  }
  return Passed();
}

TOrderCheck CheckSwapOrder(const TOrderInput& in, TCommEntrustRecord& r) {
  if (in.exchange != "F2") return Refuse("互换订单目前仅支持大连交易所合约！", TFocus::Code);
  if (auto refused = TakeArbitrageCode(in, r)) return *refused;
  r.futu_entrust_prop = "0";
  r.weave_type = "6";
  return Passed();
}

TCheck CheckOf(int orderType) {
  switch (orderType) {
    case otLimit:
      return &CheckLimitOrder;
    case otMarket:
      return &CheckMarketOrder;
    case otStopProfit:
      return &CheckStopProfitOrder;
    case otStopLoss:
      return &CheckStopLossOrder;
    case otArbitrage:
      return &CheckArbitrageOrder;
    case otSwap:
      return &CheckSwapOrder;
    default:
      return nullptr;
  }
}

TOrderCheck FillOrderRecord(const TOrderInput& in, TCommEntrustRecord& r) {
  // Clears what an earlier order left, since the checks write just the fields their type uses. A
  // refusal further down returns with the record partly filled, so the caller must test ok before
  // using it.
  r = TCommEntrustRecord{};
  const std::string code = platform::trimBlanks(in.code);
  if (code.empty()) return Refuse("请输入合约代码！", TFocus::Code);
  r.contract_code = Cut(in.code, 7);
  r.futu_exch_type = in.exchange;
  const bool spread = in.orderType == otArbitrage || in.orderType == otSwap;
  if (spread) {
    if (platform::trimView(in.code2).empty()) return Refuse("请输入合约代码2！", TFocus::Code2);
    r.second_code = Cut(in.code2, 7);
  }
  // This holds for market orders too; the 0 that LayoutMarketOrder writes into the price edit
  // satisfies it.
  if (platform::trimView(in.price).empty()) return Refuse("请输入委托价格！", TFocus::Price);
  if (!ReadFloat(in.price)) return Refuse("请检查委托价格输入是否符合要求！", TFocus::Price);
  if (in.orderType == otStopProfit || in.orderType == otStopLoss) {
    if (platform::trimView(in.trigger).empty()) return Refuse("请输入触发价格！", TFocus::Trigger);
    const std::optional<double> t = ReadFloat(in.trigger);
    if (!t) return Refuse("触发价格输入非法！", TFocus::Trigger);
    if (*t <= 0) return Refuse("触发价格必须大于0！", TFocus::Trigger);
    r.spring_price = Cut(in.trigger, 16);
  }
  if (platform::trimView(in.quantity).empty()) return Refuse("请输入委托数量！", TFocus::Quantity);

  // Without an exchange or a trading code of it the back end cannot place
  // the order: refuse here instead of sending it half-filled.
  if (in.exchange.empty()) return Refuse("无法确定合约所属市场，请输入完整的合约代码！", TFocus::Code);
  if (in.tradingCode.empty()) return Refuse("该市场没有可用的交易编码，不能下单！", TFocus::Code);
  r.futures_account = Cut(in.tradingCode, 32);

  const TCheck check = CheckOf(in.orderType);
  if (!check) return Refuse("请选择定单类型！", TFocus::None);
  // The tests above must come first: the per-type checks turn an unreadable number into 0 and
  // could not tell it from a typed 0.
  if (TOrderCheck refused = check(in, r); !refused.ok) return refused;
  r.entrust_amount = Cut(in.quantity, 10);
  // The record takes its side from sideHint, while CheckBuySell goes by in.buy; the caller must
  // keep the two in step.
  r.entrust_bs = in.sideHint;
  r.futures_direction = in.kpHint;
  r.futu_entrust_price = Cut(in.price, 16);
  r.hedge_type = in.hedge ? "1" : "0";
  // Dates in yyyymmdd form compare correctly as plain numbers, and the trading date itself passes.
  // While the date row is not shown, valid_date stays 0.
  if (in.validDateShown) {
    r.valid_date = in.validDate;
    if (in.tradingDate > 0 && r.valid_date < in.tradingDate)
      return Refuse("有效日期不能小于当前系统初始化日期！", TFocus::ValidDate);
  }
  return Passed();
}

}  // namespace orderplug
