/*
 * Works out a one-click order and its quantity from a quote, without sending it or keeping any
 * state. A fixed order reads its offsets and quantity from the contract's stored line. A rule
 * order settles the tick, then the quantity, then the price, and the first that fails ends the
 * work with its text and no order.
 */
#include "vip/window/entry/uQuickEntry.h"

#include "platform/core/TextUtil.h"
#include "vip/link/records/uContractList.h"

namespace vip {

double QuickTickSize(const fxdesk::TRCQuickMoudleOne& module, std::string_view code,
                     const std::vector<std::string>& contractList) {
  return module.GetTickSize(
      code, [&contractList](std::string_view c) { return GetContractPriceStep(contractList, c); }, true);
}

TFixedQuickOrder FixedQuickOrder(int mode, const fxdesk::TQuickQuote& quote, std::string_view code,
                                 const std::vector<fxdesk::TQuickEntrustSet>& sets) {
  fxdesk::TQuickEntrustSet set;
  const std::string c = platform::trimBlanks(code);
  for (const auto& s : sets)
    if (platform::trimBlanks(s.ContractCode) == c) {
      set = s;
      break;
    }
  TFixedQuickOrder out;
  out.order = fxdesk::QuickKindOrder(mode, quote, set.OverBuy, set.OverSell);
  // Modes 0 and 1 take the buy quantity, higher modes the sell quantity: with BuyAmount 3 and
  // SellAmount 0, mode 1 gives 3 and mode 2 gives 1.
  const int hands = mode <= 1 ? set.BuyAmount : set.SellAmount;
  out.hands = hands == 0 ? 1 : hands;
  return out;
}

TRuleQuickOrder RuleQuickOrder(const fxdesk::TQuickEntrustRule& rule, const fxdesk::TRCQuickMoudleOne& module,
                               std::string_view code, const std::vector<std::string>& contractList,
                               const fxdesk::TQuickQuote& quote, std::string_view typedPrice,
                               std::string_view exchange) {
  TRuleQuickOrder out;
  const double tick = QuickTickSize(module, code, contractList);
  if (tick == 0) {
    out.error = "获取当前合约最小价差失败，一键下单操作终止！";
    return out;
  }
  const fxdesk::THandsResult hands =
      fxdesk::QuickRuleHands(false, {}, rule.amounttype, rule.amount, module.GetDefaultAmount(code));
  if (!hands.error.empty()) {
    out.error = hands.error;
    return out;
  }
  // An action outside 1..8 is refused: it has no price and must not be sent
  // at a limit.
  const fxdesk::TQuickResult r = fxdesk::QuickActionOrder(rule.action, rule.priceunit, tick, quote,
                                                          typedPrice, exchange, kQuickLimitTexts);
  if (!r.order) {
    out.error = r.error;
    return out;
  }
  // Set after the three checks have passed, so an early return leaves the order empty and hands at
  // 0.
  out.order = r.order;
  out.hands = hands.hands;
  return out;
}

}  // namespace vip
