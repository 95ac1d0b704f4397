// The log-in dialog driven offscreen like a user drives it: account, password
// and picture code typed, the button pressed, the exchange with fxsim's
// log-in server and the back-end log-in against fxsim's trade server, through
// the test host in the main window's place. Message boxes and modal dialogs
// are answered by script.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "LoginTestHost.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/login/ufrmWaitting.h"
#include "platform/core/Paths.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "support/ProxyServers.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

using platform::ui::MsgResult;
using namespace std::chrono_literals;

constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr char kCannotConnect[] = "由于网络或其他原因导致不能连接登录服务器,请更换其它站点重试！";

class LoginDialog : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    sim_ = std::make_unique<fxsim::FxSim>();
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
    loginServer_ = std::make_unique<fxsim::LoginServer>(fxsim::LoginServerOptionsFor(*sim_));
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    host_ = std::make_unique<fxtest::TLoginTestHost>(Ini());
  }
  void TearDown() override {
    dialog_.reset();
    host_.reset();
    loginServer_->Stop();
    sim_->Stop();
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }

  std::filesystem::path Ini() const { return dir_ / "Client.ini"; }
  // Client.ini with the given log-in servers, then the dialog as the main
  // window makes it, shown.
  void OpenDialog(const std::vector<std::string>& serverLines) {
    platform::IniFile ini(Ini());
    WriteServerLines(ini, serverLines);
    host_->LoadLoginServers();
    dialog_ = std::make_unique<TfrmLogin>(*host_);
    // The log-in server's reply is waited for long enough under any load;
    // the tests of a server that never answers shorten it themselves.
    dialog_->SetReplyWait(6000);
    dialog_->SetTimeOutTick(20);
    dialog_->FillServerList();
    dialog_->SetConfigFile(Ini());
    boxes_.clear();  // the small-screen notice of the offscreen screen
    dialog_->show();
  }
  std::string LoginServerLine() const { return "模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port()); }

  void TypeCredentials(const char* account, const char* password) {
    dialog_->edtFundAccount->clear();
    QTest::keyClicks(dialog_->edtFundAccount, account);
    dialog_->PasswordEdit()->ClearValue();
    QTest::keyClicks(dialog_->PasswordEdit(), password);
    dialog_->edtPicPass->clear();
    QTest::keyClicks(dialog_->edtPicPass, QString::fromStdString(dialog_->VerifyCode()).toLower());
  }
  // Presses the button and waits until the attempt ended (the button is
  // enabled again or the dialog ended).
  void PressLogin() {
    const std::size_t before = boxes_.count();
    QTest::mouseClick(dialog_->btnLogin, Qt::LeftButton);
    ASSERT_TRUE(fxtest::waitUntil(
        [&] { return dialog_->result() != 0 || (dialog_->btnLogin->isEnabled() && boxes_.count() > before); },
        8000))
        << "the attempt did not end";
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_.shown()) out.push_back(b.text);
    return out;
  }

  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  std::unique_ptr<fxsim::FxSim> sim_;
  std::unique_ptr<fxsim::LoginServer> loginServer_;
  std::unique_ptr<fxtest::TLoginTestHost> host_;
  std::unique_ptr<TfrmLogin> dialog_;
};

TEST_F(LoginDialog, TypedLogInEndsWithMrOkAndFillsTheMainWindowsRecords) {
  OpenDialog({"死站点;127.0.0.1;1", LoginServerLine()});
  // Shown at once, the dialog has what the screen needs.
  EXPECT_FALSE(dialog_->imgBG->pixmap().isNull());
  EXPECT_FALSE(dialog_->imgClose->pixmap().isNull());
  EXPECT_EQ(dialog_->imgClose->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(dialog_->lstLoginServer->styleSheet().contains("height: 16px"));
  dialog_->lstLoginServer->setCurrentRow(1);
  dialog_->chkSaveName->setChecked(true);
  TypeCredentials(kAccount, kPassword);
  EXPECT_EQ(dialog_->PasswordEdit()->text(), "******");  // the characters never show
  EXPECT_EQ(dialog_->PasswordEdit()->Value(), kPassword);
  PressLogin();

  EXPECT_EQ(dialog_->result(), mrOk);
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();  // the server's close says nothing
  EXPECT_EQ(host_->opens, 1);
  ASSERT_TRUE(loginServer_->WaitForRequests(1, 1s));
  EXPECT_EQ(loginServer_->Requests().at(0), std::string("C01|") + kAccount + "|******|1.0.0.0|U");
  EXPECT_EQ(SessionFundAccount(host_->session), kAccount);
  EXPECT_EQ(DecryptText(SessionPassword(host_->session)), kPassword);
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+host_->session.Window, dialog_->handle());
  EXPECT_EQ(host_->op.TradePort, sim_->TradePort());
  EXPECT_EQ(host_->op.PushPort, sim_->PushPort());
  EXPECT_EQ(host_->op.ClientName, "模拟客户");
  const platform::IniFile ini(Ini());
  EXPECT_EQ(ini.readInteger("LoginServer", "index"), 2);
  EXPECT_EQ(ini.readString("Param", "LastId"), kAccount);
  EXPECT_TRUE(ini.readBool("Param", "SaveId"));
  EXPECT_FALSE(dialog_->WaitWindow()->isVisible());
  // A second note of the same attempt does nothing.
  platform::postMessage(dialog_->handle(), WM_LOGIN_SERVER_DONE, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(host_->opens, 1);
}

// The trader logs in by keys alone: Enter after each field walks on and
// rests on 登录, which Enter presses.
TEST_F(LoginDialog, ALogInByKeysAlone) {
  OpenDialog({LoginServerLine()});
  dialog_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
  dialog_->edtFundAccount->setFocus();
  dialog_->edtFundAccount->clear();
  const auto typeAndEnter = [&](const QString& text) {
    QWidget* field = dialog_->focusWidget();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  };
  typeAndEnter(kAccount);
  ASSERT_EQ(dialog_->focusWidget(), dialog_->PasswordEdit());
  typeAndEnter(kPassword);
  ASSERT_EQ(dialog_->focusWidget(), dialog_->edtPicPass);
  typeAndEnter(QString::fromStdString(dialog_->VerifyCode()));
  ASSERT_EQ(dialog_->focusWidget(), dialog_->btnLogin);
  QTest::keyClick(dialog_->btnLogin, Qt::Key_Return);
  ASSERT_TRUE(fxtest::waitUntil([&] { return dialog_->result() != 0; }, 8000))
      << ::testing::PrintToString(BoxTexts());
  EXPECT_EQ(dialog_->result(), mrOk);
  EXPECT_EQ(host_->opens, 1);
}

TEST_F(LoginDialog, FailedLogInsShowTheirTextsAndTheThirdCancels) {
  OpenDialog({LoginServerLine()});
  const struct {
    const char* account;
    const char* password;
    const char* text;
  } attempts[] = {
      {kAccount, "654321", "交易密码错误！"},
      {"80009999", kPassword, "资金帐号不存在！"},
      {kAccount, "000000", "交易密码错误！"},
  };
  for (const auto& a : attempts) {
    SCOPED_TRACE(a.text);
    boxes_.clear();
    TypeCredentials(a.account, a.password);
    PressLogin();
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().front(), a.text);
    EXPECT_EQ(boxes_.shown().front().caption, "错误信息");
    EXPECT_TRUE(dialog_->edtPicPass->text().isEmpty());
  }
  EXPECT_EQ(dialog_->FailureCount(), 3);
  EXPECT_EQ(BoxTexts().back(), "登录错误次数已达3次,系统将自动退出！");
  EXPECT_EQ(dialog_->result(), mrCancel);
  EXPECT_EQ(host_->closes, 3);  // the link of each failed log-in was closed
}

TEST_F(LoginDialog, InputChecksRefuseBeforeAnythingIsSent) {
  OpenDialog({LoginServerLine()});
  const struct {
    const char* account;
    const char* password;
    const char* code;  // nullptr: the right one
    const char* text;
  } cases[] = {
      {"", kPassword, nullptr, "请输入用户帐号！"},
      {"-1", kPassword, nullptr, "用户帐号输入非法！"},
      {"99999999999", kPassword, nullptr, "用户帐号输入非法！"},
      {kAccount, "", nullptr, "请输入用户密码！"},
      {kAccount, kPassword, "", "请输入验证码！"},
      {kAccount, kPassword, "!!!!", "验证码输入错误，如果看不清楚图片请重新获取验证码！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    boxes_.clear();
    TypeCredentials(c.account, c.password);
    if (c.code != nullptr) dialog_->edtPicPass->setText(c.code);
    QTest::mouseClick(dialog_->btnLogin, Qt::LeftButton);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(boxes_.last().caption, "操作提示");
    EXPECT_TRUE(dialog_->btnLogin->isEnabled());
  }
  EXPECT_EQ(loginServer_->Connections(), 0u);
  // Typing past eight characters keeps eight.
  dialog_->PasswordEdit()->ClearValue();
  QTest::keyClicks(dialog_->PasswordEdit(), "abcdefghijk");
  EXPECT_EQ(dialog_->PasswordEdit()->Value(), "abcdefgh");
  EXPECT_EQ(TfrmLogin::TranslateLoginError("other text"), "other text");
}

// Each way a log-in server can fail the exchange ends the attempt with its
// notice (or none) and leaves the dialog usable.
TEST_F(LoginDialog, BrokenLogInServersEndTheAttemptAndReenableTheButton) {
  const struct {
    fxsim::LoginReplyMode mode;
    std::vector<std::string> texts;
  } cases[] = {
      {fxsim::LoginReplyMode::WrongMagic, {"登录服务器应答超时，请更换其它站点重试！"}},
      {fxsim::LoginReplyMode::NoReply, {"登录服务器应答超时，请更换其它站点重试！"}},
      {fxsim::LoginReplyMode::GarbageBody, {"登录服务器应答数据错误，请更换其它站点重试！"}},
      {fxsim::LoginReplyMode::CloseWithoutReply, {kCannotConnect}},
      {fxsim::LoginReplyMode::RefuseOtherMode, {}},
  };
  OpenDialog({LoginServerLine()});
  dialog_->SetReplyWait(800);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    loginServer_->SetMode(c.mode);
    boxes_.clear();
    TypeCredentials(kAccount, kPassword);
    QTest::mouseClick(dialog_->btnLogin, Qt::LeftButton);
    EXPECT_FALSE(dialog_->btnLogin->isEnabled());
    ASSERT_TRUE(fxtest::waitUntil([&] { return dialog_->btnLogin->isEnabled(); }, 5000));
    EXPECT_EQ(BoxTexts(), c.texts);
    EXPECT_EQ(dialog_->result(), 0);
  }
  EXPECT_EQ(host_->opens, 0);
  // A split reply is put together and the log-in goes on.
  loginServer_->SetMode(fxsim::LoginReplyMode::SplitReply);
  boxes_.clear();
  TypeCredentials(kAccount, kPassword);
  PressLogin();
  EXPECT_EQ(dialog_->result(), mrOk);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(LoginDialog, VersionRefusalsEndTheProgramAndOfferTheUpdate) {
  const struct {
    fxsim::LoginReplyMode mode;
    MsgResult answer;
    const char* text;
    int updates;
  } cases[] = {
      {fxsim::LoginReplyMode::RefuseMode0, MsgResult::Ok, "客户端版本低于最低限制版本[9.0.0.0],系统拒绝登录!",
       0},
      {fxsim::LoginReplyMode::RefuseMode1, MsgResult::No, "客户端版本低于最低限制版本[9.0.0.0],是否现在升级!",
       0},
      {fxsim::LoginReplyMode::RefuseMode1, MsgResult::Yes,
       "客户端版本低于最低限制版本[9.0.0.0],是否现在升级!", 1},
      // A box closed without an answer is no consent.
      {fxsim::LoginReplyMode::RefuseMode1, MsgResult::None,
       "客户端版本低于最低限制版本[9.0.0.0],是否现在升级!", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dialog_.reset();
    host_ = std::make_unique<fxtest::TLoginTestHost>(Ini());
    loginServer_->SetMode(c.mode);
    OpenDialog({LoginServerLine()});
    boxes_.answer(c.answer);
    TypeCredentials(kAccount, kPassword);
    QTest::mouseClick(dialog_->btnLogin, Qt::LeftButton);
    ASSERT_TRUE(fxtest::waitUntil([&] { return dialog_->result() != 0; }, 5000));
    EXPECT_EQ(dialog_->result(), mrCancel);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(host_->terminations, 1);
    EXPECT_EQ(host_->updates, c.updates);
    EXPECT_EQ(host_->opens, 0);
  }
  EXPECT_EQ(platform::IniFile(Ini()).readString("在线升级", "URL"), "http://127.0.0.1/fxdesk/update");
}

TEST_F(LoginDialog, BackEndTimeOutClosesTheHalfOpenLinkAndAllowsARetry) {
  loginServer_->Stop();
  fxsim::LoginServerOptions o;
  o.tradePort = fxtest::FreeLoopbackPort();  // nobody answers there
  loginServer_ = std::make_unique<fxsim::LoginServer>(o);
  ASSERT_EQ(loginServer_->Start(), 0);
  OpenDialog({LoginServerLine()});
  TypeCredentials(kAccount, kPassword);
  PressLogin();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"由于网络或其他原因导致不能连接交易服务器,请更换其它站点重试！"});
  EXPECT_EQ(host_->opens, 1);
  EXPECT_EQ(host_->closes, 1);
  EXPECT_EQ(dialog_->result(), 0);
  // A late result of the timed-out attempt changes nothing.
  platform::postMessage(dialog_->handle(), WM_LOGIN_RESULT, kFixedTagValue, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog_->result(), 0);
}

// A stored row past the list selects nothing; the log-in then takes the
// first row and stores it. Without the picture code nothing asks for one.
TEST_F(LoginDialog, StoredRowPastTheListAndNoPictureCode) {
  platform::IniFile ini(Ini());
  ini.writeString("LoginServer", "index", "3");
  ini.writeString("Param", "UseConfirmCode", "0");
  OpenDialog({LoginServerLine(), "备用;127.0.0.1;1"});
  EXPECT_EQ(dialog_->lstLoginServer->currentRow(), -1);
  EXPECT_FALSE(dialog_->edtPicPass->isVisible());
  EXPECT_FALSE(dialog_->imgPicPass->isVisible());
  QTest::keyClicks(dialog_->edtFundAccount, kAccount);
  QTest::keyClicks(dialog_->PasswordEdit(), kPassword);
  PressLogin();
  EXPECT_EQ(dialog_->result(), mrOk) << (BoxTexts().empty() ? "" : BoxTexts().front());
  EXPECT_EQ(ini.readInteger("LoginServer", "index"), 1);
  EXPECT_EQ(ini.readString("Param", "LastId"), "");  // not remembered unless ticked
}

TEST_F(LoginDialog, NoServersAndUnreachableServer) {
  OpenDialog({});
  QTest::mouseClick(dialog_->btnLogin, Qt::LeftButton);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"找不到登录服务器信息，请重新安装客户端程序或联系服务提供商！"});
  OpenDialog({"死站点;127.0.0.1;" + std::to_string(fxtest::FreeLoopbackPort())});
  TypeCredentials(kAccount, kPassword);
  PressLogin();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCannotConnect});
}

TEST_F(LoginDialog, LogInThroughASocks5ProxyGoesToTheRelaysOwnPort) {
  if (fxtest::MissingProxyProgram(fxtest::FindProgram({"microsocks"}), "microsocks")) GTEST_SKIP();
  fxtest::ProxyServer proxy;
  ASSERT_TRUE(fxtest::StartMicrosocks(proxy, dir_)) << proxy.process->log();
  platform::IniFile ini(Ini());
  TProxySection s;
  s.UseProxy = true;
  s.ProxyType = 1;
  s.Address = "127.0.0.1";
  s.Port = std::to_string(proxy.port);
  s.UserCheck = true;
  s.UserName = fxtest::kProxyUser;
  s.Password = fxtest::kProxyPassword;
  WriteProxySection(ini, s);
  OpenDialog({LoginServerLine()});
  ASSERT_EQ(host_->proxy.Enabled, 1);
  TypeCredentials(kAccount, kPassword);
  PressLogin();
  EXPECT_EQ(dialog_->result(), mrOk) << (BoxTexts().empty() ? "" : BoxTexts().front());
  EXPECT_EQ(SessionServerAddress(dialog_->LoginRecord()), "127.0.0.1");
  EXPECT_NE(+dialog_->LoginRecord().ServerPort, proxy.port);
  ASSERT_TRUE(host_->relay);
  EXPECT_EQ(host_->relay->AcceptedCount(), 1);
  EXPECT_EQ(host_->relay->LocalPort(), 0);  // stopped once the reply was accepted
}

}  // namespace
}  // namespace fxdesk
