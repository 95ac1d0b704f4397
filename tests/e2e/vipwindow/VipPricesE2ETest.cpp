// The VIP window's price pages against fxsim: an exchange page lists the
// contracts of the contract list; the back end's quotes move its rows, and
// the depth frame follows the row the trader clicked and its pushes.

#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "VipWindowFixture.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "support/TraderHands.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

// The window subscribes the quotes of the rows in view over the push link
// the VIP log-in opens.
TEST_F(VipWindowE2E, QuotesMoveThePricePageAndTheDepthFrame) {
  LogIn();
  vip::TPricePages& prices = form_->Prices();
  QTabBar* tabs = prices.pgcPrice->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vip::ppZZ).center());
  ASSERT_EQ(prices.ActivePricePage(), vip::ppZZ);
  StringGrid& grid = prices.Grid(vip::ppZZ);
  const int codeCol = grid.columnByTag(vip::ptCode);
  const int priceCol = grid.columnByTag(vip::ptCurrentPrice);
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid.rowCount() > 2 && !grid.cell(codeCol, 1).empty(); }));
  const std::string code = platform::trimBlanks(grid.cell(codeCol, 1));
  EXPECT_TRUE(sim_->WaitForSubscription(fxsim::kIssueQuote, code, 5s));

  // Two quote steps: the row shows a price and then another.
  sim_->PushQuoteStep();
  ASSERT_TRUE(fxtest::waitUntil([&] {
    return grid.cell(priceCol, 1) != "-" && !grid.cell(priceCol, 1).empty();
  })) << grid.cell(priceCol, 1);
  const std::string first = grid.cell(priceCol, 1);
  EXPECT_TRUE(fxtest::waitUntil([&] {
    sim_->PushQuoteStep();
    return grid.cell(priceCol, 1) != first;
  }));

  // A click on the row: the depth frame shows its contract, and the next
  // push moves the frame's last price with the row.
  QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, fxtest::CellCenter(grid, 1, codeCol));
  vip::TFrameLevelPrice& depth = *prices.FLevelPrice;
  EXPECT_EQ(depth.Code(), code);
  EXPECT_TRUE(fxtest::waitUntil([&] {
    sim_->PushQuoteStep();
    return depth.CellText(1, vip::TFrameLevelPrice::kLastRow) == grid.cell(priceCol, 1) &&
           grid.cell(priceCol, 1) != first;
  })) << depth.CellText(1, vip::TFrameLevelPrice::kLastRow)
      << " " << grid.cell(priceCol, 1);
}

}  // namespace
}  // namespace viptest
