// The main window's views connected to one another, as a trader uses them
// against fxsim: an order cancelled with Delete on its row, a position row
// double-clicked into the entry to close it, the account pages inside the
// trade pages and the menu items that open their windows.

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include "dialogs/info/ufrmLogView.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "e2e/HeldOrdersAnswer.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

std::string CellOf(const StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

class WiringViewsE2E : public MainWindowE2E {
 protected:
  void LogIn() { LogInToMainWindow(true); }
  TTradeTables& Tables() { return form_->Tables(); }
  StringGrid& Grid(const char* name) { return *Tables().Grid(name); }

  // A buy below the market, typed into the entry: reported, never filled.
  // Its order number, once its row on the pending orders shows it reported.
  std::string PlaceRestingOrder(const StringGrid& orders) {
    TypeOrder("cu2601", "1", "1 开仓", "80000", 1);
    EXPECT_TRUE(fxtest::waitUntil(
        [&] {
          fxsim::MatchSimOrders(*sim_);
          return CellOf(orders, "Status", 1) == "已报";
        },
        5000))
        << CellOf(orders, "Status", 1);
    return CellOf(orders, "EntrustNo", 1);
  }
  // Delete on the first row, as a trader presses it in the grid, and "是" in
  // the box that asks.
  void CancelWithDelete(StringGrid& orders, const std::string& no) {
    ClickCell(orders, 1, 0);
    boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
    QTest::keyClick(orders.view(), Qt::Key_Delete);
  }
};

TEST_F(WiringViewsE2E, DeleteOnAnOrderRowCancelsItAndTheRowFollows) {
  LogIn();
  StringGrid& orders = Grid("AdvGridEntrust");
  const std::string no = PlaceRestingOrder(orders);
  ASSERT_FALSE(HasFailure());

  CancelWithDelete(orders, no);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !sim_->Requests(FN_WITHDRAW_ENTRUST).empty(); }, 5000))
      << boxes_.count() << " " << (boxes_.count() ? boxes_.last().text : std::string()) << " status "
      << CellOf(orders, "Status", 1) << " row " << orders.row();
  EXPECT_EQ(sim_->Requests(FN_WITHDRAW_ENTRUST)[0].ValueOr("entrust_no"), no);

  // The exchange confirms; the row shows the cancel.
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        return CellOf(orders, "Status", 1) == "已撤";
      },
      5000))
      << CellOf(orders, "Status", 1);
  EXPECT_EQ(CellOf(orders, "EntrustNo", 1), no);
}

TEST_F(WiringViewsE2E, ACancelConfirmedWhileTheOrdersAnswerIsOnItsWayStaysCancelled) {
  // A slow back end: it takes its picture of the orders, then holds the
  // answer while it reports the confirmed cancel. The answer is older than
  // the report and must not take it back.
  LogIn();
  StringGrid& orders = Grid("AdvGridEntrust");
  const std::string no = PlaceRestingOrder(orders);
  ASSERT_FALSE(HasFailure());

  fxtest::HeldAnswers held(*sim_, fxsim::Edition::Desk, FN_QUERY_ENTRUSTS);
  // The fund asked after the reports would take the status line from the
  // orders answer: it waits until the end.
  fxtest::HeldAnswers fund(*sim_, fxsim::Edition::Desk, FN_QUERY_FUND);
  CancelWithDelete(orders, no);
  fxtest::ConfirmCancelBeforeHeldAnswer(*sim_, held, *form_, orders, no);
}

TEST_F(WiringViewsE2E, DoubleClickOnAPositionSetsTheEntryToCloseIt) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 3, 87000);
  LogIn();
  PressKey(Qt::Key_F8);
  StringGrid& holds = Grid("AdvGridQueryHold");
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(holds, "ContractCode", 1) == "cu2601"; }, 5000));
  // The hands column picks how many to close.
  DoubleClickCell(holds, 1, holds.columnByName("TotalEnable"));

  TEntryPanel& entry = *form_->Entry();
  EXPECT_TRUE(fxtest::waitUntil([&] { return entry.cbbEntrustCode->currentText() == "cu2601"; }, 2000))
      << entry.cbbEntrustCode->currentText().toStdString();
  EXPECT_EQ(entry.cbbEntrustBS->currentIndex(), 1);  // a long position closes with a sell
  EXPECT_EQ(entry.edtEntrustAmount->text().toStdString(), CellOf(holds, "TotalEnable", 1));
}

TEST_F(WiringViewsE2E, AccountPagesSitInTheTradePagesAndTheMenuOpensWindows) {
  LogIn();
  TAccountPages& account = form_->Account();
  EXPECT_TRUE(Tables().Page("tsQueryBill")->isAncestorOf(&account.BillPage()));
  EXPECT_TRUE(Tables().Page("tsBankReq")->isAncestorOf(&account.BankPanel()));
  StringGrid* bankGrid = Tables().Grid(TTradeGrid::AdvGridBankReq);
  ASSERT_NE(bankGrid, nullptr);
  EXPECT_TRUE(account.BankPanel().pnlBankGrid->isAncestorOf(bankGrid));
  ClickTab(Tables().pgcTrade(), tpQueryBill);
  EXPECT_TRUE(account.BillPage().isVisible());

  TMainMenu& menu = form_->Shell().MainMenu();
  const auto open = menu.UnconnectedItems();
  for (const char* item :
       {"NShowCodeBailInfo", "mniNQueryHisData", "mniNPreService", "mniNEntrustLog", "NShowSysMsg"})
    EXPECT_EQ(std::count(open.begin(), open.end(), item), 0) << item;
  ChooseMenuItem("NShowSysMsg");
  auto* sysMsg = form_->findChild<TfrmSysMsg*>();
  ASSERT_NE(sysMsg, nullptr);
  EXPECT_TRUE(sysMsg->isVisible());

  // The order log opens in one window however often it is chosen.
  ChooseMenuItem("mniNEntrustLog");
  ChooseMenuItem("mniNEntrustLog");
  const auto logs = form_->findChildren<TfrmLogView*>();
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(logs.front()->isVisible());
}

}  // namespace
}  // namespace fxdesk
