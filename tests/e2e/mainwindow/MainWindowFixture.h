#pragma once
// The main window against fxsim and its log-in server on loopback, in a
// program folder of its own: the log-in typed into the real dialog, the
// post-login steps run to their end with the windows that wait for the user
// closed as a user would.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/ModalResults.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/login/ufrmWaitting.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/FixedConstants.h"

namespace fxdesk {

using namespace std::chrono_literals;

class MainWindowE2E : public testing::TempDirTest {
 public:
  static constexpr char kAccount[] = "80001234";
  static constexpr char kPassword[] = "123456";

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    platform::ui::setModalRunner(&modals_);
    platform::setProgramFolder(dir_);
    sim_ = std::make_unique<fxsim::FxSim>();
  }
  void TearDown() override {
    form_.reset();
    if (loginServer_) loginServer_->Stop();
    sim_->Stop();
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }

  // fxsim and its log-in server up, Client.ini pointing at it, the main
  // window started as the program starts it.
  // Logged in with every post-login step run: the main window as a trader
  // first sees it. active: also made the active window, for tests that type.
  void LogInToMainWindow(bool active = false) {
    StartAll();
    ScriptLogIn();
    form_->FormShow();
    ASSERT_TRUE(form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    if (!active) return;
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }

  void StartAll() {
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
    loginServer_ = std::make_unique<fxsim::LoginServer>(fxsim::LoginServerOptionsFor(*sim_));
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    platform::IniFile ini(dir_ / "Client.ini");
    WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())});
    form_ = std::make_unique<TfrmMain>(nullptr, dir_);
    ASSERT_TRUE(form_->InitMainForm());
    form_->show();
  }

  // The log-in dialog answered by typing into it and pressing its button.
  void ScriptLogIn() {
    modals_.answerWith([this](QDialog& d) { return TypeLogIn(dynamic_cast<TfrmLogin&>(d)); });
  }
  // The account, password and picture code typed in and 登录 pressed; the
  // dialog's result once the log-in ended.
  int TypeLogIn(TfrmLogin& login) {
    login.show();
    login.edtFundAccount->setText(kAccount);
    QTest::keyClicks(login.PasswordEdit(), kPassword);
    login.edtPicPass->setText(QString::fromStdString(login.VerifyCode()));
    if (beforeLoginClick) beforeLoginClick(login);
    QTest::mouseClick(login.btnLogin, Qt::LeftButton);
    fxtest::waitUntil([&] { return login.result() != 0; }, 8000);
    const int result = login.result();
    login.hide();
    return result;
  }

  // Runs the steps to the end, closing the windows that wait for the user.
  bool RunSteps() {
    return fxtest::waitUntil(
        [&] {
          TLoginSteps& s = form_->Steps();
          if (s.SysMsgWindow() && s.SysMsgWindow()->isVisible()) {
            if (onSysMsgShown) onSysMsgShown(*s.SysMsgWindow());
            s.SysMsgWindow()->btnOKClick();
          }
          if (s.BillWindow() && s.BillWindow()->isVisible()) s.BillWindow()->btnCancelClick();
          return s.Remaining() == 0 && s.CurrentStep() == 0;
        },
        20000);
  }

  std::vector<std::int32_t> TradeRequests() const {
    std::vector<std::int32_t> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade) out.push_back(r.functionNo);
    return out;
  }

  std::string AppLog() const {
    return platform::gbkToUtf8(
        testing::readBytes(dir_ / "Log" / ("App" + platform::formatDate(platform::localNow()) + ".log")));
  }

  // Hooks of the tour: the filled-in log-in dialog, the system messages.
  std::function<void(QWidget&)> beforeLoginClick;
  std::function<void(QWidget&)> onSysMsgShown;

  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScriptedModalRunner modals_;
  std::unique_ptr<fxsim::FxSim> sim_;
  std::unique_ptr<fxsim::LoginServer> loginServer_;
  std::unique_ptr<TfrmMain> form_;
};

}  // namespace fxdesk
