// The order validation: order type × exchange × price/trigger gives a record
// or a message, and the condition lists per exchange.
#include <gtest/gtest.h>

#include "plugins/entry/uOrderRules.h"

namespace orderplug {
namespace {

// Builds an order that passes unless the test changes something: a buy of 2 with a code in the
// spelling of its exchange. An empty exchange also leaves the trading code empty.
TOrderInput Input(int type, std::string exchange, std::string price, std::string trigger = "") {
  TOrderInput in;
  in.orderType = type;
  // Reads the parameter before the next line moves it away; from there on only in.exchange holds
  // the value.
  in.code = exchange == "F1" || exchange == "F4" ? "SR505" : "a2505";
  in.exchange = std::move(exchange);
  in.tradingCode = in.exchange.empty() ? "" : "TC" + in.exchange;
  in.price = std::move(price);
  in.trigger = std::move(trigger);
  in.quantity = "2";
  in.conditionText = in.exchange == "F2" ? "0 无" : "3 GFD当日有效";
  return in;
}

struct Expect {
  std::string message;  // empty: accepted
  std::string prop, weave;
  int time = 0, volume = 0;
};

Expect Refused(std::string message) { return {std::move(message), "", "", 0, 0}; }

// Runs one order against a fresh record. After a refusal only the message counts and the record is
// not looked at. After an acceptance the exchange, trading code and quantity must also have come
// through unchanged.
void Check(const TOrderInput& in, const Expect& want) {
  TCommEntrustRecord r;
  const TOrderCheck got = FillOrderRecord(in, r);
  EXPECT_EQ(got.message, want.message);
  EXPECT_EQ(got.ok, want.message.empty());
  if (!got.ok) return;
  EXPECT_EQ(r.futu_entrust_prop, want.prop);
  EXPECT_EQ(r.weave_type, want.weave);
  EXPECT_EQ(r.time_condition, want.time);
  EXPECT_EQ(r.volume_condition, want.volume);
  EXPECT_EQ(r.futu_exch_type, in.exchange);
  EXPECT_EQ(r.futures_account, in.tradingCode);
  EXPECT_EQ(r.entrust_amount, "2");
}

TEST(FillOrderRecord, TypeByExchangeTable) {
  struct Case {
    const char* name;
    TOrderInput in;
    Expect want;
  };
  TOrderInput fok = Input(otLimit, "F2", "3000");
  fok.conditionText = "1 FOK即时全部成交";
  // The mirror of the buy rule: a buy needs a price at or above the trigger, a sell one at or
  // below it, so 100 against 101 passes here and is refused for the buy.
  TOrderInput sell = Input(otStopProfit, "F2", "100", "101");
  sell.buy = false;
  sell.sideHint = "2";
  TOrderInput arbSame = Input(otArbitrage, "F1", "12");
  arbSame.code = "SR505";
  arbSame.code2 = "SR509";
  arbSame.combination.arbitrage_code = "SPD SR505&SR509";
  // Only the second code changes, from SR to CF, and the combination text stays. The weave type
  // still goes from 7 to 8, so it follows the letters of the two codes.
  TOrderInput arbOther = arbSame;
  arbOther.code2 = "CF509";
  // Input gives F2 the condition "0 无", yet the table expects time 3: spread and swap orders on F2
  // do not take it from the condition text.
  TOrderInput arbF2 = Input(otArbitrage, "F2", "12");
  arbF2.code2 = "a2509";
  arbF2.combination.arbitrage_code = "SP a2505&a2509";
  TOrderInput arbFailed = arbF2;
  arbFailed.combination = {};
  arbFailed.combination.error_text = "无此组合";
  TOrderInput swap = arbF2;
  swap.orderType = otSwap;
  TOrderInput swapF1 = arbSame;
  swapF1.orderType = otSwap;
  TOrderInput arbF3 = Input(otArbitrage, "F3", "1");
  arbF3.code2 = "cu2509";
  // Very small but above zero, so the test for a positive price must not round first.
  TOrderInput tiny = Input(otLimit, "F1", "0.00001");
  TOrderInput gtd = Input(otLimit, "F3", "3000");
  gtd.conditionText = "5 GTD指定日期前有效";
  gtd.validDateShown = true;
  gtd.validDate = 20261211;
  gtd.tradingDate = 20261214;

  // On F2 a price of 0 is valid for stop orders and picks another prop: stop-profit goes from 5 to
  // 3, stop-loss from 4 to 2. A negative price is still refused, and a limit order refuses 0 as
  // well.
  const Case cases[] = {
      {"limit F1 default", Input(otLimit, "F1", "3000"), {"", "0", "", 3, 0}},
      {"limit F2 FOK", fok, {"", "0", "", 0, 1}},
      {"limit price 0", Input(otLimit, "F1", "0"), Refused("委托价格必须大于0！")},
      {"limit price 0.00001 valid", tiny, {"", "0", "", 3, 0}},
      {"limit price text", Input(otLimit, "F1", "30.0.1"), Refused("请检查委托价格输入是否符合要求！")},
      {"market F3", Input(otMarket, "F3", "0"), Refused("该市场暂不支持市价委托！")},
      {"market F4", Input(otMarket, "F4", "0"), {"", "1", "", 3, 0}},
      {"stop-profit F1", Input(otStopProfit, "F1", "100", "99"), Refused("目前仅大连市场支持止盈指令！")},
      {"stop-profit buy below trigger", Input(otStopProfit, "F2", "100", "101"),
       Refused("委托价格必须大于或等于触发价格！")},
      {"stop-profit buy", Input(otStopProfit, "F2", "101", "100"), {"", "5", "", 0, 0}},
      {"stop-profit sell above trigger", sell, {"", "5", "", 0, 0}},
      {"stop-profit price 0", Input(otStopProfit, "F2", "0", "100"), {"", "3", "", 0, 0}},
      {"stop trigger empty", Input(otStopProfit, "F2", "100", ""), Refused("请输入触发价格！")},
      {"stop trigger text", Input(otStopLoss, "F2", "100", "x"), Refused("触发价格输入非法！")},
      {"stop trigger 0", Input(otStopLoss, "F2", "100", "0"), Refused("触发价格必须大于0！")},
      {"stop-loss F2 price 0", Input(otStopLoss, "F2", "0", "5"), {"", "2", "", 0, 0}},
      {"stop-loss F2", Input(otStopLoss, "F2", "100", "99"), {"", "4", "", 0, 0}},
      {"stop-loss F2 negative", Input(otStopLoss, "F2", "-1", "99"), Refused("委托价格不能小于0！")},
      {"stop-loss F1", Input(otStopLoss, "F1", "100", "99"), {"", "6", "", 3, 0}},
      {"stop-loss F3", Input(otStopLoss, "F3", "100", "99"), Refused("该市场暂不支持该类委托！")},
      {"spread F1 same variety", arbSame, {"", "7", "7", 3, 0}},
      {"spread F1 two varieties", arbOther, {"", "7", "8", 3, 0}},
      {"spread F2", arbF2, {"", "0", "1", 3, 0}},
      {"spread failed check", arbFailed, Refused("检查组合合约失败！无此组合")},
      {"spread F3", arbF3, Refused("该市场暂不支持该类委托！")},
      {"swap F2", swap, {"", "0", "6", 3, 0}},
      {"swap F1", swapF1, Refused("互换订单目前仅支持大连交易所合约！")},
      {"GTD before trading date", gtd, Refused("有效日期不能小于当前系统初始化日期！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Check(c.in, c.want);
  }
}

TEST(FillOrderRecord, EmptyFieldsAndMissingAccountsAreRefusedInOrder) {
  struct Case {
    const char* name;
    TOrderInput in;
    std::string message;
    TFocus focus;
  };
  TOrderInput noCode = Input(otLimit, "F1", "1");
  // Blanks count as empty, here and for the price below.
  noCode.code = "  ";
  TOrderInput noCode2 = Input(otArbitrage, "F1", "1");
  TOrderInput noPrice = Input(otLimit, "F1", " ");
  TOrderInput noQty = Input(otLimit, "F1", "1");
  noQty.quantity = "";
  // A four-character code is not in the host's list: no exchange.
  TOrderInput shortCode = Input(otLimit, "", "3000");
  // The trading code is empty too, so this row also shows that the exchange is checked before the
  // account.
  shortCode.code = "a505";
  TOrderInput noAccount = Input(otLimit, "F2", "3000");
  noAccount.tradingCode = "";
  const Case cases[] = {
      {"code", noCode, "请输入合约代码！", TFocus::Code},
      {"code2", noCode2, "请输入合约代码2！", TFocus::Code2},
      {"price", noPrice, "请输入委托价格！", TFocus::Price},
      {"quantity", noQty, "请输入委托数量！", TFocus::Quantity},
      {"exchange", shortCode, "无法确定合约所属市场，请输入完整的合约代码！", TFocus::Code},
      {"futures account", noAccount, "该市场没有可用的交易编码，不能下单！", TFocus::Code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommEntrustRecord r;
    const TOrderCheck got = FillOrderRecord(c.in, r);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.focus, c.focus);
  }
}

// The kept limits count only while their contract code equals the order's. The first two orders
// also break the rule that a stop-profit buy may not be priced below its trigger, 3000 against
// 3200 and 2800 against 2990, so the limit messages must come first.
TEST(FillOrderRecord, LimitsApplyOnlyToTheCheckedCode) {
  TOrderInput in = Input(otStopProfit, "F2", "3000", "3200");
  in.contract = {"a2505", "F2", 100, 3100, 2900};
  TCommEntrustRecord r;
  EXPECT_EQ(FillOrderRecord(in, r).message, "触发价格不能大于涨停价3100！");
  in.trigger = "2990";
  in.price = "2800";
  EXPECT_EQ(FillOrderRecord(in, r).message, "委托价格不能小于跌停价2900！");
  // The kept limits belong to another contract: neither price nor trigger
  // is held to them.
  in.contract.contract_code = "m2509";
  // Both values lie above 3100, with the price at or over the trigger, so only the limits could
  // refuse this order.
  in.price = "3300";
  in.trigger = "3200";
  EXPECT_TRUE(FillOrderRecord(in, r).ok);
  TOrderInput limit = Input(otLimit, "F2", "3200");
  limit.contract = {"a2505", "F2", 100, 3100, 2900};
  EXPECT_EQ(FillOrderRecord(limit, r).message, "委托价格不能大于涨停价3100！");
}

TEST(OrderRules, ConditionListsAndPriceFormats) {
  // No exchange yet still gives a list with one entry, whereas an unknown one such as F9 gives no
  // list at all. Callers must test for that before using the result.
  EXPECT_EQ(TimeConditions(std::nullopt, otLimit)->items, std::vector<std::string>{"0 无"});
  EXPECT_EQ(TimeConditions("F1", otLimit)->selected, 1);
  EXPECT_EQ(TimeConditions("F2", otLimit)->items.size(), 3u);
  EXPECT_EQ(TimeConditions("F4", otMarket)->selected, 0);
  EXPECT_EQ(TimeConditions("F4", otMarket)->items[0], "1 IOC即时部分成交");
  EXPECT_EQ(TimeConditions("F3", otMarket)->selected, 1);
  EXPECT_FALSE(TimeConditions("F9", otLimit).has_value());
  // The argument is the step in thousandths, and the decimals are those the step needs: 200 is 0.2
  // and takes one, 10 is 0.01 and takes two, 5 is 0.005 and takes three. A step of 0 gives no
  // format.
  EXPECT_EQ(PriceFormatFor(5000), "%.0f");
  EXPECT_EQ(PriceFormatFor(200), "%.1f");
  EXPECT_EQ(PriceFormatFor(10), "%.2f");
  EXPECT_EQ(PriceFormatFor(5), "%.3f");
  EXPECT_EQ(PriceFormatFor(0), "");
  EXPECT_EQ(ConditionNumber("5 GTD指定日期前有效"), 5);
  EXPECT_EQ(ConditionNumber("无"), 0);
  EXPECT_EQ(ReadFloat("0.00001"), 0.00001);
  // The whole text has to be a number; reading just the leading 1.2 would hide a typing error.
  EXPECT_FALSE(ReadFloat("1.2.3"));
}

TEST(OrderRules, KeyFiltersOfTheNumberEdits) {
  struct Case {
    std::string_view text;
    char key;
    bool price, quantity;
  };
  // The price filter looks at the text already there: nine characters accept a tenth, ten accept
  // only the backspace, and a second minus is refused even with blanks around the first. The
  // quantity filter sees the key alone, so length does not limit it.
  const Case cases[] = {
      {"", '5', true, true},
      {"", '.', true, false},
      {"", '-', true, false},
      {"1-", '-', false, false},
      {" -1 ", '-', false, false},
      {"12", 'a', false, false},
      {"1234567890", '1', false, true},
      {"1234567890", '\b', true, true},
      {"123456789", '1', true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PriceKeyAccepted(c.text, c.key), c.price) << c.text << " " << c.key;
    EXPECT_EQ(QuantityKeyAccepted(c.key), c.quantity) << c.key;
  }
}

}  // namespace
}  // namespace orderplug
