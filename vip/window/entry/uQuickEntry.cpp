#include "vip/window/entry/uQuickEntry.h"

#include <algorithm>
#include <cctype>

#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacketCommon.h"

namespace vip {

namespace {

std::string upper(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto comma = line.find(',');
    out.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    line.remove_prefix(comma + 1);
  }
}

}  // namespace

double ContractListStep(const std::vector<std::string>& contractList, std::string_view code) {
  const std::string needle = "," + upper(platform::trimView(code)) + ",";
  for (const std::string& line : contractList) {
    if (upper(line).find(needle) == std::string::npos) continue;
    const auto f = fields(line);
    double step = 0;
    if (f.size() > 4 && bizpacket::ParseDouble(std::string(platform::trimView(f[4])), step)) return step;
    return 0;
  }
  return 0;
}

double QuickTickSize(const fxdesk::TRCQuickMoudleOne& module, std::string_view code,
                     const std::vector<std::string>& contractList) {
  return module.GetTickSize(
      code, [&contractList](std::string_view c) { return ContractListStep(contractList, c); }, true);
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
  out.order = r.order;
  out.hands = hands.hands;
  return out;
}

}  // namespace vip
