#pragma once
// Rules of one-click orders that need no window: the price of the four popup
// commands (kinds 0..3) and of the eight rule actions, the hot-key digit
// guard, and the grammar of the quantity multiplier box. Each gives either a
// result or the status-line text that refuses it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/ShortCutText.h"

namespace fxdesk {

// The quote of the selected price row: bid and ask already fall back to the
// last price where the row shows "-".
struct TQuickQuote {
  double bid = 0;
  double ask = 0;
  double upLimit = 0;
  double downLimit = 0;
};

// A price cell of the price row, or the last price when it shows "-" (or is
// not a number).
double QuotePriceOrLast(std::string_view cell, std::string_view lastPrice);

struct TQuickOrder {
  bool buy = true;
  double price = 0;
};

// Either the order or the refusal text.
struct TQuickResult {
  std::optional<TQuickOrder> order;
  std::string error;
};

// Kind 0 "卖价买进" (ask + over-buy), 1 "买价买进" (bid + over-buy), each capped at
// the up limit; 2 "买价卖出" (bid - over-sell), 3 "卖价卖出" (ask - over-sell),
// each floored at the down limit. A limit of 0 (unknown) does not bind.
TQuickResult QuickKindOrder(int kind, const TQuickQuote& quote, double overBuy, double overSell);

// The refusals of a typed price (actions 7 and 8) outside the limits: one
// text for both in fxdesk, one each in the VIP edition.
struct TQuickLimitTexts {
  std::string_view belowDown = "获取用户输入价格有误[输入价格不在涨跌停范围内],一键下单操作终止!";
  std::string_view aboveUp = "获取用户输入价格有误[输入价格不在涨跌停范围内],一键下单操作终止!";
};

// Action 1..8 of a rule with the price units (ticks) and the contract's tick;
// typedPrice is the price box (actions 7 and 8), exchange the contract's. An
// action outside 1..8 is refused.
TQuickResult QuickActionOrder(int action, int priceUnits, double tick, const TQuickQuote& quote,
                              std::string_view typedPrice, std::string_view exchange,
                              const TQuickLimitTexts& limitTexts = {});

// Hands of a rule order: the typed quantity when useRealAmount and the box is
// not empty (refused when it is not a whole number above 0), else the default
// hands (amount type 1) or the rule's fixed hands. nullopt with the error.
struct THandsResult {
  int hands = 0;
  std::string error;
};
THandsResult QuickRuleHands(bool useRealAmount, std::string_view quantityText, int amountType,
                            int fixedAmount, int defaultAmount);

// The multiplier box's value for an order: refused unless above 0 and at
// most 20.
std::optional<double> MultiplierValue(std::string_view text);

// The price as the price box shows it: plain decimal, no trailing zeros.
std::string FormatQuickPrice(double price);

// True when the short-cut is a digit key "0".."9" without modifiers: the key
// that types into the quantity box instead of ordering while that box has the
// focus and UseRealAmount is on.
bool IsDigitHotKey(platform::TShortCut shortCut);

// udRadioClick: the new text of the multiplier box, or nullopt when the step
// is refused (up from 20 or more, down to 0 or below).
std::optional<std::string> StepMultiplier(std::string_view text, bool up, double point);

// The key grammar of the multiplier box is MultiplierKeyPress
// (dialogs/quickentry/uEntrustConfigRules.h), shared with the multiplier dialog.

// Confirmation text of a one-click order.
std::string QuickConfirmText(std::string_view code, bool buy, bool hedge, std::string_view openCloseItem,
                             std::string_view price, std::string_view hands, std::string_view multiplier);

}  // namespace fxdesk
