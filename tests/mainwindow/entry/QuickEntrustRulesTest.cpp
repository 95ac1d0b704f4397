// One-click price rules, the multiplier grammar and the digit guard, by tables.

#include <gtest/gtest.h>

#include "dialogs/quickentry/uEntrustConfigRules.h"
#include "mainwindow/entry/uQuickEntrustRules.h"

namespace fxdesk {
namespace {

// Checks the pure functions behind one-click ordering, which take quotes and texts as arguments
// and need no window. Each table row is one call with its expected result: a price and side, a
// number of hands, a multiplier or a refusal text. Together the tests follow an order from picking
// its price, through its hands and multiplier, to the text shown for confirmation. The shared
// quote holds bid, ask, up limit and down limit, in that order.
constexpr TQuickQuote kQuote{3455.8, 3456.0, 3460.0, 3400.0};

// The kind picks both side and base price: 0 buys from the ask, 1 buys from the bid, 2 sells from
// the bid, 3 sells from the ask. Buys add their offset and sells subtract theirs, then the limits
// apply; a limit of 0 counts as unknown.
TEST(QuickKindOrder, FourPopupCommandsWithOffsetsAndLimits) {
  struct Case {
    int kind;
    TQuickQuote quote;
    double overBuy, overSell;
    bool buy;
    double price;
  } cases[] = {
      {0, kQuote, 0.4, 0.2, true, 3456.4},               // ask + over-buy
      {1, kQuote, 0.4, 0.2, true, 3456.2},               // bid + over-buy
      {2, kQuote, 0.4, 0.2, false, 3455.6},              // bid - over-sell
      {3, kQuote, 0.4, 0.2, false, 3455.8},              // ask - over-sell
      {0, kQuote, 10, 0, true, 3460.0},                  // capped at the up limit
      {2, kQuote, 0, 100, false, 3400.0},                // floored at the down limit
      {1, {3455.8, 3456.0, 0, 0}, 10, 0, true, 3465.8},  // no limits known: nothing binds
      {0, kQuote, 0, 0, true, 3456.0},                   // no settings row: plain ask
  };
  for (const Case& c : cases) {
    const TQuickResult r = QuickKindOrder(c.kind, c.quote, c.overBuy, c.overSell);
    // Stops here if there is no order, because the next checks dereference it.
    ASSERT_TRUE(r.order) << c.kind;
    EXPECT_EQ(r.order->buy, c.buy) << c.kind;
    EXPECT_DOUBLE_EQ(r.order->price, c.price) << c.kind;
  }
  // 4 is the first kind past the range and yields no order.
  EXPECT_FALSE(QuickKindOrder(4, kQuote, 0, 0).order);
}

// Actions 1 and 3 go below the bid, 2 and 4 above the ask, 5 above the bid and 6 below the ask, by
// units times tick. So action 1 with 2 ticks of 0.2 gives 3455.8 - 0.4 = 3455.4. Actions 7 and 8
// use the typed price: computed prices are held at a limit, but typed ones outside it are refused.
// A typed 0 skips that check and depends on the exchange.
TEST(QuickActionOrder, EightActionsByTicksWithClampsAndRefusals) {
  struct Case {
    int action, units;
    double tick;
    TQuickQuote quote;
    const char* typed;
    const char* exchange;
    // When ok is false, only the error is compared; buy and price are fillers.
    bool ok, buy;
    double price;
    const char* error;
  } cases[] = {
      {1, 2, 0.2, kQuote, "", "F4", true, true, 3455.4, ""},
      {2, 3, 0.2, kQuote, "", "F4", true, true, 3456.6, ""},
      {2, 3, 0.2, {3455.8, 3456.0, 3456.4, 3400}, "", "F4", true, true, 3456.4, ""},  // up limit lower
      {3, 1, 1, kQuote, "", "F1", true, false, 3454.8, ""},
      {4, 1, 1, kQuote, "", "F1", true, false, 3457.0, ""},
      {5, 1, 1, kQuote, "", "F1", true, true, 3456.8, ""},
      {6, 1, 1, kQuote, "", "F1", true, false, 3455.0, ""},
      {1, -2, 0.2, kQuote, "", "F4", true, true, 3456.2, ""},  // negative ticks: above the bid
      {6, 100, 1, kQuote, "", "F1", true, false, 3400.0, ""},  // held at the down limit
      {7, 0, 1, kQuote, "3450", "F1", true, true, 3450.0, ""},
      {8, 0, 1, kQuote, "0", "F1", true, false, 0.0, ""},  // a market order where one is allowed
      {7, 0, 1, kQuote, "", "F1", false, true, 0, "获取用户输入价格为空，一键下单操作终止！"},
      {7, 0, 1, kQuote, "34a", "F1", false, true, 0, "获取用户输入价格非法，一键下单操作终止！"},
      {8, 0, 1, kQuote, "3500", "F1", false, true, 0,
       "获取用户输入价格有误[输入价格不在涨跌停范围内],一键下单操作终止!"},
      {8, 0, 1, kQuote, "3399", "F1", false, true, 0,
       "获取用户输入价格有误[输入价格不在涨跌停范围内],一键下单操作终止!"},
      {7, 0, 1, kQuote, "0", "F3", false, true, 0,
       "获取用户输入价格有误[该市场不支持市价],一键下单操作终止!"},
      {9, 1, 1, kQuote, "", "F1", false, true, 0, "当前合约委托价格设置有误，一键下单操作终止！"},
      {0, 1, 1, kQuote, "", "F1", false, true, 0, "当前合约委托价格设置有误，一键下单操作终止！"},
  };
  for (const Case& c : cases) {
    const TQuickResult r = QuickActionOrder(c.action, c.units, c.tick, c.quote, c.typed, c.exchange);
    ASSERT_EQ(r.order.has_value(), c.ok) << c.action << " " << c.typed;
    if (c.ok) {
      EXPECT_EQ(r.order->buy, c.buy) << c.action;
      // Compared as formatted text, so tiny binary errors from multiplying ticks do not count.
      EXPECT_EQ(FormatQuickPrice(r.order->price), FormatQuickPrice(c.price)) << c.action;
    } else {
      EXPECT_EQ(r.error, c.error) << c.action;
    }
  }
}

// A typed quantity counts only if useReal is set and the text is not empty; it must then be a
// positive whole number. Otherwise amount type 1 takes the default and type 2 the fixed hands, so
// a typed 7 with useReal off still gives 3. A result of 0 is refused with its own message.
TEST(QuickRuleHands, TypedDefaultAndFixedHands) {
  struct Case {
    bool useReal;
    const char* typed;
    int amountType, fixed, def;
    int hands;
    const char* error;
  } cases[] = {
      {false, "7", 1, 0, 3, 3, ""},
      {false, "", 2, 5, 3, 5, ""},
      {true, "", 2, 5, 3, 5, ""},
      {true, " 4 ", 2, 5, 3, 4, ""},
      {true, "0", 2, 5, 3, 0, "委托数量输入不合法,请检查"},
      {true, "2.5", 2, 5, 3, 0, "委托数量输入不合法,请检查"},
      {false, "", 1, 0, 0, 0, "当前合约委托设置数量为0，一键下单操作终止！"},
      {false, "", 2, 0, 3, 0, "当前合约委托设置数量为0，一键下单操作终止！"},
  };
  for (const Case& c : cases) {
    const THandsResult r = QuickRuleHands(c.useReal, c.typed, c.amountType, c.fixed, c.def);
    EXPECT_EQ(r.hands, c.hands) << c.typed;
    EXPECT_EQ(r.error, c.error) << c.typed;
  }
}

TEST(QuotePriceOrLast, DashFallsBackToTheLastPrice) {
  EXPECT_DOUBLE_EQ(QuotePriceOrLast("3456.2", "3400"), 3456.2);
  EXPECT_DOUBLE_EQ(QuotePriceOrLast("-", "3400"), 3400);
  // With neither price known the result is 0, not an error.
  EXPECT_DOUBLE_EQ(QuotePriceOrLast("-", "-"), 0);
}

// The range excludes 0 and includes 20. A step past the top is cut to it, so 19.5 + 1 gives 20,
// while a step from 20 itself is refused, as is one that would reach 0. An empty text steps up to
// 1.
TEST(Multiplier, ValueRangeAndSteps) {
  EXPECT_FALSE(MultiplierValue("0"));
  EXPECT_FALSE(MultiplierValue("20.5"));
  EXPECT_FALSE(MultiplierValue(""));
  EXPECT_FALSE(MultiplierValue("."));
  EXPECT_EQ(MultiplierValue("20"), 20.0);
  EXPECT_EQ(MultiplierValue(".5"), 0.5);

  struct Case {
    const char* text;
    bool up;
    double point;
    const char* next;  // nullptr: refused
  } cases[] = {
      {"", true, 1, "1"},         {"1", true, 1, "2"},      {"1", true, 0.5, "1.5"}, {"19.5", true, 1, "20"},
      {"20", true, 1, nullptr},   {"1", false, 1, nullptr}, {"2", false, 1, "1"},    {"1.5", false, 0.5, "1"},
      {"0.3", false, 0.1, "0.2"}, {"9.9", true, 0.1, "10"},
  };
  for (const Case& c : cases) {
    const auto next = StepMultiplier(c.text, c.up, c.point);
    // The null case is split off because a string cannot be compared with a null pointer.
    if (c.next == nullptr)
      EXPECT_FALSE(next) << c.text;
    else
      EXPECT_EQ(next.value_or("<refused>"), c.next) << c.text << (c.up ? " up" : " down");
  }
}

// The grammar allows one decimal. A digit after a lone digit gets a point inserted, and a second
// decimal or second point is refused. Selected text is about to be replaced, so 7 passes over a
// selected 1.5, yet a letter is still refused. Backspace and Enter pass.
TEST(Multiplier, KeyPressGrammar) {
  using K = TMultiplierKey;
  struct Case {
    const char* text;
    char key;
    bool selection;
    K result;
  } cases[] = {
      {"", '5', false, K::Pass},      {"1", '5', false, K::InsertPoint}, {".", '.', false, K::Refuse},
      {".", '5', false, K::Pass},     {"5.", '5', false, K::Pass},       {"5.", '.', false, K::Refuse},
      {"1.5", '2', false, K::Refuse}, {".5", '1', false, K::Refuse},     {".5", '.', false, K::Refuse},
      {"1", 'a', false, K::Refuse},   {"1", '-', false, K::Refuse},      {"1.5", '\b', false, K::Pass},
      {"1", '\r', false, K::Pass},    {"1.5", '7', true, K::Pass},       {"1.5", 'x', true, K::Refuse},
      {"1", '.', false, K::Pass},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MultiplierKeyPress(c.text, c.key, c.selection), c.result) << c.text << " + " << c.key;
}

// The guard covers digits on the main row without modifiers; the keypad 5 and Ctrl+5 have other
// codes and fall outside it.
TEST(DigitGuard, OnlyPlainDigitKeys) {
  EXPECT_TRUE(IsDigitHotKey('5'));
  EXPECT_TRUE(IsDigitHotKey('0'));
  EXPECT_FALSE(IsDigitHotKey('A'));
  EXPECT_FALSE(IsDigitHotKey(platform::kVkNumpad0 + 5));
  EXPECT_FALSE(IsDigitHotKey(platform::scCtrl | '5'));
}

// The two flags become words, buy and speculation here, and the item loses its leading number.
// Price, hands and multiplier arrive as finished text.
TEST(QuickConfirmText, NamesEveryField) {
  EXPECT_EQ(QuickConfirmText("IF1109", true, false, "7 自动", "3456.6", "2", "1.5"),
            "合约：IF1109\n买入(投机)\n自动\n价格：3456.6\n数量：2\n倍率: 1.5");
}

}  // namespace
}  // namespace fxdesk
