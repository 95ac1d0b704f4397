// The GUI tour of the VIP window: the window as it first opens, the trading
// window with the prices of an exchange page, the depth frame, the entry
// filled from a price, and each trade page after an order of the
// account filled, offscreen, each saved as a PNG. ./run.sh runs it without a
// display with FXDESK_TOUR_OUT set to its out/ folder; under ctest the
// pictures go to a scratch folder.

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "OrderElsewhere.h"
#include "VipWindowFixture.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "platform/ui/StringGrid.h"
#include "support/TourPictures.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

class VipGuiTour : public VipWindowE2E {
 protected:
  void Save(QWidget& w, const char* name) { fxtest::SaveTourPicture(w, fxtest::TourOutDir(dir_), name); }
};

TEST_F(VipGuiTour, TradingWindow) {
  LogIn();
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  // The window as it first opens, its notice scrolling in the status bar
  // and the entry's available money shown.
  fxtest::waitUntil(
      [&] {
        const fxdesk::TMoveLabel* notice = form_->Shell().MoveLabel();
        return notice && notice->isVisible() && !form_->OrderEntry().lbledtEnableMoney->Text().empty();
      },
      2000);
  Save(*form_, "vip-00-first-window.png");
  form_->resize(1024, 720);

  // An order of the account, placed at another terminal, filled lot by lot.
  fxsim::SetSimFillChunk(*sim_, 1);
  PlaceOrderElsewhere(*sim_, 0, 2);
  fxsim::MatchSimOrders(*sim_);

  // The Zhengzhou page with moving prices; a click on its first row puts
  // the contract into the depth frame.
  vip::TPricePages& prices = form_->Prices();
  QTabBar* tabs = prices.pgcPrice->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vip::ppZZ).center());
  StringGrid& grid = prices.Grid(vip::ppZZ);
  const int priceCol = grid.columnByTag(vip::ptCurrentPrice);
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid.rowCount() > 1; }));
  // The prices come while the rows in view are subscribed.
  fxtest::waitUntil(
      [&] {
        sim_->PushQuoteStep();
        return grid.cell(priceCol, 1) != "-" && !grid.cell(priceCol, 1).empty();
      },
      2000);
  QTableView* view = grid.view();
  QTest::mouseClick(
      view->viewport(), Qt::LeftButton, {},
      view->visualRect(view->model()->index(grid.displayPosition(1) - grid.fixedRows(), 0)).center());
  sim_->PushQuoteStep();
  fxtest::waitUntil([&] { return prices.FLevelPrice->CellText(1, vip::TFrameLevelPrice::kLastRow) != "-"; },
                    1000);
  // "行情盘口" shows the depth frame beside the entry.
  QTest::mouseClick(form_->Entry().chkShowLevelPrice, Qt::LeftButton);
  // A double click on its ask puts a buy into the entry; the contract's
  // check brings its limits, the available money and the holdings.
  const QPoint ask = view->visualRect(view->model()->index(grid.displayPosition(1) - grid.fixedRows(),
                                                           grid.columnByTag(vip::ptSellPrice1)))
                         .center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ask);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, ask);
  vip::TOrderEntry& entry = form_->OrderEntry();
  fxtest::waitUntil([&] { return !entry.lbledtHoldInfo->Text().empty(); }, 2000);
  sim_->PushQuoteStep();
  Save(*form_, "vip-01-price-page.png");
  Save(*prices.FLevelPrice->pnlLevelPrice, "vip-02-depth-frame.png");

  // Each trade page the trader sees, after its query.
  vip::TTradeTables& tables = form_->Tables();
  QTabWidget* pages = tables.pgcTrade();
  struct Stop {
    int page;
    const char* picture;
    const char* grid;  // waits for its first cell, when given
  } stops[] = {{vip::tpEntrust, "vip-11-orders-page.png", nullptr},
               {vip::tpQueryEntrust, "vip-12-order-query.png", "AdvGridQueryEntrust"},
               {vip::tpQueryBusiness, "vip-13-fills.png", "AdvGridQueryBusin"},
               {vip::tpQueryFund, "vip-14-fund.png", "AdvGridQueryFund"},
               {vip::tpQueryHold, "vip-15-positions.png", "AdvGridQueryHold"},
               {vip::tpPreEntrust, "vip-16-pre-orders.png", nullptr},
               {vip::tpQueryCurrent, "vip-17-account-flows.png", nullptr},
               {vip::tpBankReq, "vip-18-bank-transfers.png", nullptr},
               {vip::tpQueryBill, "vip-19-bill-page.png", nullptr}};
  for (const Stop& s : stops) {
    if (!pages->isTabVisible(s.page)) continue;
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(s.page).center());
    EXPECT_EQ(tables.ActiveTradePage(), s.page);
    if (s.grid) fxtest::waitUntil([&] { return !tables.Grid(s.grid)->cell(1, 1).empty(); }, 2000);
    Save(*form_, s.picture);
  }
}

}  // namespace
}  // namespace viptest
