// The VIP grid fillers: paging by position string, the pending orders without
// cancelled ones, the fund and lock-position tables, and a fill that stops
// part way saying so.

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "VipTablesFixture.h"
#include "platform/core/TextCodec.h"
#include "support/TempDir.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/prices/uRCPriceGrid.h"

namespace vip_tables_test {
namespace {

using fxdesk::GridHint;
using fxdesk::GridTag;
using fxdesk::SetGridTag;
using fxsim::SimColumn;
using fxsim::SimTable;
using vip::kFillBusiness;
using vip::kFillEntrusts;
using vip::kFillPendingEntrusts;

// Orders numbered from `first`; the statuses cycle through `statuses`.
Answer Orders(int first, int count, std::string_view statuses = "2") {
  // Each row lists its values in the order of the column list below, so a value added here needs a
  // column at the same place there. The position string is padded on both sides so that a test can
  // see whether a grid trims it.
  std::vector<std::vector<TBizValue>> rows;
  // The status is picked by offset from first, not by order number, and wraps when the string runs
  // out. With the default "2" each order gets the same status.
  for (int n = first; n < first + count; ++n)
    rows.push_back({std::to_string(n),
                    std::string(1, statuses[static_cast<std::size_t>(n - first) % statuses.size()]), "cu2501",
                    "2", "4", 70000.0, 3.0, 1.0, 31000.0, 5.0, 12.5, "0", "1",
                    " P" + std::to_string(n) + " "});
  // Columns marked 'F' carry numbers; the unmarked ones get text values here, the order number
  // included.
  return Answer({{"entrust_no"},
                 {"entrust_status"},
                 {"contract_code"},
                 {"entrust_bs"},
                 {"futures_direction"},
                 {"futu_entrust_price", 'F'},
                 {"entrust_amount", 'F'},
                 {"business_amount", 'F'},
                 {"business_balance", 'F'},
                 {"amount_per_hand", 'F'},
                 {"hold_balance", 'F'},
                 {"hedge_type"},
                 {"futu_entrust_prop"},
                 {"position_str"}},
                rows);
}

// The padding is deliberate: a blank before the fill number, one after the contract and one on
// each side of the account. The time "93005" lacks its leading zero, so the expected "09:30:05"
// proves it is padded to six digits before the colons go in.
Answer Fills(int first, int count) {
  std::vector<std::vector<TBizValue>> rows;
  for (int n = first; n < first + count; ++n)
    rows.push_back({" B" + std::to_string(n), std::to_string(n), "cu2501 ", "1", "1", 70010.0, 2.0, "93005",
                    1.5, " T01 ", "F" + std::to_string(n)});
  return Answer({{"futu_business_no"},
                 {"entrust_no"},
                 {"contract_code"},
                 {"entrust_bs"},
                 {"futures_direction"},
                 {"futu_business_price", 'F'},
                 {"business_amount", 'F'},
                 {"business_time"},
                 {"frozen_fare", 'F'},
                 {"futures_account"},
                 {"futu_position_str"}},
                rows);
}

// Follows one grid through a first fill, a following page and a plain refresh. The grid tag
// decides between adding and replacing, and the grid hint holds the position string of the last
// row read.
TEST(VipFillers, PendingOrdersLeaveOutCancelledOnesAndPageOn) {
  CommnGrid c;
  auto pending = MakeGrid("AdvGridEntrust");
  // Both grids are filled from the same answer, so what differs between them comes from the fill
  // kind alone.
  auto all = MakeGrid("AdvGridQueryEntrust");
  // Ten orders, three of them partly cancelled or cancelled.
  Answer a = Orders(1, 10, "2562722522");
  ASSERT_TRUE(c.grid.FillGridByFunction(*pending, a.Open(), kFillPendingEntrusts));
  ASSERT_TRUE(c.grid.FillGridByFunction(*all, a.Open(), kFillEntrusts));
  // The status string gives orders 2, 3 and 8 the statuses 5, 6 and 5, and these drop out. Order 5
  // has status 7 and stays, so the filter does not simply keep status 2.
  EXPECT_EQ(Column(*pending, "EntrustNo"), (std::vector<std::string>{"10", "9", "7", "6", "5", "4", "1"}))
      << "the newest on top";
  EXPECT_EQ(GridHint(*pending), "P10") << "the skipped rows still move the hint, trimmed";
  // Ten orders plus the header row; the cancelled ones are included here.
  EXPECT_EQ(all->rowCount(), 11);
  EXPECT_EQ(GridHint(*all), " P10 ") << "the orders grid keeps the hint as received";
  // Row 1 is the newest order, number 10. The leading blank belongs to the displayed text, so a
  // comparison without it would fail.
  EXPECT_EQ(Cell(*pending, "EntrustBS", 1), " 卖出");
  EXPECT_EQ(Cell(*pending, "EntrustKP", 1), " 平今仓");
  EXPECT_EQ(Cell(*pending, "EntrustPrice", 1), "70000.00");
  EXPECT_EQ(Cell(*pending, "EntrustAmount", 1), "3");
  EXPECT_EQ(Cell(*pending, "Hedge", 1), "投机");
  EXPECT_EQ(Cell(*pending, "EntrustProperty", 1), "市价单");
  EXPECT_EQ(Cell(*all, "AvgPrice", 1), "6200.00") << "31000 / 1 / 5";
  // The figure comes from the answer's hold_balance column, 12.5 in each row, although the grid
  // column is named for the frozen fare.
  EXPECT_EQ(Cell(*all, "FrozenFare", 1), "12.50");

  // The owner asked the next page: it joins the list, newest first, and the
  // tag ends at 0.
  SetGridTag(*pending, 10);
  // Numbers 11 and 12 follow on from the first page, so the joined list shows whether new rows go
  // above the old ones.
  Answer next = Orders(11, 2);
  ASSERT_TRUE(c.grid.FillGridByFunction(*pending, next.Open(), kFillPendingEntrusts));
  EXPECT_EQ(Column(*pending, "EntrustNo"),
            (std::vector<std::string>{"12", "11", "10", "9", "7", "6", "5", "4", "1"}));
  // The fill itself clears the tag. If it stayed at 10, the refresh below would add orders 11 and
  // 12 a second time instead of replacing the list.
  EXPECT_EQ(GridTag(*pending), 0);
  // The next refresh replaces the rows.
  ASSERT_TRUE(c.grid.FillGridByFunction(*pending, next.Open(), kFillPendingEntrusts));
  EXPECT_EQ(Column(*pending, "EntrustNo"), (std::vector<std::string>{"12", "11"}));
  EXPECT_TRUE(c.problems.empty());
}

// Fills the same grid with eight, three and then no rows. Each fill must set the row count anew,
// otherwise rows of the longer answer would remain below the shorter one.
TEST(VipFillers, FillsRowsFollowTheAnswer) {
  CommnGrid c;
  auto grid = MakeGrid("AdvGridQueryBusin");
  Answer eight = Fills(1, 8), three = Fills(20, 3), none = Fills(0, 0);
  c.grid.FillGridByFunction(*grid, eight.Open(), kFillBusiness);
  EXPECT_EQ(grid->rowCount(), 9);
  c.grid.FillGridByFunction(*grid, three.Open(), kFillBusiness);
  // Fills keep the order of the answer, with B20 first, whereas the orders grids put the last row
  // on top.
  EXPECT_EQ(Column(*grid, "RealNo"), (std::vector<std::string>{"B20", "B21", "B22"}));
  EXPECT_EQ(Cell(*grid, "RealTime", 1), "09:30:05");
  EXPECT_EQ(Cell(*grid, "RealPrice", 1), "70010.00");
  EXPECT_EQ(Cell(*grid, "FareFee", 1), "1.50");
  EXPECT_EQ(Cell(*grid, "FutuAccount", 1), "T01");
  // The hint comes from the last row of the answer, 22, which is also the bottom row of this grid.
  EXPECT_EQ(GridHint(*grid), "F22");
  c.grid.FillGridByFunction(*grid, none.Open(), kFillBusiness);
  // An empty answer leaves the header and one blank row, so the row count is 2 and not 1.
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(*grid, "RealNo", 1), "");
}

// The fill has to find its columns by name at the time it runs; fixed positions would put the
// contract in the wrong column once the user has moved it.
TEST(VipFillers, MovedAndHiddenColumnsStillReceiveTheirFields) {
  CommnGrid c;
  auto grid = MakeGrid("AdvGridEntrust");
  grid->moveColumn(grid->columnByName("ContractCode"), 0);
  // Width 0 hides the column, yet its cell must still be written, as the last check reads it.
  grid->setColWidth(grid->columnByName("EntrustAmount"), 0);
  Answer a = Orders(1, 1);
  c.grid.FillGridByFunction(*grid, a.Open(), kFillPendingEntrusts);
  // The grid's own cell takes the column first and then the row, so this reads the moved column in
  // the first data row. The Cell helper takes a name and a row instead.
  EXPECT_EQ(grid->cell(0, 1), "cu2501");
  EXPECT_EQ(Cell(*grid, "EntrustAmount", 1), "3");
}

TEST(VipFillers, AContractWithoutPriceFormatShowsEmptyPrices) {
  CommnGrid c;
  auto grid = MakeGrid("AdvGridQueryHold");
  // The answer has no hedge_type on purpose, and its contract is one without a price format. It
  // does carry an average price of 3500, so an empty price cell cannot come from missing data.
  Answer a({{"contract_code"},
            {"entrust_bs"},
            {"today_open_amount", 'I'},
            {"enable_amount", 'I'},
            {"real_amount", 'I'},
            {"futu_average_price", 'F'},
            {"hold_balance", 'F'},
            {"hold_profit", 'F'},
            {"hold_profit_float", 'F'},
            {"futu_exch_type"},
            {"futu_position_str"}},
           {{"zz999", "1", 2, 5, 6, 3500.0, 100.0, 0.0, -0.01, "F3", "x"}});
  auto hedge = grid->columnByName("HedgeType");
  // Written before the fill so that a column left alone can be told from one that was cleared.
  grid->setCell(hedge, 1, "before");
  c.grid.FillGridByFunction(*grid, a.Open(), vip::kFillHold);
  EXPECT_EQ(Cell(*grid, "AvgPrice", 1), "");
  EXPECT_EQ(Cell(*grid, "TodayOpen", 1), "2");
  // Worked out as enable_amount less today_open_amount, 5 - 2 = 3. Taking real_amount instead
  // would give 4.
  EXPECT_EQ(Cell(*grid, "HisOpen", 1), "3");
  EXPECT_EQ(Cell(*grid, "HedgeType", 1), "before") << "an answer without hedge_type leaves the column";
  // Profit 0.00 is red, -0.01 green.
  grid->setCellColorHook([&](int row, int col, QColor& color) {
    // The colour is worked out when the cell's font colour is asked for, so the hook has to be set
    // before the two checks below.
    vip::TRCPriceGrid::HoldGridGetCellColor(*grid, row, col, color);
  });
  EXPECT_EQ(grid->cellFontColor(grid->columnByName("HoldProfit"), 1), QColor(255, 0, 0));
  EXPECT_EQ(grid->cellFontColor(grid->columnByName("HoldProfit_F"), 1), QColor(0, 128, 0));
}

TEST(VipFillers, TransfersShowLastAnswerRowFirstAndJournalKeepsItsPadding) {
  CommnGrid c;
  auto bank = MakeGrid("AdvGridBankReq");
  // Three rows with distinct numbers make the reversal visible: C is last in the answer and first
  // in the grid.
  Answer a({{"entrust_no"}, {"occur_balance", 'F'}}, {{"A", 1.0}, {"B", 2.0}, {"C", 3.0}});
  c.grid.FillGridByFunction(*bank, a.Open(), vip::kFillTransfers);
  EXPECT_EQ(Column(*bank, "SerialNo"), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(Cell(*bank, "OccurBala", 1), "3.00");
  // A bank balance of millions shows whole in the amount column.
  Answer balance({{"entrust_no"}, {"occur_balance", 'F'}}, {{"D", 12345678.9}});
  c.grid.FillGridByFunction(*bank, balance.Open(), vip::kFillTransfers);
  const int amounts = bank->columnByName("OccurBala");
  // This stops the test if the text differs, because the width check below measures exactly this
  // string.
  ASSERT_EQ(Cell(*bank, "OccurBala", 1), "12345678.90");
  // The column must be wider than the text in its own font, not just equal to it, or the amount
  // would touch the edge.
  EXPECT_GT(bank->colWidth(amounts),
            QFontMetrics(bank->columnFont(amounts)).horizontalAdvance("12345678.90"));

  auto journal = MakeGrid("AdvGridQueryCurrent");
  Answer j({{"serial_no"}, {"occur_balance", 'F'}, {"post_balance", 'F'}, {"position_str"}},
           {{" 7 ", 20.0, 120.0, " 7 "}});
  // The serial number and the hint both lose their blanks here, unlike the hint of the orders
  // grid.
  c.grid.FillGridByFunction(*journal, j.Open(), vip::kFillCurrents);
  EXPECT_EQ(Cell(*journal, "SerialNo", 1), "7");
  // The answer has no previous balance; it is the balance after less the amount, 120 - 20 = 100,
  // padded on the left to ten characters. The balance after is shown without padding.
  EXPECT_EQ(Cell(*journal, "PreBalance", 1), "    100.00");
  EXPECT_EQ(Cell(*journal, "PostBala", 1), "120.00");
  EXPECT_EQ(GridHint(*journal), "7");
}

// The risk rate is bail over rights: 50000 / 200000 gives 25.00%, and negative rights keep their
// sign. Rights of 0.0005 count as zero and give 0.00%, where the plain division would show ten
// billion percent.
TEST(VipFillers, FundTableRiskRatesAndOptionalRows) {
  struct Case {
    double rights, bail;
    const char* risk;
  } cases[] = {{0.0005, 50000, "0.00%"}, {200000, 50000, "25.00%"}, {-200000, 50000, "-25.00%"}};
  for (const Case& k : cases) {
    CommnGrid c;
    StringGrid grid(nullptr, 0);
    // The page is two pairs of label and value columns side by side, so values stand in columns 1
    // and 3.
    grid.setColumns({{"L1", 0, ""}, {"V1", 1, ""}, {"L2", 2, ""}, {"V2", 3, ""}});
    // The third flag is the one for the exchange-risk row: it is off here and on in the next test.
    vip::TRCCommnGrid::InitFundGridLabels(grid, {0, 1, 0, 0});
    Answer a({{"rights_balance", 'F'},
              {"bail_balance", 'F'},
              {"pre_rights_balance", 'F'},
              {"enable_balance", 'F'},
              {"fetch_balance", 'F'},
              {"futu_impawn_balance", 'F'},
              {"real_drop", 'F'},
              {"real_drop_float", 'F'},
              {"hold_profit", 'F'},
              {"hold_profit_float", 'F'},
              {"real_hold_balanceA", 'F'},
              {"frozen_fare", 'F'}},
             {{k.rights, k.bail, 1000.0, 2.0, 3.0, 4.0, 10.0, 11.0, 5.0, -6.0, 7.0, 8.5}});
    ASSERT_TRUE(c.grid.FillGridByFunction(grid, a.Open(), vip::kFillFund));
    EXPECT_EQ(grid.cell(1, 0), k.risk);
    EXPECT_EQ(grid.cell(0, 0), "客户风险率");
    EXPECT_EQ(grid.cell(1, 1), "   1000.00");
    // Two sums in one cell, closed plus held profit: 10 + 5 = 15 and, for the floating figures, 11
    // - 6 = 5.
    EXPECT_EQ(grid.cell(3, 2), "15.00/5.00");
    EXPECT_EQ(grid.cell(2, 5), "手续费");
    EXPECT_EQ(grid.cell(3, 5), "8.50");
    EXPECT_EQ(grid.cell(0, 6), "") << "no exchange-risk row without its flag";
    EXPECT_EQ(grid.cell(1, 6), "");
  }
}

// A figure the answer lacks leaves its cells (and those worked out from it)
// empty and is named; every other figure of the page shows.
TEST(VipFillers, AFundAnswerWithoutAFieldStillShowsTheOtherFigures) {
  // The pairs are written row first, while the grid's cell takes the column first, so the loops
  // below swap them. Only the listed cells are checked, not the whole page.
  struct Case {
    const char* left;                        // the field the answer lacks
    std::vector<std::pair<int, int>> empty;  // (row, value column)
    std::vector<std::pair<int, int>> shown;
  } cases[] = {{"", {}, {{0, 1}, {2, 1}, {6, 1}, {5, 3}}},
               {"exch_risk", {{6, 1}}, {{0, 1}, {2, 1}, {3, 1}, {0, 3}, {5, 3}}},
               {"rights_balance", {{0, 1}, {2, 1}, {6, 1}}, {{1, 1}, {3, 1}, {3, 3}, {2, 3}}},
               {"hold_profit", {{1, 3}, {2, 3}}, {{0, 3}, {2, 1}}}};
  // The complete answer; each case drops the one field it names. Without rights_balance the risk
  // rates in rows 0 and 6 go empty too, and without hold_profit so does the sum in row 2.
  const std::vector<std::pair<SimColumn, TBizValue>> fields = {{{"rights_balance", 'F'}, 200000.0},
                                                               {{"bail_balance", 'F'}, 50000.0},
                                                               {{"pre_rights_balance", 'F'}, 1000.0},
                                                               {{"enable_balance", 'F'}, 2.0},
                                                               {{"fetch_balance", 'F'}, 3.0},
                                                               {{"futu_impawn_balance", 'F'}, 4.0},
                                                               {{"real_drop", 'F'}, 10.0},
                                                               {{"real_drop_float", 'F'}, 11.0},
                                                               {{"hold_profit", 'F'}, 5.0},
                                                               {{"hold_profit_float", 'F'}, -6.0},
                                                               {{"real_hold_balanceA", 'F'}, 7.0},
                                                               {{"frozen_fare", 'F'}, 8.5},
                                                               {{"exch_risk", 'F'}, 12.5}};
  for (const Case& k : cases) {
    // Names the case in a failure message, since the cases share the same checks.
    SCOPED_TRACE(*k.left ? k.left : "(complete)");
    CommnGrid c;
    StringGrid grid(nullptr, 0);
    grid.setColumns({{"L1", 0, ""}, {"V1", 1, ""}, {"L2", 2, ""}, {"V2", 3, ""}});
    vip::TRCCommnGrid::InitFundGridLabels(grid, {0, 1, 1, 0});
    std::vector<SimColumn> columns;
    std::vector<TBizValue> row;
    for (const auto& [column, value] : fields)
      if (column.name != k.left) {
        // Name and value are added together, so the row stays aligned with the columns when a
        // field is dropped.
        columns.push_back(column);
        row.push_back(value);
      }
    SimTable table(columns);
    table.AddRow(row);
    Answer a(std::move(table));
    // An empty name matches no field, so only that case is complete and expects true. The others
    // expect false although most of the page is filled.
    EXPECT_EQ(c.grid.FillGridByFunction(grid, a.Open(), vip::kFillFund), *k.left == 0);
    for (const auto& [r, col] : k.empty) EXPECT_EQ(grid.cell(col, r), "") << r << "," << col;
    for (const auto& [r, col] : k.shown) EXPECT_NE(grid.cell(col, r), "") << r << "," << col;
    if (*k.left) {
      ASSERT_EQ(c.problems.size(), 1u);
      // The report must contain the name of the field that was dropped.
      EXPECT_NE(c.problems[0].find(k.left), std::string::npos) << c.problems[0];
    } else {
      EXPECT_EQ(grid.cell(1, 6), "12.50%");
      EXPECT_TRUE(c.problems.empty());
    }
  }
}

// Buy and sell positions of one contract share a row as long as their hedge type is the same.
TEST(VipFillers, LockPositionsSplitByHedgeType) {
  CommnGrid c;
  auto grid = MakeGrid("AdvGrid_LockHold");
  Answer hedged(
      {{"contract_code"}, {"entrust_bs"}, {"enable_amount", 'I'}, {"today_open_amount", 'I'}, {"hedge_type"}},
      {{"cu2501", "1", 5, 2, "0"}, {"cu2501", "2", 3, 1, "0"}, {"cu2501", "2", 4, 4, "1"}});
  c.grid.FillGridByFunction(*grid, hedged.Open(), vip::kFillLockHold);
  // Three answer rows become two: the first two share contract and hedge type 0, the third has
  // type 1 and gets its own. The header makes 3.
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Cell(*grid, "BHoldAmount", 1), "5");
  EXPECT_EQ(Cell(*grid, "SHoldAmount", 1), "3");
  EXPECT_EQ(Cell(*grid, "Hedge", 1), "投机");
  EXPECT_EQ(Cell(*grid, "SHoldAmount", 2), "4");
  EXPECT_EQ(Cell(*grid, "Hedge", 2), "套保");
  EXPECT_EQ(Cell(*grid, "TodaySellOpen", 2), "4");
  EXPECT_EQ(grid->colWidth(grid->columnByName("TodayBuyOpen")), 0) << "kept but not shown";

  auto plain = MakeGrid("AdvGrid_LockHold");
  Answer unhedged({{"contract_code"}, {"entrust_bs"}, {"enable_amount", 'I'}, {"today_open_amount", 'I'}},
                  {{"cu2501", "1", 5, 2}, {"cu2501", "2", 3, 1}});
  // Without hedge_type both sides merge into one row shown as speculation. The amounts are padded
  // to ten characters here, and the column for today's buys stays visible.
  c.grid.FillGridByFunction(*plain, unhedged.Open(), vip::kFillLockHold);
  ASSERT_EQ(plain->rowCount(), 2);
  EXPECT_EQ(Cell(*plain, "BHoldAmount", 1), "         5");
  EXPECT_EQ(Cell(*plain, "SHoldAmount", 1), "         3");
  EXPECT_EQ(Cell(*plain, "Hedge", 1), "投机");
  EXPECT_GT(plain->colWidth(plain->columnByName("TodayBuyOpen")), 0);
}

// A fill that cannot read a row says so and keeps the rows it wrote; it does
// not leave the answer looking complete.
TEST(VipFillers, AFillThatStopsPartWaySaysSo) {
  CommnGrid c;
  auto grid = MakeGrid("AdvGridQueryEntrust");
  Answer full = Orders(1, 5);
  c.grid.FillGridByFunction(*grid, full.Open(), kFillEntrusts);
  // Five good orders stand in the grid first, so the next check can show that a broken refresh
  // still removes the old rows.
  ASSERT_EQ(grid->rowCount(), 6);
  // The price travels as text; the third row's is no number. Orders
  // <first>1 to <first>4.
  const auto brokenAnswer = [](const char* first) {
    std::vector<std::vector<TBizValue>> rows;
    // The number is built before the row is added, so rows.size() + 1 starts at 1 and "2" gives 21
    // to 24.
    for (const char* price : {"70000", "70010", "bad", "70020"})
      rows.push_back(
          {first + std::to_string(rows.size() + 1), "cu2501", price, 1.0, 0.0, 0.0, 5.0, 0.0, "p"});
    return Answer({{"entrust_no"},
                   {"contract_code"},
                   {"futu_entrust_price"},
                   {"entrust_amount", 'F'},
                   {"business_amount", 'F'},
                   {"business_balance", 'F'},
                   {"amount_per_hand", 'F'},
                   {"hold_balance", 'F'},
                   {"position_str"}},
                  rows);
  };
  Answer broken = brokenAnswer("2");
  EXPECT_FALSE(c.grid.FillGridByFunction(*grid, broken.Open(), kFillEntrusts));
  // Only the two rows before the bad price are kept. Order 24 is readable but comes after it, so
  // the fill never reaches it.
  EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"22", "21"}));
  ASSERT_EQ(c.problems.size(), 1u);
  EXPECT_NE(c.problems[0].find("『委托查询』"), std::string::npos) << c.problems[0];
  // The report gives the count of rows written, here two, besides the grid's title and the field
  // that could not be read.
  EXPECT_NE(c.problems[0].find("2行"), std::string::npos) << c.problems[0];
  EXPECT_NE(c.problems[0].find("futu_entrust_price"), std::string::npos) << c.problems[0];
  // The tag is cleared after a failed fill as well, so the following refresh would not be taken
  // for a next page.
  EXPECT_EQ(GridTag(*grid), 0);

  // A following page that breaks adds only the rows it could read.
  SetGridTag(*grid, 10);
  Answer brokenPage = brokenAnswer("3");
  EXPECT_FALSE(c.grid.FillGridByFunction(*grid, brokenPage.Open(), kFillEntrusts));
  // The tag of 10 makes this fill add rows, so the two from the earlier broken answer stay below
  // the new ones.
  EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"32", "31", "22", "21"}));
}

// The base class supplies dir_, which keeps the pre-order file out of the working directory.
class VipPreOrderTable : public fxdesk::testing::TempDirTest {};

TEST_F(VipPreOrderTable, ListsTheUnsentOnes) {
  const auto file = dir_ / "PreEntrust.xml";
  CommnGrid c;
  auto grid = MakeGrid("AdvGridPreEntrust");
  // Nothing has written the file yet, and the grid still ends up with its header and one blank
  // row.
  c.grid.FillPreEntrustGrid(*grid, file);
  EXPECT_EQ(grid->rowCount(), 2);
  vip::TEntrustRecord r{};
  platform::writeFixed(r.contract_code, "cu2501");
  platform::writeFixed(r.entrust_bs, "2");
  platform::writeFixed(r.futures_direction, "1");
  platform::writeFixed(r.futures_account, "T01");
  platform::writeFixed(r.futu_entrust_price, "70000");
  platform::writeFixed(r.entrust_amount, "2");
  const std::string first = vip::TBusinessToolKit::AddPreEntrust(file, r, "09:30:00");
  // The same record is stored twice with a different time, so the time is what tells the two rows
  // apart.
  vip::TBusinessToolKit::AddPreEntrust(file, r, "09:31:00");
  c.grid.FillPreEntrustGrid(*grid, file);
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Cell(*grid, "EntrustTime", 1), "09:31:00") << "newest first";
  EXPECT_EQ(Cell(*grid, "Selected", 1), "N");
  EXPECT_EQ(Cell(*grid, "EntrustBS", 1), " 卖出");
  EXPECT_EQ(Cell(*grid, "FutuAccount", 1), "T01");
  EXPECT_EQ(Cell(*grid, "status", 1), "未发送");

  // Only sent pre-orders: an empty table with one empty row.
  ASSERT_TRUE(vip::TBusinessToolKit::UpdatePreEntrust(file, first, 1));
  // Only the first number was kept; the second is taken as the next one, which relies on numbers
  // being given out in sequence.
  ASSERT_TRUE(vip::TBusinessToolKit::UpdatePreEntrust(file, std::to_string(std::stoi(first) + 1), 1));
  c.grid.FillPreEntrustGrid(*grid, file);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(*grid, "ContractCode", 1), "");
}

}  // namespace
}  // namespace vip_tables_test
