// The VIP log-in dialog offscreen against fxsim's log-in server and its VIP
// back end: the hidden log-in with the handed-over values, the paths on
// which the dialog becomes visible for the user, and a log-in by hand.
// Message boxes are answered by script and asserted.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "VipLoginTestHost.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmWaitting.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "support/DemoScenario.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/seam/uWindowMessages.h"
#include "vip/dialogs/login/ufrmLogin.h"

namespace vip {
namespace {

using namespace std::chrono_literals;

constexpr char kAccount[] = "80009001";
constexpr char kPassword[] = "123456";
constexpr char kCannotConnect[] = "由于网络或其他原因导致不能连接登录服务器,请更换其它站点重试！";
constexpr char kTradeTimeOut[] = "由于网络或其他原因导致不能连接交易服务器,请更换其它站点重试！";

class VipLoginDialog : public fxdesk::testing::TempDirTest {
 public:
  std::string LoginServerLine() const { return "模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port()); }

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    ASSERT_EQ(sim_.Start(), 0) << sim_.LastError();
    loginServer_ = std::make_unique<fxsim::LoginServer>(fxsim::LoginServerOptionsFor(sim_));
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    host_ = std::make_unique<viptest::TVipLoginHost>(Ini());
  }
  void TearDown() override {
    dialog_.reset();
    host_.reset();
    loginServer_->Stop();
    sim_.Stop();
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }

  std::filesystem::path Ini() const { return dir_ / "Client.ini"; }
  // The dialog as the main window makes it with the handed-over values,
  // shown: the hidden log-in starts.
  void OpenDialog(const std::vector<std::string>& serverLines, const char* password = kPassword,
                  bool confirmCode = false) {
    platform::IniFile ini(Ini());
    fxdesk::WriteServerLines(ini, serverLines);
    ini.writeString("Param", "UseConfirmCode", confirmCode ? "1" : "0");
    host_->LoadLoginServers();
    dialog_ = std::make_unique<TfrmLogin>(*host_);
    // The log-in server's reply is waited for long enough under any load;
    // the tests of a server that never answers shorten it themselves.
    dialog_->SetReplyWait(6000);
    dialog_->SetTimeOutTick(20);
    dialog_->SetHandOver(kAccount, password);
    dialog_->FillServerList();
    dialog_->SetConfigFile(Ini());
    boxes_.clear();  // the small-screen notice of the offscreen screen
    dialog_->show();
  }
  // Waits until the dialog ended or is shown to the user.
  bool Settled() {
    return fxtest::waitUntil([&] { return dialog_->result() != 0 || dialog_->ShownToUser(); }, 8000);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_.shown()) out.push_back(b.text);
    return out;
  }

  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  fxsim::FxSim sim_{fxtest::DemoScenario()};
  std::unique_ptr<fxsim::LoginServer> loginServer_;
  std::unique_ptr<viptest::TVipLoginHost> host_;
  std::unique_ptr<TfrmLogin> dialog_;
};

TEST_F(VipLoginDialog, TheHandedOverValuesLogInWithoutTheDialogEverShowing) {
  OpenDialog({LoginServerLine()});
  ASSERT_TRUE(Settled());
  EXPECT_EQ(dialog_->result(), fxdesk::mrOk);
  EXPECT_FALSE(dialog_->ShownToUser());
  // Nor is the wait window of the back-end log-in ever made.
  EXPECT_EQ(dialog_->WaitWindow(), nullptr);
  EXPECT_TRUE(BoxTexts().empty());
  ASSERT_TRUE(loginServer_->WaitForRequests(1, 1s));
  EXPECT_EQ(loginServer_->Requests().at(0), std::string("C01|") + kAccount + "|******|1.0.0.0|U");
  // The reply filled the main window's records; the password is kept
  // scrambled.
  EXPECT_EQ(SessionFundAccount(host_->session), kAccount);
  EXPECT_EQ(std::string(host_->session.Password, sizeof host_->session.Password).find(kPassword),
            std::string::npos);
  EXPECT_EQ(viptest::HeldPassword(host_->session.Password), kPassword);
  EXPECT_EQ(+host_->session.Window, dialog_->handle());
  EXPECT_EQ(host_->op.TradePort, sim_.TradePort());
  EXPECT_EQ(host_->op.PushPort, sim_.PushPort());
  EXPECT_EQ(host_->op.StationPrefix, "127.0.0.1");
  EXPECT_EQ(host_->op.FundAccount, kAccount);
  EXPECT_EQ(dialog_->edtFundAccount->text().toStdString(), kAccount);
  EXPECT_EQ(platform::IniFile(Ini()).readInteger("LoginServer", "index"), 1);
  // Nothing was drawn, dressed or polished for a screen the dialog never
  // reached.
  EXPECT_TRUE(dialog_->imgBG->pixmap().isNull());
  EXPECT_TRUE(dialog_->imgClose->pixmap().isNull());
  EXPECT_TRUE(dialog_->lstLoginServer->styleSheet().isEmpty());
  EXPECT_FALSE(dialog_->testAttribute(Qt::WA_WState_Polished));
  // The dialog keeps no password once it is done.
  EXPECT_EQ(fxdesk::loadScrambled(dialog_->LoginRecord().Password), "");
  // A second note of the same attempt does nothing.
  const int opens = host_->opens;
  platform::postMessage(dialog_->handle(), fxdesk::WM_LOGIN_SERVER_DONE, 0, 0);
  dispatcher_.processPending();
  EXPECT_EQ(host_->opens, opens);
}

TEST_F(VipLoginDialog, EachFailureOfTheHiddenLogInShowsTheDialogWithItsReason) {
  const struct {
    const char* name;
    std::function<std::vector<std::string>(VipLoginDialog&)> servers;
    bool silentBackEnd;
    const char* password;
    const char* box;
  } cases[] = {
      {"no server", [](VipLoginDialog&) { return std::vector<std::string>{}; }, false, kPassword,
       "找不到登录服务器信息，请重新安装客户端程序或联系服务提供商！"},
      {"refused connection", [](VipLoginDialog&) { return std::vector<std::string>{"死站点;127.0.0.1;1"}; },
       false, kPassword, kCannotConnect},
      {"silent back end", [](VipLoginDialog& t) { return std::vector<std::string>{t.LoginServerLine()}; },
       true, kPassword, kTradeTimeOut},
      {"wrong password", [](VipLoginDialog& t) { return std::vector<std::string>{t.LoginServerLine()}; },
       false, "654321", "交易密码错误！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_->backEndSilent = c.silentBackEnd;
    OpenDialog(c.servers(*this), c.password);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(
        fxtest::waitUntil([&] { return dialog_->btnLogin->isEnabled() && !BoxTexts().empty(); }, 8000));
    EXPECT_EQ(dialog_->result(), 0);
    EXPECT_TRUE(dialog_->ShownToUser());
    // The handed-over account stands in its box; the password is typed next.
    EXPECT_EQ(dialog_->focusWidget(), dialog_->PasswordEdit());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    // The hidden attempt showed no wait window, not even while the back
    // end was silent; the failure is told by the dialog and its box.
    EXPECT_EQ(dialog_->WaitWindow(), nullptr);
    dialog_.reset();
  }
}

// The hidden attempt draws nothing for the screen; the dialog the trader
// then sees is polished, has its background, close glyph, hand cursors,
// colours and list rows, and a verification code to type.
TEST_F(VipLoginDialog, TheDialogShownAfterAFailedHiddenLogInHasItsBackgroundAndCode) {
  OpenDialog({"死站点;127.0.0.1;1"}, kPassword, true);
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(dialog_->ShownToUser());
  EXPECT_TRUE(dialog_->testAttribute(Qt::WA_WState_Polished));
  EXPECT_FALSE(dialog_->imgBG->pixmap().isNull());
  EXPECT_FALSE(dialog_->imgClose->pixmap().isNull());
  EXPECT_EQ(dialog_->imgClose->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(dialog_->lblRefresh->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(dialog_->lblCaption->styleSheet().contains("white"));
  EXPECT_TRUE(dialog_->lstLoginServer->styleSheet().contains("height: 16px"));
  EXPECT_EQ(dialog_->VerifyCode().size(), 4u);
  EXPECT_FALSE(dialog_->imgPicPass->pixmap().isNull());
  EXPECT_TRUE(dialog_->edtPicPass->isVisibleTo(dialog_.get()));
}

TEST_F(VipLoginDialog, ARetryByHandSendsThePasswordTypedAndTheThirdFailureEndsTheDialog) {
  OpenDialog({LoginServerLine()}, "654321");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return dialog_->ShownToUser() && dialog_->btnLogin->isEnabled(); }, 8000));
  auto retry = [&](const char* account, const char* password) {
    const std::size_t before = boxes_.count();
    dialog_->edtFundAccount->setText(account);
    dialog_->PasswordEdit()->ClearValue();
    QTest::keyClicks(dialog_->PasswordEdit(), password);
    QTest::mouseClick(dialog_->btnLogin, Qt::LeftButton);
    return fxtest::waitUntil(
        [&] { return dialog_->result() != 0 || (dialog_->btnLogin->isEnabled() && boxes_.count() > before); },
        8000);
  };
  // An account with a letter is refused before anything is sent.
  const int opens = host_->opens;
  ASSERT_TRUE(retry("8000900x", kPassword));
  EXPECT_EQ(BoxTexts().back(), "用户帐号输入非法！");
  EXPECT_EQ(host_->opens, opens);
  // The typed password, not the handed-over one, goes out.
  ASSERT_TRUE(retry(kAccount, "111111"));
  EXPECT_EQ(BoxTexts().back(), "交易密码错误！");
  ASSERT_TRUE(retry(kAccount, "222222"));
  EXPECT_EQ(BoxTexts().back(), "登录错误次数已达3次,系统将自动退出！");
  EXPECT_EQ(dialog_->result(), fxdesk::mrCancel);
  EXPECT_EQ(host_->sentPasswords, (std::vector<std::string>{"654321", "111111", "222222"}));
}

// After a failed hidden log-in the trader mends the password by keys alone:
// Enter after it rests on 登录 (no picture code here), and Enter presses it.
TEST_F(VipLoginDialog, AFailedHiddenLogInCanBeCompletedByKeysAlone) {
  OpenDialog({LoginServerLine()}, "654321");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return dialog_->ShownToUser() && dialog_->btnLogin->isEnabled(); }, 8000));
  dialog_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
  dialog_->PasswordEdit()->setFocus();
  QTest::keyClicks(dialog_->PasswordEdit(), kPassword);
  QTest::keyClick(dialog_->PasswordEdit(), Qt::Key_Return);
  ASSERT_EQ(dialog_->focusWidget(), dialog_->btnLogin);
  QTest::keyClick(dialog_->btnLogin, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(fxtest::waitUntil([&] { return dialog_->result() != 0; }, 8000));
  EXPECT_EQ(dialog_->result(), fxdesk::mrOk);
  EXPECT_EQ(host_->sentPasswords.back(), kPassword);
}

TEST_F(VipLoginDialog, AFailedHiddenLogInCanBeCompletedByHand) {
  OpenDialog({LoginServerLine()}, "654321");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return dialog_->ShownToUser() && dialog_->btnLogin->isEnabled(); }, 8000));
  QTest::keyClicks(dialog_->PasswordEdit(), kPassword);
  QTest::mouseClick(dialog_->btnLogin, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return dialog_->result() != 0; }, 8000));
  EXPECT_EQ(dialog_->result(), fxdesk::mrOk);
  EXPECT_EQ(host_->sentPasswords.back(), kPassword);
  // The log-in by hand, on the screen, showed its wait window and closed it.
  ASSERT_NE(dialog_->WaitWindow(), nullptr);
  EXPECT_FALSE(dialog_->WaitWindow()->isVisible());
}

}  // namespace
}  // namespace vip
