// The VIP window's account services against fxsim, by the trader's clicks:
// the settlement bill asked for on its page, saved and confirmed; a
// bank-to-futures transfer typed on the bank page; the history window opened
// from its menu.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "VipWindowFixture.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/login/uSelfComponent.h"
#include "mainwindow/account/uBillPage.h"
#include "platform/ui/StringGrid.h"
#include "support/DemoScenario.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

class VipAccountE2E : public VipWindowE2E {
 protected:
  void LogInActive() {
    LogIn();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  // A click on a tab of the trade pages.
  void ShowTradePage(int page) {
    QTabBar* tabs = form_->Tables().pgcTrade()->tabBar();
    QTest::qWait(300);  // the pages refuse a second query within 250 ms
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    ASSERT_EQ(form_->Tables().ActiveTradePage(), page);
  }
  std::string Status() const { return form_->StatusText().toStdString(); }
};

TEST_F(VipAccountE2E, BillIsAskedForOnItsPageSavedAndConfirmed) {
  LogInActive();
  ShowTradePage(vip::tpQueryBill);
  fxdesk::TBillPage& bill = form_->Account().BillPage();
  ASSERT_TRUE(bill.isVisible());
  QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Status() == vip::kBillQueryDoneText; }, 8000)) << Status();
  EXPECT_GE(sim_->Requests(vip::FN_QUERY_SETTLEMENT_BILL).size(), 1u);
  const auto billFile = dir_ / kVipAccount / "bill.prn";
  ASSERT_TRUE(std::filesystem::exists(billFile));
  EXPECT_GT(bill.mmoBillReport->blockCount(), 10);

  // Saved where the save dialog points, byte for byte.
  bill.dlgSaveBill = [&](QWidget*, const std::filesystem::path&) { return dir_ / "saved.txt"; };
  QTest::mouseClick(bill.btnSaveAs, Qt::LeftButton);
  EXPECT_EQ(fxdesk::testing::readBytes(dir_ / "saved.txt"), fxdesk::testing::readBytes(billFile));
  QTest::mouseClick(bill.btnConfirmBill, Qt::LeftButton);
  const auto confirm = sim_->WaitForRequest(vip::FN_CONFIRM_BILL, 5s);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->ValueOr("fund_account"), kVipAccount);
}

TEST_F(VipAccountE2E, TransferTypedOnTheBankPageReachesTheBackEnd) {
  LogInActive();
  const fxsim::SimAccount account = *fxtest::DemoScenario().FindAccount(kVipAccount);
  ShowTradePage(vip::tpBankReq);
  vip::TBankPanel& bank = form_->Account().BankPanel();
  ASSERT_TRUE(bank.isVisible());
  // The page asks for the transfer accounts and the transfer list.
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000)) << Status();
  EXPECT_FALSE(sim_->Requests(vip::FN_QUERY_TRANSFER_REQUESTS).empty());
  ASSERT_EQ(bank.cbbBankBusiFlag->currentIndex(), 0);  // bank to futures

  QTest::keyClicks(bank.edtZzBalance, "100");
  QTest::keyClicks(bank.edtZzConfirmBalance, "100");
  QTest::keyClicks(bank.FFundPassEdit, QString::fromStdString(account.fundPassword));
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  const auto sent = sim_->WaitForRequest(vip::FN_REQUEST_TRANSFER, 5s);
  ASSERT_TRUE(sent) << Status();
  EXPECT_EQ(sent->ValueOr("occur_balance"), "100.00");
  EXPECT_EQ(sent->ValueOr("transfer_direction"), "1");
  // The answer refreshes the page: the transfer list shows the transfer.
  platform::ui::StringGrid& list = *form_->Tables().Grid(vip::TTradeGrid::AdvGridBankReq);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        for (int row = 1; row < list.rowCount(); ++row)
          for (int col = 0; col < list.colCount(); ++col)
            if (list.cell(col, row).starts_with("100")) return true;
        return false;
      },
      5000))
      << Status();
  // Nothing of the password stays on the page.
  EXPECT_TRUE(bank.FFundPassEdit->Value().empty());
}

TEST_F(VipAccountE2E, HistoryMenuOpensTheHistoryWindowWhichAsksForOrders) {
  LogInActive();
  QAction* item = form_->Shell().MainMenu().Item("mniNQueryHisData");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isVisible());
  bool asked = false;
  modals_.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<fxdesk::TfrmQueryHisdata&>(d);
    window.show();
    QTest::mouseClick(window.btnQryHisEntrust, Qt::LeftButton);
    asked = sim_->WaitForRequest(vip::FN_QUERY_HISTORY_ENTRUSTS, 5s).has_value();
    return static_cast<int>(QDialog::Rejected);
  });
  item->trigger();
  EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace viptest
