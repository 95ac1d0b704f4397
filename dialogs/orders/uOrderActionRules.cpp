/*
 * Holds the decisions behind withdrawing, amending, closing and locking orders, apart from any
 * widget. Functions take row or input texts and return a result struct or a message, which the
 * caller shows or acts on; no state is kept between calls. The price checks share one limit test
 * and stop at the first failure, naming the field to focus. Quick close combines options loaded
 * from an XML file with quote prices to form a price text, and has its own test for refusing one.
 */
#include "dialogs/orders/uOrderActionRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/orders/uSmartPrice.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ColorText.h"
#include "tradelink/toolkit/GbkXml.h"

namespace fxdesk {

namespace {

// Prices closer to 0 than this count as 0, which means a market order. A tenth of it is the slack
// in the limit comparisons, so rounding noise in a price equal to its limit does not refuse it.
constexpr double kZero = 0.00001;

// The format must take exactly one double. Trimming removes the padding of a width: "%10.3f" with
// 3500 gives "3500.000".
std::string formatted(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return platform::trimBlanks(buf);
}

bool isZero(double v) { return std::fabs(v) < kZero; }

std::int32_t intOr0(std::string_view text) {
  return platform::parseInt32(platform::trimView(text)).value_or(0);
}

// Caption and error flag keep their defaults here; CheckLockHold sets them afterwards where it
// needs them.
TActionCheck refuse(std::string message, TActionField focus) {
  TActionCheck c;
  c.ok = false;
  c.message = std::move(message);
  c.focus = focus;
  return c;
}

// The limit checks shared by the three dialogs: a price of 0 (market) is not
// compared with the limits.
std::optional<TActionCheck> limitRefusal(double price, double upLimit, double downLimit,
                                         std::string_view format, bool upFirst) {
  // A limit of 0 or less counts as unknown and is not compared.
  const bool above = upLimit > 0 && !isZero(price) && price > upLimit + kZero / 10;
  const bool below = downLimit > 0 && !isZero(price) && price < downLimit - kZero / 10;
  auto up = [&] {
    return refuse("委托价格大于涨停价：" + FormatPrice(format, upLimit), TActionField::Price);
  };
  auto down = [&] {
    return refuse("委托价格小于跌停价：" + FormatPrice(format, downLimit), TActionField::Price);
  };
  // The order decides which message appears when both tests fail, which needs a down limit above
  // the up limit.
  if (upFirst) {
    if (above) return up();
    if (below) return down();
  } else {
    if (below) return down();
    if (above) return up();
  }
  return std::nullopt;
}

}  // namespace

// The status is trimmed before the comparison, but the entries of states must match it exactly.
bool IsWithdrawableStatus(std::string_view status, TStatusSet states) {
  const std::string_view s = platform::trimView(status);
  return std::find(states.begin(), states.end(), s) != states.end();
}

std::string NotWithdrawableText(std::string_view status) {
  return "委托状态为[" + std::string(status) + "]时不可撤单！";
}

std::string WithdrawQuestion(std::string_view entrustNo) {
  return "真的要撤消委托号为[" + std::string(entrustNo) + "]的委托单吗？";
}

// Order numbers start at 1, so 0, negative and unreadable texts all give nullopt.
std::optional<std::int32_t> EntrustNumberOf(std::string_view text) {
  auto n = platform::parseInt32(platform::trimView(text));
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

// A row without a status or without a usable order number returns the untouched result: no
// withdrawal and no message. Only a status outside states produces a refusal text.
TCancelOne DecideCancelOne(const TOrderRowValues& row, TStatusSet states) {
  TCancelOne out;
  const std::string status = platform::trimBlanks(row.Status);
  if (status.empty()) return out;
  if (!IsWithdrawableStatus(status, states)) {
    out.kind = TCancelOne::Refuse;
    out.text = NotWithdrawableText(status);
    return out;
  }
  if (!EntrustNumberOf(row.EntrustNo)) return out;
  out.kind = TCancelOne::Cancel;
  // The trimmed text is passed on rather than the parsed number, so its spelling in the row is
  // kept.
  out.entrustNo = platform::trimBlanks(row.EntrustNo);
  return out;
}

std::string CancelAllQuestion(int type) {
  switch (type) {
    case 0:
      return "真的要撤消当前全部可见委托单吗？";
    case 1:
      return "真的撤销委托界面最后一次发出的可撤委托吗？";
    case 3:
      return "真的要撤销全部可撤委托吗？";
    default:
      return {};
  }
}

// Types 2 and 3 just set a flag and leave the choice of orders to the caller. Types 0 and 1 walk
// the rows: with withdrawable orders 105, 98 and 112, type 0 lists the three in row order and type
// 1 lists just 112, the highest number.
TCancelAllPlan PlanCancelAll(int type, const std::vector<TOrderRowValues>& rows, TStatusSet states) {
  TCancelAllPlan plan;
  plan.question = CancelAllQuestion(type);
  if (type == 2) {
    plan.selectedRow = true;
    return plan;
  }
  if (type == 3) {
    plan.byContract = true;
    return plan;
  }
  if (type != 0 && type != 1) return plan;
  std::optional<std::int32_t> highest;
  std::string highestText;
  for (const auto& row : rows) {
    if (!IsWithdrawableStatus(row.Status, states)) continue;
    const std::string no = platform::trimBlanks(row.EntrustNo);
    const auto n = EntrustNumberOf(no);
    // An unusable number does not stop the plan; the row is noted in skipped and the others go on.
    if (!n) {
      plan.skipped.push_back("委托号[" + no + "]不是数字");
      continue;
    }
    if (type == 0) plan.entrustNos.push_back(no);
    // Numbers are compared as integers, since as text "98" would rank above "105".
    if (!highest || *n > *highest) {
      highest = n;
      highestText = no;
    }
  }
  if (type == 1 && highest) plan.entrustNos.push_back(highestText);
  return plan;
}

// Returns an empty text when the row may be amended, "-" when it has no status, and otherwise the
// message to show. Callers must tell "-" apart from a real message.
std::string AmendRowRefusal(const TOrderRowValues& row, TStatusSet states) {
  const std::string status = platform::trimBlanks(row.Status);
  if (status.empty()) return "-";
  if (!IsWithdrawableStatus(status, states)) return NotWithdrawableText(status);
  const std::string weave = platform::trimBlanks(row.WeaveType);
  const std::string prop = platform::trimBlanks(row.EntrustProperty);
  if (weave != "基本订单" || prop != "限价单")
    return "暂不支持对类型为[" + weave + ":" + prop + "]的委托进行撤单改价！";
  return {};
}

std::string FormatPrice(std::string_view priceFormat, double value) {
  // The view is copied because snprintf needs a terminated string.
  const std::string format = priceFormat.empty() ? std::string("%10.3f") : std::string(priceFormat);
  return formatted(format.c_str(), value);
}

TActionCheck CheckModiPrice(const TModiPriceInput& in, const TModiPriceRules& rules) {
  const std::string priceText = platform::trimBlanks(in.price);
  if (priceText.empty()) return refuse("请输入委托价格！", TActionField::Price);
  const auto price = ReadNumber(priceText);
  if (!price || *price < 0) return refuse("请正确输入委托价格！", TActionField::Price);
  // The limits come with the contract check; without them the price cannot
  // be checked, so the dialog waits for them unless the edition takes a price
  // unchecked against unknown limits.
  if (rules.waitForLimits && !in.limitsKnown)
    return refuse("正在检查合约，请稍候再试！", TActionField::Price);
  // A price of 0 is a market order, which F3 refuses when the rules say so; on other exchanges it
  // passes the limit and step tests below.
  if (rules.noMarketOnF3 && isZero(*price) && in.exchType == "F3")
    return refuse("该市场暂不支持市价委托！", TActionField::Price);
  if (auto r = limitRefusal(*price, in.upLimit, in.downLimit, in.priceFormat, false)) return *r;
  if (in.priceStep > 0) {
    // The price must be a whole number of steps. With step 0.2, 3512.4 is 17562 steps and passes,
    // while 3512.3 is 17561.5 and is refused. The slack absorbs binary rounding, and a step of 0
    // skips the test.
    const double ticks = *price / in.priceStep;
    if (std::fabs(ticks - std::round(ticks)) > 1e-6)
      return refuse("该合约最小价差为：" + FormatPrice(in.priceFormat, in.priceStep), TActionField::Price);
  }
  const std::string amountText = platform::trimBlanks(in.amount);
  if (amountText.empty()) return refuse("请输入委托数量！", TActionField::Amount);
  const auto amount = platform::parseInt32(amountText);
  if (!amount || *amount < 1) return refuse("请正确输入委托数量！", TActionField::Amount);
  return {};
}

// Differs from CheckModiPrice in that it neither waits for the limits nor tests the price step,
// and it reports the up limit first. Limits of 0 are skipped.
TActionCheck CheckHoldDone(const THoldDoneInput& in) {
  const std::string priceText = platform::trimBlanks(in.price);
  if (priceText.empty()) return refuse("请输入委托价格！", TActionField::Price);
  const auto price = ReadNumber(priceText);
  if (!price) return refuse("请检查委托价格输入是否符合要求！", TActionField::Price);
  if (isZero(*price) && in.exchType == "F3" && !in.marketOnF3)
    return refuse("该市场暂不支持市价委托！", TActionField::Price);
  if (auto r = limitRefusal(*price, in.upLimit, in.downLimit, in.priceFormat, true)) return *r;
  const std::string amountText = platform::trimBlanks(in.amount);
  if (amountText.empty()) return refuse("请输入委托数量！", TActionField::Amount);
  const auto amount = platform::parseInt32(amountText);
  if (!amount || *amount < 1) return refuse("请正确输入委托数量！", TActionField::Amount);
  return {};
}

TActionCheck CheckLockHold(const TLockInput& in) {
  auto empty = [](const std::string& s) { return platform::trimView(s).empty(); };
  // Missing inputs are reported together, with no field to focus, under the lock caption and as an
  // error. The price is tested separately below so that its message can lead back to the price
  // box.
  if (empty(in.code) || empty(in.sideText) || empty(in.openCloseText) || empty(in.amount)) {
    TActionCheck c = refuse("参数条件不满足，操作终止！", TActionField::None);
    c.caption = "锁仓操作";
    c.error = true;
    return c;
  }
  const std::string priceText = platform::trimBlanks(in.price);
  if (priceText.empty()) {
    TActionCheck c = refuse("请输入委托价格！", TActionField::Price);
    c.caption = "锁仓操作";
    c.error = true;
    return c;
  }
  const auto price = ReadNumber(priceText);
  if (!price) return refuse("请检查委托价格输入是否符合要求！", TActionField::Price);
  if (in.exchType == "F3" && isZero(*price)) {
    TActionCheck c = refuse("该市场暂不支持市价委托！", TActionField::Price);
    c.caption = "锁仓操作";
    return c;
  }
  if (auto r = limitRefusal(*price, in.upLimit, in.downLimit, in.priceFormat, true)) return *r;
  return {};
}

// Splits hands to close between "4" (close today) and "2" (close), using today's holding first. On
// F3 with 3 hands from today, closing 5 gives "4" for 3 and "2" for 2; with 6 from today it gives
// "4" for 5. Other exchanges get a single "2" part.
std::vector<TClosePart> SplitCloseToday(std::string_view exchType, std::int32_t todayHands,
                                        std::int32_t hands) {
  if (hands <= 0) return {};
  if (exchType != "F3" || todayHands <= 0) return {{"2", hands}};
  if (todayHands < hands) return {{"4", todayHands}, {"2", hands - todayHands}};
  return {{"4", hands}};
}

// Takes today's holding whole instead of capping it at hands as SplitCloseToday does, so hands is
// expected to be the total that includes it: 3 today out of 5 gives "4" for 3 and "2" for 2.
std::vector<TClosePart> QuickCloseParts(std::string_view exchType, std::int32_t todayHands,
                                        std::int32_t hands) {
  std::vector<TClosePart> parts;
  if (exchType != "F3") {
    if (hands > 0) parts.push_back({"2", hands});
    return parts;
  }
  if (todayHands > 0) parts.push_back({"4", todayHands});
  // A negative today's holding counts as 0; subtracting it directly would enlarge the remainder.
  if (hands - std::max(todayHands, 0) > 0) parts.push_back({"2", hands - std::max(todayHands, 0)});
  return parts;
}

// Proposes the order that makes both sides equal, acting on the side opposite the chosen column.
// From the long column, 5 long and 2 short gives sell to open 3; 2 long and 5 short gives buy to
// close 3. The short column mirrors this. Equal sides or an empty chosen side give a message
// instead.
TLockProposal ProposeLock(std::string_view code, std::string_view longText, std::string_view shortText,
                          bool longColumn) {
  TLockProposal p;
  const std::string c = platform::trimBlanks(code);
  const std::string lt = platform::trimBlanks(longText);
  const std::string st = platform::trimBlanks(shortText);
  if (lt == st) {
    p.message = c + "在买卖方向仓位相同！";
    return p;
  }
  const std::int32_t L = intOr0(lt);
  const std::int32_t S = intOr0(st);
  if ((longColumn ? L : S) == 0) {
    p.message = c + (longColumn ? "在买入方向没有未平仓位！" : "在卖出方向没有未平仓位！");
    return p;
  }
  p.ok = true;
  p.amount = std::abs(L - S);
  if (longColumn) {
    const bool open = st == "0" || S < L;
    p.buy = !open;
    p.openCloseText = open ? "开仓" : "平仓";
  } else {
    if (lt == "0" || S > L) {
      p.buy = true;
      p.openCloseText = "开仓";
    } else {
      p.buy = false;
      p.openCloseText = "平仓";
    }
  }
  return p;
}

THoldPick PickHoldToClose(std::string_view code, std::string_view exchType, std::string_view entrustBS,
                          std::string_view hedgeType, std::string_view column, std::string_view cellHands) {
  THoldPick p;
  const std::string c = platform::trimBlanks(code);
  // Subtotal rows carry captions in place of a contract, so they cannot be closed.
  if (c.empty() || c == "卖持小计" || c == "买持小计") return p;
  if (column != "TodayOpen" && column != "HisOpen" && column != "TotalEnable") return p;
  if (intOr0(cellHands) <= 0) return p;
  p.act = true;
  p.code = c;
  p.exchType = platform::trimBlanks(exchType);
  const std::string bs = platform::trimBlanks(entrustBS);
  // Closing takes the opposite side: a bought holding is closed by a sell.
  p.sell = bs == "买入" || bs == "买";
  p.hedge = platform::trimBlanks(hedgeType) == "套保";
  // Closing today's holding separately applies to F3 alone; elsewhere a pick from the TodayOpen
  // column becomes an ordinary close.
  p.closeToday = column == "TodayOpen" && p.exchType == "F3";
  p.amount = platform::trimBlanks(cellHands);
  return p;
}

// A missing file or a different root element is no failure: the result is true and the options
// stay as they were. A file that cannot be loaded returns false, also without touching them.
bool LoadQuickDropOptions(const std::filesystem::path& file, std::vector<TQuickDropOption>& options) {
  pugi::xml_document doc;
  const XmlFileResult loaded = LoadGbkXml(file, doc);
  if (loaded.status == XmlFileStatus::Missing) return true;
  if (!loaded) return false;
  const pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "QuickDropCfg") != 0) return true;
  // Entries gather in a separate list that replaces the old options as a whole. Missing or
  // unreadable style and step values become 0.
  std::vector<TQuickDropOption> read;
  for (pugi::xml_node child = root.last_child(); child; child = child.previous_sibling()) {
    if (child.type() != pugi::node_element) continue;
    TQuickDropOption o;
    o.contractCode = platform::cutToGbkBytes(child.attribute("contracCode").as_string(), 10);
    o.style = intOr0(child.attribute("style").as_string());
    o.step = intOr0(child.attribute("step").as_string());
    read.push_back(std::move(o));
  }
  options = std::move(read);
  return true;
}

// When a contract appears twice, its first entry in the file wins. An unlisted contract gets the
// defaults under its own code.
TQuickDropOption GetQuickDropOption(const std::vector<TQuickDropOption>& options, std::string_view code,
                                    std::int32_t defaultType, std::int32_t defaultStep) {
  // The list runs from the file's last child to its first: the one read last
  // is the first in the file.
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->contractCode == code) return *it;
  return {std::string(code), defaultType, defaultStep};
}

std::string QuickClosePriceText(double price, int decimals) {
  char buf[64];
  // A negative count means 3 decimals, and anything above 8 is cut to 8.
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 3 : std::min(decimals, 8), price);
  return buf;
}

std::optional<std::string> QuickClosePrice(std::int32_t style, std::int32_t ticks, bool buyRow,
                                           std::string_view exchType, const TQuickPrices& p, int decimals) {
  if (style == 0) {
    // Style 0 asks for immediate execution: a market price of 0 where allowed, and on F3, where a
    // price of 0 is refused, the limit price on the order's side.
    if (exchType != "F3") return std::string("0.00");
    if (!p.fetched) return std::nullopt;
    return QuickClosePriceText(buyRow ? p.upLimit : p.downLimit, decimals);
  }
  if (!p.fetched) return std::nullopt;
  // Falls back from the opposite best price to the last price and then to the previous settlement
  // when a value is 0.
  double base = buyRow ? p.ask : p.bid;
  if (isZero(base)) base = p.last;
  if (isZero(base)) base = p.preSettle;
  // Ticks move the price towards execution: with step 5 and 2 ticks, an ask of 3500 gives 3510 for
  // a buy, and a bid of 3495 gives 3485 for a sell.
  double price = base + (buyRow ? 1 : -1) * p.step * ticks;
  // An up limit of 0 is unknown and must not pull the price down to 0. A down limit of 0 needs no
  // such test, as it merely keeps the price from going negative.
  if (buyRow && p.upLimit > 0 && price > p.upLimit) price = p.upLimit;
  if (!buyRow && price < p.downLimit) price = p.downLimit;
  return QuickClosePriceText(price, decimals);
}

// An empty result means the price is accepted. Unlike the dialog checks, a positive price is
// refused when either limit text is unreadable.
std::string QuickClosePriceRefusal(std::string_view price, std::string_view exchType,
                                   std::string_view upLimit, std::string_view downLimit) {
  const std::string t = platform::trimBlanks(price);
  if (t.empty()) return "没有委托价格";
  const auto v = ReadNumber(t);
  if (!v) return "委托价格不是数字";
  if (*v < 0 && !isZero(*v)) return "委托价格不能为负数";
  if (exchType == "F3" && isZero(*v)) return "该市场暂不支持市价委托";
  if (*v <= 0) return {};  // a market order
  const auto up = ReadNumber(platform::trimView(upLimit));
  const auto down = ReadNumber(platform::trimView(downLimit));
  if (!up || !down) return "涨跌停价未知";
  if ((*up > 0 && *v > *up + 1e-9) || *v < *down - 1e-9) return "委托价格超出涨跌停";
  return {};
}

std::int32_t QuickCloseCellColor(std::string_view column, std::string_view text) {
  using namespace platform::ui;
  const auto has = [&](std::string_view part) { return text.find(part) != std::string_view::npos; };
  if (platform::equalsNoCase(column, "EntrustBS"))
    return has("买") ? clMaroon : has("卖") ? clGreen : clBlack;
  // Failure is tested first, so a text holding both words shows red.
  if (platform::equalsNoCase(column, "Status"))
    return has("失败") ? clRed : has("已发送") ? clGreen : clBlack;
  return clBlack;
}

}  // namespace fxdesk
