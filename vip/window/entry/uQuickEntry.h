#pragma once
// The rules of the VIP edition's one-click orders: fxdesk's quick-entry
// module and order rules with this edition's differences as parameters. The
// built-in tick of a variety wins over the contract's own price step, which
// comes from the contract list (BailInfo.csv lines); a typed price outside
// the limits is refused with one text for each limit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/quickentry/uRCQuickEntrust.h"
#include "mainwindow/entry/uQuickEntrustRules.h"
#include "mainwindow/settings/uSettingsCsv.h"

namespace vip {

inline constexpr fxdesk::TQuickLimitTexts kQuickLimitTexts{
    "获取用户输入价格有误[输入价格低于跌停价],一键下单操作终止!",
    "获取用户输入价格有误[输入价格高于涨停价],一键下单操作终止!"};

// TRCQuickMoudleOne.GetTickSize of this edition.
double QuickTickSize(const fxdesk::TRCQuickMoudleOne& module, std::string_view code,
                     const std::vector<std::string>& contractList);

// QuickEntrustFromPrice, mode 0..3, with the contract's QuickEntrustSet.csv
// line (the first of the same trimmed code; none: quantities 1, offsets 0;
// a quantity of 0 reads as 1).
struct TFixedQuickOrder {
  fxdesk::TQuickResult order;
  int hands = 0;
};
TFixedQuickOrder FixedQuickOrder(int mode, const fxdesk::TQuickQuote& quote, std::string_view code,
                                 const std::vector<fxdesk::TQuickEntrustSet>& sets);

// QuickModuleEntrust after the common start: the tick, the quantity and the
// price of rule i, or the red status-line text that stops it.
struct TRuleQuickOrder {
  std::optional<fxdesk::TQuickOrder> order;
  int hands = 0;
  std::string error;
};
TRuleQuickOrder RuleQuickOrder(const fxdesk::TQuickEntrustRule& rule, const fxdesk::TRCQuickMoudleOne& module,
                               std::string_view code, const std::vector<std::string>& contractList,
                               const fxdesk::TQuickQuote& quote, std::string_view typedPrice,
                               std::string_view exchange);

}  // namespace vip
