/*
 * Turns a quote, a configured rule and the text of the entry boxes into an order price, a number
 * of hands or a multiplier, or into the message that refuses them. The two order functions shift
 * bid or ask and then pull the result back inside the price limits, while a price typed by the
 * user is refused instead of being moved. Decimal text is read by one helper and written by
 * another, so the boxes share one notation. Nothing is kept between calls.
 */
#include "mainwindow/entry/uQuickEntrustRules.h"

#include <cmath>
#include <cstdio>

#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacketCommon.h"

namespace fxdesk {

namespace {

// Infinity and NaN count as unreadable, because NaN would slip through the range checks of the
// callers: every comparison with it is false.
std::optional<double> number(std::string_view text) {
  double v = 0;
  if (!bizpacket::ParseDouble(platform::trimView(text), v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

double capUp(double price, double upLimit) { return upLimit > 0 && price > upLimit ? upLimit : price; }
double floorDown(double price, double downLimit) {
  return downLimit > 0 && price < downLimit ? downLimit : price;
}

// Up to six decimals, trailing zeros and a trailing point dropped.
std::string plainDecimal(double value, int decimals) {
  // Zeros are stripped only behind a decimal point, so with six decimals 100 becomes "100.000000"
  // and then "100", never "1".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string text(buf);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A tiny negative such as -0.0000001 rounds to "-0.000000" and is stripped to "-0".
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

double QuotePriceOrLast(std::string_view cell, std::string_view lastPrice) {
  // With neither text readable the result is 0, so a caller cannot tell a missing price from a
  // real zero.
  if (auto v = number(cell); v && platform::trimView(cell) != "-") return *v;
  return number(lastPrice).value_or(0.0);
}

// overBuy and overSell are price amounts, not ticks. With ask 100, overBuy 2 and upLimit 101, kind
// 0 gives 101; with bid 99, overSell 2 and downLimit 98, kind 2 gives 98.
TQuickResult QuickKindOrder(int kind, const TQuickQuote& quote, double overBuy, double overSell) {
  switch (kind) {
    case 0:
      return {TQuickOrder{true, capUp(quote.ask + overBuy, quote.upLimit)}, {}};
    case 1:
      return {TQuickOrder{true, capUp(quote.bid + overBuy, quote.upLimit)}, {}};
    case 2:
      return {TQuickOrder{false, floorDown(quote.bid - overSell, quote.downLimit)}, {}};
    case 3:
      return {TQuickOrder{false, floorDown(quote.ask - overSell, quote.downLimit)}, {}};
    default:
      return {std::nullopt, "当前合约委托价格设置有误，一键下单操作终止！"};
  }
}

TQuickResult QuickActionOrder(int action, int priceUnits, double tick, const TQuickQuote& quote,
                              std::string_view typedPrice, std::string_view exchange,
                              const TQuickLimitTexts& limitTexts) {
  // Three units of tick 0.2 make 0.6: with bid 100, action 1 buys at 99.4 and action 5 at 100.6.
  const double offset = tick * priceUnits;
  TQuickOrder order;
  switch (action) {
    case 1:
      order = {true, quote.bid - offset};
      break;
    case 2:
      order = {true, quote.ask + offset};
      break;
    case 3:
      order = {false, quote.bid - offset};
      break;
    case 4:
      order = {false, quote.ask + offset};
      break;
    case 5:
      order = {true, quote.bid + offset};
      break;
    case 6:
      order = {false, quote.ask - offset};
      break;
    case 7:
    case 8: {
      // Actions 7 and 8 return from inside this block, so their price skips the clamp after the
      // switch.
      if (platform::trimView(typedPrice).empty())
        return {std::nullopt, "获取用户输入价格为空，一键下单操作终止！"};
      const auto typed = number(typedPrice);
      if (!typed) return {std::nullopt, "获取用户输入价格非法，一键下单操作终止！"};
      // Zero stands for a market order and is exempt from both limit checks. With downLimit 0 this
      // test still refuses negative prices.
      if (*typed != 0 && *typed < quote.downLimit) return {std::nullopt, std::string(limitTexts.belowDown)};
      if (*typed != 0 && quote.upLimit > 0 && *typed > quote.upLimit)
        return {std::nullopt, std::string(limitTexts.aboveUp)};
      if (*typed == 0 && platform::trimView(exchange) == "F3")
        return {std::nullopt, "获取用户输入价格有误[该市场不支持市价],一键下单操作终止!"};
      return {TQuickOrder{action == 7, *typed}, {}};
    }
    default:
      return {std::nullopt, "当前合约委托价格设置有误，一键下单操作终止！"};
  }
  // Both limits apply whichever side is traded: bid 91 less an offset of 2 is 89, and a downLimit
  // of 90 lifts it to 90.
  order.price = floorDown(capUp(order.price, quote.upLimit), quote.downLimit);
  return {order, {}};
}

THandsResult QuickRuleHands(bool useRealAmount, std::string_view quantityText, int amountType,
                            int fixedAmount, int defaultAmount) {
  int hands = 0;
  if (useRealAmount && !platform::trimView(quantityText).empty()) {
    // A bad typed quantity is refused and does not fall back to the configured hands; only a blank
    // box does.
    const auto typed = platform::parseInt32(platform::trimView(quantityText));
    if (!typed || *typed <= 0) return {0, "委托数量输入不合法,请检查"};
    hands = *typed;
  } else {
    hands = amountType == 1 ? defaultAmount : fixedAmount;
  }
  if (hands <= 0) return {0, "当前合约委托设置数量为0，一键下单操作终止！"};
  return {hands, {}};
}

std::optional<double> MultiplierValue(std::string_view text) {
  const auto v = number(text);
  if (!v || *v <= 0 || *v > 20) return std::nullopt;
  return v;
}

std::string FormatQuickPrice(double price) { return plainDecimal(price, 6); }

bool IsDigitHotKey(platform::TShortCut shortCut) { return shortCut >= '0' && shortCut <= '9'; }

std::optional<std::string> StepMultiplier(std::string_view text, bool up, double point) {
  // A blank box starts at 1 in either direction, while unreadable text counts as 0, so it can step
  // up but not down.
  if (platform::trimView(text).empty()) return std::string("1");
  const double value = number(text).value_or(0.0);
  double next = 0;
  if (up) {
    if (value >= 20) return std::nullopt;
    // The last step is shortened to land on the maximum: 19.5 with point 1 gives 20.
    next = value + point > 20 ? 20 : value + point;
  } else {
    next = value - point;
    if (next <= 0) return std::nullopt;
  }
  // Written with six decimals, cut to four characters, then read back: 1.5
  // stays 1.5, 20 stays 20, and binary noise never shows.
  const std::string cut = plainDecimal(next + 0.000001, 6).substr(0, 4);
  // Four characters leave two decimals below 10 but one from 10 upward: 9.25 stays, 12.25 becomes
  // 12.2.
  return plainDecimal(number(cut).value_or(next), 6);
}

std::string QuickConfirmText(std::string_view code, bool buy, bool hedge, std::string_view openCloseItem,
                             std::string_view price, std::string_view hands, std::string_view multiplier) {
  // The open/close item reads "7 自动": its text starts at the third character.
  std::string openClose(openCloseItem.size() > 2 ? openCloseItem.substr(2) : openCloseItem);
  // The digit and the blank take one byte each, so dropping two bytes does not split a UTF-8
  // character.
  return "合约：" + std::string(code) + "\n" + (buy ? "买入" : "卖出") + (hedge ? "(套保)" : "(投机)") +
         "\n" + openClose + "\n" + "价格：" + std::string(price) + "\n" + "数量：" + std::string(hands) +
         "\n" + "倍率: " + std::string(multiplier);
}

}  // namespace fxdesk
