// The VIP one-click rules: the tick lookup (built-in table first, then the
// contract list), the four fixed entries with their limits, and the rule
// orders with their refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "vip/window/entry/uQuickEntry.h"

namespace vip {
namespace {

// Each line gives exchange, code and name first and the price step in the fifth field. The steps
// of IF1002 and cu2501 differ on purpose from the built-in ones, so the result shows which source
// answered. The step of yy2501 is no number.
const std::vector<std::string> kContracts = {
    "F4,IF1002,沪深1002,300,0.500,1,100,12%",
    "F3,cu2501,铜2501,5,20.000,1,100,8%",
    "F1,zz2501,某2501,10,7.000,1,100,8%",
    "F1,yy2501,某2501,10,abc,1,100,8%",
};

// The list is searched without regard to case, so ZZ2501 finds the line of zz2501. An unreadable
// step (yy2501) and a code in neither source (xx2501) both come back as 0, which stands for "no
// tick" and not for a usable step; the rule orders below refuse on it.
TEST(VipQuickTick, BuiltinTableFirstThenTheContractList) {
  fxdesk::TRCQuickMoudleOne module;
  EXPECT_DOUBLE_EQ(QuickTickSize(module, "IF1002", kContracts), 0.2);  // the list says 0.5
  EXPECT_DOUBLE_EQ(QuickTickSize(module, "cu2501", kContracts), 10);   // the list says 20
  EXPECT_DOUBLE_EQ(QuickTickSize(module, "zz2501", kContracts), 7);
  EXPECT_DOUBLE_EQ(QuickTickSize(module, "ZZ2501", kContracts), 7);
  EXPECT_DOUBLE_EQ(QuickTickSize(module, "yy2501", kContracts), 0);
  EXPECT_DOUBLE_EQ(QuickTickSize(module, "xx2501", kContracts), 0);
  // fxdesk keeps the contract's own step first.
  EXPECT_DOUBLE_EQ(module.GetTickSize(
                       "cu2501", [](std::string_view) { return 20.0; }, false),
                   20);
}

TEST(VipQuickFixed, ModeAndClampTable) {
  const double last = 3000;
  // The fields are bid, ask, up limit and down limit. The ask is given as "-", so the last price
  // 3000 takes its place, and modes 0 and 3 below start from 3000.
  const fxdesk::TQuickQuote quote{fxdesk::QuotePriceOrLast("2998", "3000"),
                                  fxdesk::QuotePriceOrLast("-", "3000"), 3001, 2990};
  ASSERT_DOUBLE_EQ(quote.ask, last);
  std::vector<fxdesk::TQuickEntrustSet> sets(1);
  sets[0].ContractCode = "cu2501";
  sets[0].BuyAmount = 0;  // read as 1
  sets[0].SellAmount = 4;
  sets[0].OverBuy = 2;
  sets[0].OverSell = 9;
  struct Case {
    int mode;
    bool buy;
    double price;
    int hands;
  } cases[] = {
      {0, true, 3001, 1},   // ask 3000 + 2, at most the up limit
      {1, true, 3000, 1},   // bid 2998 + 2
      {2, false, 2990, 4},  // bid 2998 - 9, at least the down limit
      {3, false, 2991, 4},  // ask 3000 - 9
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The code is passed with blanks around it and must still match the set of cu2501. Without the
    // match the offsets and hands would be those of an unlisted code.
    const auto r = FixedQuickOrder(c.mode, quote, " cu2501 ", sets);
    ASSERT_TRUE(r.order.order);
    EXPECT_EQ(r.order.order->buy, c.buy);
    EXPECT_DOUBLE_EQ(r.order.order->price, c.price);
    EXPECT_EQ(r.hands, c.hands);
  }
  // A code without a set gets no offset and one hand: the ask 3000 goes out as it is.
  const auto none = FixedQuickOrder(0, quote, "rb2501", sets);
  EXPECT_DOUBLE_EQ(none.order.order->price, 3000);
  EXPECT_EQ(none.hands, 1);
}

// The whole record is zeroed before the four fields are set, so no field left out here holds an
// indeterminate value.
fxdesk::TQuickEntrustRule rule(int action, int units, int amountType, int amount) {
  fxdesk::TQuickEntrustRule r;
  std::memset(&r, 0, sizeof r);
  r.action = action;
  r.priceunit = units;
  r.amounttype = amountType;
  r.amount = amount;
  return r;
}

TEST(VipQuickRules, RuleCases) {
  fxdesk::TRCQuickMoudleOne module;
  // Bid, ask, up limit, down limit. With the built-in tick of 10, three ticks over the ask make
  // 50030, which is cut to 50020. The list's tick of 20 would make one tick over the ask 50020
  // instead of the expected 50010.
  const fxdesk::TQuickQuote cu{49990, 50000, 50020, 49000};
  struct Case {
    const char* name;
    fxdesk::TQuickEntrustRule rule;
    const char* code;
    // The user's price text, filled in only for actions 7 and 8. A typed 0 means a market order:
    // F3 refuses it, while F1 lets it through with price 0 although that lies under the down
    // limit. Other prices outside the limits are refused, not clamped as the computed ones are.
    const char* typed;
    const char* exch;
    const char* error;
    bool buy;
    double price;
    int hands;
  } cases[] = {
      {"ask+3 ticks, clamped", rule(2, 3, 2, 5), "cu2501", "", "F3", "", true, 50020, 5},
      {"ask+1 tick", rule(2, 1, 2, 5), "cu2501", "", "F3", "", true, 50010, 5},
      {"bid-2 ticks sell", rule(3, 2, 2, 1), "cu2501", "", "F3", "", false, 49970, 1},
      {"default hands of an unlisted code", rule(6, 0, 1, 9), "cu2501", "", "F3", "", false, 50000, 1},
      {"typed buy", rule(7, 0, 2, 2), "cu2501", "49500", "F3", "", true, 49500, 2},
      {"typed above", rule(7, 0, 2, 2), "cu2501", "50030", "F3",
       "获取用户输入价格有误[输入价格高于涨停价],一键下单操作终止!", true, 0, 0},
      {"typed below", rule(8, 0, 2, 2), "cu2501", "48000", "F3",
       "获取用户输入价格有误[输入价格低于跌停价],一键下单操作终止!", true, 0, 0},
      {"market on F3", rule(8, 0, 2, 2), "cu2501", "0", "F3",
       "获取用户输入价格有误[该市场不支持市价],一键下单操作终止!", true, 0, 0},
      {"market elsewhere", rule(8, 0, 2, 2), "cu2501", "0", "F1", "", false, 0, 2},
      {"typed empty", rule(7, 0, 2, 2), "cu2501", " ", "F3", "获取用户输入价格为空，一键下单操作终止！", true,
       0, 0},
      {"typed junk", rule(7, 0, 2, 2), "cu2501", "5x", "F3", "获取用户输入价格非法，一键下单操作终止！", true,
       0, 0},
      {"action 9 refused", rule(9, 0, 2, 2), "cu2501", "", "F3",
       "当前合约委托价格设置有误，一键下单操作终止！", true, 0, 0},
      {"action 0 refused", rule(0, 0, 2, 2), "cu2501", "", "F3",
       "当前合约委托价格设置有误，一键下单操作终止！", true, 0, 0},
      {"no tick", rule(2, 1, 2, 2), "xx2501", "", "F3", "获取当前合约最小价差失败，一键下单操作终止！", true,
       0, 0},
      {"no hands", rule(2, 1, 2, 0), "cu2501", "", "F3", "当前合约委托设置数量为0，一键下单操作终止！", true,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = RuleQuickOrder(c.rule, module, c.code, kContracts, cu, c.typed, c.exch);
    EXPECT_EQ(r.error, c.error);
    // An empty text marks a case that must succeed. For a refusal the buy, price and hands columns
    // are mere fillers, so the loop goes on before comparing them.
    if (*c.error) {
      EXPECT_FALSE(r.order);
      continue;
    }
    ASSERT_TRUE(r.order);
    EXPECT_EQ(r.order->buy, c.buy);
    EXPECT_DOUBLE_EQ(r.order->price, c.price);
    EXPECT_EQ(r.hands, c.hands);
  }
}

}  // namespace
}  // namespace vip
