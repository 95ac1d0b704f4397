// The GUI tour of the VIP window: the trading window with the prices of an
// exchange page, the depth frame, each trade page after an order of the
// account filled, and the amend, reverse-open and lock dialogs opened from
// the trade pages, offscreen, each saved as a PNG. ./run.sh runs it without a
// display with FXDESK_TOUR_OUT set to its out/ folder; under ctest the
// pictures go to a scratch folder.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>

#include "OrderElsewhere.h"
#include "VipWindowFixture.h"
#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "platform/ui/StringGrid.h"
#include "support/TourPictures.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

class VipGuiTour : public VipWindowE2E {
 protected:
  void Save(QWidget& w, const char* name) { fxtest::SaveTourPicture(w, fxtest::TourOutDir(dir_), name); }
  // The centre of a data cell as it shows.
  static QPoint CellCenter(const StringGrid& grid, int row, int col) {
    QAbstractItemModel* model = grid.view()->model();
    return grid.view()->visualRect(model->index(grid.displayPosition(row) - grid.fixedRows(), col)).center();
  }
  // A trade page by a click on its tab; its grid once its first row came.
  StringGrid& ShowPage(int page, const char* grid) {
    QTabWidget* pages = form_->Tables().pgcTrade();
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
    StringGrid& g = *form_->Tables().Grid(grid);
    EXPECT_TRUE(fxtest::waitUntil([&] { return !g.cell(0, 1).empty(); }, 5000));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, CellCenter(g, 1, 0));
    return g;
  }
  // The dialog saved as it shows, then left with its cancel button.
  template <class Dialog>
  void SaveAndCancel(const char* picture, std::function<void(Dialog&)> fill = {}) {
    modals_.answerWith([this, picture, fill](QDialog& d) {
      auto& dlg = dynamic_cast<Dialog&>(d);
      dlg.show();
      if (fill) fill(dlg);
      Save(dlg, picture);
      QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
      dlg.hide();
      return dlg.result();
    });
  }
};

TEST_F(VipGuiTour, TradingWindow) {
  LogIn();
  form_->resize(1024, 720);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));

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

TEST_F(VipGuiTour, OrderActionDialogs) {
  // Copper held long (three lots of an earlier day, two of today) and short,
  // and a sugar buy below the market still working.
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", 3, 86000, false);
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", 2, 86000, true);
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "2", "0", 2, 86000, false);
  const std::string no = std::to_string(PlaceOrderElsewhere(*sim_, 5400, 2, kVipF1TradingCode));
  LogIn();
  form_->resize(1024, 720);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));

  // "=" on the order: the amend dialog once the contract check brought the
  // limits.
  StringGrid& orders = ShowPage(vip::tpQueryEntrust, "AdvGridQueryEntrust");
  SaveAndCancel<fxdesk::TfrmModiPrice>("vip-21-amend.png", [](fxdesk::TfrmModiPrice& dlg) {
    fxtest::waitUntil([&] { return dlg.FLimitsKnown; }, 5000);
  });
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  QTest::keyClick(orders.view(), Qt::Key_Equal);
  EXPECT_TRUE(modals_.wasShown("TfrmModiPrice"));
  boxes_.clear();

  // "反向开仓" and "锁仓" on the copper long row.
  StringGrid& holds = ShowPage(vip::tpQueryHold, "AdvGridQueryHold");
  QMenu* menu = form_->Tables().TradeMenu();
  SaveAndCancel<fxdesk::TfrmHoldDone>("vip-22-reverse-open.png");
  menu->findChild<QAction*>(QStringLiteral("mniNDropOpen"))->trigger();
  EXPECT_TRUE(modals_.wasShown("TfrmHoldDone"));
  QTest::mouseClick(holds.view()->viewport(), Qt::LeftButton, {}, CellCenter(holds, 1, 0));
  SaveAndCancel<fxdesk::TfrmLockHold>("vip-23-lock.png", [](fxdesk::TfrmLockHold& dlg) {
    // The holdings come; a double click on the buy column proposes the lock.
    StringGrid& g = *dlg.AdvGrid_LockHold;
    fxtest::waitUntil([&] { return !g.cell(0, 1).empty(); }, 5000);
    const QPoint at = CellCenter(g, 1, g.columnByName("BHoldAmount"));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, at);
    fxtest::waitUntil([&] { return !dlg.edtEntrustPrice->text().isEmpty(); }, 5000);
  });
  menu->findChild<QAction*>(QStringLiteral("mniNLockHold"))->trigger();
  EXPECT_TRUE(modals_.wasShown("TfrmLockHold"));
}

}  // namespace
}  // namespace viptest
