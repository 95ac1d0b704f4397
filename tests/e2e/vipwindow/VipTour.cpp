// The GUI tour of the VIP window: the trading window with the prices of an
// exchange page, the depth frame, and each trade page after an order of the
// account filled; the order-entry settings page by page with the one-click
// defaults dialog, a stored pre-order and the mini order window; offscreen,
// each saved as a PNG. ./run.sh runs it without a
// display with FXDESK_TOUR_OUT set to its out/ folder; under ctest the
// pictures go to a scratch folder.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "OrderElsewhere.h"
#include "VipQuickE2E.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "platform/ui/StringGrid.h"
#include "support/TourPictures.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/window/mini/ufrmMiniEntrust.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

class VipGuiTour : public VipQuickE2E {
 protected:
  void Save(QWidget& w, const char* name) { fxtest::SaveTourPicture(w, fxtest::TourOutDir(dir_), name); }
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

TEST_F(VipGuiTour, OrderEntryWindows) {
  // A rule of mode one from an earlier session.
  WriteAccountFile("QuickEntrustOption.xml",
                   "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<QuickEntrusrCfg version=\"1.0\">\r\n"
                   "  <enum hotkeys=\"G\" keyword=\"71\" action=\"3\" priceunit=\"2\" amounttype=\"2\" "
                   "amount=\"4\" needconfirm=\"0\"/>\r\n</QuickEntrusrCfg>\r\n");
  LogInActive();
  form_->resize(1024, 720);

  // "委托参数", page by page, with the defaults dialog of one contract.
  modals_.answerWith([&](QDialog& d) {
    auto* dialog = dynamic_cast<vip::TfrmEntrustConfig*>(&d);
    if (!dialog) return int(QDialog::Rejected);
    d.show();
    QTabBar* tabs = dialog->pgc1->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
      Save(d, ("vip-21-entry-settings-" + std::to_string(i + 1) + ".png").c_str());
    }
    // The one-click page in mode one, with its rules.
    Choose(dialog->cbbQuickType, "1");
    Save(d, "vip-21-entry-settings-4-mode-one.png");
    Choose(dialog->cbbQuickType, "2");
    modals_.answerWith([&](QDialog& defaults) {
      auto* set = dynamic_cast<fxdesk::TfrmQuickEntrustSet*>(&defaults);
      if (!set) return int(QDialog::Rejected);
      defaults.show();
      Activate(defaults);
      Type(set->edtCodeName, "SR701");
      Type(set->edtBuyAmount, "3");
      Type(set->edtSellAmount, "2");
      Type(set->edtBuyPricePoint, "2");
      QTest::keyClick(set->edtBuyPricePoint, Qt::Key_Tab);
      Save(defaults, "vip-22-one-click-defaults.png");
      defaults.hide();
      return int(QDialog::Rejected);
    });
    QTest::mouseClick(dialog->btnAdd, Qt::LeftButton);
    d.hide();
    return int(QDialog::Rejected);
  });
  form_->Shell().MainMenu().Click("NEntrustConfig");
  Activate(*form_);

  // A pre-order stored from the entry, on its page.
  vip::TOrderEntry& entry = form_->OrderEntry();
  TypeCode(entry, "SR701");
  Choose(entry.cbbEntrustBS, "1");
  Choose(entry.cbbEntrustKP, "1");
  Type(entry.edtEntrustPrice, "5600");
  Type(entry.edtEntrustAmount, "2");
  QTest::mouseClick(form_->Entry().btnPreEntrust, Qt::LeftButton);
  Save(*form_, "vip-23-pre-orders.png");

  // The mini order window with a contract checked.
  modals_.answerWith([&](QDialog& d) {
    auto* mini = dynamic_cast<vip::TfrmMiniEntrust*>(&d);
    if (!mini) return int(QDialog::Rejected);
    d.show();
    Activate(d);
    TypeCode(mini->Entry(), "SR701");
    Choose(mini->Entry().cbbEntrustBS, "1");
    Choose(mini->Entry().cbbEntrustKP, "1");
    Type(mini->Entry().edtEntrustPrice, "5600");
    Type(mini->Entry().edtEntrustAmount, "1");
    Save(d, "vip-24-mini-window.png");
    d.hide();
    return int(QDialog::Rejected);
  });
  form_->Shell().MainMenu().Click("mniMiniEntrust");
}

}  // namespace
}  // namespace viptest
