// The group window's looks and caches: the style files of its grids, the
// fund grid with its risk rates, the cell colours, the BailInfo.csv contract
// cache and which grids the pop-up menu serves.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "plugins/group/uContractCache.h"
#include "plugins/group/uLinkEntrustMenu.h"
#include "plugins/group/uRCAdvGrid.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

using basketplug::TContractCache;
using basketplug::TLinkEntrustMenu;
using basketplug::TRCCommnGrid;
using grouptest::Answer;
using platform::ui::StringGrid;

namespace {

// The name does two jobs: it is the object name and the key by which DesignColumns picks the
// columns, so a test reaches a grid's real layout by name alone. Two rows give row 1 for a test to
// write a value in.
std::unique_ptr<StringGrid> Grid(const char* name) {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(name);
  grid->setColumns(TRCCommnGrid::DesignColumns(name));
  grid->setRowCount(2);
  return grid;
}

// Builds the four by seven fund grid, labels in columns 0 and 2 and values in columns 1 and 3. The
// arguments land in flags 1 and 2, which decide whether the fee and exchange-risk rows exist; the
// other two flags stay 0. Cells are addressed column first, so cell(1, 6) is the value in the last
// row.
std::unique_ptr<StringGrid> FundGrid(std::uint8_t feeRow, std::uint8_t exchRisk) {
  auto grid = std::make_unique<StringGrid>(nullptr, 0);
  grid->setObjectName("AdvGridQueryFund");
  grid->setColCount(4);
  grid->setRowCount(7);
  const std::uint8_t flags[4] = {0, feeRow, exchRisk, 0};
  TRCCommnGrid::InitFundGridLabels(*grid, flags);
  return grid;
}

// The order must match the value row in FundAnswer, because names and values are paired by
// position: the fourteenth name, exch_bail_balance, gets the "100" at the end.
const std::vector<std::string> kFundFields = {
    "fund_account",        "pre_rights_balance", "rights_balance",  "enable_balance",   "fetch_balance",
    "futu_impawn_balance", "real_drop",          "real_drop_float", "hold_profit",      "hold_profit_float",
    "real_hold_balanceA",  "frozen_fare",        "bail_balance",    "exch_bail_balance"};

std::string FundAnswer(const std::string& account, const std::string& rights) {
  return Answer(
      TBizFormat::Biz2, kFundFields,
      {{account, "900", rights, "700", "600", "5", "10", "12", "-3", "-4", "50", "7.5", "250", "100"}});
}

// The unpacker is chosen from the body's own format. A true result does not mean that the grid
// changed: an answer for another client also returns true.
bool Fill(StringGrid& grid, const std::string& body, std::string_view selected) {
  auto r = NewBizUnpacker(BizFormatOf(body));
  r->OpenPacket(body);
  return TRCCommnGrid::FillFundGrid(grid, *r, selected);
}

class GroupStyleFiles : public fxdesk::testing::TempDirTest {};

}  // namespace

TEST(GroupFundGrid, ValuesAndRiskRatesOfTheSelectedClientOnly) {
  // Risk is the margin divided by the rights: 250 / 1000 gives 25.00% and the exchange's 100 /
  // 1000 gives 10.00%. Rights as small as 0.0005 show 0.00% instead of a huge quotient, and
  // negative rights show the fixed 999999%.
  struct Case {
    const char* rights;
    const char* risk;
    const char* exchRisk;
  } cases[] = {{"1000", "25.00%", "10.00%"}, {"0.0005", "0.00%", "0.00%"}, {"-5", "999999%", "999999%"}};
  for (const auto& c : cases) {
    auto grid = FundGrid(1, 1);
    ASSERT_TRUE(Fill(*grid, FundAnswer("80005678", c.rights), "80005678"));
    EXPECT_EQ(grid->cell(1, 0), c.risk) << c.rights;
    EXPECT_EQ(grid->cell(1, 6), c.exchRisk) << c.rights;
  }
  auto grid = FundGrid(1, 1);
  // Spaces around the selected account do not stop it from matching the answer's account.
  ASSERT_TRUE(Fill(*grid, FundAnswer("80005678", "1000"), " 80005678 "));
  EXPECT_EQ(grid->cell(1, 1), "900.00");
  EXPECT_EQ(grid->cell(1, 2), "1000.00");
  EXPECT_EQ(grid->cell(1, 5), "5.00");
  EXPECT_EQ(grid->cell(3, 0), "10.00/12.00");
  // Closed and open profit are added up for each of the two figures: 10 + -3 gives 7.00 and 12 +
  // -4 gives 8.00.
  EXPECT_EQ(grid->cell(3, 2), "7.00/8.00");
  EXPECT_EQ(grid->cell(3, 4), "50.00");
  EXPECT_EQ(grid->cell(3, 5), "7.50");

  // Another client's answer, or none selected, changes nothing.
  ASSERT_TRUE(Fill(*grid, FundAnswer("80009999", "2000"), "80005678"));
  ASSERT_TRUE(Fill(*grid, FundAnswer("80005678", "2000"), ""));
  EXPECT_EQ(grid->cell(1, 2), "1000.00");

  // Without the two flags the fee and exchange-risk rows stay empty.
  auto plain = FundGrid(0, 0);
  ASSERT_TRUE(Fill(*plain, FundAnswer("80005678", "1000"), "80005678"));
  // The label in column 0 is checked as well as its value, since a row that is switched off must
  // not leave a caption behind.
  EXPECT_EQ(plain->cell(0, 6), "");
  EXPECT_EQ(plain->cell(1, 6), "");
  EXPECT_EQ(plain->cell(2, 5), "");
  EXPECT_EQ(plain->cell(3, 5), "");
}

TEST(GroupCellColours, EquityValuesSidesProfitsAndHedge) {
  auto fund = FundGrid(0, 0);
  TRCCommnGrid::SetFundGridColors(*fund);
  EXPECT_EQ(fund->cellFontColor(1, 1), QColor(128, 0, 0));
  EXPECT_EQ(fund->cellFontColor(1, 2), QColor(128, 0, 0));
  // Row 3 is the control: only the two equity rows above it may have the dark red.
  EXPECT_NE(fund->cellFontColor(1, 3), QColor(128, 0, 0));

  auto hold = Grid("AdvGridQueryHold");
  TRCCommnGrid::SetHoldGridColors(*hold);
  hold->moveColumn(hold->columnByTag(8), 0);  // colours follow the tag, not the place
  struct Case {
    int tag;
    const char* text;
    QColor color;
  } cases[] = {{1, "买入", QColor(128, 0, 0)},  {1, "卖出", QColor(0, 128, 0)},
               {8, "0.00", QColor(255, 0, 0)},  {8, "12.5", QColor(255, 0, 0)},
               {9, "-0.50", QColor(0, 128, 0)}, {10, "套保", QColor(128, 0, 0)}};
  for (const auto& c : cases) {
    // The column is looked up again by tag for each case, as the move above shifted the positions.
    // The text is set before the colour is read because the colour depends on it: tag 1 turns from
    // red to green between 买入 and 卖出. A zero profit counts as a gain, so "0.00" is red.
    const int col = hold->columnByTag(c.tag);
    hold->setCell(col, 1, c.text);
    EXPECT_EQ(hold->cellFontColor(col, 1), c.color) << c.text;
  }
}

TEST_F(GroupStyleFiles, SavedLooksComeBackAndTheFeeFlagHidesTheFeeColumn) {
  auto grid = Grid("AdvGridQueryBusin");
  grid->moveColumn(grid->columnByName("RealNo"), 3);
  // Width 0 is how a hidden column is stored, so the reload has to bring back the zero as well as
  // the new position.
  grid->setColWidth(grid->columnByName("RealTime"), 0);
  TRCCommnGrid::SaveTableGridStyle(*grid, dir_);
  // The file takes the grid's name without its "AdvGrid" prefix.
  ASSERT_TRUE(std::filesystem::exists(dir_ / "QueryBusin.ini"));

  auto again = Grid("AdvGridQueryBusin");
  TRCCommnGrid::LoadTableGridStyle(*again, 1, dir_);
  EXPECT_EQ(again->columnByName("RealNo"), 3);
  EXPECT_EQ(again->colWidth(again->columnByName("RealTime")), 0);
  EXPECT_GT(again->colWidth(again->columnByName("FareFee")), 0);

  auto noFee = Grid("AdvGridQueryBusin");
  // The same saved file is loaded with the fee flag off: the flag wins over the visible width that
  // was saved.
  TRCCommnGrid::LoadTableGridStyle(*noFee, 0, dir_);
  EXPECT_EQ(noFee->colWidth(noFee->columnByName("FareFee")), 0);

  // Before the first save a grid keeps its designed looks, fee column included.
  auto fresh = Grid("AdvGridQueryBusin");
  // The directory "none" is never created, so there is no style file to read, and the fee flag of
  // 0 has no effect either.
  TRCCommnGrid::LoadTableGridStyle(*fresh, 0, dir_ / "none");
  EXPECT_GT(fresh->colWidth(fresh->columnByName("FareFee")), 0);
  EXPECT_EQ(fresh->columnByName("RealNo"), 0);
}

TEST_F(GroupStyleFiles, BailInfoLinesBecomeContractsFoundInAnyLetterCase) {
  // The file is written as GBK, so the names also test the decoding. The lines differ on purpose:
  // one is in lower case and complete, two have codes that differ only in case, and the last two
  // stop after five fields.
  ASSERT_TRUE(platform::writeGbkLines(
      dir_ / "BailInfo.csv",
      {"F3,cu2601,铜2601,5,10.000,1,500,0.120000", "F1,SR601,白糖601,10,1.000,1,100,0.080000",
       "F1,sr601,白糖又一行,10,0.500", "F2,m2601,豆粕,x,y"}));
  TContractCache cache;
  ASSERT_TRUE(cache.LoadBailFile(dir_ / "BailInfo.csv"));
  // Every line counts, including SR601 and sr601, which a lookup treats as the same code.
  EXPECT_EQ(cache.Count(), 4u);
  const fxdesk::TContractInfo* cu = cache.Find("CU2601");
  ASSERT_NE(cu, nullptr);
  EXPECT_EQ(platform::readFixed(cu->futu_exch_type), "F3");
  EXPECT_EQ(platform::readFixed(cu->contract_name), "铜2601");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+cu->amount_per_hand, 5);
  EXPECT_DOUBLE_EQ(cu->futu_price_step, 10.0);
  EXPECT_EQ(+cu->limited_amount, 500);
  EXPECT_DOUBLE_EQ(cu->open_bail_ratio, 0.12);
  ASSERT_NE(cache.Find("sr601"), nullptr);  // both lines of the code are kept
  const fxdesk::TContractInfo* m = cache.Find("m2601");
  ASSERT_NE(m, nullptr);  // bad numbers and missing fields read as 0
  // The zeros have two causes: "x" and "y" are not numbers, while hold_unit has no field at all in
  // this short line.
  EXPECT_EQ(+m->amount_per_hand, 0);
  EXPECT_DOUBLE_EQ(m->futu_price_step, 0.0);
  EXPECT_EQ(+m->hold_unit, 0);
  EXPECT_EQ(cache.Find("ag2601"), nullptr);

  // A missing file leaves the cache as it was.
  ASSERT_TRUE(cache.LoadBailFile(dir_ / "none.csv"));
  EXPECT_EQ(cache.Count(), 4u);
}

TEST(GroupLinkMenu, GridItemsShowOnlyForTheGridsThatAllowThem) {
  // The table has three groups: query lists offer both items, order-entry grids only the style
  // item, and the fund and client-check grids neither.
  struct Case {
    const char* grid;
    bool exportData;
    bool gridStyle;
  } cases[] = {{"AdvGridQryEntrust", true, true},  {"AdvGridQueryBusin", true, true},
               {"AdvGridQueryHold", true, true},   {"AdvGridEntrust", false, true},
               {"AdvGridPreEntrust", false, true}, {"AdvGridQueryFund", false, false},
               {"AdvGridUserCheck", false, false}};
  for (const auto& c : cases) {
    const auto items = TLinkEntrustMenu::ItemsForGrid(c.grid);
    EXPECT_EQ(items.exportData, c.exportData) << c.grid;
    EXPECT_EQ(items.gridStyle, c.gridStyle) << c.grid;
  }
}
