/*
 * Feeds hand-built answers to the contract margin pager and checks what it leaves in a fake main
 * window: follow-up queries, the contract list, status lines and posted messages. The pager tests
 * share one fixture, and the pager remembers earlier answers between calls, so the order of the
 * page() calls within a test matters. A last test, which uses no pager, checks how one position
 * row becomes a record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "tests/tradelink/reports/ReportSamples.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {
namespace {

using testing::Answer;
using testing::Fields;

// A margin page of n contracts numbered from first; the position text of a
// row is its number.
std::vector<Fields> marginPage(int first, int n) {
  std::vector<Fields> rows;
  // The row number doubles as the position text, so a page of 200 rows from 1 ends in "200", the
  // key the next query is expected to carry.
  for (int i = first; i < first + n; ++i)
    rows.push_back({{"contract_code", "c" + std::to_string(i)},
                    {"futu_exch_type", "F2"},
                    {"contract_name", "name"},
                    {"hold_unit", "1"},
                    {"limited_amount", "2"},
                    {"amount_per_hand", "10"},
                    {"futu_price_step", "0.5"},
                    {"open_bail_ratio", "0.08"},
                    {"futu_position_str", std::to_string(i)}});
  return rows;
}

class Margins : public ::testing::Test {
 protected:
  // Plays one successful answer, with return code 0, into the pager. An n of 0 gives an answer
  // without rows, and first is then ignored.
  void page(int first, int n) {
    if (n == 0) {
      Answer empty(std::vector<Fields>{});
      pager.Answer(window, empty.Reader(), 0);
      return;
    }
    Answer a(marginPage(first, n));
    pager.Answer(window, a.Reader(), 0);
  }
  // gtest builds a new fixture for each test, so the recorded queries and the pager start fresh,
  // while several page() calls in one test build on each other.
  testing::FakeMainWindowServices window;
  TContractMarginsPager pager;
};

// 200 rows count as a full page, so the last position text, "200", becomes the next query. 199
// rows fall short, so "e" ends the paging, with 200 + 199 = 399 contracts in the list.
TEST_F(Margins, FullPagesAskForMoreAndAShortPageEnds) {
  page(1, 200);
  EXPECT_EQ(window.bailQueries, std::vector<std::string>{"200"});
  page(201, 199);
  EXPECT_EQ(window.bailQueries, (std::vector<std::string>{"200", "e"}));
  EXPECT_EQ(window.lists.FContractList.size(), 399u);
  EXPECT_TRUE(window.statusLines.empty());
}

// Without rows there is no last position text to go on from, yet the paging still closes with "e",
// as it does after a short page.
TEST_F(Margins, AnEmptyPageEnds) {
  page(0, 0);
  EXPECT_EQ(window.bailQueries, std::vector<std::string>{"e"});
}

// Spaces are trimmed from the code, but only the list key is upper-cased: " cu2501 " is filed
// under "CU2501" while the record keeps "cu2501".
TEST_F(Margins, RowsBecomeContractsUnderTheirUpperCaseCode) {
  Answer a(std::vector<Fields>{{{"contract_code", " cu2501 "},
                                {"futu_exch_type", "F3"},
                                {"contract_name", "沪铜2501"},
                                {"hold_unit", "3"},
                                {"limited_amount", "500"},
                                {"amount_per_hand", "5"},
                                {"futu_price_step", "10"},
                                {"open_bail_ratio", "0.1"}}});
  pager.Answer(window, a.Reader(), 0);
  // This has to be an ASSERT, because the next line dereferences the result of find().
  ASSERT_EQ(window.lists.FContractList.count("CU2501"), 1u);
  const TContractInfo& c = *window.lists.FContractList.find("CU2501")->second;
  EXPECT_EQ(platform::readFixed(c.contract_code), "cu2501");
  EXPECT_EQ(platform::readFixed(c.futu_exch_type), "F3");
  EXPECT_EQ(platform::readFixed(c.contract_name), "沪铜2501");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+c.hold_unit, 3);
  EXPECT_EQ(+c.limited_amount, 500);
  EXPECT_EQ(+c.amount_per_hand, 5);
  EXPECT_DOUBLE_EQ(c.futu_price_step, 10);
  EXPECT_DOUBLE_EQ(c.open_bail_ratio, 0.1);
}

// A return code of -1 shows the trimmed error text and still posts the next step and a progress
// message, so a failed margin query does not hold up the log-in. With bailByDialog set, the same
// error posts neither.
TEST_F(Margins, AnErrorLetsTheLogInStepsGoOnUnlessTheDialogAsked) {
  Answer a(std::vector<Fields>{{{"error_info", " 无权限 "}}});
  pager.Answer(window, a.Reader(), -1);
  EXPECT_EQ(window.statusLines,
            (std::vector<testing::FakeMainWindowServices::Line>{{0, "『查询合约保证金信息』失败：无权限"}}));
  EXPECT_EQ(window.posted, (std::vector<testing::FakeMainWindowServices::Posted>{
                               {WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0}}));
  ASSERT_EQ(window.postedTo.size(), 1u);
  EXPECT_EQ(window.postedTo[0].window, window.waitWindow);
  EXPECT_EQ(window.postedTo[0].msg, WM_STEP_PROGRESS);
  EXPECT_EQ(window.postedTo[0].wParam, static_cast<platform::WParam>(-1));
  EXPECT_EQ(window.postedTo[0].lParam, 1510);
  // After an error no further page is asked for, not even the closing "e".
  EXPECT_TRUE(window.bailQueries.empty());

  // The window keeps what the first call recorded, so counts still at 1 mean that the second error
  // posted nothing.
  window.bailByDialog = true;
  pager.Answer(window, a.Reader(), -1);
  EXPECT_EQ(window.posted.size(), 1u);
  EXPECT_EQ(window.postedTo.size(), 1u);
}

// Both pages end in "200", so asking on from that key would loop. The pager closes with "e",
// reports the failure once on the status line and once in the log, and the list stays at 200
// contracts.
TEST_F(Margins, APeerThatIgnoresThePagingKeyIsStoppedWithoutDuplicates) {
  page(1, 200);
  page(1, 200);  // the same page again
  EXPECT_EQ(window.bailQueries, (std::vector<std::string>{"200", "e"}));
  EXPECT_EQ(window.lists.FContractList.size(), 200u);
  ASSERT_EQ(window.statusLines.size(), 1u);
  EXPECT_EQ(window.statusLines[0].kind, kStatusError);
  EXPECT_EQ(window.statusLines[0].text, std::string(kMarginQueryFailText) + std::string(kPagingStuckText));
  EXPECT_EQ(window.LogTexts(lkApp).size(), 1u);
  // The next query starts afresh.
  page(1, 10);
  // Ten rows make a short page that ends in "e"; the status count still at 1 shows that no second
  // stuck report came.
  EXPECT_EQ(window.bailQueries.back(), "e");
  EXPECT_EQ(window.statusLines.size(), 1u);
}

// Every page here is full and ends in a new key, so neither the short-page rule nor the
// repeated-key check can end the paging, only the page limit.
TEST_F(Margins, PagingIsBounded) {
  // Page p starts at p * 200 + 1, so p = 2 covers 401 to 600. The five spare rounds let a pager
  // without a limit fail the checks below instead of looping forever.
  for (int p = 0; p < kMaxMarginPages + 5 && (window.bailQueries.empty() || window.bailQueries.back() != "e");
       ++p)
    page(p * 200 + 1, 200);
  // The closing "e" is counted in the limit: the last allowed page yields "e" in place of another
  // key.
  EXPECT_EQ(window.bailQueries.size(), static_cast<std::size_t>(kMaxMarginPages));
  EXPECT_EQ(window.bailQueries.back(), "e");
  EXPECT_EQ(window.statusLines.back().text,
            std::string(kMarginQueryFailText) + std::string(kPagingLimitText));
}

// The amounts, profits, balances and prices all have different values, so two of them swapped in
// the conversion would fail a check.
TEST(HoldRows, EveryFieldOfAPositionRow) {
  Answer a(std::vector<Fields>{{{"futu_exch_type", "F1"},
                                {"futures_account", "88001234"},
                                {"contract_code", "SR501"},
                                {"contract_name", "白糖501"},
                                {"entrust_bs", "2"},
                                {"money_type", "0"},
                                {"begin_amount", "1"},
                                {"enable_amount", "2"},
                                {"current_amount", "3"},
                                {"hold_profit_float", "4.5"},
                                {"hold_profit", "5.5"},
                                {"hold_balance", "6.5"},
                                {"today_enable_amount", "7"},
                                {"futu_average_price", "8.5"},
                                {"futu_last_price", "9.5"},
                                {"hedge_type", "1"},
                                {"today_busin_balance", "10.5"},
                                {"his_busin_balance", "11.5"},
                                {"his_current_amount", "12"}}});
  const auto h = HoldsInfoFromRow(a.Reader());
  EXPECT_EQ(platform::readFixed(h->futu_exch_type), "F1");
  EXPECT_EQ(platform::readFixed(h->futures_account), "88001234");
  EXPECT_EQ(platform::readFixed(h->contract_code), "SR501");
  EXPECT_EQ(platform::readFixed(h->contract_name), "白糖501");
  EXPECT_EQ(platform::readFixed(h->entrust_bs), "2");
  EXPECT_EQ(h->begin_amount, 1);
  EXPECT_EQ(h->enable_amount, 2);
  EXPECT_EQ(h->current_amount, 3);
  EXPECT_DOUBLE_EQ(h->hold_profit_float, 4.5);
  EXPECT_DOUBLE_EQ(h->hold_profit, 5.5);
  EXPECT_DOUBLE_EQ(h->hold_balance, 6.5);
  EXPECT_EQ(h->today_enable_amount, 7);
  EXPECT_DOUBLE_EQ(h->futu_average_price, 8.5);
  EXPECT_DOUBLE_EQ(h->futu_last_price, 9.5);
  EXPECT_EQ(h->hedge_type, "1");
  EXPECT_DOUBLE_EQ(h->today_busin_balance, 10.5);
  EXPECT_DOUBLE_EQ(h->his_busin_balance, 11.5);
  EXPECT_EQ(h->his_current_amount, 12);
}

}  // namespace
}  // namespace fxdesk
