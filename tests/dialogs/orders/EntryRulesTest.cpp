// The order entries' rules: the validation order and texts, the record they
// build, source and kind, the order text, the quote-linked entry and the
// follow price, the quick-code digit and the entry order.

#include <gtest/gtest.h>

#include "dialogs/orders/uEntryRules.h"
#include "dialogs/orders/uRCSetEntrustOrder.h"
#include "platform/core/TextCodec.h"

namespace fxdesk {
namespace {

// An input that both validators accept, so that a table case can change a field or two and any
// refusal comes from that change. The index and the text of open/close are separate inputs: the
// bill cases change the two together, while the record's direction follows the text.
TEntryInput GoodOrder() {
  TEntryInput in;
  in.billFlag = "0";
  in.openCloseIndex = 0;
  in.code = " SR1209 ";
  in.sideText = kSideBuyItem;
  in.openCloseText = kOpenItem;
  in.price = "5600";
  in.amount = "3";
  in.codeHint = "";
  in.token = "tok";
  return in;
}

// Fake lookups with a rule short enough to predict. A code of more than four characters belongs to
// F3 when it starts with 'c', otherwise to F1, and a shorter one has no exchange. The account is
// "TC" plus the exchange, so " SR1209 " ends at TCF1.
TEntryLookups Lookups() {
  return {
      [](std::string_view code) { return code.size() > 4 ? std::string(code[0] == 'c' ? "F3" : "F1") : ""; },
      [](std::string_view exch, std::string_view hedge) {
        // The conditional binds looser than ||, so either an empty exchange or hedge "1" gives no
        // account. These are the two ways the table reaches the missing trading code: "SR1" is too
        // short to have an exchange, and the hedge case is turned down in spite of a known one.
        return exch.empty() || hedge == "1" ? std::string() : "TC" + std::string(exch);
      }};
}

std::string F(const char* field, std::size_t n) { return platform::readFixed(field, n); }
// sizeof has to see the member array itself. Inside a function that takes a pointer the length
// would be lost, so the macro measures the field and passes the size on to F.
#define FIELD(r, name) F((r).name, sizeof((r).name))

// Runs each case from a good order through one of the two validators and compares the text and the
// field to focus. Inputs with two faults pin the order of the checks: with an unconfirmed bill and
// an empty code, the bill is reported.
TEST(ValidateEntry, ChecksInOrderWithTextAndFocus) {
  struct Case {
    const char* what;
    std::function<void(TEntryInput&)> change;
    // Picks ValidateMiniEntry instead of ValidateEntry. The two differ in the table on an
    // unconfirmed bill with the automatic open/close, which the mini window refuses, and on the
    // multiplier, which it ignores.
    bool mini;
    const char* message;  // "" passes
    TEntryField focus;
  } cases[] = {
      {"bill open", [](TEntryInput& i) { i.billFlag = "1"; }, false, "帐单尚未确认！", TEntryField::Code},
      {"bill close",
       [](TEntryInput& i) {
         // An unconfirmed bill stops opening but not closing, so this case must pass with the same
         // flag that refuses the one before it.
         i.billFlag = "1";
         i.openCloseIndex = 1;
         i.openCloseText = kCloseItem;
       },
       false, "", TEntryField::None},
      {"bill auto main",
       [](TEntryInput& i) {
         i.billFlag = "1";
         i.openCloseIndex = 2;
         i.openCloseText = kAutoItem;
       },
       false, "", TEntryField::None},
      {"bill auto mini",
       [](TEntryInput& i) {
         // The same input as the previous case, now refused, because the mini window does not let
         // the automatic choice through while the bill is open.
         i.billFlag = "1";
         i.openCloseIndex = 2;
         i.openCloseText = kAutoItem;
       },
       true, "帐单尚未确认！", TEntryField::Code},
      {"bill before code", [](TEntryInput& i) { i.billFlag = "1", i.code = ""; }, false, "帐单尚未确认！",
       TEntryField::Code},
      // The back end the link came back to asked for the confirmation after
      // the log-in: the refusal says where the bill is confirmed.
      {"bill asked again",
       [](TEntryInput& i) {
         i.billFlag = "1";
         i.billAskedAgain = true;
       },
       false, "帐单尚未确认！请到结算单页面查询并确认帐单。", TEntryField::Code},
      {"bill asked again, confirmed",
       [](TEntryInput& i) {
         // The asked-again flag only lengthens the refusal text. With the bill confirmed it must
         // not refuse anything by itself.
         i.billFlag = "0";
         i.billAskedAgain = true;
       },
       false, "", TEntryField::None},
      {"no code", [](TEntryInput& i) { i.code = "  "; }, false, "请输入合约代码！", TEntryField::Code},
      {"no side", [](TEntryInput& i) { i.sideText = ""; }, false, "请选择买卖方向！", TEntryField::Side},
      {"no open/close", [](TEntryInput& i) { i.openCloseText = ""; }, false, "请选择开平方向！",
       TEntryField::OpenClose},
      {"no price", [](TEntryInput& i) { i.price = " "; }, false, "请输入委托价格！", TEntryField::Price},
      {"F3 market", [](TEntryInput& i) { i.code = "cu1205", i.price = "0"; }, false,
       "该市场暂不支持市价委托！", TEntryField::Price},
      {"F3 not a number", [](TEntryInput& i) { i.code = "cu1205", i.price = "abc"; }, false,
       "该市场暂不支持市价委托！", TEntryField::Price},
      {"F1 market", [](TEntryInput& i) { i.price = "0"; }, false, "", TEntryField::None},
      {"bad price", [](TEntryInput& i) { i.price = "56a0"; }, false, "委托价格输入非法！",
       TEntryField::Price},
      {"no amount", [](TEntryInput& i) { i.amount = ""; }, false, "请输入委托手数！", TEntryField::Amount},
      {"zero amount", [](TEntryInput& i) { i.amount = "0"; }, false, "请正确输入委托手数！",
       TEntryField::Amount},
      {"fraction", [](TEntryInput& i) { i.amount = "1.5"; }, true, "请正确输入委托手数！",
       TEntryField::Amount},
      {"letters", [](TEntryInput& i) { i.amount = "x"; }, false, "请正确输入委托手数！", TEntryField::Amount},
      {"negative", [](TEntryInput& i) { i.amount = "-2"; }, false, "请正确输入委托手数！",
       TEntryField::Amount},
      {"multiplier 0",
       [](TEntryInput& i) {
         i.multiplierActive = true;
         i.multiplierText = "0";
       },
       false, "委托倍率输入不合法,请检查", TEntryField::None},
      {"multiplier 21",
       [](TEntryInput& i) {
         // Refused as out of range, as 0 is, and with no field to focus. Multipliers of 0.4 and
         // 1.5 are accepted as such elsewhere in these tests, so fractions are legal.
         i.multiplierActive = true;
         i.multiplierText = "21";
       },
       false, "委托倍率输入不合法,请检查", TEntryField::None},
      {"multiplied to 0",
       [](TEntryInput& i) {
         // Amount and multiplier are both valid alone, but 1 x 0.4 = 0.4 rounds to 0 hands. The
         // check therefore has to run on the product, and it sends the focus to the amount.
         i.amount = "1";
         i.multiplierActive = true;
         i.multiplierText = "0.4";
       },
       false, "委托手数乘以倍率后不足1手,请检查", TEntryField::Amount},
      {"multiplier ignored by mini",
       [](TEntryInput& i) {
         i.multiplierActive = true;
         i.multiplierText = "0";
       },
       true, "", TEntryField::None},
      {"no trading code", [](TEntryInput& i) { i.hedge = true; }, false, "未找到该市场交易编码！",
       TEntryField::Code},
      {"short code", [](TEntryInput& i) { i.code = "SR1"; }, false, "未找到该市场交易编码！",
       TEntryField::Code},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, since the change edits it in place and must not leak into the
    // next one.
    TEntryInput in = GoodOrder();
    c.change(in);
    TEntrustRecord r{};
    std::string hint;
    const auto check =
        c.mini ? ValidateMiniEntry(in, Lookups(), r, hint) : ValidateEntry(in, Lookups(), r, hint);
    // A case passes exactly when its expected message is empty, so the table needs no separate
    // column for ok.
    EXPECT_EQ(check.ok, std::string(c.message).empty()) << c.what;
    EXPECT_EQ(check.message, c.message) << c.what;
    EXPECT_EQ(check.focus, c.focus) << c.what;
  }
}

// Feeds one input to both validators and reads the packed fields back, which shows where the two
// records differ: the multiplier and the limit prices.
TEST(ValidateEntry, BuildsTheRecord) {
  TEntryInput in = GoodOrder();
  in.code = "SR12090099";  // cut to the field's 7 characters
  in.sideText = kSideSellItem;
  // The index stays at 0, the open entry, yet the direction below is expected to be "7". The
  // record is filled from the text.
  in.openCloseText = kAutoItem;
  in.amount = "3";
  in.multiplierActive = true;
  in.multiplierText = "1.5";  // 4.5 hands: a half goes to the even neighbour
  in.upLimitText = "5800";
  TEntrustRecord r{};
  std::string hint = "-";
  // The hint starts as a value that is no exchange. The validator must replace it with the one
  // looked up for the code, F1.
  in.codeHint = hint;
  // ASSERT rather than EXPECT, because the field checks below mean nothing if the record was
  // refused.
  ASSERT_TRUE(ValidateEntry(in, Lookups(), r, hint).ok);
  EXPECT_EQ(FIELD(r, contract_code), "SR12090");
  EXPECT_EQ(FIELD(r, entrust_bs), "2");
  EXPECT_EQ(FIELD(r, futures_direction), "7");
  EXPECT_EQ(FIELD(r, futu_entrust_price), "5600");
  EXPECT_EQ(FIELD(r, entrust_amount), "4");
  EXPECT_EQ(FIELD(r, hedge_type), "0");
  EXPECT_EQ(FIELD(r, futu_exch_type), "F1");
  EXPECT_EQ(FIELD(r, futures_account), "TCF1");
  EXPECT_EQ(FIELD(r, uplimited_price), "");  // only the mini window copies the limits
  EXPECT_EQ(EntrustToken(r), "tok");
  EXPECT_EQ(hint, "F1");

  TEntrustRecord m{};
  ASSERT_TRUE(ValidateMiniEntry(in, Lookups(), m, hint).ok);
  // The multiplier of 1.5 is still active in the input, but the mini window sends the 3 hands as
  // typed.
  EXPECT_EQ(FIELD(m, entrust_amount), "3");
  EXPECT_EQ(FIELD(m, uplimited_price), "5800");
}

// Covers the small functions that work on a finished record or on its single values: source and
// kind, the confirmation text, the market flag, the cancel question and the direction used for the
// price check.
TEST(EntryRecord, SourceKindTextAndMarketFlag) {
  // Mode 4 marks both source and kind with 4 for an ordinary open. Direction "7" gives source 0
  // and kind 4 whatever the mode, so the direction takes precedence over the mode.
  struct Case {
    int mode;
    const char* direction;
    std::int32_t source, kind;
  } cases[] = {{0, "1", 0, 0}, {4, "1", 4, 4}, {0, "7", 0, 4}, {4, "7", 0, 4}};
  for (const auto& c : cases) {
    TEntrustRecord r{};
    platform::writeFixed(r.futures_direction, c.direction);
    ApplySourceAndKind(r, c.mode);
    // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
    EXPECT_EQ(+r.entrust_source, c.source) << c.mode << c.direction;
    EXPECT_EQ(+r.entrust_kind, c.kind) << c.mode << c.direction;
  }
  TEntrustRecord r{};
  platform::writeFixed(r.contract_code, "cu1205");
  platform::writeFixed(r.entrust_bs, "1");
  platform::writeFixed(r.hedge_type, "0");
  platform::writeFixed(r.futures_direction, "1");
  platform::writeFixed(r.futu_entrust_price, "61000");
  platform::writeFixed(r.entrust_amount, "2");
  EXPECT_EQ(EntrustOrderText(r), "合约：cu1205|买入(投机)|开仓|价格：61000|数量：2");
  EXPECT_EQ(EntrustPropOf("0"), 1);
  // The zero is recognised by value and not by spelling: "0.00" counts as a market price just as
  // "0" does.
  EXPECT_EQ(EntrustPropOf("0.00"), 1);
  EXPECT_EQ(EntrustPropOf("1"), 0);
  // A second argument of 1 narrows the question to the opening orders, and 0 asks about all orders
  // of the contract.
  EXPECT_EQ(CancelBeforeQuestion("cu1205", 1), "真的要撤消合约[cu1205]的所有开仓委托单吗？");
  EXPECT_EQ(CancelBeforeQuestion("cu1205", 0), "真的要撤消合约[cu1205]的所有委托单吗？");
  // The automatic direction "7" is checked as an open, "1", and "5" as a close, "2". "4" goes
  // through unchanged.
  EXPECT_EQ(PriceCheckDirection("7"), "1");
  EXPECT_EQ(PriceCheckDirection("5"), "2");
  EXPECT_EQ(PriceCheckDirection("4"), "4");
}

// The values are texts, as a grid cell holds them, because "-" has to be expressible for a price
// that is not there.
TPriceRowValues Row(const char* bid, const char* ask, const char* last, const char* up, const char* down) {
  return {"SR1209", bid, ask, last, up, down};
}

// Checks what a double click on a grid cell puts into the entry. A click on the bid side proposes
// a sell and one on the ask side a buy, and a matching link then shifts the price and supplies the
// amount.
TEST(QuoteLinkedEntry, PriceGridDoubleClickMatrix) {
  // The fields after the code are the amount for a buy, the amount for a sell and the price shift.
  // With "SR1209,5,7,2" an ask of 101 becomes a buy of 5 at 103, and a bid of 100 a sell of 7 at
  // 98. The malformed line must not disturb the others.
  const std::vector<TPriceLink> links =
      ParsePriceLinks({"SR1209,5,7,2", "IF1209,1,1,0.2", "bad line without fields"});
  const std::vector<TPriceLink> none;
  struct Case {
    const char* what;
    TPriceRowValues row;
    const char* column;
    const std::vector<TPriceLink>* links;
    bool smart;
    // 0 is buy, 1 is sell, and -1 leaves the side as it is, which is what a click outside the bid
    // and ask columns expects.
    int side;
    const char* price;
    bool setAmount;
    const char* amount;
  } cases[] = {
      {"bid", Row("100", "101", "100.5", "110", "90"), "BuyPrice1", &none, false, 1, "100", true, ""},
      {"ask amount", Row("100", "101", "100.5", "110", "90"), "SellAmount1", &none, false, 0, "101", true,
       ""},
      {"no bid", Row("-", "101", "100.5", "110", "90"), "BuyAmount1", &none, false, 1, "100.5", true, ""},
      {"nothing at all", Row("-", "-", "-", "-", "-"), "BuyPrice1", &none, false, 1, "0", true, ""},
      {"link bid under limit", Row("100", "101", "100", "110", "99"), "BuyPrice1", &links, false, 1, "99",
       true, "7"},
      {"link bid", Row("100", "101", "100", "110", "90"), "BuyPrice1", &links, false, 1, "98", true, "7"},
      {"link ask", Row("100", "101", "100", "110", "90"), "SellPrice1", &links, false, 0, "103", true, "5"},
      {"link ask over limit", Row("100", "109", "100", "110", "90"), "SellPrice1", &links, false, 0, "110",
       true, "5"},
      // A missing upper limit bounds nothing: never "-" in the price box.
      {"link ask no limit", Row("100", "101", "100", "-", "90"), "SellPrice1", &links, false, 0, "103", true,
       "5"},
      // A lower limit of 0 (no quote yet) bounds nothing either.
      {"link bid zero limit", Row("100", "101", "100", "0", "0"), "BuyPrice1", &links, false, 1, "98", true,
       "7"},
      {"other column smart", Row("100", "101", "100.5", "110", "90"), "CurrentPrice", &none, true, -1,
       "100.5", false, ""},
      {"other column", Row("100", "101", "100.5", "110", "90"), "CurrentPrice", &none, false, -1, "", false,
       ""},
  };
  for (const auto& c : cases) {
    // The shifted price is held inside the limits: a bid of 100 less 2 is 98, which a lower limit
    // of 99 raises to 99, and an ask of 109 plus 2 is 111, which the upper limit of 110 lowers to
    // 110.
    const auto e = PickFromPriceRow(c.row, c.column, *c.links, c.smart);
    EXPECT_TRUE(e.act) << c.what;
    EXPECT_EQ(e.code, "SR1209") << c.what;
    EXPECT_EQ(e.side, c.side) << c.what;
    // Open is proposed exactly when a side was chosen, so a click on another column does not touch
    // open/close either.
    EXPECT_EQ(e.openWhenEnabled, c.side >= 0) << c.what;
    EXPECT_EQ(e.price, c.price) << c.what;
    EXPECT_EQ(e.setAmount, c.setAmount) << c.what;
    EXPECT_EQ(e.amount, c.amount) << c.what;
    EXPECT_TRUE(e.focusPrice) << c.what;
  }
  const auto r = Row("100", "101", "100.5", "110", "90");
  // The text holds code, side, clicked price, last price, upper and lower limit, each closed by a
  // semicolon. Here 2 stands for a click on the bid and 1 for the ask, unlike the 0 and 1 of the
  // entry's side.
  EXPECT_EQ(PriceRowQuotePicked(r, "BuyAmount1"), "SR1209;2;100;100.5;110;90;");
  EXPECT_EQ(PriceRowQuotePicked(r, "SellPrice1"), "SR1209;1;101;100.5;110;90;");
  // A column without a quote still gives the code and side 1, but leaves the four prices empty.
  EXPECT_EQ(PriceRowQuotePicked(r, "HighPrice"), "SR1209;1;;;;");
  const TArbitRowValues a{"SR1209", "SR1301", "-20", "-18", "100", "-100"};
  EXPECT_EQ(ArbitRowQuotePicked(a, "BuyPrice"), "SR1209&SR1301;2;-20;;100;-100;");
  // Unlike the price row, a pair clicked outside its price columns still gets the ask, -18, and
  // its limits. The last price stays empty, as the row has none.
  EXPECT_EQ(ArbitRowQuotePicked(a, "Code"), "SR1209&SR1301;1;-18;;100;-100;");
}

TEST(QuoteLinkedEntry, DepthFrameDoubleClickMatrix) {
  TDepthFrameValues f;
  f.Code = "SR1209";
  // Rows 0 to 4 are the asks, 5 to 9 the bids and row 10 the last price. Row 7 is left without a
  // price to reach the fallback.
  f.Prices = {"105", "104", "103", "102", "101", "100", "99", "-", "97", "96", "100.5", "", ""};
  f.UpLimit = 110;
  f.DownLimit = 90;
  const std::vector<TPriceLink> links = ParsePriceLinks({"SR1209,5,7,2"});
  const std::vector<TPriceLink> none;

  // The last price row fills in the code but proposes neither side nor price.
  auto e = PickFromDepthRow(f, 10, none, "");
  EXPECT_TRUE(e.act);
  EXPECT_EQ(e.code, "SR1209");
  EXPECT_EQ(e.side, -1);
  EXPECT_FALSE(e.setPrice);

  e = PickFromDepthRow(f, 4, none, "SR1209");
  EXPECT_EQ(e.code, "");  // the code box already shows it
  EXPECT_EQ(e.side, 0);
  EXPECT_EQ(e.price, "101");
  e = PickFromDepthRow(f, 7, none, "x");
  EXPECT_EQ(e.side, 1);
  EXPECT_EQ(e.price, "100.5");  // no price in the row: the last price
  e = PickFromDepthRow(f, 5, links, "");
  EXPECT_EQ(e.price, "98");
  EXPECT_EQ(e.amount, "7");
  e = PickFromDepthRow(f, 0, links, "");
  // A buy from row 0 is 105 plus the link's 2 = 107. Lowering the upper limit to 106 below then
  // caps it there.
  EXPECT_EQ(e.price, "107");
  EXPECT_EQ(e.amount, "5");
  f.UpLimit = 106;
  EXPECT_EQ(PickFromDepthRow(f, 0, links, "").price, "106");
  // Limits of 0 (no quote of the contract shown yet) do not cap a buy at 0.
  f.UpLimit = 0;
  f.DownLimit = 0;
  EXPECT_EQ(PickFromDepthRow(f, 0, links, "").price, "107");
  EXPECT_EQ(PickFromDepthRow(f, 5, links, "").price, "98");
  EXPECT_EQ(DepthRowQuotePicked(f, 6), "SR1209;2;99;;0;0;");
  // A frame without a contract has nothing to pick, so the entry must be left alone.
  EXPECT_FALSE(PickFromDepthRow(TDepthFrameValues{}, 1, none, "").act);
}

TEST(QuoteLinkedEntry, FollowPrice) {
  // The order is ask, bid, last, upper limit, lower limit. Side 0, a buy, follows the ask at 3.5
  // and side 1, a sell, follows the bid at 3.4.
  const TFollowQuote q{3.5, 3.4, 3.45, 4, 3};
  // The last argument is the least number of decimals shown: 2 pads 3.5 to "3.50", while 0 further
  // down does not round 3.45.
  EXPECT_EQ(FollowPriceText(0, q, nullptr, 2), "3.50");
  EXPECT_EQ(FollowPriceText(1, q, nullptr, 1), "3.4");
  EXPECT_EQ(FollowPriceText(0, {0, 3.4, 3.45, 4, 3}, nullptr, 0), "3.45");  // no ask: the last price
  EXPECT_EQ(FollowPriceText(2, q, nullptr, 0), std::nullopt);
  const TPriceLink link{"x", "1", "1", 0.2};
  // The link's shift of 0.2 is added for a buy, 3.5 + 0.2 = 3.7. Where it would cross a limit the
  // shift is dropped altogether, not cut to the limit as in the grid.
  EXPECT_EQ(FollowPriceText(0, q, &link, 0), "3.7");
  EXPECT_EQ(FollowPriceText(0, {3.9, 3.4, 3.45, 4, 3}, &link, 0), "3.9");  // 4.1 would pass the up limit
  // 3.1 - 0.2 = 2.9 would fall below the lower limit of 3, so the plain bid stays.
  EXPECT_EQ(FollowPriceText(1, {3.5, 3.1, 3.45, 4, 3}, &link, 0), "3.1");
}

TEST(EntryOrder, ParsingAndQuickCodes) {
  using O = std::array<int, 5>;
  // The fields are numbered 合约 1, 买卖 2, 开平 3, 价格 4 and 数量 5, and the result lists these numbers in
  // the order of the text. An unknown name, a duplicate or a short list gives up the whole text
  // for the default order.
  EXPECT_EQ(ParseEntryOrder("合约|买卖|开平|价格|数量|"), (O{1, 2, 3, 4, 5}));
  EXPECT_EQ(ParseEntryOrder("价格|合约|买卖|开平|数量|"), (O{4, 1, 2, 3, 5}));
  EXPECT_EQ(ParseEntryOrder("价格|合约|买买|开平|数量|"), (O{1, 2, 3, 4, 5}));
  EXPECT_EQ(ParseEntryOrder("价格|价格|买卖|开平|数量|"), (O{1, 2, 3, 4, 5}));
  EXPECT_EQ(ParseEntryOrder("价格|合约|"), (O{1, 2, 3, 4, 5}));

  TEntryOptions o;
  EXPECT_FALSE(ExpandCodeDigit("1", o));
  o.UseQuickCode = true;
  o.QuickCodes[1] = "SR1209";
  o.QuickModes[2] = "cu";
  EXPECT_EQ(ExpandCodeDigit("1", o)->text, "SR1209");
  EXPECT_TRUE(ExpandCodeDigit("1", o)->selectAll);
  // Digit 2 has a quick mode but no quick code, and the modes are still switched off, so nothing
  // is expanded.
  EXPECT_FALSE(ExpandCodeDigit("2", o));
  // The text must be a single digit. "12" is left as typed even though its first digit has a quick
  // code.
  EXPECT_FALSE(ExpandCodeDigit("12", o));
  o.UseQuickCode = false;
  o.UseQuickMode = true;
  EXPECT_EQ(ExpandCodeDigit("2", o)->text, "cu");
  // A quick mode puts in only the start of a code and leaves it unselected, whereas a complete
  // quick code is selected.
  EXPECT_FALSE(ExpandCodeDigit("2", o)->selectAll);
}

// Leaving the code box moves its stop from the front to the end, and entering it moves the stop
// back. The other stops keep their order, so an exit followed by an enter restores the start.
TEST(EntryOrder, TabStopsAroundTheCodeBox) {
  using T = TEntryTabOrder;
  constexpr int B = kOrderButtonStop;
  struct Case {
    const char* order;
    T start;
    bool enter;  // entering the code box, else leaving it after an edit
    T result;
  } cases[] = {
      {"合约|买卖|开平|价格|数量|", {1, 2, 3, 4, 5, B}, false, {2, 3, 4, 5, B, 1}},
      {"合约|买卖|开平|价格|数量|", {2, 3, 4, 5, B, 1}, true, {1, 2, 3, 4, 5, B}},
      {"合约|价格|数量|买卖|开平|", {1, 4, 5, 2, 3, B}, false, {4, 5, 2, 3, B, 1}},
      {"合约|价格|数量|买卖|开平|", {4, 5, 2, 3, B, 1}, true, {1, 4, 5, 2, 3, B}},
      // Left twice without entering in between: the stops stay.
      {"合约|买卖|开平|价格|数量|", {2, 3, 4, 5, B, 1}, false, {2, 3, 4, 5, B, 1}},
      // An order that does not start with 合约, or whose second entry is no
      // field, leaves the stops alone.
      {"价格|合约|买卖|开平|数量|", {4, 1, 2, 3, 5, B}, false, {4, 1, 2, 3, 5, B}},
      {"价格|合约|买卖|开平|数量|", {4, 1, 2, 3, 5, B}, true, {4, 1, 2, 3, 5, B}},
      {"合约|错|开平|价格|数量|", {1, 2, 3, 4, 5, B}, false, {1, 2, 3, 4, 5, B}},
  };
  for (const Case& c : cases) {
    // A copy, because both functions rearrange the stops in place.
    T stops = c.start;
    if (c.enter)
      TabOrderOnCodeEnter(stops, c.order);
    else
      TabOrderOnCodeExit(stops, c.order);
    EXPECT_EQ(stops, c.result) << c.order << (c.enter ? " enter" : " exit");
  }
  // The parsed order has five fields. The order button is appended as the sixth stop.
  EXPECT_EQ(EntryTabOrder({4, 1, 2, 3, 5}), (T{4, 1, 2, 3, 5, B}));
}

}  // namespace
}  // namespace fxdesk
