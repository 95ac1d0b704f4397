// The trade-table fillers: paging by position_str, pushed order and fill
// rows, positions, the fund grid with its risk texts, and the cancellable list.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <cstring>

#include "TablesFixture.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextCodec.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace tables_test {
namespace {

using fxdesk::GridHint;
using fxdesk::GridTag;
using fxdesk::SetGridTag;

// One page of orders numbered from `first`, positions "P<n>".
Answer OrdersPage(int first, int count) {
  std::vector<std::vector<TBizValue>> rows;
  // Orders run upwards from `first`, so the last row of the answer carries the highest number and
  // its position: OrdersPage(1, 20) ends with order 20 at "P20". A count of 0 gives an answer that
  // has its fields but no rows.
  for (int n = first; n < first + count; ++n)
    rows.push_back({std::to_string(n), "2", "cu2501", "1", "1", 70000.0, 3, 1, "P" + std::to_string(n)});
  // The values of a row are matched to the fields by place, so both lists must keep the same order
  // and length. 'F' goes with the double price and 'I' with the integer amounts; the fields
  // without a letter hold text.
  return Answer({{"entrust_no"},
                 {"entrust_status"},
                 {"contract_code"},
                 {"entrust_bs"},
                 {"futures_direction"},
                 {"futu_entrust_price", 'F'},
                 {"entrust_amount", 'I'},
                 {"business_amount", 'I'},
                 {"position_str"}},
                rows);
}

// googletest builds a new fixture for each test, so hooks and flags set on `commn` in one test
// don't reach the next.
class FillersTest : public ::testing::Test {
 protected:
  TRCCommnGrid commn{nullptr};
  void SetUp() override {
    // Every contract gets two decimals here, which is why 70000.0 is expected as "70000.00" in the
    // price cells below.
    commn.PriceDecimals = [](std::string_view) { return 2; };
  }
};

TEST_F(FillersTest, OrdersPageOfTwentyThenFifteenAppendsAndEndsTheAppend) {
  auto grid = MakeGrid("AdvGridEntrust");
  Answer first = OrdersPage(1, 20);
  commn.FillGridByFunction(*grid, first.Open(), 634103);
  // The heading counts as a row: 1 + 20 orders.
  ASSERT_EQ(grid->rowCount(), 21);
  // The hint keeps the position_str of the answer's last row; the request for the following page
  // starts from there.
  EXPECT_EQ(GridHint(*grid), "P20");
  EXPECT_EQ(Cell(*grid, "Status", 1), "已报");
  EXPECT_EQ(Cell(*grid, "EntrustPrice", 1), "70000.00");
  EXPECT_EQ(Cell(*grid, "EntrustBS", 1), "买");

  // Tag 10 makes the next fill append instead of rebuild. The fill sets it back to 0, so it has to
  // be set again before each following page.
  SetGridTag(*grid, 10);  // the key handler asked for the next page
  Answer second = OrdersPage(21, 15);
  commn.FillGridByFunction(*grid, second.Open(), 634103);
  // 1 heading + 20 orders listed + 15 new ones.
  EXPECT_EQ(grid->rowCount(), 36);
  // The newest order on top, as a new order's row goes: the page joins the
  // rows listed in one order, newest first.
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "35");
  // The second page takes rows 1 to 15 (orders 35 to 21) and pushes the first page down to rows 16
  // to 35.
  EXPECT_EQ(Cell(*grid, "EntrustNo", 15), "21");
  EXPECT_EQ(Cell(*grid, "EntrustNo", 16), "20");
  EXPECT_EQ(Cell(*grid, "EntrustNo", 35), "1");
  EXPECT_EQ(GridHint(*grid), "P35");
  EXPECT_EQ(GridTag(*grid), 0);

  // A following page without rows adds nothing; a first page of 3 rebuilds.
  SetGridTag(*grid, 10);
  Answer none = OrdersPage(0, 0);
  commn.FillGridByFunction(*grid, none.Open(), 634103);
  EXPECT_EQ(grid->rowCount(), 36);
  // The tag is not set again here, so this also shows that the empty page ended the append: had it
  // stayed on, orders 100 to 102 would have joined the 35 listed ones.
  Answer three = OrdersPage(100, 3);
  commn.FillGridByFunction(*grid, three.Open(), 634103);
  EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"102", "101", "100"}));
  // The same empty answer now counts as a first page. It clears the table down to the heading and
  // one blank row; the blank row stays, hence a count of 2.
  commn.FillGridByFunction(*grid, none.Open(), 634103);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "");
}

TEST_F(FillersTest, ARefillClearsCellsTheAnswerHasNoValueFor) {
  auto grid = MakeGrid("AdvGridQueryBusin");
  // Times arrive as digits without a leading zero: 93005 is 09:30:05. A 0 stands for no value,
  // both as a time and as an order number, and must show as an empty cell.
  Answer withTime({{"futu_business_no"}, {"entrust_no"}, {"business_time"}, {"position_str"}},
                  {{"B1", "0", "93005", "1"}, {"B2", "12", "0", "2"}, {"B3", "13", "143005", "3"}});
  commn.FillGridByFunction(*grid, withTime.Open(), 634104);
  // Fills keep the order of the answer, unlike the orders above, which are turned newest first.
  EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"", "12", "13"}));
  EXPECT_EQ(Column(*grid, "RealTime"), (std::vector<std::string>{"09:30:05", "", "14:30:05"}));
  // An answer without business_time leaves no earlier time behind.
  Answer noTime({{"futu_business_no"}, {"entrust_no"}, {"position_str"}}, {{"B9", "9", "1"}});
  commn.FillGridByFunction(*grid, noTime.Open(), 634104);
  EXPECT_EQ(Column(*grid, "RealTime"), (std::vector<std::string>{""}));
}

// The average is balance / (amount * amount per hand): 12345 / (3 * 10) = 411.50. Either divisor
// can be 0 and the two cases differ: nothing filled shows "0.00", an unknown contract size shows
// an empty cell.
TEST_F(FillersTest, AveragePriceOfTheOrderQuery) {
  auto grid = MakeGrid("AdvGridQueryEntrust");
  Answer a({{"entrust_no"},
            {"contract_code"},
            {"business_balance", 'F'},
            {"business_amount", 'F'},
            {"amount_per_hand", 'F'},
            {"position_str"}},
           {{"1", "cu2501", 12345.0, 3.0, 10.0, "a"},
            {"2", "cu2501", 12345.0, 0.0, 10.0, "b"},
            {"3", "cu2501", 12345.0, 3.0, 0.0, "c"}});
  commn.FillGridByFunction(*grid, a.Open(), 0);
  EXPECT_EQ(Column(*grid, "AvgPrice"), (std::vector<std::string>{"", "0.00", "411.50"})) << "orders 3, 2, 1";
}

TEST_F(FillersTest, BankTransfersPageByFiveHundredNewestPageOnTop) {
  auto grid = MakeGrid("AdvGridBankReq");
  int asked = 0;
  // The filler asks for the next page itself through this hook, so counting the calls shows when
  // it believes more rows are waiting.
  commn.QueryBankTransfers = [&] { ++asked; };
  auto page = [](int first, int count) {
    std::vector<std::vector<TBizValue>> rows;
    // The position is padded with blanks on purpose: the hint is expected as "500", so the filler
    // has to trim it.
    for (int n = first; n < first + count; ++n)
      rows.push_back({std::to_string(n), " " + std::to_string(n) + " "});
    return Answer({{"entrust_no"}, {"position_str"}}, rows);
  };
  Answer full = page(1, 500);
  commn.FillGridByFunction(*grid, full.Open(), 1012);
  // 500 rows make a full page, so one further query goes out and the hint holds the position to
  // continue from. The 499 rows of the second page are short of that: no new query, and the hint
  // is emptied.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(GridHint(*grid), "500");
  EXPECT_EQ(grid->rowCount(), 501);
  EXPECT_EQ(Cell(*grid, "SerialNo", 1), "500");
  EXPECT_EQ(Cell(*grid, "SerialNo", 500), "1");
  Answer rest = page(501, 499);
  // No tag is set between the two pages, unlike for the orders, yet this page joins the rows
  // already listed.
  commn.FillGridByFunction(*grid, rest.Open(), 1012);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(GridHint(*grid), "");
  // 1 heading + 500 + 499. The second page takes rows 1 to 499, so order 500 moves from row 1 to
  // row 500.
  EXPECT_EQ(grid->rowCount(), 1000);
  EXPECT_EQ(Cell(*grid, "SerialNo", 1), "999");
  EXPECT_EQ(Cell(*grid, "SerialNo", 499), "501");
  EXPECT_EQ(Cell(*grid, "SerialNo", 500), "500");
}

// A bank balance query lists the balance as its amount: a balance of
// millions shows whole in the amount column, not cut to its last digits.
TEST_F(FillersTest, BankTransfersAmountColumnHoldsTheLongestAmount) {
  auto grid = MakeGrid("AdvGridBankReq");
  Answer a({{"entrust_no"}, {"occur_balance", 'F'}, {"position_str"}}, {{"1", 12345678.9, "1"}});
  commn.FillGridByFunction(*grid, a.Open(), 1012);
  const int col = grid->columnByName("OccurBala");
  ASSERT_EQ(Cell(*grid, "OccurBala", 1), "12345678.90");
  // The width is measured in the column's own font and must exceed the bare text, which leaves
  // some room for the cell's margins.
  EXPECT_GT(grid->colWidth(col), QFontMetrics(grid->columnFont(col)).horizontalAdvance("12345678.90"));
}

TEST_F(FillersTest, LockGridHasOneRowPerHedgeType) {
  auto grid = MakeGrid("AdvGrid_LockHold");
  Answer a({{"contract_code"},
            {"entrust_bs"},
            {"hedge_type"},
            {"enable_amount", 'I'},
            {"today_enable_amount", 'I'}},
           {{"cu2501", "1", "0", 5, 1}, {"cu2501", "2", "1", 2, 2}});
  commn.FillGridByFunction(*grid, a.Open(), 150300);
  ASSERT_EQ(grid->rowCount(), 3);
  // cell() takes the column first and then the row, the other way round from the Cell helper's
  // name and row.
  EXPECT_EQ(grid->cell(3, 1), "投机");
  // The side picks the column: entrust_bs "1" goes to column 1 and "2" to column 2, and the other
  // one stays empty. The amount is the whole enable_amount of 5, without taking off today's 1.
  EXPECT_EQ(grid->cell(1, 1), "5");
  EXPECT_EQ(grid->cell(2, 1), "");
  EXPECT_EQ(grid->cell(3, 2), "套保");
  EXPECT_EQ(grid->cell(2, 2), "2");
  // With hedge types in the answer the columns for today's amounts are hidden by a width of 0.
  EXPECT_EQ(grid->colWidth(4), 0);
  EXPECT_EQ(grid->colWidth(5), 0);

  // Without hedge types every position is one row of speculation; today's
  // columns keep their widths.
  auto plain = MakeGrid("AdvGrid_LockHold");
  // A fresh grid is used because the first one already has columns 4 and 5 at width 0.
  Answer b({{"contract_code"}, {"entrust_bs"}, {"enable_amount", 'I'}, {"today_enable_amount", 'I'}},
           {{"cu2501", "1", 5, 1}, {"cu2501", "2", 2, 2}});
  commn.FillGridByFunction(*plain, b.Open(), 150300);
  // Both positions are the same contract, so they share one row: the 5 bought and the 2 sold stand
  // side by side.
  ASSERT_EQ(plain->rowCount(), 2);
  EXPECT_EQ(plain->cell(3, 1), "投机");
  EXPECT_EQ(plain->cell(1, 1), "5");
  EXPECT_EQ(plain->cell(2, 1), "2");
  EXPECT_GT(plain->colWidth(4), 0);
}

// ---------------------------------------------------------------- pushes

fxdesk::TEntrustReportRecord OrderReport(int no, char status, int filled) {
  // The braces zero the record, so fields not set below, such as curr_time, read as 0 until a test
  // fills them.
  fxdesk::TEntrustReportRecord r{};
  r.entrust_no = no;
  platform::writeFixed(r.contract_code, "cu2501");
  platform::writeFixed(r.bs_name, "买");
  platform::writeFixed(r.direction_name, "开");
  platform::writeFixed(r.confirm_no, "C77");
  r.entrust_status = status;
  r.entrust_amount = 3;
  r.business_total_amount = filled;
  r.entrust_price = 70000;
  return r;
}

// `no` is the order and `fillNo` the single fill, so several reports can belong to one order.
// `time` is a number such as 143005, with 0 for none.
fxdesk::TBusinessReportRecord FillReport(int no, const char* fillNo, int time) {
  fxdesk::TBusinessReportRecord r{};
  r.entrust_no = no;
  platform::writeFixed(r.futu_business_no, fillNo);
  platform::writeFixed(r.contract_code, "cu2501");
  platform::writeFixed(r.bs_name, "卖");
  platform::writeFixed(r.confirm_no, "C88");
  r.business_price = 70010;
  r.business_amount = 2;
  r.business_time = time;
  r.entrust_status = '7';
  r.business_total_amount = 2;
  return r;
}

TEST_F(FillersTest, PushedOrderReportsOnThePendingOrdersPage) {
  auto grid = MakeGrid("AdvGridEntrust");
  Answer one = OrdersPage(1234, 1);
  commn.FillGridByFunction(*grid, one.Open(), 634103);

  // Not only cancellable: status and filled amount follow.
  auto done = OrderReport(1234, '8', 3);
  // The row is looked up by the number passed here, and status and filled amount come as text. In
  // these tests the first of the two numbers is 0 for the pending orders and 1 for the order
  // query; the second is 2 with an order report and 3 with a fill report.
  commn.UpdateEntrustByPush(*grid, 1234, "8", "3", &done, 0, 2, false);
  EXPECT_EQ(Cell(*grid, "Status", 1), "已成");
  EXPECT_EQ(Cell(*grid, "RealAmount", 1), "3");
  // Only cancellable: the only row is cleared, not removed.
  commn.UpdateEntrustByPush(*grid, 1234, "8", "3", &done, 0, 2, true);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "");
  // An unlisted cancelled order adds nothing; an accepted one goes on top.
  auto cancelled = OrderReport(55, '6', 0);
  commn.UpdateEntrustByPush(*grid, 55, "6", "0", &cancelled, 0, 2, true);
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "");
  auto accepted = OrderReport(56, '2', 0);
  commn.UpdateEntrustByPush(*grid, 56, "2", "0", &accepted, 0, 2, true);
  // The accepted order takes over the blank row left by the cleared one, so the count stays at 2.
  // Only the next order, 57, needs a new row.
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "56");
  EXPECT_EQ(Cell(*grid, "Status", 1), "已报");
  EXPECT_EQ(Cell(*grid, "EntrustPrice", 1), "70000.00");
  auto next = OrderReport(57, '2', 0);
  commn.UpdateEntrustByPush(*grid, 57, "2", "0", &next, 0, 2, true);
  EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"57", "56"}));
  // Rows that disappear with only cancellable shown: a second row is removed.
  commn.UpdateEntrustByPush(*grid, 56, "8", "3", &done, 0, 2, true);
  // The report passed with order 56 is the one made for 1234, so the row removed is the one named
  // by the argument, not by the record.
  EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"57"}));
}

TEST_F(FillersTest, FillReportsOnTheOrderQueryAndTheFillsTable) {
  auto query = MakeGrid("AdvGridQueryEntrust");
  Answer one({{"entrust_no"}, {"entrust_status"}, {"position_str"}}, {{"9", "2", "x"}});
  commn.FillGridByFunction(*query, one.Open(), 0);
  auto fill = FillReport(9, "F1", 143005);
  commn.UpdateEntrustByPush(*query, 9, "7", "2", &fill, 1, 3, false);
  // The confirm number comes from the fill report. Average price and frozen fare turn to "-",
  // because the figures of the last query no longer hold after a new fill.
  EXPECT_EQ(Cell(*query, "ConfirnSerial", 1), "C88");
  EXPECT_EQ(Cell(*query, "AvgPrice", 1), "-");
  EXPECT_EQ(Cell(*query, "FrozenFare", 1), "-");
  EXPECT_EQ(Cell(*query, "Status", 1), "部成");
  // An order the query does not list goes on top with what its report says.
  auto unlisted = OrderReport(10, '2', 0);
  // On this table the time is shown as the bare number, "93001", not as hours, minutes and seconds
  // like in the fills table.
  unlisted.curr_time = 93001;
  commn.UpdateEntrustByPush(*query, 10, "2", "0", &unlisted, 1, 2, false);
  EXPECT_EQ(Column(*query, "EntrustNo"), (std::vector<std::string>{"10", "9"}));
  EXPECT_EQ(Cell(*query, "EntrustTime", 1), "93001");
  EXPECT_EQ(Cell(*query, "EntrustPrice", 1), "70000.00");
  EXPECT_EQ(Cell(*query, "AvgPrice", 1), "0.00");
  EXPECT_EQ(Cell(*query, "ConfirnSerial", 1), "C77");
  EXPECT_EQ(Cell(*query, "Status", 1), "已报");

  auto fills = MakeGrid("AdvGridQueryBusin");
  commn.AddBusinessByPush(*fills, fill);
  commn.AddBusinessByPush(*fills, fill);  // listed already
  // F2 has the same order number as F1 and still gets its own row, so a repeated report is
  // recognised by more than its order. It is pushed last and goes on top, which leaves F1 in row
  // 2.
  auto early = FillReport(9, "F2", 0);
  commn.AddBusinessByPush(*fills, early);
  EXPECT_EQ(Column(*fills, "RealNo"), (std::vector<std::string>{"F2", "F1"}));
  EXPECT_EQ(Column(*fills, "RealTime"), (std::vector<std::string>{"", "14:30:05"}));
  EXPECT_EQ(Cell(*fills, "RealAmount", 2), "2");
  EXPECT_EQ(Cell(*fills, "EntrustBS", 2), "卖");
}

TEST_F(FillersTest, NewOrderAnswerUsesTheEmptyRowOfAnEmptyTable) {
  auto grid = MakeGrid("AdvGridEntrust");
  Answer a({{"entrust_no"}, {"entrust_status"}, {"contract_code"}, {"futu_entrust_price", 'F'}},
           {{"77", "0", "cu2501", 70000.0}});
  commn.InsertEntrustRow(*grid, a.Open());
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "77");
  // The answer has no filled amount, and a new order must still show "0" rather than an empty
  // cell.
  EXPECT_EQ(Cell(*grid, "RealAmount", 1), "0");
  Answer b({{"entrust_no"}, {"entrust_status"}, {"contract_code"}, {"futu_entrust_price", 'F'}},
           {{"78", "0", "cu2501", 70000.0}});
  commn.InsertEntrustRow(*grid, b.Open());
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "78");
}

// ---------------------------------------------------------- positions, fund

fxdesk::THoldList Holds(int count) {
  // The list owns its records through the unique_ptr in each pair, and the contract code is the
  // first part of the pair.
  fxdesk::THoldList list;
  for (int i = 0; i < count; ++i) {
    auto h = std::make_unique<fxdesk::THoldsinfo>();
    platform::writeFixed(h->contract_code, "c" + std::to_string(i));
    platform::writeFixed(h->entrust_bs, "1");
    h->enable_amount = 5;
    h->today_enable_amount = 2;
    h->current_amount = 6;
    // The first profit is exactly zero and the others just below it, the two sides of the border
    // where the colour changes.
    h->hold_profit = i == 0 ? 0.0 : -0.01;
    h->hedge_type = "1";
    list.emplace_back("c" + std::to_string(i), std::move(h));
  }
  return list;
}

TEST_F(FillersTest, PositionsFollowTheListAndKeepTheirRowsWhenSorted) {
  auto grid = MakeGrid("AdvGridQueryHold");
  auto five = Holds(5);
  commn.FillHoldGrid(*grid, five);
  EXPECT_EQ(grid->rowCount(), 6);
  // 5 enabled less 2 of today gives 3; the current amount of 6 plays no part, as 6 - 2 would show
  // 4.
  EXPECT_EQ(Cell(*grid, "HisOpen", 1), "3");
  EXPECT_EQ(Cell(*grid, "HedgeType", 1), "套保");
  auto three = Holds(3);
  commn.FillHoldGrid(*grid, three);
  EXPECT_EQ(Column(*grid, "ContractCode"), (std::vector<std::string>{"c0", "c1", "c2"}));
  // Colours: 盯市盈亏 0.00 red, -0.01 green.
  const int profit = grid->columnByName("HoldProfit");
  // The hook receives row before column while cell() wants column before row, so the two are
  // swapped here. The colour is worked out from the text shown, not from the record.
  grid->setCellColorHook([&](int row, int col, QColor& c) {
    if (col == profit) c = fxdesk::ProfitColor(grid->cell(col, row));
  });
  EXPECT_EQ(grid->cellFontColor(profit, 1), fxdesk::kColorRed);
  EXPECT_EQ(grid->cellFontColor(profit, 2), fxdesk::kColorGreen);

  grid->sortByColumn(grid->columnByName("ContractCode"), false);
  // Changing the record alone does not touch the grid. The update is told which entry changed,
  // "0", and has to find its row after the sort.
  three[0].second->hold_profit = 123.0;
  commn.UpdateHoldRows(*grid, three, {"0"});
  EXPECT_EQ(Cell(*grid, "ContractCode", 1), "c0");
  EXPECT_EQ(Cell(*grid, "HoldProfit", 1), "123.00");

  fxdesk::THoldList empty;
  commn.FillHoldGrid(*grid, empty);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(*grid, "ContractCode", 1), "");
}

// The values are known by place alone, so the order in the comment below must be kept.
// std::to_string writes six decimals, so rights of 0.0005 arrive as "0.000500" and not as zero.
std::vector<std::string> FundList(double rights, double bail, double exchBail) {
  // rights, enable, fetch, hold float, hold, pre rights, impawn, drop, drop
  // float, frozen, fare, bail, exch bail
  return {std::to_string(rights),
          "1",
          "2",
          "-10",
          "-30",
          "5",
          "6",
          "100",
          "120",
          "9",
          "11",
          std::to_string(bail),
          std::to_string(exchBail)};
}

// The risk rate is bail / rights: 50000 / 200000 = 25.00%, and with the exchange bail 20000 /
// 200000 = 10.00%. Rights that are practically zero give "0.00%", negative ones the ceiling
// "999999%".
TEST_F(FillersTest, FundGridRiskRatesAndProfitSums) {
  auto grid = std::make_unique<StringGrid>(nullptr, 0);
  grid->setColCount(4);
  std::vector<std::pair<int, std::string>> bar;
  commn.SetFundBarField = [&](int f, const std::string& t) { bar.emplace_back(f, t); };

  struct Case {
    bool exchFlag;
    double rights, bail;
    const char* risk;
    const char* exchRisk;
  } cases[] = {{true, 0.0005, 10, "0.00%", "0.00%"},
               {true, -5, 10, "999999%", "999999%"},
               {true, 200000, 50000, "25.00%", "10.00%"},
               {false, 200000, 50000, "25.00%", ""},
               {false, -5, 10, "999999%", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rights);
    // The third flag turns the exchange rate on. All cases share one grid, so the first case with
    // the flag off also proves that the 10.00% of the case before it is gone.
    commn.Flags = {0, 0, static_cast<std::uint8_t>(c.exchFlag), 0};
    commn.InitFundGridLabels(*grid);
    commn.FillFundGrid(*grid, FundList(c.rights, c.bail, 20000));
    EXPECT_EQ(grid->cell(1, 0), c.risk);
    EXPECT_EQ(grid->cell(1, 6), c.exchRisk);
  }
  EXPECT_EQ(grid->cell(3, 0), "100.00/120.00");
  EXPECT_EQ(grid->cell(3, 1), "-30.00/-10.00");
  // Each side adds up the two lines above: 100 - 30 = 70 and 120 - 10 = 110.
  EXPECT_EQ(grid->cell(3, 2), "70.00/110.00");
  EXPECT_EQ(grid->cell(3, 5), "");  // fee flag off
  ASSERT_FALSE(bar.empty());
  // `bar` collects the calls of all five cases. One fill reports its fields in order from 0, so
  // within the first case the index equals the field number.
  EXPECT_EQ(bar[9], (std::pair<int, std::string>{9, "70.00"}));
  EXPECT_EQ(bar[12], (std::pair<int, std::string>{12, "11.00"}));  // fees reach the bar anyway

  // A list that is not all numbers keeps the values shown.
  auto bad = FundList(1000, 100, 0);
  // One bad entry rejects the whole list. Were the rest used, the rate would be 100 / 1000 =
  // 10.00%; instead the 999999% of the last case stays.
  bad[3] = "x";
  commn.FillFundGrid(*grid, bad);
  EXPECT_EQ(grid->cell(1, 0), "999999%");
  EXPECT_EQ(grid->cell(3, 0), "100.00/120.00");
}

TEST_F(FillersTest, FundAnswerFillsTheGrid) {
  auto grid = std::make_unique<StringGrid>(nullptr, 0);
  grid->setColCount(4);
  // The second flag turns the fee cell on, so 12.50 appears in the cell that stayed empty in the
  // test before.
  commn.Flags = {0, 1, 0, 0};
  commn.InitFundGridLabels(*grid);
  Answer a({{"rights_balance", 'F'}, {"bail_balance", 'F'}, {"frozen_fare", 'F'}, {"hold_profit", 'F'}},
           {{200000.0, 50000.0, 12.5, -30.0}});
  commn.FillGridByFunction(*grid, a.Open(), 634101);
  EXPECT_EQ(grid->cell(1, 0), "25.00%");
  EXPECT_EQ(grid->cell(1, 2), " 200000.00");
  EXPECT_EQ(grid->cell(3, 5), "12.50");
  // The answer has no floating profit, and the missing part counts as 0.00.
  EXPECT_EQ(grid->cell(3, 1), "-30.00/0.00");
}

}  // namespace
}  // namespace tables_test
