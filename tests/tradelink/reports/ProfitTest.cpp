/*
 * Checks how a quote turns into position profits, fund figures and window updates. The Profit
 * tests fill a TSharedLists by hand and run CalculateHoldProfits, which writes the profits into
 * the hold objects of that list and returns just the changed rows and the totals. FundTexts is
 * tested on its own with hand-made fund values. The quote threads are driven by direct calls
 * against a fake window that records what it was told, so no queue or dispatcher is involved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "tradelink/reports/uProfitCalc.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

// The list is keyed by the upper-case code while contract_code keeps the spelling given, so cu2501
// is found under CU2501.
void addContract(TSharedLists& l, const std::string& code, std::int32_t perHand) {
  auto c = std::make_unique<TContractInfo>();
  std::memset(c.get(), 0, sizeof *c);
  platform::writeFixed(c->contract_code, code);
  c->amount_per_hand = perHand;
  std::string key = code;
  for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  l.FContractList.emplace(key, std::move(c));
}

// The returned reference stays valid while more positions are added, since the list owns each
// position through a unique_ptr. today and his are opening values in money, not prices: 2 hands at
// 5600 with 10 per hand are 112000.
THoldsinfo& addHold(TSharedLists& l, const std::string& code, const char* bs, std::int32_t amount,
                    double today, double his, std::int32_t hisAmount) {
  auto h = std::make_unique<THoldsinfo>();
  platform::writeFixed(h->contract_code, code);
  platform::writeFixed(h->entrust_bs, bs);
  h->current_amount = amount;
  h->today_busin_balance = today;
  h->his_busin_balance = his;
  h->his_current_amount = hisAmount;
  THoldsinfo& ref = *h;
  l.FHoldList.emplace_back(code, std::move(h));
  return ref;
}

TQuoteRecord quote(const std::string& code, double last, double preSettle) {
  TQuoteRecord q{};
  platform::writeFixedGbk(q.ContractCode, sizeof q.ContractCode, code);
  q.CurrentPrice = last;
  q.PreSquarePrice = preSettle;
  return q;
}

TEST(Profit, LongAndShortPositionsOfTheQuotedContract) {
  TSharedLists l;
  addContract(l, "cu2501", 5);
  // This position in another contract takes row 0. The quote leaves its profits alone, yet the
  // totals below include them, so they cover the whole list and not just the changed rows.
  THoldsinfo& other = addHold(l, "al2501", "1", 1, 0, 0, 0);
  other.hold_profit_float = 100;
  other.hold_profit = 40;
  THoldsinfo& buy = addHold(l, "cu2501", "1", 2, 300000, 400000, 1);
  THoldsinfo& sell = addHold(l, "cu2501", "2", 1, 0, 360000, 1);
  TQuoteRecord q = quote("cu2501", 71000, 70000);
  const TProfitUpdate u = CalculateHoldProfits(l, q);
  // F = 5*71000*2 - 300000 - 400000 = 10000; D = 710000 - 300000 - 5*70000 = 60000
  EXPECT_DOUBLE_EQ(buy.hold_profit_float, 10000);
  EXPECT_DOUBLE_EQ(buy.hold_profit, 60000);
  // F = 355000 - 360000 = -5000, negated; D = 355000 - 350000 = 5000, negated
  EXPECT_DOUBLE_EQ(sell.hold_profit_float, 5000);
  EXPECT_DOUBLE_EQ(sell.hold_profit, -5000);
  // Changed rows are positions in the list counted from 0, given as text.
  EXPECT_EQ(u.changedRows, (std::vector<std::string>{"1", "2"}));
  EXPECT_DOUBLE_EQ(u.totalFloat, 100 + 10000 + 5000);
  EXPECT_DOUBLE_EQ(u.totalHold, 40 + 60000 - 5000);
}

TEST(Profit, NoLastPriceUsesThePreSettlementPrice) {
  TSharedLists l;
  addContract(l, "cu2501", 5);
  THoldsinfo& h = addHold(l, "cu2501", "1", 1, 0, 0, 0);
  TQuoteRecord q = quote("cu2501", 0, 70000);
  // The quote is passed by reference and rewritten: the missing last price becomes 70000 in q
  // itself. The profit follows as 5 * 70000 * 1 - 0 = 350000.
  CalculateHoldProfits(l, q);
  EXPECT_DOUBLE_EQ(h.hold_profit_float, 350000);
  EXPECT_DOUBLE_EQ(q.CurrentPrice, 70000);
}

TEST(Profit, ContractsAreLookedUpByTheirUpperCaseCode) {
  TSharedLists l;
  addContract(l, "SR501", 10);
  THoldsinfo& h = addHold(l, "sr501", "1", 1, 0, 0, 0);
  TQuoteRecord q = quote("sr501", 5000, 5000);
  CalculateHoldProfits(l, q);
  EXPECT_DOUBLE_EQ(h.hold_profit_float, 50000);
}

TEST(Profit, AContractMissingFromTheListKeepsItsProfitsAndChangesNoRow) {
  TSharedLists l;
  THoldsinfo& h = addHold(l, "cu2501", "1", 2, 300000, 400000, 1);
  h.hold_profit_float = 123;
  h.hold_profit = 45;
  TQuoteRecord q = quote("cu2501", 71000, 70000);
  const TProfitUpdate u = CalculateHoldProfits(l, q);
  EXPECT_TRUE(u.changedRows.empty());
  EXPECT_DOUBLE_EQ(h.hold_profit_float, 123);
  EXPECT_DOUBLE_EQ(h.hold_profit, 45);
}

TEST(Profit, CodesCompareOverAllThirteenBytes) {
  TSharedLists l;
  addContract(l, "cu2501", 5);
  // The position's code starts with the whole quoted code, so a comparison that stopped at the end
  // of cu2501 would take it for a match.
  addHold(l, "cu25011", "1", 1, 0, 0, 0);
  TQuoteRecord q = quote("cu2501", 71000, 70000);
  EXPECT_TRUE(CalculateHoldProfits(l, q).changedRows.empty());
}

TEST(Profit, FundTextsInTableOrder) {
  TFundValues f;
  f.rights_balance = 1000000.5;
  f.enable_balance = 2;
  f.fetch_balance = 3;
  f.pre_rights_balance = 6;
  f.futu_impawn_balance = 7;
  f.real_drop = 8;
  f.real_drop_float = 9;
  f.real_hold_balanceA = 10;
  f.frozen_fare = 11;
  f.bail_balance = 12;
  f.exch_bail_balance = 0.125;
  // The equity and the money available move with the marked position
  // profit: 2 at the answer, 5 now.
  f.hold_profit = 2;
  // Equity and available money both move by 5 - 2 = 3. The third figure stays 3, because that same
  // gain is profit not yet closed and cannot be drawn. The fourth and fifth texts are the two
  // totals passed in, and 0.125 shows that figures are not cut to two decimals.
  EXPECT_EQ(FundTexts(f, -4.5, 5), (std::vector<std::string>{"1000003.5", "5", "3", "-4.5", "5", "6", "7",
                                                             "8", "9", "10", "11", "12", "0.125"}));
}

// A short position priced at its reference has made nothing: its profits
// are plain zeros, which show as "0.00" (a negated zero would show "-0.00").
TEST(Profit, AShortPositionAtItsReferencePriceHasPlainZeroProfits) {
  TSharedLists l;
  addContract(l, "m2705", 10);
  // Five hands of 10 at 2981 are worth 149050, exactly the opening value, so both differences are
  // 0 before the sign is turned for a short.
  THoldsinfo& sell = addHold(l, "m2705", "2", 5, 0, 149050, 5);
  TQuoteRecord q = quote("m2705", 2981, 2981);
  CalculateHoldProfits(l, q);
  char text[32];
  // The text is compared because -0.0 == 0.0 holds for doubles, so a numeric check would pass for
  // a negated zero too.
  for (double v : {sell.hold_profit, sell.hold_profit_float}) {
    std::snprintf(text, sizeof text, "%.2f", v);
    EXPECT_STREQ(text, "0.00");
  }
}

// Between fund answers the quotes move the marked position profit; the
// figures a trader adds up keep agreeing as they do in an answer:
// equity = balance + profit, available = equity - margin - frozen, and
// what may be drawn = available less the profit not yet closed (never
// below 0). Each case is an answer with its profit, then a new profit.
TEST(Profit, FundFiguresMoveTogetherWithThePositionProfit) {
  struct Case {
    const char* what;
    double balance, bail, frozen, answered, now;
    const char *rights, *enable, *fetch;
  } cases[] = {
      {"a profit grows", 1000000, 200000, 10000, 1550, 1590, "1001590", "791590", "790000"},
      {"a profit turns to a loss", 1000000, 200000, 10000, 1550, -300, "999700", "789700", "789700"},
      {"a loss grows", 1000000, 200000, 10000, -300, -800, "999200", "789200", "789200"},
      {"a loss turns to a profit", 1000000, 200000, 10000, -800, 200, "1000200", "790200", "790000"},
      {"a loss beyond what is available", 10000, 9000, 0, 2000, -1500, "8500", "-500", "0"},
      {"nothing moved", 1000000, 200000, 10000, 0, 0, "1000000", "790000", "790000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each figure is built from the one before, so these assignments depend on their order. For a
    // loss turning to a profit, equity is 999200 and both other figures 789200; at the new profit
    // of 200 they become 1000200, 790200 and 790000, the last held back by the 200 still open.
    TFundValues f;
    f.hold_profit = c.answered;
    f.rights_balance = c.balance + c.answered;
    f.bail_balance = c.bail;
    f.real_hold_balanceA = c.frozen;
    f.enable_balance = f.rights_balance - c.bail - c.frozen;
    f.fetch_balance = std::max(0.0, f.enable_balance - std::max(0.0, c.answered));
    const auto texts = FundTexts(f, 0, c.now);
    EXPECT_EQ(texts[0], c.rights);
    EXPECT_EQ(texts[1], c.enable);
    EXPECT_EQ(texts[2], c.fetch);
  }
}

TEST(CalculationHandler, RefreshesChangedRowsAndTheFundOnlyWhenAPositionMatched) {
  testing::FakeMainWindowServices window;
  addContract(window.lists, "cu2501", 5);
  addHold(window.lists, "cu2501", "1", 1, 0, 0, 0);
  window.lists.FFundValues.rights_balance = 9;
  TCalculateProessThread t(window);
  // Before the first fund answer the positions follow the quotes, but the
  // fund figures are not known: nothing shows them as zeros.
  EXPECT_TRUE(t.Calculate(quote("cu2501", 2, 1)));
  EXPECT_TRUE(window.fundFills.empty());
  // The first quote already refreshed row 0, which must not count in the exact comparison below.
  window.holdRowUpdates.clear();
  window.lists.FFundValues.answered = true;
  EXPECT_FALSE(t.Calculate(quote("al2501", 1, 1)));
  EXPECT_TRUE(window.fundFills.empty());
  EXPECT_TRUE(t.Calculate(quote("cu2501", 2, 1)));
  EXPECT_EQ(window.holdRowUpdates, std::vector<std::vector<std::string>>{{"0"}});
  ASSERT_EQ(window.fundFills.size(), 1u);
  EXPECT_EQ(window.fundFills[0][0], "19");  // 9 and the marked profit of 10
  EXPECT_EQ(window.fundFills[0][3], "10");
}

struct QuoteCase {
  int page;
  bool depth;
  std::vector<std::string> events;
};

class MarketPrice : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(MarketPrice, QuoteGoesToEntriesActivePageAndDepth) {
  const QuoteCase c = GetParam();
  testing::FakeMainWindowServices window;
  window.pricePage = c.page;
  window.depthVisible = c.depth;
  TMarketPriceProessThread t(window);
  t.ShowQuote(quote("cu2501", 1, 1));
  EXPECT_EQ(window.quoteEvents, c.events);
}

// Pages 0 and 4 get a table row and page 5 gets the legs, while page 6 gets neither. The level
// event depends on depth alone, and the entry event comes first whatever is shown.
INSTANTIATE_TEST_SUITE_P(Pages, MarketPrice,
                         ::testing::Values(QuoteCase{0, false, {"follow:cu2501", "row:0:cu2501"}},
                                           QuoteCase{
                                               4, true, {"follow:cu2501", "row:4:cu2501", "level:cu2501"}},
                                           QuoteCase{5, false, {"follow:cu2501", "legs:cu2501"}},
                                           QuoteCase{6, true, {"follow:cu2501", "level:cu2501"}}));

TEST(MarketPriceArbit, NothingWhileNeitherPageNorDepthShows) {
  testing::FakeMainWindowServices window;
  TMarketPriceProessThread t(window);
  TArbitQuoteRecord q{};
  std::strncpy(q.ArbitCode, "SP a&b", sizeof q.ArbitCode);
  t.ShowArbitQuote(q);
  EXPECT_TRUE(window.quoteEvents.empty());
  window.arbitPageActive = true;
  window.depthVisible = true;
  t.ShowArbitQuote(q);
  EXPECT_EQ(window.quoteEvents, (std::vector<std::string>{"arbit:SP a&b", "arbitlevel:SP a&b"}));
}

// A position known by an answer's average opening price and two profits
// moves with a quote as the calculation from the opening values moves it:
// long and short, opened today, on earlier days (marked from the settlement
// price) and on both; a quote without a last price counts at the settlement
// price.
TEST(Profit, APositionMovedFromTheAnswersFiguresAsFromItsOpeningValues) {
  struct Case {
    const char* bs;
    std::int32_t hands;
    double today, his;  // opening values
    std::int32_t hisHands;
    double answerLast, last;
  } cases[] = {{"1", 2, 112000, 0, 0, 5590, 5584},     {"2", 2, 112000, 0, 0, 5590, 5584},
               {"1", 3, 0, 168050, 3, 5602, 5611},     {"2", 3, 0, 168050, 3, 5602, 5611},
               {"1", 4, 56050, 111800, 2, 5600, 5571}, {"2", 1, 0, 56200, 1, 5580, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bs) + " " + std::to_string(c.hands) + " " + std::to_string(c.last));
    TSharedLists l;
    addContract(l, "SR701", 10);
    THoldsinfo& h = addHold(l, "SR701", c.bs, c.hands, c.today, c.his, c.hisHands);
    TQuoteRecord atAnswer = quote("SR701", c.answerLast, 5612);
    CalculateHoldProfits(l, atAnswer);
    // The basis must be taken here, while h still holds the profits of the answer; the next
    // calculation overwrites them. The average price is the opening value spread over hands and
    // units: 112000 / (10 * 2) = 5600.
    const TPositionProfitBasis basis =
        PositionProfitBasis(std::strcmp(c.bs, "1") == 0, c.hands, 10, (c.today + c.his) / (10.0 * c.hands),
                            h.hold_profit, h.hold_profit_float);
    const TQuoteRecord now = quote("SR701", c.last, 5612);
    // The calculation writes the settlement price into a quote that has no last price. Working on
    // a copy keeps the 0 in now, so PositionProfitsAt has to apply the fallback itself.
    TQuoteRecord copy = now;
    CalculateHoldProfits(l, copy);
    const TPositionProfits moved = PositionProfitsAt(basis, now);
    // In the first case the floating profit goes from -200 at the answer to 10 * 5584 * 2 - 112000
    // = -320. The tolerance allows for rounding, as one way goes through a divided average price.
    EXPECT_NEAR(moved.holdFloat, h.hold_profit_float, 1e-6);
    EXPECT_NEAR(moved.hold, h.hold_profit, 1e-6);
  }
}

}  // namespace
}  // namespace fxdesk
