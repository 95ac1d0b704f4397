// The post-login steps of the VIP window that talk to the trader, as the
// back end and the log-in server ask for them: the certificate PIN of an
// account that needs its USB key (step 100), the settlement bill that awaits
// confirmation (steps 1521 and 102) and the notice of a newer client version
// (step 104).

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <mutex>

#include "VipWindowFixture.h"
#include "certlink/uICertlink.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmWaitting.h"
#include "mainwindow/startup/uStepQueue.h"
#include "support/TraderHands.h"
#include "support/UsbKeyFiles.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

class VipLoginStepsE2E : public VipWindowE2E {
 protected:
  // The VIP account as the back end keeps it.
  template <class Change>
  void ChangeAccount(Change change) {
    std::lock_guard lock(sim_->StateMutex());
    change(*sim_->GetScenario().FindAccount(kVipAccount));
  }
  std::string ClientName() {
    std::lock_guard lock(sim_->StateMutex());
    return sim_->GetScenario().FindAccount(kVipAccount)->clientName;
  }
  // A USB key of the account's owner with the PIN, and the certificate
  // library beside the program.
  void InstallUsbKey(const char* pin) {
    keys_ = std::make_unique<fxtest::UsbKeyFiles>(dir_);
    for (const char* f : {kCertlinkFileName, kSafeEngineFileName})
      std::filesystem::copy_file(std::filesystem::path(FXTEST_MODULE_DIR) / f, dir_ / f);
    keys_->WriteEngineIni(dir_, keys_->MakeKey("good", ClientName(), 400L * 24 * 3600, pin));
  }
  // The certificate dialog of step 100 answered: the PIN typed and 确定
  // pressed, or 取消.
  void AnswerThePinDialog(const char* pin, std::string* askedFor = nullptr) {
    modals_.answerWith([pin, askedFor](QDialog& d) {
      auto& ca = dynamic_cast<fxdesk::TfrmCA&>(d);
      ca.show();
      if (askedFor) *askedFor = ca.FundAccount + "/" + ca.ClientName;
      if (pin == nullptr) {
        QTest::mouseClick(ca.btnCancel, Qt::LeftButton);
      } else {
        QTest::keyClicks(ca.edtPass, pin);
        QTest::mouseClick(ca.btnOK, Qt::LeftButton);
      }
      fxtest::waitUntil([&] { return ca.result() != 0 || !ca.isVisible(); }, 8000);
      ca.hide();
      return ca.result();
    });
  }
  std::unique_ptr<fxtest::UsbKeyFiles> keys_;
  // The window of the bill while it shows.
  static fxdesk::TfrmQueryBill* ShownBillWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* bill = dynamic_cast<fxdesk::TfrmQueryBill*>(w); bill && bill->isVisible()) return bill;
    return nullptr;
  }
};

// An account that needs its certificate is asked for the PIN once the
// account folder exists; the PIN then lets a transfer pass the certificate
// check on the bank page.
TEST_F(VipLoginStepsE2E, ACertificateAccountGivesItsPinAtLogInAndTransfersWithIt) {
  ChangeAccount([](fxsim::SimAccount& a) { a.clientRights = "578M"; });
  InstallUsbKey("1234");
  std::string askedFor;
  LogIn([&] { AnswerThePinDialog("1234", &askedFor); });
  EXPECT_EQ(askedFor, std::string(kVipAccount) + "/" + ClientName());
  EXPECT_TRUE(modals_.wasShown("TfrmCA"));
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(::DecryptText(form_->Operator().CertPin), "1234");

  Activate(*form_);
  Key(Qt::Key_F10);
  ASSERT_EQ(Tables().ActiveTradePage(), vip::tpBankReq);
  vip::TBankPanel& bank = form_->Account().BankPanel();
  ASSERT_TRUE(fxtest::waitUntil([&] { return bank.cbbBankID->count() > 0; }, 5000));
  fxtest::TypeInto(bank.edtZzBalance, "100");
  fxtest::TypeInto(bank.edtZzConfirmBalance, "100");
  QTest::keyClicks(bank.FFundPassEdit,
                   QString::fromStdString(fxtest::DemoScenario().FindAccount(kVipAccount)->fundPassword));
  QTest::mouseClick(bank.btnBankReq, Qt::LeftButton);
  const auto sent = sim_->WaitForRequest(vip::FN_REQUEST_TRANSFER, 5s);
  ASSERT_TRUE(sent) << form_->StatusText().toStdString();
  EXPECT_EQ(sent->ValueOr("occur_balance"), "100.00");
}

// 取消 in the PIN dialog ends the program: no step after 100 runs.
TEST_F(VipLoginStepsE2E, ThePinDialogCancelledEndsTheProgram) {
  ChangeAccount([](fxsim::SimAccount& a) { a.clientRights = "578M"; });
  InstallUsbKey("1234");
  StartProgram([&] { AnswerThePinDialog(nullptr); });
  // The window is never shown: the program has ended once the dialog was
  // answered and no step is left.
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return modals_.wasShown("TfrmCA") && form_->Steps().Remaining() == 0; }, 15000))
      << "stuck at step " << form_->Steps().CurrentStep();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_TRUE(sim_->Requests(vip::FN_QUERY_IDENTITY_INFO).empty());
  EXPECT_TRUE(sim_->Requests(vip::FN_QUERY_TRADE_ACCOUNTS).empty());
}

// The day's bill awaits confirmation: it is asked for page by page and shown
// before the window opens; confirmed, the steps go on.
TEST_F(VipLoginStepsE2E, ABillAwaitingConfirmationIsShownBeforeTheWindowAndConfirmed) {
  ChangeAccount([](fxsim::SimAccount& a) { a.billToConfirm = true; });
  StartProgram();
  fxdesk::TfrmQueryBill* bill = nullptr;
  ASSERT_TRUE(fxtest::waitUntil([&] { return (bill = ShownBillWindow()) != nullptr; }, 30000))
      << "stuck at step " << form_->Steps().CurrentStep();
  EXPECT_FALSE(sim_->Requests(vip::FN_QUERY_SETTLEMENT_BILL).empty());
  EXPECT_FALSE(form_->isVisible());  // the window opens at step 103
  EXPECT_GT(bill->mmoBillReport->blockCount(), 10);
  EXPECT_NE(bill->mmoBillReport->toPlainText().indexOf(QString::fromUtf8(kVipAccount)), -1);
  QTest::mouseClick(bill->btnConfirm, Qt::LeftButton);
  const auto confirm = sim_->WaitForRequest(vip::FN_CONFIRM_BILL, 5s);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->ValueOr("fund_account"), kVipAccount);
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  EXPECT_TRUE(form_->isVisible());
  EXPECT_FALSE(sim_->Requests(vip::FN_QUERY_CONTRACT_MARGINS).empty());
}

// The bill awaits confirmation and the back end takes longer than the step
// wait to make it: the steps wait for it, the wait window says what it waits
// for, the bill window then shows the bill, and the later steps run once, in
// their order, after the trader closes it.
TEST_F(VipLoginStepsE2E, ABillSlowerThanTheStepWaitIsWaitedForAndShown) {
  ChangeAccount([](fxsim::SimAccount& a) { a.billToConfirm = true; });
  {
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().billDelayMs = fxdesk::kDefaultStepWaitMs + 5000;
  }
  StartProgram();
  vip::TLoginSteps& steps = form_->Steps();
  const QString waitingForBill = QString::fromUtf8("正在等待『查询帐单』应答...");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return steps.WaitWindow() && steps.WaitWindow()->lbl1->text() == waitingForBill; },
      fxdesk::kDefaultStepWaitMs + 10000))
      << "stuck at step " << steps.CurrentStep();
  EXPECT_EQ(steps.CurrentStep(), 1521);
  EXPECT_TRUE(steps.WaitWindow()->isVisible());

  fxdesk::TfrmQueryBill* bill = nullptr;
  // The wait names the bill from the moment it is asked: the bill is the
  // step wait and more away.
  ASSERT_TRUE(fxtest::waitUntil([&] { return (bill = ShownBillWindow()) != nullptr; },
                                fxdesk::kDefaultStepWaitMs + 20000))
      << "stuck at step " << steps.CurrentStep();
  EXPECT_EQ(steps.CurrentStep(), 102);
  EXPECT_FALSE(steps.WaitWindow()->isVisible());
  EXPECT_FALSE(form_->isVisible());
  const QString text = bill->mmoBillReport->toPlainText();
  EXPECT_NE(text.indexOf(QString::fromUtf8(kVipAccount)), -1) << text.toStdString();
  EXPECT_EQ(text.indexOf(QString::fromUtf8("帐单自动查询未能成功返回")), -1) << text.toStdString();

  QTest::mouseClick(bill->btnConfirm, Qt::LeftButton);
  ASSERT_TRUE(sim_->WaitForRequest(vip::FN_CONFIRM_BILL, 5s));
  ASSERT_TRUE(RunSteps()) << "stuck at step " << steps.CurrentStep();
  EXPECT_EQ(steps.Started(), vip::LoginStepCodes());
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(form_->StatusText().indexOf(QString::fromUtf8("应答超时")), -1)
      << form_->StatusText().toStdString();
}

// The log-in server tells of a newer version (upgrade mode 0): the last step
// says so in a box, and the window stays.
TEST_F(VipLoginStepsE2E, ANewerVersionIsToldAtTheLastStep) {
  RestartLoginServer({{11, "0;1.0.0.0;9.9.9999.9999"}});
  boxes_.expect("客户端程序已有最新版本发布，请及时升级程序！", platform::ui::MsgResult::Ok);
  LogIn();
  ASSERT_TRUE(fxtest::waitUntil([&] {
    for (const auto& b : boxes_.shown())
      if (b.text == "客户端程序已有最新版本发布，请及时升级程序！") return true;
    return false;
  }));
  EXPECT_EQ(boxes_.last().caption, "系统提示");
  EXPECT_EQ(boxes_.unusedAnswers(), 0u);
  boxes_.clear();  // the notice was expected
  EXPECT_TRUE(form_->isVisible());
}

}  // namespace
}  // namespace viptest
