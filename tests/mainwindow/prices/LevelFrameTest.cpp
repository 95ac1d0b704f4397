// The depth-of-market frame: levels, change marks with their sticky
// colours, the amount bars and the balance bar.

#include <gtest/gtest.h>

#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"

namespace fxdesk {
namespace {

// Feeds quotes and grid rows to a TFrameLevelPrice and reads back its cell texts, marks, colours
// and bar geometry. FrameTest sets the followed code first, because a quote for another code is
// dropped; Depth then builds the record that ShowLevelQuote takes. The frame remembers the
// previous quote, so in the mark tests the order of calls decides the result. Cells are addressed
// as column, row: asks in rows 0 to 4 with the best at 4, bids in rows 5 to 9 with the best at 5.
const QColor kRed(255, 0, 0), kDarkGreen(3, 110, 2), kLime(0, 255, 0);

// Levels 2 to 5 step away from the best price by one: bid 100 gives 99, 98, 97, 96 with amounts 20
// to 23, and ask 101 gives 102 to 105 with 30 to 33. The last price equals the bid, so the bid
// also drives the last-price row.
TQuoteRecord Depth(const char* code, double bid, int bidAmount, double ask, int askAmount) {
  TQuoteRecord q{};
  platform::writeFixed(q.ContractCode, sizeof q.ContractCode, code);
  q.BuyPrice1 = bid;
  q.BuyAmount1 = bidAmount;
  q.SellPrice1 = ask;
  q.SellAmount1 = askAmount;
  q.CurrentPrice = bid;
  q.PreSquarePrice = 100;
  q.OpenPrice = 99;
  q.UpLimitPrice = 110;
  q.DownLimitPrice = 90;
  for (int i = 0; i < 4; ++i) {
    q.BuyLevels[i] = {bid - 1 - i, 20 + i};
    q.SellLevels[i] = {ask + 1 + i, 30 + i};
  }
  return q;
}

struct FrameTest : ::testing::Test {
  // The lookup answers 1 decimal for whatever code is asked, hence texts such as 100.0.
  FrameTest() : frame(nullptr, [](std::string_view) { return 1; }) {
    frame.resize(175, 300);
    frame.SetLevelCode("m2405");
  }
  std::string Text(int col, int row) const { return frame.CellText(col, row); }
  TFrameLevelPrice frame;
};

TEST_F(FrameTest, QuoteFillsAllLevelsOfItsCodeOnly) {
  frame.ShowLevelQuote(Depth("y2405", 1, 1, 2, 2));
  EXPECT_EQ(Text(1, 5), "-") << "another contract changes nothing";
  frame.ShowLevelQuote(Depth("m2405", 100, 30, 101, 10));
  EXPECT_EQ(Text(0, 0), "卖⑤");
  EXPECT_EQ(Text(1, 5), "100.0");
  EXPECT_EQ(Text(2, 5), "30");
  EXPECT_EQ(Text(1, 4), "101.0");
  EXPECT_EQ(Text(1, 6), "99.0");
  EXPECT_EQ(Text(2, 9), "23");
  EXPECT_EQ(Text(1, 0), "105.0") << "ask level 5 on top";
  EXPECT_EQ(Text(1, 11), "99.0");
  EXPECT_EQ(frame.UpLimitPrice(), 110);
  EXPECT_EQ(frame.DownLimitPrice(), 90);
}

TEST_F(FrameTest, MarksAndStickyColours) {
  frame.ShowLevelQuote(Depth("m2405", 100, 1, 101, 1));
  // The mark compares with the quote before: 99 after 100 is a fall, mark 2.
  frame.ShowLevelQuote(Depth("m2405", 99, 1, 101, 1));
  EXPECT_EQ(frame.BidMark(), 2);
  EXPECT_EQ(frame.CellColor(1, 5), kDarkGreen) << "a fall";
  frame.ShowLevelQuote(Depth("m2405", 99, 1, 101, 1));
  EXPECT_EQ(frame.BidMark(), 0);
  EXPECT_EQ(frame.CellColor(1, 5), kDarkGreen) << "unchanged stays green";
  frame.ShowLevelQuote(Depth("m2405", 100, 1, 101, 1));
  EXPECT_EQ(frame.CellColor(1, 5), kRed) << "a rise";
  // Last price against the pre-settlement price.
  EXPECT_EQ(frame.CellColor(1, 10), QColor(Qt::white));
  frame.ShowLevelQuote(Depth("m2405", 98, 1, 101, 1));
  EXPECT_EQ(frame.CellColor(1, 10), kLime);
}

TEST_F(FrameTest, UDReferMarksAgainstTheClickedRow) {
  platform::ui::StringGrid grid;
  grid.setColumns(PriceGridColumns());
  const auto set = [&](const char* name, const char* text) {
    grid.setCell(grid.columnByName(name), 1, text);
  };
  set("BuyPrice1", "101");
  set("SellPrice1", "102");
  set("PreSquarePrice", "100");
  frame.SetUDRefer(true);
  frame.ShowLevelFromGrid(grid, 1, false);
  EXPECT_EQ(frame.RatioState(), TFrameLevelPrice::rsNone);
  // The row's pre-settlement price of 100 is the reference here, not its bid of 101, so 100.5
  // gives mark 1.
  frame.ShowLevelQuote(Depth("m2405", 100.5, 1, 102, 1));
  EXPECT_EQ(frame.BidMark(), 1) << "above the reference, though below the last quote";
  EXPECT_EQ(frame.CellColor(1, 5), kRed);
}

TEST_F(FrameTest, AmountBarsAndBalanceBar) {
  frame.ShowLevelQuote(Depth("m2405", 100, 30, 101, 10));
  EXPECT_EQ(frame.RatioState(), TFrameLevelPrice::rsAskSmaller);
  EXPECT_DOUBLE_EQ(frame.BalanceShare(), 0.25) << "ask 10 of 40: one quarter lime";
  const QRect cell(0, 80, 60, 20);
  // The larger amount, 30, fills the width of 60, so 10 takes 60 * 10 / 30 = 20 and starts at 40;
  // the top 2 pixels stay free.
  EXPECT_EQ(frame.AmountBar(4, cell), QRect(40, 82, 20, 18)) << "a third of the cell, right-aligned";
  EXPECT_EQ(frame.AmountBar(5, cell), QRect(0, 82, 60, 18)) << "the full cell";
  EXPECT_EQ(frame.AmountBarColor(5), QColor(128, 0, 0)) << "maroon for red";

  // With both amounts 0 there is no total to divide by, so the share goes negative and the bar is
  // a null rectangle.
  frame.ShowLevelQuote(Depth("m2405", 100, 0, 101, 0));
  EXPECT_EQ(frame.RatioState(), TFrameLevelPrice::rsNone);
  EXPECT_LT(frame.BalanceShare(), 0) << "plain maroon";
  EXPECT_TRUE(frame.AmountBar(4, cell).isNull());

  frame.ShowLevelQuote(Depth("m2405", 100, 5, 101, 5));
  EXPECT_DOUBLE_EQ(frame.BalanceShare(), 0.5);
  // The bars paint without trouble.
  frame.show();
  EXPECT_FALSE(frame.grab().isNull());
}

TEST_F(FrameTest, CombinationShowsLevelOneOnly) {
  frame.SetLevelCode("SP m2405&y2405");
  frame.ShowLevelQuote(Depth("m2405", 100, 30, 101, 10));
  TArbitQuoteRecord a{};
  platform::writeFixed(a.ArbitCode, sizeof a.ArbitCode, "SP m2405&y2405");
  a.BuyPrice = 5;
  a.BuyAmount = 2;
  a.SellPrice = 7;
  a.SellAmount = 3;
  frame.ShowArbitLevelQuote(a);
  EXPECT_EQ(Text(1, 5), "5.0");
  EXPECT_EQ(Text(2, 4), "3");
  // Rows 0 and 3 are ask levels 5 and 2, rows 6 and 9 bid levels 2 and 5.
  for (int row : {0, 3, 6, 9}) EXPECT_EQ(Text(2, row), "-");
  for (int row : {10, 11, 12}) EXPECT_EQ(Text(1, row), "-");

  // A click on a combination row: level 1 without bars.
  platform::ui::StringGrid grid;
  grid.setColumns(ArbitGridColumns());
  grid.setCell(grid.columnByName("BuyPrice"), 1, "6");
  grid.setCell(grid.columnByName("BuyAmount"), 1, "9");
  grid.setCell(grid.columnByName("SellAmount"), 1, "1");
  // The row's text is shown as it stands, 6 and not 6.0, and the amounts 9 and 1 leave the ratio
  // state at rsNone.
  frame.ShowLevelFromGrid(grid, 1, true);
  EXPECT_EQ(Text(1, 5), "6");
  EXPECT_EQ(frame.RatioState(), TFrameLevelPrice::rsNone);
}

}  // namespace
}  // namespace fxdesk
