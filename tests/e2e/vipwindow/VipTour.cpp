// The GUI tour of the VIP window: the window as it first opens, the trading
// window with the prices of an exchange page, the depth frame, the entry
// filled from a price, and each trade page after an order of the
// account filled; the windows its menus open (self-selected contracts, grid
// looks, bookings, password change, lock screen, messages, history, margins,
// the window without prices); the amend, reverse-open and lock dialogs
// opened from the trade pages; the order-entry settings page by page with
// the one-click defaults dialog, a stored pre-order and the mini order
// window; offscreen, each saved as a PNG.
// ./run.sh runs it without a display with FXDESK_TOUR_OUT set to its out/
// folder; under ctest the pictures go to a scratch folder.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "OrderElsewhere.h"
#include "VipQuickE2E.h"
#include "VipWindowFixture.h"
#include "dialogs/info/ufrmQueryBail.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "dialogs/orders/ufrmPreService.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "platform/ui/StringGrid.h"
#include "support/TourPictures.h"
#include "support/TraderHands.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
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
  // A dialog shown by the next modal run is saved as a picture and closed
  // after act has worked in it.
  void AnswerWithPicture(const char* picture, std::function<void(QDialog&)> act = {}) {
    modals_.answerWith([this, picture, act](QDialog& d) {
      d.show();
      if (act) act(d);
      Save(d, picture);
      d.hide();
      return static_cast<int>(QDialog::Rejected);
    });
  }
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
  form_->resize(1200, 760);

  // An order of the account, placed at another terminal with the account's
  // trading code, filled lot by lot.
  fxsim::SetSimFillChunk(*sim_, 1);
  PlaceOrderElsewhere(*sim_, 0, 2, kVipF1TradingCode);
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
  const QPoint ask = CellCenter(grid, 1, grid.columnByTag(vip::ptSellPrice1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ask);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, ask);
  vip::TOrderEntry& entry = form_->OrderEntry();
  fxtest::waitUntil([&] { return !entry.lbledtHoldInfo->Text().empty(); }, 2000);
  sim_->PushQuoteStep();
  // The frame and the row show the same market once the quote arrived.
  fxtest::waitUntil(
      [&] {
        return prices.FLevelPrice->CellText(1, vip::TFrameLevelPrice::kAskRow1) ==
                   grid.cell(grid.columnByTag(vip::ptSellPrice1), 1) &&
               prices.FLevelPrice->CellText(1, vip::TFrameLevelPrice::kLastRow) == grid.cell(priceCol, 1);
      },
      2000);
  Save(*form_, "vip-01-price-page.png");
  Save(*prices.FLevelPrice->pnlLevelPrice, "vip-02-depth-frame.png");

  // A buy far under the market, placed at another terminal: it rests on the
  // orders page.
  ASSERT_NE(PlaceOrderElsewhere(*sim_, 5400, 1, kVipF1TradingCode), 0);
  // Each trade page the trader sees, after its query.
  vip::TTradeTables& tables = form_->Tables();
  QTabWidget* pages = tables.pgcTrade();
  struct Stop {
    int page;
    const char* picture;
    const char* grid;  // waits for its first cell, when given
  } stops[] = {{vip::tpEntrust, "vip-11-orders-page.png", "AdvGridEntrust"},
               {vip::tpQueryEntrust, "vip-12-order-query.png", "AdvGridQueryEntrust"},
               {vip::tpQueryBusiness, "vip-13-fills.png", "AdvGridQueryBusin"},
               {vip::tpQueryFund, "vip-14-fund.png", "AdvGridQueryFund"},
               {vip::tpQueryHold, "vip-15-positions.png", "AdvGridQueryHold"},
               {vip::tpPreEntrust, "vip-16-pre-orders.png", nullptr},
               {vip::tpQueryCurrent, "vip-17-account-flows.png", "AdvGridQueryCurrent"},
               {vip::tpBankReq, "vip-18-bank-transfers.png", nullptr},
               {vip::tpQueryBill, "vip-19-bill-page.png", nullptr}};
  for (const Stop& s : stops) {
    if (!pages->isTabVisible(s.page)) continue;
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(s.page).center());
    EXPECT_EQ(tables.ActiveTradePage(), s.page);
    // The order of the other terminal shows after "F5刷新".
    if (s.page == vip::tpEntrust) QTest::mouseClick(tables.btnRefresh(), Qt::LeftButton);
    if (s.grid) fxtest::waitUntil([&] { return !tables.Grid(s.grid)->cell(1, 1).empty(); }, 2000);
    // Orders and fills name the trading code they went out with.
    if (s.page == vip::tpEntrust || s.page == vip::tpQueryBusiness) {
      StringGrid& g = *tables.Grid(s.grid);
      EXPECT_EQ(g.cell(g.columnByName("FutuAccount"), 1), kVipF1TradingCode) << s.picture;
    }
    if (s.page == vip::tpBankReq) {
      // The transfer accounts listed, the transfer type chosen.
      QComboBox* banks = form_->Account().BankPanel().cbbBankID;
      fxtest::waitUntil([&] { return banks->count() > 0; }, 5000);
    }
    if (s.page == vip::tpQueryBill) {
      // The day's bill asked for by its button.
      fxdesk::TBillPage& bill = form_->Account().BillPage();
      QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
      fxtest::waitUntil([&] { return bill.mmoBillReport->blockCount() > 10; }, 8000);
    }
    Save(*form_, s.picture);
  }
}

TEST_F(VipGuiTour, WindowsOfTheMenus) {
  LogIn();
  form_->resize(1200, 760);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));

  // 自选普通行情: Zhengzhou's first contract chosen.
  AnswerWithPicture("vip-21-self-select.png", [](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmSelfPriceSelect&>(d);
    if (w.lstAll->count() == 0) return;
    QTest::mouseClick(w.lstAll->viewport(), Qt::LeftButton, {},
                      w.lstAll->visualItemRect(w.lstAll->item(0)).center());
    QTest::mouseClick(w.btnToRight, Qt::LeftButton);
  });
  ChooseMenuItem("NSelfPriceSelect");

  // 外观自定义 of an exchange page's menu (with the rise and fall colours)
  // and of the orders grid's menu.
  vip::TPricePages& prices = form_->Prices();
  QTabBar* tabs = prices.pgcPrice->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vip::ppZZ).center());
  StringGrid& grid = prices.Grid(vip::ppZZ);
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid.rowCount() > 1; }));
  AnswerWithPicture("vip-22-price-grid-look.png");
  fxtest::RightClickCell(grid, 1, 0);
  EXPECT_TRUE(fxtest::ClickMenuItem(*prices.pmPriceConfig, prices.NStyleConfig));
  vip::TTradeTables& tables = form_->Tables();
  QTest::mouseClick(tables.pgcTrade()->tabBar(), Qt::LeftButton, {},
                    tables.pgcTrade()->tabBar()->tabRect(vip::tpEntrust).center());
  AnswerWithPicture("vip-23-order-grid-look.png");
  fxtest::RightClickCell(*tables.Grid("AdvGridEntrust"), 1, 0);
  QAction* look = tables.TradeMenu()->findChild<QAction*>(QStringLiteral("MenuStyleConfig"));
  EXPECT_TRUE(fxtest::ClickMenuItem(*tables.TradeMenu(), look));

  // 预约服务 with its bank accounts listed.
  AnswerWithPicture("vip-24-booking.png", [](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmPreService&>(d);
    fxtest::PickItem(w.cbbFundPretype, 0);
    if (fxtest::waitUntil([&] { return w.cbbFundPreBankList->count() > 0; }, 5000))
      fxtest::PickItem(w.cbbFundPreBankList, 0);
    fxtest::TypeInto(w.edtBaspeakFundBalance, "5000");
  });
  ChooseMenuItem("mniNPreService");

  // 修改密码 with the passwords typed (the strength shows).
  AnswerWithPicture("vip-25-password-change.png", [](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmChangePass&>(d);
    QTest::keyClicks(w.edtOld, kVipPassword);
    QTest::keyClicks(w.edtNew, "Ab13579");
    QTest::keyClicks(w.edtConfirm, "Ab13579");
  });
  ChooseMenuItem("NChangePass");

  // 锁屏, unlocked again.
  modals_.answerWith([this](QDialog& d) {
    auto& lock = dynamic_cast<fxdesk::TfrmLock&>(d);
    lock.show();
    Save(lock, "vip-26-lock-screen.png");
    if (lock.FPasswordEdit != nullptr) QTest::keyClicks(lock.FPasswordEdit, kVipPassword);
    QTest::mouseClick(lock.btnOk, Qt::LeftButton);
    return lock.result();
  });
  ChooseMenuItem("NLockScreen");
  ASSERT_TRUE(form_->isVisible());

  // 系统消息: the notice, the identity text and the last log-in.
  ChooseMenuItem("NShowSysMsg");
  fxdesk::TfrmSysMsg* messages = form_->Account().SysMsgWindow();
  ASSERT_NE(messages, nullptr);
  ASSERT_TRUE(messages->isVisible());
  EXPECT_FALSE(messages->mmoSys->toPlainText().isEmpty());  // the log-in's notice
  Save(*messages, "vip-27-message-window.png");
  QTest::mouseClick(messages->btnOK, Qt::LeftButton);

  // 历史查询 after its query.
  AnswerWithPicture("vip-28-history.png", [this](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmQueryHisdata&>(d);
    QTest::mouseClick(w.btnQryHisEntrust, Qt::LeftButton);
    sim_->WaitForRequest(vip::FN_QUERY_HISTORY_ENTRUSTS, 5s);
    fxtest::waitUntil([&] { return !w.AdvGridQueryHisEntrust->cell(1, 1).empty(); }, 3000);
  });
  ChooseMenuItem("mniNQueryHisData");
  EXPECT_EQ(modals_.unusedAnswers(), 0u);

  // 合约保证金信息 with the account's margin list.
  ChooseMenuItem("NShowCodeBailInfo");
  auto* margins = form_->findChild<fxdesk::TfrmQueryBail*>();
  ASSERT_NE(margins, nullptr);
  ASSERT_TRUE(margins->isVisible());
  Save(*margins, "vip-51-margin-window.png");
  QTest::mouseClick(margins->btnOK, Qt::LeftButton);

  // 显示行情 unticked: the window without its price panel.
  ChooseMenuItem("NShowPrice");
  ASSERT_FALSE(form_->Panels().pnlPrice->isVisible());
  Save(*form_, "vip-52-prices-hidden.png");
}

TEST_F(VipGuiTour, OrderActionDialogs) {
  // Copper held long (three lots of an earlier day, two of today) and short,
  // and a sugar buy below the market still working.
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", 3, 86000, false);
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "1", "0", 2, 86000, true);
  fxsim::AddSimPosition(*sim_, kVipAccount, "cu2701", "2", "0", 2, 86000, false);
  const std::string no = std::to_string(PlaceOrderElsewhere(*sim_, 5400, 2, kVipF1TradingCode));
  LogIn();
  form_->resize(1200, 760);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));

  // "=" on the order: the amend dialog once the contract check brought the
  // limits.
  StringGrid& orders = ShowPage(vip::tpQueryEntrust, "AdvGridQueryEntrust");
  SaveAndCancel<fxdesk::TfrmModiPrice>("vip-31-amend.png", [](fxdesk::TfrmModiPrice& dlg) {
    fxtest::waitUntil([&] { return dlg.FLimitsKnown; }, 5000);
  });
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  QTest::keyClick(orders.view(), Qt::Key_Equal);
  EXPECT_TRUE(modals_.wasShown("TfrmModiPrice"));
  boxes_.clear();

  // "反向开仓" and "锁仓" on the copper long row. The menu offers the items
  // of the grid with the focus, which a click gives only to the active
  // window: offscreen, the window is not made active again once a dialog
  // closed.
  fxtest::ActivateWindow(*form_);
  StringGrid& holds = ShowPage(vip::tpQueryHold, "AdvGridQueryHold");
  QMenu* menu = form_->Tables().TradeMenu();
  SaveAndCancel<fxdesk::TfrmHoldDone>("vip-32-reverse-open.png");
  EXPECT_TRUE(fxtest::ChooseCellMenuItem(holds, 1, 0, *menu,
                                         menu->findChild<QAction*>(QStringLiteral("mniNDropOpen"))));
  EXPECT_TRUE(modals_.wasShown("TfrmHoldDone"));
  fxtest::ActivateWindow(*form_);
  SaveAndCancel<fxdesk::TfrmLockHold>("vip-33-lock.png", [](fxdesk::TfrmLockHold& dlg) {
    // The holdings come; a double click on the buy column proposes the lock.
    StringGrid& g = *dlg.AdvGrid_LockHold;
    fxtest::waitUntil([&] { return !g.cell(0, 1).empty(); }, 5000);
    const QPoint at = CellCenter(g, 1, g.columnByName("BHoldAmount"));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, at);
    fxtest::waitUntil([&] { return !dlg.edtEntrustPrice->text().isEmpty(); }, 5000);
  });
  EXPECT_TRUE(fxtest::ChooseCellMenuItem(holds, 1, 0, *menu,
                                         menu->findChild<QAction*>(QStringLiteral("mniNLockHold"))));
  EXPECT_TRUE(modals_.wasShown("TfrmLockHold"));
}

TEST_F(VipGuiTour, OrderEntryWindows) {
  LogInActive();
  form_->resize(1200, 760);

  // "委托参数", page by page, with the defaults dialog of one contract.
  modals_.answerWith([&](QDialog& d) {
    auto* dialog = dynamic_cast<vip::TfrmEntrustConfig*>(&d);
    if (!dialog) return int(QDialog::Rejected);
    d.show();
    QTabBar* tabs = dialog->pgc1->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
      Save(d, ("vip-41-entry-settings-" + std::to_string(i + 1) + ".png").c_str());
    }
    // The one-click page in mode one, with a rule added.
    Choose(dialog->cbbQuickType, "1");
    AddModeOneRule(*dialog, {"3", "2", "4", Qt::Key_G});
    Save(d, "vip-41-entry-settings-4-mode-one.png");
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
      Save(defaults, "vip-42-one-click-defaults.png");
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
  TypeOrder(entry, "SR701", "5600", "2");
  QTest::mouseClick(form_->Entry().btnPreEntrust, Qt::LeftButton);
  Save(*form_, "vip-43-pre-orders.png");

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
    Save(d, "vip-44-mini-window.png");
    d.hide();
    return int(QDialog::Rejected);
  });
  ChooseMenuItem("mniMiniEntrust");
}

}  // namespace
}  // namespace viptest
