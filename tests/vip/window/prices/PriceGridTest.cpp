// The VIP price painter and depth frame: texts, rows, colours, the exchange
// pages and the frame's levels.

#include <gtest/gtest.h>

#include <QLabel>
#include <initializer_list>
#include <set>
#include <utility>

#include "platform/core/TextCodec.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/StringGrid.h"
#include "support/PriceGridSamples.h"
#include "support/QtTestApp.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/prices/uRCPriceGrid.h"

namespace vip {
namespace {

using platform::ui::StringGrid;

// Red is above the previous settlement, lime below it, white equal to it; yellow is for cells that
// are not measured or show no value.
const QColor kRed(255, 0, 0), kLime(0, 255, 0), kWhite(255, 255, 255), kYellow(255, 255, 0);

// The limits lie ten percent either side of the previous settlement: 3400 gives 3740 and 3060. The
// second bid gets quantity 7 but price 0, so the tests can tell that a missing price shows "-"
// without hiding its quantity.
TQuoteRecord Quote(const char* code, double last, double pre, const char* exch = "F2") {
  TQuoteRecord q = fxtest::SampleQuote(code, last, pre, exch);
  q.UpLimitPrice = pre * 1.1;
  q.DownLimitPrice = pre * 0.9;
  q.BuyLevels[0] = {0, 7};
  return q;
}

// An exchange page of `rows` contracts, `visible` of them in view.
struct GridFixture : fxtest::ShownPriceGrid {
  // At most five rows, as the table of codes below has five entries. The codes are written with
  // blanks around them, which loading has to strip before a quote can find its row.
  explicit GridFixture(int rows = 3, int visible = 2)
      : ShownPriceGrid(PriceGridColumns(), visible), painter(fxtest::SampleDecimals) {
    std::vector<std::string> lines;
    const char* codes[] = {"m2405", "y2405", "c2405", "a2405", "zz999"};
    for (int i = 0; i < rows; ++i)
      lines.push_back("F2, " + std::string(codes[i]) + " ,name" + std::to_string(i));
    painter.LoadExchangeCodes(grid, ppDL, lines);
    // The hook keeps a pointer to this fixture, so the fixture must not be copied or moved while
    // its grid is in use. Colours come from the cell texts when asked for, so a test only needs to
    // change a text.
    grid.setCellColorHook(
        [this](int row, int col, QColor& c) { painter.GetPriceCellColor(grid, row, col, c); });
  }
  TRCPriceGrid painter;
};

// Negative decimals mean that no format is known, which gives an empty text. A zero price is
// settled before that and shows "-" even then. In the percentages a zero change is "0.00%" even
// without a previous price; just a real change over a previous price of 0 gives "-".
TEST(VipPriceTexts, FormatsTable) {
  struct Case {
    int decimals;
    double value;
    const char* text;
  } prices[] = {{1, 3456, "3456.0"}, {0, 3456.4, "3456"}, {2, 0, "-"},
                {-1, 3456, ""},      {-1, 0, "-"},        {3, -1.5, "-1.500"}};
  for (const Case& c : prices) EXPECT_EQ(TRCPriceGrid::PriceText(c.decimals, c.value), c.text) << c.value;
  EXPECT_EQ(TRCPriceGrid::AmountText(0), "-");
  EXPECT_EQ(TRCPriceGrid::AmountText(120), "120");
  struct Percent {
    double change, pre;
    const char* text;
  } percents[] = {{3.5, 100, "3.50%"}, {0, 100, "0.00%"}, {0, 0, "0.00%"}, {2, 0, "-"}, {-1, 200, "-0.50%"}};
  for (const Percent& p : percents) EXPECT_EQ(TRCPriceGrid::ChangePercentText(p.change, p.pre), p.text);
}

// Both editions' contract grids: the same columns in the same order (the
// VIP edition without 昨收盘), each edition numbering them its own way.
TEST(VipPriceRows, TheColumnsStandInTheDesignedOrderWithTheEditionsTags) {
  const auto range = [](int first, int last) {
    std::vector<int> tags;
    for (int tag = first; tag <= last; ++tag) tags.push_back(tag);
    return tags;
  };
  const auto joined = [](std::initializer_list<std::vector<int>> runs) {
    std::vector<int> tags;
    for (const auto& run : runs) tags.insert(tags.end(), run.begin(), run.end());
    return tags;
  };
  // The VIP grid puts tags 32 and 33 after the first sixteen columns, so a column's position is
  // not its tag: position 16 holds tag 32 and position 18 holds tag 16. Code that needs a given
  // column has to look it up by tag or name, not count.
  const struct {
    const char* edition;
    std::vector<platform::ui::ColumnSpec> columns;
    std::vector<int> tags;
  } cases[] = {
      {"fxdesk", fxdesk::PriceGridColumns(), range(0, 35)},
      {"vip", PriceGridColumns(), joined({range(0, 15), {32, 33}, range(16, 31), {34}})},
  };
  std::vector<std::vector<std::string>> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    std::vector<int> tags;
    names.emplace_back();
    for (const auto& column : c.columns) {
      tags.push_back(column.tag);
      // The one column that only one edition has is left out of the names, after its tag was
      // recorded, so that the remaining 35 names can be compared place by place.
      if (column.name != "PreClosePrice") names.back().push_back(column.name);
    }
    EXPECT_EQ(tags, c.tags);
  }
  EXPECT_EQ(names[0], names[1]);
  EXPECT_EQ(names[1][16], "UpLimitPrice");
  EXPECT_EQ(names[1][18], "BuyPrice2");
}

// The row is found through the page's code list, and a quote for a row out of view is dropped. The
// derived cells for m2405 are the change 3456 - 3400 = 56 and its share 56 / 3400 = 1.65%.
TEST(VipPriceRows, AQuoteWritesItsRowByTagWhileInView) {
  GridFixture f;  // m2405 and y2405 in view, c2405 below
  EXPECT_EQ(f.Cell("Code", 2), "y2405");
  EXPECT_EQ(f.Cell("CodeName", 2), "name1");
  EXPECT_EQ(f.Cell("CurrentPrice", 2), "-");
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("m2405", 3456, 3400));
  EXPECT_EQ(f.Cell("CurrentPrice", 1), "3456");
  EXPECT_EQ(f.Cell("Direction", 1), "56");
  EXPECT_EQ(f.Cell("DirectionRange", 1), "1.65%");
  EXPECT_EQ(f.Cell("UpLimitPrice", 1), "3740");
  EXPECT_EQ(f.Cell("BuyPrice2", 1), "-");
  EXPECT_EQ(f.Cell("BuyAmount2", 1), "7");
  EXPECT_EQ(f.Cell("SellPrice5", 1), "3461");
  EXPECT_EQ(f.Cell("ExchType", 1), "F2");
  EXPECT_EQ(f.Cell("CodeName", 1), "name0") << "code and name are not written";

  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("c2405", 2500, 2490));
  EXPECT_EQ(f.Cell("CurrentPrice", 3), "-") << "below the window";
  // A taller grid brings the third row into view. The dropped quote does not appear by itself; the
  // row fills only with the next one.
  f.grid.resize(2000, 200);
  ASSERT_EQ(f.grid.visibleRowCount(), 3);
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("c2405", 2500, 2490, "F4"));
  EXPECT_EQ(f.Cell("CurrentPrice", 3), "2500.0") << "in view now";
  EXPECT_EQ(f.Cell("AvgPrice", 3), "2490.0") << "F4 shows the previous settlement as average";
  // The grid is the same, but the code is looked up in the list of the page named, and nothing was
  // loaded for that one.
  f.painter.UpdatePriceRow(ppZZ, f.grid, Quote("y2405", 1, 1));
  EXPECT_EQ(f.Cell("CurrentPrice", 2), "-") << "not on that page";
}

TEST(VipPriceRows, ContractWithoutFormatShowsEmptyPrices) {
  // Five rows are needed to reach zz999, the code for which the sample has no decimals. Its prices
  // turn empty rather than "-", while quantities need no decimals and are still written.
  GridFixture f(5, 5);
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("zz999", 12, 10));
  EXPECT_EQ(f.Cell("CurrentPrice", 5), "");
  EXPECT_EQ(f.Cell("AvgPrice", 5), "") << "the average as well";
  EXPECT_EQ(f.Cell("BuyAmount1", 5), "5");
}

TEST(VipPriceRows, ExchangePagesFromTheContractFile) {
  TRCPriceGrid painter(fxtest::SampleDecimals);
  StringGrid zz, dl;
  zz.setColumns(PriceGridColumns());
  dl.setColumns(PriceGridColumns());
  const std::vector<std::string> lines{"F1,SR405,白糖,10", "F2,m2405,豆粕,10", "F3,cu2405,铜,5"};
  // One line for each of three exchanges: every page picks its own by the first field, and the F3
  // line must turn up on neither grid.
  painter.LoadExchangeCodes(zz, ppZZ, lines);
  painter.LoadExchangeCodes(dl, ppDL, lines);
  painter.LoadExchangeCodes(dl, ppSelect, std::vector<std::string>{});  // not an exchange page: nothing
  ASSERT_EQ(zz.rowCount(), 2);
  EXPECT_EQ(zz.cell(zz.columnByName("Code"), 1), "SR405");
  EXPECT_EQ(zz.cell(zz.columnByName("CodeName"), 1), "白糖");
  EXPECT_EQ(zz.cell(zz.columnByName("HighPrice"), 1), "-");
  ASSERT_EQ(dl.rowCount(), 2);
  // The code list counts from 0 and the grid's data rows from 1, as row 0 is the header: index 0
  // belongs to row 1.
  EXPECT_EQ(painter.Codes[ppDL].IndexOf("m2405"), 0);
  // A file that cannot be read empties the page instead of leaving the old contracts. The grid
  // keeps its header and one blank row, and the code list is cleared with it, so later quotes find
  // no stale row.
  painter.LoadExchangeCodes(dl, ppDL, std::filesystem::path("/nonexistent/BailInfo.csv"));
  EXPECT_EQ(dl.rowCount(), 2) << "cut to one empty row";
  EXPECT_EQ(dl.cell(0, 1), "");
  EXPECT_EQ(painter.Codes[ppDL].Count(), 0);
}

// The code list gives the expected row, but sorting moves the grid's rows and not the list. So the
// row's text is compared first: y2405 should be in row 2, which now shows another code, and the
// selection stays at row 1.
TEST(VipPriceRows, GotoCodeSelectsOnlyARowStillShowingTheCode) {
  GridFixture f(3, 3);
  f.painter.GotoCode(ppDL, f.grid, "c2405");
  EXPECT_EQ(f.grid.row(), 3);
  f.grid.setRow(1);
  f.Set("Code", 2, "other");  // the grid was sorted
  f.painter.GotoCode(ppDL, f.grid, "y2405");
  EXPECT_EQ(f.grid.row(), 1);
}

TEST(VipPriceColours, CellColoursTable) {
  GridFixture f(3, 3);
  // The reference is read from the same row's text, so it must be set before any price colour is
  // asked for.
  f.Set("PreSquarePrice", 1, "100");
  // Prices are compared with the 100 set above, and a text that is no number, such as "abc", falls
  // on the low side. The change columns go by sign instead, and the minus counts even in "-0.00%".
  // The limit columns have fixed colours whatever they show.
  struct Case {
    const char* column;
    const char* text;
    QColor color;
  } cases[] = {
      {"CurrentPrice", "101", kRed},
      {"CurrentPrice", "100", kWhite},
      {"CurrentPrice", "99", kLime},
      {"CurrentPrice", "-", kYellow},
      {"BuyPrice1", "abc", kLime},
      {"AvgPrice", "100.5", kRed},
      {"LowPrice", "99.5", kLime},
      {"Direction", "-", kYellow},
      {"Direction", "2", kRed},
      {"Direction", "-2", kLime},
      {"DirectionRange", "-", kYellow},
      {"DirectionRange", "0.00%", kWhite},
      {"DirectionRange", "1.25%", kRed},
      {"DirectionRange", "-12.50%", kLime},
      // A falling change is falling however small.
      {"DirectionRange", "-0.01%", kLime},
      {"DirectionRange", "-0.00%", kLime},
      {"UpLimitPrice", "-", kRed},
      {"DownLimitPrice", "90", kLime},
      {"OpenPrice", "101", kYellow},
  };
  for (const Case& c : cases) {
    f.Set(c.column, 1, c.text);
    EXPECT_EQ(f.Color(c.column, 1), c.color) << c.column << " " << c.text;
  }
  f.Set("CurrentPrice", 1, "");
  EXPECT_EQ(f.Color("CurrentPrice", 1), f.grid.columnFontColor(f.grid.columnByName("CurrentPrice")))
      << "an empty cell keeps its colour";

  // New colours apply at the next request, without a new quote. The limit columns follow them too:
  // the up limit still shows "-" from the table and is now magenta.
  f.painter.SetPriceColors(QColor(Qt::magenta), QColor(Qt::cyan));
  f.Set("CurrentPrice", 1, "101");
  EXPECT_EQ(f.Color("CurrentPrice", 1), QColor(Qt::magenta));
  EXPECT_EQ(f.Color("UpLimitPrice", 1), QColor(Qt::magenta));
  EXPECT_EQ(f.Color("DownLimitPrice", 1), QColor(Qt::cyan));
}

// ------------------------------------------------------------- depth frame

// A page repaints the cells a quote changed, not their rows; a new
// settlement price repaints its whole row, as the prices' colours are
// measured against it.
TEST(VipPricePages, AQuoteRepaintsItsCellsAndASettlementPriceItsRow) {
  QWidget host;
  host.resize(1800, 700);
  auto* prices = new QWidget(&host);
  prices->setGeometry(0, 0, 1800, 500);
  new platform::ui::AlignLayout(prices);
  auto* levels = new QWidget(&host);
  levels->setGeometry(0, 500, 300, 200);
  new platform::ui::AlignLayout(levels);
  TPricePages pages({prices, levels, fxtest::SampleDecimals});
  StringGrid& grid = pages.Grid(pages.ActivePricePage());
  const int cur = grid.columnByTag(ptCurrentPrice);
  const int pre = grid.columnByTag(ptPreSquarePrice);
  const int code = grid.columnByTag(ptCode);
  // Painting may take in the cells next to the changed one, so the code column can prove that the
  // row was left alone only if it is at least two columns away.
  ASSERT_GE(cur - code, 2);  // not the changed cell's neighbour
  grid.setRowCount(4);
  for (int row = 1; row <= 3; ++row) {
    grid.setCell(code, row, "m240" + std::to_string(row));
    grid.setCell(cur, row, "3000");
    grid.setCell(pre, row, "2900");
  }
  std::set<std::pair<int, int>> painted;
  // Records each painted cell as row and column, in that order; the checks below use the same
  // order.
  grid.setCellPaintHook([&](QPainter&, const QRect&, int row, int col) {
    painted.emplace(row, col);
    return false;
  });
  host.show();
  // The first painting has to be over before the set is cleared. A late cell of it would otherwise
  // be taken for a repaint caused by the change and break the check that the code column stays
  // untouched.
  ASSERT_TRUE(fxtest::waitUntil([&] { return painted.count({3, cur}) && !grid.hasPendingRepaint(); }));
  QCoreApplication::processEvents();

  painted.clear();
  grid.setCell(cur, 2, "3010");
  ASSERT_TRUE(fxtest::waitUntil([&] { return painted.count({2, cur}) > 0; }));
  EXPECT_FALSE(painted.count({2, code}));

  painted.clear();
  grid.setCell(pre, 1, "3100");
  // The code cell does not depend on the settlement price, so its repaint shows that the whole row
  // was redrawn. The current price 3000 was above 2900 and is now below 3100, hence lime.
  ASSERT_TRUE(fxtest::waitUntil([&] { return painted.count({1, cur}) && painted.count({1, code}); }));
  EXPECT_EQ(grid.cellFontColor(cur, 1), kLime);  // below the new settlement price
}

struct FrameFixture {
  FrameFixture() : frame(nullptr, fxtest::SampleDecimals) {
    frame.resize(170, 360);
    // The frame takes only quotes of the contract set here, so the code has to come before the
    // first quote.
    frame.SetLevelCode("m2405");
  }
  // Column 0 holds the labels, column 1 the prices and column 2 the quantities.
  std::string Price(int row) const { return frame.CellText(1, row); }
  std::string Amount(int row) const { return frame.CellText(2, row); }
  TFrameLevelPrice frame;
};

TEST(VipDepthFrame, AQuoteOfItsContractFillsTheLevels) {
  FrameFixture f;
  TQuoteRecord q = Quote("m2405", 3000, 3000);
  // The code is padded with blanks, which the frame must ignore when it compares the contract;
  // otherwise the quote would be passed over and the levels stay empty.
  platform::writeFixed(q.ContractCode, sizeof q.ContractCode, "m2405   ");  // blanks inside the 13 bytes
  q.OpenPrice = 2990;
  // The level arrays begin at the second level, as the best one has fields of its own. Asks are
  // stacked with the deepest on top: row 0 is ask 5 and row 3 is ask 2, while bid 2 is in row 6.
  q.SellLevels[0] = {3002, 4};
  f.frame.ShowLevelQuote(&q);
  EXPECT_EQ(f.frame.lblLevelCode->text(), "m2405");
  EXPECT_EQ(f.Price(TFrameLevelPrice::kAskRow1), "3001");
  EXPECT_EQ(f.Amount(TFrameLevelPrice::kAskRow1), "7");
  EXPECT_EQ(f.Price(3), "3002");
  EXPECT_EQ(f.Amount(3), "4");
  EXPECT_EQ(f.Price(0), "3005");
  EXPECT_EQ(f.Price(TFrameLevelPrice::kBidRow1), "2999");
  EXPECT_EQ(f.Price(6), "-") << "bid 2 of price 0 with quantity 7";
  EXPECT_EQ(f.Amount(6), "7");
  EXPECT_EQ(f.Price(TFrameLevelPrice::kLastRow), "3000");
  EXPECT_EQ(f.Price(TFrameLevelPrice::kOpenRow), "2990");
  EXPECT_EQ(f.Price(TFrameLevelPrice::kPreSquareRow), "3000");
  EXPECT_EQ(f.frame.CellText(0, 0), "卖⑤");
  EXPECT_DOUBLE_EQ(f.frame.UpLimitPrice(), 3300);
  EXPECT_DOUBLE_EQ(f.frame.DownLimitPrice(), 2700);

  // Colours against the previous settlement; the quantity takes its price's.
  EXPECT_EQ(f.frame.CellColor(1, TFrameLevelPrice::kLastRow), kWhite);
  EXPECT_EQ(f.frame.CellColor(1, TFrameLevelPrice::kAskRow1), kRed);
  EXPECT_EQ(f.frame.CellColor(2, TFrameLevelPrice::kAskRow1), kRed);
  EXPECT_EQ(f.frame.CellColor(1, TFrameLevelPrice::kBidRow1), kLime);
  EXPECT_EQ(f.frame.CellColor(2, 6), kYellow) << "a level whose price is - stays yellow";
  EXPECT_EQ(f.frame.CellColor(1, TFrameLevelPrice::kOpenRow), kYellow);
  EXPECT_EQ(f.frame.CellColor(0, TFrameLevelPrice::kAskRow1), kYellow);

  // No quote at all is accepted and leaves the frame as it is, like a quote of another contract.
  f.frame.ShowLevelQuote(nullptr);
  const TQuoteRecord other = Quote("y2405", 10, 10);
  f.frame.ShowLevelQuote(&other);
  EXPECT_EQ(f.Price(TFrameLevelPrice::kLastRow), "3000") << "another contract changes nothing";

  // A new code clears the levels and limits at once, without waiting for a quote, so prices of the
  // old contract never stand under the new code.
  f.frame.SetLevelCode("y2405");
  EXPECT_DOUBLE_EQ(f.frame.UpLimitPrice(), 0);
  for (int row = 0; row < TFrameLevelPrice::kLastRow; ++row) {
    EXPECT_EQ(f.Price(row), "-");
    EXPECT_EQ(f.Amount(row), "-");
  }
}

TEST(VipDepthFrame, ARowOfAPriceGridFillsTheBestLevels) {
  GridFixture g(3, 3);
  g.painter.UpdatePriceRow(ppDL, g.grid, Quote("y2405", 3456, 3400));
  // Overwrites the limit the quote has just written, to see how a missing limit is read back from
  // the grid's text.
  g.Set("UpLimitPrice", 2, "-");
  FrameFixture f;
  f.frame.SetLevelCode("y2405");
  // Row 0 is the header, so its column titles must not be taken for prices.
  f.frame.ShowLevelFromGrid(g.grid, 0);
  EXPECT_EQ(f.Price(TFrameLevelPrice::kLastRow), "-") << "row 0 gives nothing";
  // The frame reads the texts of the row, not a quote. Only the best levels, the last price, the
  // settlement and the limits are checked to arrive; ask 5 stays "-" although the grid row has a
  // value for it. The down limit 3060 is 3400 less ten percent.
  f.frame.ShowLevelFromGrid(g.grid, 2);
  EXPECT_EQ(f.Price(TFrameLevelPrice::kBidRow1), "3455");
  EXPECT_EQ(f.Amount(TFrameLevelPrice::kAskRow1), "7");
  EXPECT_EQ(f.Price(TFrameLevelPrice::kLastRow), "3456");
  EXPECT_EQ(f.Price(TFrameLevelPrice::kPreSquareRow), "3400");
  EXPECT_EQ(f.Price(0), "-") << "deeper levels keep what they show";
  EXPECT_DOUBLE_EQ(f.frame.UpLimitPrice(), 0) << "an upper limit shown as - is 0";
  EXPECT_DOUBLE_EQ(f.frame.DownLimitPrice(), 3060);
}

}  // namespace
}  // namespace vip
