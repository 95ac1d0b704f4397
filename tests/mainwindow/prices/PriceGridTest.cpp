// The price-grid painter: texts, rows, colours and the combination legs.

#include <gtest/gtest.h>

#include <cstring>

#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uRCPriceGrid.h"
#include "platform/ui/StringGrid.h"
#include "support/PriceGridSamples.h"
#include "support/QtTestApp.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

// Drives TRCPriceGrid against real grids and reads the outcome from cell texts and colours.
// LoadExchangeCodes fills a page's code list and rows first, since UpdatePriceRow looks a quote's
// row up in that list before writing it. The colour hook then judges the cells already written, so
// texts come before colours. For combinations, UpdateArbitLegs writes a leg into the Dalian grid
// and refreshes the combination, while UpdateArbitQuote sets the exchange's quote against the
// price the two legs imply. This helper puts bid level 2 at the last price less 2 with amount 9.
TQuoteRecord Quote(const char* code, double last, double pre, const char* exch = "F2") {
  TQuoteRecord q = fxtest::SampleQuote(code, last, pre, exch);
  q.BuyLevels[0] = {last - 2, 9};
  return q;
}

TArbitQuoteRecord Arbit(const char* code, const char* exch, double bid, double ask) {
  TArbitQuoteRecord q{};
  platform::writeFixed(q.ArbitCode, sizeof q.ArbitCode, code);
  platform::writeFixed(q.ExchType, sizeof q.ExchType, exch);
  q.ArbiType = '1';
  q.BuyPrice = bid;
  q.BuyAmount = 3;
  q.SellPrice = ask;
  q.SellAmount = 4;
  return q;
}

// A contract grid of `rows` codes shown with `visible` rows in view.
struct GridFixture : fxtest::ShownPriceGrid {
  // rows may be at most 5, the number of codes listed below; a larger count would read past the
  // array.
  explicit GridFixture(int page = ppDL, int rows = 3, int visible = 2, bool arbit = false)
      : ShownPriceGrid(arbit ? ArbitGridColumns() : PriceGridColumns(), visible),
        painter(fxtest::SampleDecimals) {
    if (!arbit) {
      std::vector<std::string> lines;
      const char* codes[] = {"m2405", "y2405", "c2405", "a2405", "b2405"};
      for (int i = 0; i < rows; ++i)
        lines.push_back("F2," + std::string(codes[i]) + ",name" + std::to_string(i));
      painter.LoadExchangeCodes(grid, 2, lines);
      // The F2 list is loaded into the ppDL slot, so a test for another page needs a copy of it
      // under its own index.
      if (page != ppDL) painter.Codes[static_cast<std::size_t>(page)] = painter.Codes[ppDL];
    }
    this->page = page;
    // The hook keeps a pointer to this fixture and reads its page member, so the fixture must stay
    // where it was built. A combination grid gets no hook here; its test installs
    // GetArbitCellColor.
    if (!arbit)
      grid.setCellColorHook(
          [this](int row, int col, QColor& c) { painter.GetPriceCellColor(this->page, grid, row, col, c); });
  }
  TRCPriceGrid painter;
  int page = ppDL;
};

TEST(PriceTexts, FormatsTable) {
  // Decimals of -1 mean the contract's step is unknown: the text then takes the places the value
  // needs, rounded to four at most, as 3102.78516 gives 3102.7852. A value of 0 gives a dash, not
  // 0.00.
  struct Case {
    int decimals;
    double value;
    const char* text;
  } cases[] = {{1, 3456, "3456.0"},
               {-1, 3456, "3456"},
               {2, 0, "-"},
               {0, 3456.4, "3456"},
               {-1, 0.05, "0.05"},
               {2, -1.5, "-1.50"},
               // An average price before the contract's step is known.
               {-1, 3102.785161290322, "3102.7852"},
               {-1, -2.5, "-2.5"}};
  for (const Case& c : cases) EXPECT_EQ(TRCPriceGrid::FormatPrice(c.decimals, c.value), c.text) << c.value;
  EXPECT_EQ(TRCPriceGrid::FormatAmount(0), "-");
  EXPECT_EQ(TRCPriceGrid::FormatAmount(120), "120");
  // The ratio is change over pre-settlement price: -1 / 200 = -0.50%. No change is 0.00%, but a
  // base of 0 cannot divide and gives a dash.
  EXPECT_EQ(TRCPriceGrid::FormatChangeRatio(100, 3.5), "3.50%");
  EXPECT_EQ(TRCPriceGrid::FormatChangeRatio(100, 0), "0.00%");
  EXPECT_EQ(TRCPriceGrid::FormatChangeRatio(0, 2), "-");
  EXPECT_EQ(TRCPriceGrid::FormatChangeRatio(200, -1), "-0.50%");
}

TEST(PriceRows, QuoteWritesItsVisibleRowOnly) {
  GridFixture f;  // rows m2405, y2405 visible; c2405 below the window
  // The change is 3456 - 3400 = 56, and 56 / 3400 = 1.647%, shown as 1.65%.
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("m2405", 3456, 3400));
  EXPECT_EQ(f.Cell("CurrentPrice", 1), "3456");
  EXPECT_EQ(f.Cell("Direction", 1), "56");
  EXPECT_EQ(f.Cell("DirectionRange", 1), "1.65%");
  EXPECT_EQ(f.Cell("BuyAmount1", 1), "5");
  EXPECT_EQ(f.Cell("BuyPrice2", 1), "3454");
  EXPECT_EQ(f.Cell("BuyAmount2", 1), "9");
  EXPECT_EQ(f.Cell("SellPrice5", 1), "3461");
  EXPECT_EQ(f.Cell("SellPrice3", 1), "-");
  EXPECT_EQ(f.Cell("ExchType", 1), "F2");
  EXPECT_EQ(f.Cell("Code", 1), "m2405") << "code and name are not written";
  EXPECT_EQ(f.Cell("CodeName", 1), "name0");

  ASSERT_EQ(f.painter.FindVisibleRow(ppDL, f.grid, "c2405"), -1);
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("c2405", 2500, 2490));
  EXPECT_EQ(f.Cell("CurrentPrice", 3), "-") << "below the window";
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("zz999", 1, 1));  // not on the page: nothing
  // The change is still worked out from the raw last price, 0 - 3400, although that price itself
  // shows as a dash.
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("M2405", 0, 3400));
  EXPECT_EQ(f.Cell("CurrentPrice", 1), "-") << "look-ups ignore case; a last price of 0 shows -";
  EXPECT_EQ(f.Cell("Direction", 1), "-3400");
}

TEST(PriceRows, DecimalsAndExchangeF4) {
  GridFixture f(ppDL, 3, 3);
  f.painter.UpdatePriceRow(ppDL, f.grid, Quote("c2405", 3456, 3456, "F4"));
  EXPECT_EQ(f.Cell("CurrentPrice", 3), "3456.0") << "step 0.2 gives one decimal";
  EXPECT_EQ(f.Cell("AvgPrice", 3), "3456.0") << "F4 shows the pre-settlement price as average";
  EXPECT_EQ(f.Cell("Direction", 3), "-");
  EXPECT_EQ(f.Cell("DirectionRange", 3), "0.00%");
  EXPECT_EQ(f.Color("AvgPrice", 3), QColor(Qt::white));
  EXPECT_EQ(f.Color("DirectionRange", 3), QColor(Qt::white));
}

// Before a contract's format is known its average, a computed price, takes
// no more decimals than its traded prices show: never a long text its
// column cuts at the left.
TEST(PriceRows, AnUnknownContractsAverageTakesTheDecimalsOfItsPrices) {
  // The prices 5511 and 5500 show no decimals, so 5510.921234 becomes 5511; 102.345 shows three,
  // so 102.31234 becomes 102.312. An average of 0 stays a dash.
  struct Case {
    double last, pre, average;
    const char* shown;
  } cases[] = {{5511, 5500, 5510.921234, "5511"},
               {4601.2, 4600, 4601.23456, "4601.2"},
               {102.345, 102.3, 102.31234, "102.312"},
               {5511, 5500, 0, "-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    GridFixture f(ppDL, 4, 4);  // a2405 in row 4 is not in the contract list
    TQuoteRecord q = Quote("a2405", c.last, c.pre);
    q.AvgPrice = c.average;
    f.painter.UpdatePriceRow(ppDL, f.grid, q);
    EXPECT_EQ(f.Cell("AvgPrice", 4), c.shown);
    // A contract of known format keeps its own decimals.
    q = Quote("c2405", c.last, c.pre);
    // c2405 has one decimal, so 4601.23456 gives 4601.2 in each case, whatever the other prices
    // look like.
    q.AvgPrice = 4601.23456;
    f.painter.UpdatePriceRow(ppDL, f.grid, q);
    EXPECT_EQ(f.Cell("AvgPrice", 3), "4601.2");
  }
}

TEST(PriceRows, CellColoursByKind) {
  GridFixture f(ppZZ, 3, 3);
  // Price columns are judged against this cell of their own row: 101 is a rise, 100 equal, 99 a
  // fall. The change columns go by their own sign, and abc comes out green like a price below 100.
  f.Set("PreSquarePrice", 1, "100");
  struct Case {
    const char* column;
    const char* text;
    QColor color;
  } cases[] = {
      {"CurrentPrice", "101", Qt::red},       {"CurrentPrice", "100", Qt::white},
      {"BuyPrice1", "99", Qt::green},         {"SellPrice1", "abc", Qt::green},
      {"Direction", "-1", Qt::green},         {"Direction", "-", Qt::white},
      {"DirectionRange", "12.34%", Qt::red},  {"DirectionRange", "0.00%", Qt::white},
      {"DirectionRange", "-0.5%", Qt::green}, {"DirectionRange", "-", Qt::white},
      {"RealAmount", "5", Qt::yellow},
  };
  f.grid.setColumnFont(f.grid.columnByName("RealAmount"), QFont(), Qt::yellow);
  for (const Case& c : cases) {
    f.Set(c.column, 1, c.text);
    EXPECT_EQ(f.Color(c.column, 1), c.color) << c.column << " " << c.text;
  }
  // Each grid has its own colour set.
  f.painter.Colors[ppZZ][0].up = Qt::blue;
  // Entry 0 of the page's colours serves CurrentPrice, so the same 101 that was red now turns
  // blue.
  f.Set("CurrentPrice", 1, "101");
  EXPECT_EQ(f.Color("CurrentPrice", 1), QColor(Qt::blue));
}

TEST(PriceRows, ExchangeCodesAndGotoCode) {
  GridFixture f(ppDL, 3, 2);
  TRCPriceGrid& p = f.painter;
  p.LoadExchangeCodes(f.grid, 2, std::vector<std::string>{"F1,x,y", "F3,z,w"});
  EXPECT_EQ(f.grid.rowCount(), 2) << "a page without contracts keeps one empty row";
  EXPECT_EQ(p.Codes[ppDL].Count(), 0);
  // Blanks around the code are trimmed and the F1 line is skipped, so y2405 lands in row 2 though
  // it is the third line.
  p.LoadExchangeCodes(f.grid, 2, std::vector<std::string>{"F2, m2405 ,豆粕", "F1,x,y", "F2,y2405,豆油"});
  EXPECT_EQ(f.Cell("Code", 1), "m2405");
  EXPECT_EQ(f.Cell("CodeName", 2), "豆油");
  EXPECT_EQ(f.Cell("CurrentPrice", 2), "-");
  // The return value is the 0-based list index; the cursor goes to index + 1, because row 0 is the
  // header.
  EXPECT_EQ(p.GotoCode(ppDL, f.grid, "y2405"), 1);
  EXPECT_EQ(f.grid.row(), 2);
  // The code list still has m2405 at index 0 while the row now reads otherwise.
  f.Set("Code", 1, "other");
  f.grid.setRow(2);
  EXPECT_EQ(p.GotoCode(ppDL, f.grid, "m2405"), 0) << "index returned";
  EXPECT_EQ(f.grid.row(), 2) << "cursor stays when the row shows another code";
  EXPECT_EQ(p.GotoCode(ppDL, f.grid, "nothere"), -1);
}

// ------------------------------------------------------------ combinations

struct ArbitFixture : ::testing::Test {
  ArbitFixture() : dl(ppDL, 3, 1), arb(ppArbit, 0, 3, true) {
    // The tests go through arb.painter with the Dalian grid, so this painter needs the Dalian code
    // list itself to find a leg's row.
    arb.painter.Codes[ppDL] = dl.painter.Codes[ppDL];
    StringGrid& g = arb.grid;
    // One combination has both legs on the Dalian page, one has a second leg that is not there,
    // and one belongs to another exchange.
    const char* rows[][4] = {{"SP m2405&y2405", "m2405", "y2405", "F2"},
                             {"SPD c2405&x9999", "c2405", "x9999", "F2"},
                             {"SP ag2406&ag2412", "ag2406", "ag2412", "F3"}};
    g.setRowCount(4);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < g.colCount(); ++c) g.setCell(c, r + 1, "-");
      arb.Set("Code", r + 1, rows[r][0]);
      arb.Set("FirstCode", r + 1, rows[r][1]);
      arb.Set("SecondCode", r + 1, rows[r][2]);
      arb.Set("ExchType", r + 1, rows[r][3]);
      // Codes are added in row order, which keeps list index + 1 equal to the grid row.
      arb.painter.Codes[ppArbit].Add(rows[r][0]);
    }
  }
  // A Dalian leg's best quote pushed through the leg path.
  void LegQuote(const char* code, double bid, int bidAmount, double ask, int askAmount) {
    TQuoteRecord q = Quote(code, bid, bid);
    q.BuyPrice1 = bid;
    q.BuyAmount1 = bidAmount;
    q.SellPrice1 = ask;
    q.SellAmount1 = askAmount;
    arb.painter.UpdateArbitLegs(arb.grid, dl.grid, nullptr, q);
  }
  GridFixture dl;
  GridFixture arb;
};

TEST_F(ArbitFixture, LegCodesAndRecords) {
  EXPECT_EQ(ArbitLegCodes("SP m2405&y2405"), std::make_pair(std::string("m2405"), std::string("y2405")));
  EXPECT_EQ(ArbitLegCodes("m2405&y2405").first, "") << "no blank: no first leg";
  dl.Set("BuyPrice1", 1, "3000");
  dl.Set("BuyAmount1", 1, "8");
  dl.Set("SellPrice1", 1, "x");
  // A leg is read back from the texts of its grid row; a leg without a row comes back with zero
  // prices and an empty code.
  const auto legs = arb.painter.BuildLegQuotes(dl.grid, "SP m2405&y2405");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+legs.first.BidPrice, 3000);
  EXPECT_EQ(+legs.first.BidAmount, 8);
  EXPECT_EQ(+legs.first.AskPrice, 0) << "not a number counts as 0";
  EXPECT_STREQ(legs.second.Code, "y2405");
  const auto missing = arb.painter.BuildLegQuotes(dl.grid, "SP zz&yy");
  EXPECT_EQ(+missing.first.BidPrice, 0);
  EXPECT_EQ(missing.first.Code[0], '\0');
}

TEST_F(ArbitFixture, OwnQuoteOrBetterImpliedPrice) {
  // Legs: m2405 bid 3000/10 ask 3002/6, y2405 bid 2800/4 ask 2801/5.
  LegQuote("m2405", 3000, 10, 3002, 6);
  LegQuote("y2405", 2800, 4, 2801, 5);
  EXPECT_EQ(dl.Cell("BuyPrice1", 2), "2800") << "a leg row is written even below the window";

  // Implied bid: first leg's bid less second leg's ask, 3000 - 2801 = 199, for the smaller amount,
  // min(10, 5) = 5. Implied ask: 3002 - 2800 = 202 for min(6, 4) = 4. The higher bid and the lower
  // ask are shown.
  arb.painter.UpdateArbitQuote(arb.grid, dl.grid, Arbit("SP m2405&y2405", "F2", 190, 205));
  EXPECT_EQ(arb.Cell("BuyPrice", 1), "199") << "3000 - 2801 beats the exchange's 190";
  EXPECT_EQ(arb.Cell("BuyAmount", 1), "5");
  EXPECT_EQ(arb.Cell("SellPrice", 1), "202") << "3002 - 2800 beats 205";
  EXPECT_EQ(arb.Cell("SellAmount", 1), "4");
  EXPECT_EQ(arb.Cell("BuyPrice_Clear", 1), "190");
  EXPECT_EQ(arb.Cell("ArbiType", 1), "跨期");

  // A leg moves: the visible combination row follows.
  LegQuote("m2405", 3010, 2, 3012, 2);
  // The implied bid is now 3010 - 2801 = 209; the bid shown before, 199, moves to BuyPrice_Last.
  EXPECT_EQ(arb.Cell("BuyPrice", 1), "209");
  EXPECT_EQ(arb.Cell("BuyPrice_Last", 1), "199");
  arb.grid.setCellColorHook(
      [&](int row, int col, QColor& c) { arb.painter.GetArbitCellColor(arb.grid, row, col, c); });
  EXPECT_EQ(arb.Color("BuyPrice", 1), QColor(Qt::red)) << "risen bid";
  LegQuote("m2405", 3010, 2, 3012, 2);
  EXPECT_EQ(arb.Color("BuyPrice", 1), QColor(Qt::red)) << "unchanged bid keeps the up colour";
  // The implied bid is now 2990 - 2801 = 189, under the exchange's 190; either figure is below
  // 209, hence green.
  LegQuote("m2405", 2990, 2, 3012, 2);
  EXPECT_EQ(arb.Color("BuyPrice", 1), QColor(Qt::green)) << "lower bid";

  // The kind text is written once.
  arb.Set("ArbiType", 1, "跨品种");
  arb.painter.UpdateArbitQuote(arb.grid, dl.grid, Arbit("SP m2405&y2405", "F2", 190, 205));
  EXPECT_EQ(arb.Cell("ArbiType", 1), "跨品种");

  // Another exchange shows its own quote.
  arb.painter.UpdateArbitQuote(arb.grid, dl.grid, Arbit("SP ag2406&ag2412", "F3", 12, 15));
  EXPECT_EQ(arb.Cell("BuyPrice", 3), "12");
  EXPECT_EQ(arb.Cell("SellPrice", 3), "15");
}

TEST_F(ArbitFixture, AnExchangeSideWithoutQuoteShowsTheImpliedOne) {
  LegQuote("m2405", 3000, 10, 3002, 6);
  LegQuote("y2405", 2800, 4, 2801, 5);
  // A side of 0 means no quote, not a price: taken as a price, an ask of 0 would beat the implied
  // 202. The bid amount tells the source, 5 implied or 3 own, while the ask amount is 4 either
  // way.
  struct Case {
    double bid, ask;
    const char *shownBid, *bidAmount, *shownAsk, *askAmount;
  } cases[] = {
      {0, 0, "199", "5", "202", "4"},    // the exchange quotes neither side
      {0, 201, "199", "5", "201", "4"},  // its own ask is better than the implied one
      {200, 0, "200", "3", "202", "4"},  // its own bid is better
  };
  for (const Case& c : cases) {
    arb.painter.UpdateArbitQuote(arb.grid, dl.grid, Arbit("SP m2405&y2405", "F2", c.bid, c.ask));
    SCOPED_TRACE(testing::Message() << "exchange " << c.bid << " / " << c.ask);
    EXPECT_EQ(arb.Cell("BuyPrice", 1), c.shownBid);
    EXPECT_EQ(arb.Cell("BuyAmount", 1), c.bidAmount);
    EXPECT_EQ(arb.Cell("SellPrice", 1), c.shownAsk);
    EXPECT_EQ(arb.Cell("SellAmount", 1), c.askAmount);
  }
}

TEST_F(ArbitFixture, MissingOrUnquotedLegImpliesNothing) {
  // c2405 is quoted, x9999 is not on the Dalian page.
  TQuoteRecord q = Quote("c2405", 2500, 2500);
  arb.painter.UpdateArbitLegs(arb.grid, dl.grid, nullptr, q);
  // With x9999 counted as 0 the implied bid would be near 2500 and beat 10, so a leg that is not
  // on the page must switch the implied price off.
  arb.painter.UpdateArbitQuote(arb.grid, dl.grid, Arbit("SPD c2405&x9999", "F2", 10, 12));
  EXPECT_EQ(arb.Cell("BuyPrice", 2), "10.0") << "no spread near the first leg's price";
  EXPECT_EQ(arb.Cell("SellPrice", 2), "12.0") << "decimals: the larger of the legs'";
  EXPECT_EQ(arb.Cell("BuyAmount", 2), "3");
  // The leg path uses the same decimals.
  arb.painter.UpdateArbitLegs(arb.grid, dl.grid, nullptr, q);
  EXPECT_EQ(arb.Cell("BuyPrice", 2), "10.0");
  // A combination code that is not on the page changes nothing.
  arb.painter.UpdateArbitQuote(arb.grid, dl.grid, Arbit("SP q&r", "F2", 1, 2));
}

TEST_F(ArbitFixture, LegQuoteFeedsTheDepthFrame) {
  TFrameLevelPrice frame;
  frame.resize(175, 300);
  frame.SetLevelCode("SP m2405&y2405");
  arb.painter.UpdateArbitQuote(arb.grid, dl.grid, Arbit("SP m2405&y2405", "F2", 190, 205));
  TQuoteRecord q = Quote("y2405", 2800, 2800);
  // The frame follows the combination, yet a leg's quote reaches it, because the refreshed
  // combination row is passed on. Comparing with the grid's cells ties the two views together.
  arb.painter.UpdateArbitLegs(arb.grid, dl.grid, &frame, q);
  EXPECT_EQ(frame.CellText(1, TFrameLevelPrice::kBidRow1), arb.Cell("BuyPrice", 1));
  EXPECT_EQ(frame.CellText(2, TFrameLevelPrice::kAskRow1), arb.Cell("SellAmount", 1));
}

}  // namespace
}  // namespace fxdesk
