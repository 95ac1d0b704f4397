// The VIP window's account services against fxsim, by the trader's clicks:
// the settlement bill asked for on its page, saved and confirmed; a
// bank-to-futures transfer typed on the bank page, whose answer brings the
// transfer list and the transferable amount up to date; the history window opened
// from its menu; a booking made and cancelled; the trade password changed,
// after which the lock screen opens with the new one.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <mutex>

#include "VipWindowFixture.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uBillPage.h"
#include "platform/core/IniFile.h"
#include "platform/ui/StringGrid.h"
#include "support/DemoScenario.h"
#include "support/ModalWatch.h"
#include "support/TraderHands.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

class VipAccountE2E : public VipWindowE2E {
 protected:
  // A click on a tab of the trade pages.
  void ShowTradePage(int page) {
    QTabBar* tabs = form_->Tables().pgcTrade()->tabBar();
    QTest::qWait(300);  // the pages refuse a second query within 250 ms
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    ASSERT_EQ(form_->Tables().ActiveTradePage(), page);
  }
  std::string Status() const { return form_->StatusText().toStdString(); }
  // The boxes shown so far are exactly these (each answered as scripted);
  // they are then forgotten, so that the fixture's end sees no box.
  void ExpectBoxesShown(const std::vector<std::string>& texts) {
    std::vector<std::string> shown;
    for (const auto& b : boxes_.shown())
      if (b.text != kSmallScreenNotice) shown.push_back(b.text);
    EXPECT_EQ(shown, texts);
    EXPECT_EQ(boxes_.unusedAnswers(), 0u);
    boxes_.clear();
  }
  bool BoxShown(const std::string& text) {
    return fxtest::waitUntil(
        [&] {
          for (const auto& b : boxes_.shown())
            if (b.text == text) return true;
          return false;
        },
        8000);
  }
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
  fxtest::WhenModalOpens save(fxtest::SaveAs((dir_ / "saved.txt").string(), nullptr));
  QTest::mouseClick(bill.btnSaveAs, Qt::LeftButton);
  EXPECT_TRUE(save.Ran());
  EXPECT_EQ(fxdesk::testing::readBytes(dir_ / "saved.txt"), fxdesk::testing::readBytes(billFile));
  QTest::mouseClick(bill.btnConfirmBill, Qt::LeftButton);
  const auto confirm = sim_->WaitForRequest(vip::FN_CONFIRM_BILL, 5s);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->ValueOr("fund_account"), kVipAccount);
}

TEST_F(VipAccountE2E, TransferTypedOnTheBankPageReachesTheBackEndAndThePageFollowsIt) {
  LogInActive();
  const fxsim::SimAccount account = *fxtest::DemoScenario().FindAccount(kVipAccount);
  ShowTradePage(vip::tpBankReq);
  vip::TBankPanel& bank = form_->Account().BankPanel();
  ASSERT_TRUE(bank.isVisible());
  // The page asks for the transfer accounts, then the fund (可转资金), and
  // the transfer list.
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000)) << Status();
  ASSERT_TRUE(fxtest::waitUntil([&] { return !bank.edtCanDrawMoney->text().isEmpty(); }, 5000)) << Status();
  const double before = bank.edtCanDrawMoney->text().toDouble();
  // The list's request goes out on its own: the accounts' answer does not
  // say it has reached the back end.
  EXPECT_TRUE(sim_->WaitForRequest(vip::FN_QUERY_TRANSFER_REQUESTS, 5s)) << Status();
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
  // 可转资金 follows the money moved while the page stays in view, well
  // before the page's own refresh (every 15 seconds once a bank request went
  // out) could bring it.
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return std::abs(bank.edtCanDrawMoney->text().toDouble() - (before + 100)) < 0.005; }, 8000))
      << bank.edtCanDrawMoney->text().toStdString() << " after " << before << "; " << Status();
  EXPECT_EQ(form_->Tables().ActiveTradePage(), vip::tpBankReq);
  // Nothing of the password stays on the page.
  EXPECT_TRUE(bank.FFundPassEdit->Value().empty());
}

// The broker's site asks for the fund-password check (the fourth common
// field of the log-in server's reply, in force from the next start) and its
// installation gives the bank page a remark of its own: the bank page opens
// on the check, and the checked fund password gives the transfer inputs back.
TEST_F(VipAccountE2E, BankPageAsksForTheFundPasswordFirstWhenTheSiteSaysSo) {
  RestartLoginServer({{6, "0001"}});
  platform::IniFile(dir_ / "Client.ini").writeString("Param", "转帐提示信息", "单笔不超过5万^节假日暂停转帐");
  LogIn();
  form_.reset();
  LogInActive();
  const fxsim::SimAccount account = *fxtest::DemoScenario().FindAccount(kVipAccount);
  ShowTradePage(vip::tpBankReq);
  vip::TBankPanel& bank = form_->Account().BankPanel();
  EXPECT_EQ(bank.mmoZzRemark->toPlainText().toStdString(), "单笔不超过5万\n节假日暂停转帐");
  ASSERT_TRUE(bank.pnlBankReqCheckFundPass->isVisible());
  EXPECT_EQ(bank.pnlBankReqCheckFundPass->geometry(), bank.pnlBank->rect());
  EXPECT_FALSE(bank.FFundPassEdit->isVisible());
  EXPECT_FALSE(bank.FBankPassEdit->isVisible());

  QTest::keyClicks(bank.FCheckFundPassEdit, QString::fromStdString(account.fundPassword));
  QTest::mouseClick(bank.btnCheckFundPass, Qt::LeftButton);
  ASSERT_TRUE(sim_->WaitForRequest(vip::FN_CHECK_FUND_PASSWORD, 5s)) << Status();
  ASSERT_TRUE(fxtest::waitUntil([&] { return !bank.pnlBankReqCheckFundPass->isVisible(); }, 5000))
      << Status();
  EXPECT_TRUE(bank.FFundPassEdit->isVisible());
  EXPECT_TRUE(bank.FBankPassEdit->isVisible());
}

// Without the bank-transfer right ("7") the bank page is not offered: no
// tab, and F10 leaves the page where it was.
TEST_F(VipAccountE2E, BankPageIsNotOfferedWithoutTheBankRight) {
  {
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().FindAccount(kVipAccount)->clientRights = "58";
  }
  LogInActive();
  QTabWidget* pages = form_->Tables().pgcTrade();
  EXPECT_FALSE(pages->isTabVisible(vip::tpBankReq));
  EXPECT_TRUE(pages->isTabVisible(vip::tpQueryBill));
  const int before = form_->Tables().ActiveTradePage();
  Key(Qt::Key_F10);
  EXPECT_EQ(form_->Tables().ActiveTradePage(), before);
  EXPECT_FALSE(form_->Account().BankPanel().isVisible());
}

// "04 查银行余额" greys out the fund password; the query goes out without it,
// the back end answers it and lists it with the bank's balance in the
// transfer list the page asks for again.
TEST_F(VipAccountE2E, BankBalanceIsAskedForWithoutTheFundPasswordAndReadInTheTransferList) {
  LogInActive();
  ShowTradePage(vip::tpBankReq);
  vip::TBankPanel& bank = form_->Account().BankPanel();
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000)) << Status();
  fxtest::Choose(bank.cbbBankBusiFlag, "04");
  EXPECT_FALSE(bank.FFundPassEdit->isEnabled());
  EXPECT_FALSE(bank.edtZzBalance->isEnabled());
  QTest::keyClicks(bank.FBankPassEdit, "8888");
  const std::size_t listed = sim_->Requests(vip::FN_QUERY_TRANSFER_REQUESTS).size();
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  const auto sent = sim_->WaitForRequest(vip::FN_QUERY_BANK_BALANCE, 5s);
  ASSERT_TRUE(sent) << Status();
  EXPECT_EQ(sent->ValueOr("fund_password"), "");
  // Answered: the page lists the transfer requests again, and nothing failed.
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return sim_->Requests(vip::FN_QUERY_TRANSFER_REQUESTS).size() > listed; }, 5000))
      << Status();
  EXPECT_EQ(Status().find("失败"), std::string::npos) << Status();
  // The trader reads the balance in the list: the type and the amount.
  const platform::ui::StringGrid& list = *form_->Tables().Grid(vip::TTradeGrid::AdvGridBankReq);
  auto rows = [&] {
    std::vector<std::string> out;
    for (int row = 1; row < list.rowCount(); ++row)
      out.push_back(list.cell(list.columnByName("TransName"), row) + " " +
                    list.cell(list.columnByName("OccurBala"), row));
    return out;
  };
  EXPECT_TRUE(
      fxtest::waitUntil([&] { return rows() == std::vector<std::string>{"查银行余额 500000.00"}; }, 5000))
      << ::testing::PrintToString(rows()) << " " << Status();
}

TEST_F(VipAccountE2E, HistoryMenuOpensTheHistoryWindowWhichAsksForOrders) {
  LogInActive();
  bool asked = false;
  modals_.answerWith([&](QDialog& d) {
    auto& window = dynamic_cast<fxdesk::TfrmQueryHisdata&>(d);
    window.show();
    QTest::mouseClick(window.btnQryHisEntrust, Qt::LeftButton);
    asked = sim_->WaitForRequest(vip::FN_QUERY_HISTORY_ENTRUSTS, 5s).has_value();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniNQueryHisData");
  EXPECT_TRUE(asked);
}

// The booking window's cell as the trader reads it.
std::string Cell(const fxdesk::TfrmPreService& w, const char* column, int row) {
  const platform::ui::StringGrid& grid = *w.AdvGridPreService;
  return grid.cell(grid.columnByName(column), row);
}

TEST_F(VipAccountE2E, BookingIsMadeListedAndCancelledInTheBookingWindow) {
  LogInActive();
  modals_.answerWith([&](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmPreService&>(d);
    w.show();
    // 手工转帐 offers the futures side's bank accounts (1527).
    fxtest::PickItem(w.cbbFundPretype, 0);
    if (!fxtest::waitUntil([&] { return w.cbbFundPreBankList->count() > 0; }, 8000))
      return static_cast<int>(QDialog::Rejected);
    fxtest::PickItem(w.cbbFundPreBankList, 0);
    fxtest::TypeInto(w.edtBaspeakFundBalance, "5000");
    boxes_.expect("预约登记成功！", platform::ui::MsgResult::Ok);
    QTest::mouseClick(w.btnBtnBaspeakFundOk, Qt::LeftButton);
    EXPECT_TRUE(BoxShown("预约登记成功！"));
    // The success lists the bookings of the chosen days again (1525).
    EXPECT_TRUE(fxtest::waitUntil([&] { return !Cell(w, "SerialNo", 1).empty(); }, 8000));
    EXPECT_EQ(Cell(w, "OccurMoney", 1), "5000.00");

    fxtest::ClickCell(*w.AdvGridPreService, 1, 0);
    boxes_.expect("确实要废除本条预约记录吗", platform::ui::MsgResult::Yes);
    boxes_.expect("预约作废成功！", platform::ui::MsgResult::Ok);
    QTest::mouseClick(w.btnDropPreService, Qt::LeftButton);
    EXPECT_TRUE(BoxShown("预约作废成功！"));
    EXPECT_TRUE(fxtest::waitUntil([&] { return Cell(w, "Status", 1) == "已作废"; }, 8000))
        << Cell(w, "Status", 1);
    w.hide();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniNPreService");
  EXPECT_EQ(modals_.unusedAnswers(), 0u);
  ExpectBoxesShown({"预约登记成功！", "确实要废除本条预约记录吗，是否继续?", "预约作废成功！"});
  for (const std::int32_t fn : {vip::FN_QUERY_FUTURES_BANK_ACCOUNTS, vip::FN_REGISTER_APPOINTMENT,
                                vip::FN_QUERY_APPOINTMENTS, vip::FN_CANCEL_APPOINTMENT})
    EXPECT_FALSE(sim_->Requests(fn).empty()) << fn;
}

TEST_F(VipAccountE2E, PasswordChangedThenTheLockScreenOpensWithTheNewOne) {
  LogInActive();
  const std::string newPassword = "135790";
  modals_.answerWith([&](QDialog& d) {
    auto& w = dynamic_cast<fxdesk::TfrmChangePass&>(d);
    w.show();
    EXPECT_TRUE(w.rbTrade->isChecked());
    QTest::keyClicks(w.edtOld, kVipPassword);
    QTest::keyClicks(w.edtNew, QString::fromStdString(newPassword));
    QTest::keyClicks(w.edtConfirm, QString::fromStdString(newPassword));
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    return d.result();
  });
  boxes_.expect("密码修改成功！请牢记新密码！", platform::ui::MsgResult::Ok);
  ChooseMenuItem("NChangePass");
  const auto sent = sim_->WaitForRequest(vip::FN_CHANGE_PASSWORD, 5s);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->ValueOr("new_password"), newPassword);
  ASSERT_TRUE(BoxShown("密码修改成功！请牢记新密码！"));

  // The old password no longer unlocks; the new one does.
  int wrong = -1;
  modals_.answerWith([&](QDialog& d) {
    auto& lock = dynamic_cast<fxdesk::TfrmLock&>(d);
    lock.show();
    EXPECT_FALSE(form_->isVisible());
    if (lock.FPasswordEdit == nullptr) return static_cast<int>(QDialog::Rejected);
    QTest::keyClicks(lock.FPasswordEdit, kVipPassword);
    boxes_.expect("密码错误！", platform::ui::MsgResult::Ok);
    QTest::mouseClick(lock.btnOk, Qt::LeftButton);
    wrong = lock.WrongEntries();
    QTest::keyClicks(lock.FPasswordEdit, QString::fromStdString(newPassword));
    QTest::mouseClick(lock.btnOk, Qt::LeftButton);
    return d.result();
  });
  ChooseMenuItem("NLockScreen");
  EXPECT_EQ(wrong, 1);
  ExpectBoxesShown({"密码修改成功！请牢记新密码！", "密码错误！"});
  EXPECT_TRUE(form_->isVisible());
  // The session goes on with the new password.
  const std::size_t before = sim_->Requests(vip::FN_QUERY_FUND).size();
  ShowTradePage(vip::tpQueryFund);
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(vip::FN_QUERY_FUND).size() > before; }, 5000));
  EXPECT_EQ(sim_->Requests(vip::FN_QUERY_FUND).back().ValueOr("password"), newPassword);
}

}  // namespace
}  // namespace viptest
