// The group window's grid filler: replace and append fills by column tag,
// the computed cells, the check-grid row appender, the CSV export and the
// bill date.

#include <gtest/gtest.h>

#include "plugins/group/uRCAdvGrid.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/support/TempDir.h"

using basketplug::TRCCommnGrid;
using grouptest::Answer;
using platform::ui::StringGrid;

namespace {

// The name must be a known grid's, as it selects the design columns. The row count includes the
// heading, so 2 means one data row.
std::unique_ptr<StringGrid> Grid(const char* name, int rows) {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(name);
  grid->setColumns(TRCCommnGrid::DesignColumns(name));
  grid->setRowCount(rows);
  return grid;
}

std::unique_ptr<TBizUnpacker> Reader(const std::string& body) {
  auto r = NewBizUnpacker(BizFormatOf(body));
  r->OpenPacket(body);
  return r;
}

// The answers' rows below list their values in this order.
const std::vector<std::string> kOrderFields = {"entrust_no",         "contract_code",    "entrust_status",
                                               "business_amount",    "business_balance", "amount_per_hand",
                                               "futu_entrust_price", "hedge_type",       "position_str"};

}  // namespace

TEST(GroupGridFiller, ReplaceKeepsOnlyTheAnswersRowsAppendAddsBelowThem) {
  TRCCommnGrid filler([](std::string_view) { return std::string("%.1f"); });
  auto grid = Grid("AdvGridQryEntrust", 10);
  grid->moveColumn(1, 5);  // a moved column keeps its contents
  const std::string body = Answer(TBizFormat::Biz2, kOrderFields,
                                  {{"11", "cu2601", "8", "3", "261000", "10", "87000", "1", "P1"},
                                   {"12", "cu2601", "Y", "0", "0", "10", "87000", "0", "P2"},
                                   {"13", "SR601", "X", "2", "112000", "10", "5600", "7", "P3"}});
  // The ten rows shrink to the heading and the answer's three. Columns are found by tag, so the
  // order number follows its column to place 5.
  ASSERT_TRUE(filler.FillEntrustGrid(*grid, *Reader(body)));
  EXPECT_EQ(grid->rowCount(), 4);
  const int no = grid->columnByName("EntrustNo");
  EXPECT_EQ(no, 5);
  EXPECT_EQ(grid->cell(no, 1), "11");
  // The average is the balance divided by lots times units per lot: 261000 / (3 * 10) = 8700.0.
  // The next row has no fills and shows 0.0 instead of dividing by zero.
  EXPECT_EQ(grid->cell(grid->columnByName("AvgPrice"), 1), "8700.0");
  EXPECT_EQ(grid->cell(grid->columnByName("AvgPrice"), 2), "0.0");
  EXPECT_EQ(grid->cell(grid->columnByName("Status"), 2), "待报待撤");
  EXPECT_EQ(grid->cell(grid->columnByName("Hedge"), 1), "套保");
  // A hedge type without a text, here 7, leaves the cell empty.
  EXPECT_EQ(grid->cell(grid->columnByName("Hedge"), 3), "");
  // The position string of the answer's last row.
  EXPECT_EQ(filler.LastPosition(*grid), "P3");

  ASSERT_TRUE(filler.FillEntrustGrid(*grid, *Reader(body), true));
  // The three new rows follow the old ones, 4 + 3 = 7, so order 13 stands again in row 6.
  EXPECT_EQ(grid->rowCount(), 7);
  EXPECT_EQ(grid->cell(no, 6), "13");
}

TEST(GroupGridFiller, FillsTimesOfFillsAndBatchTexts) {
  TRCCommnGrid filler([](std::string_view) { return std::string("%.0f"); });
  filler.SetGroupNames([](std::int32_t no) { return no == 5 ? std::string("一组") : std::string(); });
  auto fills = Grid("AdvGridQueryBusin", 2);
  ASSERT_TRUE(filler.FillBusinessGrid(
      *fills, *Reader(Answer(TBizFormat::Biz2, {"business_time", "frozen_fare"}, {{"93015", "1.5"}}))));
  // Times come as numbers without a leading zero and are padded to six digits.
  EXPECT_EQ(fills->cell(fills->columnByName("RealTime"), 1), "093015");
  // The fee has two decimals of its own; the filler's price format, %.0f here, does not apply to
  // it.
  EXPECT_EQ(fills->cell(fills->columnByName("FareFee"), 1), "1.50");

  auto batches = Grid("AdvGridEntrust", 2);
  ASSERT_TRUE(filler.FillAgencyEntrustGrid(
      *batches, *Reader(Answer(TBizFormat::Biz2, {"batch_no", "group_no", "futu_base_type"},
                               {{" 7 ", "5", "2"}, {"8", "0", "1"}, {"9", "6", "3"}}))));
  // Batch numbers are trimmed, group 0 shows as a dash, and a base type other than 1 or 2 reads
  // 未知.
  EXPECT_EQ(batches->cell(0, 1), "7");
  EXPECT_EQ(batches->cell(1, 1), "一组");
  EXPECT_EQ(batches->cell(2, 1), "按总数下单");
  EXPECT_EQ(batches->cell(1, 2), "-");
  EXPECT_EQ(batches->cell(2, 2), "单客户下单");
  EXPECT_EQ(batches->cell(2, 3), "未知");
}

// The grid starts with one empty data row, which takes the first text; the second text adds a row.
// Cells without a value in the text stay empty.
TEST(GroupGridFiller, AppendRowTextFillsTheEmptyLastRowFirst) {
  auto grid = Grid("AdvGridUserCheck", 2);
  TRCCommnGrid::AppendRowText(*grid, "80001234;代理人;通过;");
  TRCCommnGrid::AppendRowText(*grid, "80005678;客户甲");
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->cell(1, 1), "代理人");
  EXPECT_EQ(grid->cell(0, 2), "80005678");
  EXPECT_EQ(grid->cell(2, 2), "");
}

class GroupCsvExport : public fxdesk::testing::TempDirTest {};

// The export returns 1 when the file is written, 0 when no path is chosen or the file cannot be
// opened, and -1 for a grid that is not exported.
TEST_F(GroupCsvExport, QuotesEveryFieldAndServesOnlyTheQueryGrids) {
  auto grid = Grid("AdvGridQueryHold", 2);
  // The comma and the quotes test the escaping: the field is put in quotes and each inner quote is
  // doubled.
  grid->setCell(0, 1, "cu2601,\"x\"");
  grid->setCell(1, 1, "买入");
  std::string asked;
  const int result = TRCCommnGrid::ExportGridToCsv(*grid, [&](const std::string& name) {
    asked = name;
    return std::optional<std::filesystem::path>(dir_ / "hold.csv");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(asked, "持仓查询.csv");
  const std::string text = platform::gbkToUtf8(fxdesk::testing::readBytes(dir_ / "hold.csv"));
  const std::string firstLine = text.substr(0, text.find("\r\n"));
  EXPECT_TRUE(firstLine.starts_with("\"合约\",\"买卖\",\"投机套保\",")) << firstLine;
  EXPECT_NE(text.find("\r\n\"cu2601,\"\"x\"\"\",\"买入\","), std::string::npos);
  // The ExchType column stays out of the file.
  EXPECT_EQ(text.find("ExchType"), std::string::npos);

  EXPECT_EQ(TRCCommnGrid::ExportGridToCsv(*grid, [](const std::string&) { return std::nullopt; }), 0);
  // The folder "no" does not exist, so the file cannot be created.
  EXPECT_EQ(
      TRCCommnGrid::ExportGridToCsv(
          *grid,
          [&](const std::string&) { return std::optional<std::filesystem::path>(dir_ / "no" / "x.csv"); }),
      0);
  auto fund = Grid("AdvGridQueryFund", 2);
  // The grid is refused before the path is asked for, so the empty callback is not called.
  EXPECT_EQ(TRCCommnGrid::ExportGridToCsv(*fund, {}), -1);
}

TEST_F(GroupCsvExport, DetailWidthFileDefaultsTo397) {
  auto grid = Grid("AdvGridEntrustDetail", 2);
  // No width file exists yet, hence the default.
  EXPECT_EQ(TRCCommnGrid::LoadGridWidth(*grid, dir_), 397);
  TRCCommnGrid::SaveGridWidth(*grid, dir_, 300);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "EntrustDetailWidth.ini"));
  EXPECT_EQ(TRCCommnGrid::LoadGridWidth(*grid, dir_), 300);
}

// A number that is no real date falls back to the day before today: 0, and 20261332 with its month
// 13 and day 32, both give 13 December 2026.
TEST(GroupBillDate, LastDateIsReadAsYyyymmdd) {
  const QDate today(2026, 12, 14);
  EXPECT_EQ(TRCCommnGrid::BillDate(20261211, today), QDate(2026, 12, 11));
  EXPECT_EQ(TRCCommnGrid::BillDate(0, today), QDate(2026, 12, 13));
  EXPECT_EQ(TRCCommnGrid::BillDate(20261332, today), QDate(2026, 12, 13));
}
