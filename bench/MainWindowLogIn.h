#pragma once
// Shared by the benchmarks that drive the real main window offscreen: a wait
// that keeps the event loop running, the log-in typed into the real dialog
// and the post-login steps run to their end, closing the windows that wait
// for the user as a user would.

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Measure.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"

namespace fxbench {

// The log-in dialog answered by typing the account and password into it;
// onShown runs once it is shown, onClick just before the log-in button is
// clicked, onFinished when the dialog ends.
inline void ScriptLogIn(platform::ui::ScriptedModalRunner& modals, const char* account, const char* password,
                        std::function<void()> onFinished = {}, std::function<void(QDialog&)> onShown = {},
                        std::function<void()> onClick = {}) {
  modals.answerWith([=](QDialog& d) {
    auto& login = dynamic_cast<fxdesk::TfrmLogin&>(d);
    login.show();
    if (onShown) onShown(login);
    login.edtFundAccount->setText(account);
    for (const char* c = password; *c != '\0'; ++c) login.PasswordEdit()->AppendChar(*c);
    login.PasswordEdit()->ShowMask();
    login.edtPicPass->setText(QString::fromStdString(login.VerifyCode()));
    if (onFinished) QObject::connect(&login, &QDialog::finished, [onFinished](int) { onFinished(); });
    if (onClick) onClick();
    login.btnLogin->click();
    WaitUntil([&] { return login.result() != 0; }, 10000, 0);
    const int result = login.result();
    login.hide();
    return result;
  });
}

// Message boxes and modal dialogs answered by script, installed while this
// lives.
struct ScriptedUi {
  ScriptedUi() {
    platform::ui::setMessageBoxPresenter(&boxes);
    platform::ui::setModalRunner(&modals);
  }
  ~ScriptedUi() {
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
  }
  ScriptedUi(const ScriptedUi&) = delete;
  ScriptedUi& operator=(const ScriptedUi&) = delete;
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScriptedModalRunner modals;
};

// The post-login steps to their end; false when they stuck.
inline bool RunSteps(fxdesk::TfrmMain& form, int timeoutMs = 30000) {
  fxdesk::TLoginSteps& steps = form.Steps();
  return WaitUntil(
      [&] {
        if (steps.SysMsgWindow() && steps.SysMsgWindow()->isVisible()) steps.SysMsgWindow()->btnOKClick();
        if (steps.BillWindow() && steps.BillWindow()->isVisible()) steps.BillWindow()->btnCancelClick();
        return steps.Remaining() == 0 && steps.CurrentStep() == 0;
      },
      timeoutMs, 0);
}

// A benchmark's program folder of its own with the Qt dispatcher, scripted
// message boxes and modal dialogs installed, and an in-process fxsim with its
// log-in server that Client.ini points at. A program's own members (the main
// window above all) go before this base is torn down.
class MainWindowHarness {
 public:
  explicit MainWindowHarness(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() /
             ("fx_bench_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    platform::ui::setModalRunner(&modals_);
    platform::setProgramFolder(dir_);
  }
  ~MainWindowHarness() {
    if (loginServer_) loginServer_->Stop();
    if (sim_) sim_->Stop();
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setDispatcher(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  MainWindowHarness(const MainWindowHarness&) = delete;
  MainWindowHarness& operator=(const MainWindowHarness&) = delete;

  // fxsim on the scenario; prepare runs before the log-in server starts. An
  // error text, empty on success.
  std::string StartSim(fxsim::Scenario scenario, const std::function<void(fxsim::FxSim&)>& prepare = {}) {
    if (std::string problems = scenario.Validate(); !problems.empty()) return problems;
    fxsim::FxSimOptions options;
    options.onAnswered = [this](const fxsim::SimRequest& r, const fxsim::SimAnswer&) {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::lock_guard lock(stampedMutex_);
      stamped_.push_back({std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), r});
    };
    sim_ = std::make_unique<fxsim::FxSim>(std::move(scenario), std::move(options));
    if (sim_->Start() != 0) return sim_->LastError();
    if (prepare) prepare(*sim_);
    loginServer_ = std::make_unique<fxsim::LoginServer>(fxsim::LoginServerOptionsFor(*sim_));
    if (loginServer_->Start() != 0) return loginServer_->LastError();
    platform::IniFile ini(dir_ / "Client.ini");
    fxdesk::WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())});
    return {};
  }

  // The account's self-select page lists contracts 0 .. count-1, codeOf
  // naming each; an error text, empty on success.
  std::string WriteSelfSelectPage(const char* account, int count,
                                  const std::function<std::string(int)>& codeOf) {
    std::filesystem::create_directories(dir_ / account);
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(codeOf(i) + "|合约" + std::to_string(i) + "|F2");
    if (!platform::writeGbkLines(dir_ / account / "SelectPriceCode.ini", lines)) return "SelectPriceCode.ini";
    return {};
  }

  // The log-in typed into the real dialog of the shown form, then the
  // post-login steps to their end; an error text (with the boxes shown),
  // empty on success.
  std::string LogIn(fxdesk::TfrmMain& form, const char* account, const char* password) {
    ScriptLogIn(modals_, account, password);
    form.FormShow();
    if (!form.LoggedIn()) {
      std::string why = "log-in failed";
      for (const auto& box : boxes_.shown()) why += ": " + box.text;
      return why;
    }
    if (!RunSteps(form)) return "steps stuck";
    return {};
  }

  // A request fxsim answered, with the steady clock's nanoseconds when its
  // answer went out (the clock a child's NowNs reads too).
  struct Stamped {
    std::int64_t ns = 0;
    fxsim::SimRequest request;
  };
  // The requests answered since the last call, taken out.
  std::vector<Stamped> TakeStamped() {
    std::lock_guard lock(stampedMutex_);
    return std::exchange(stamped_, {});
  }

 protected:
  std::filesystem::path dir_;
  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScriptedModalRunner modals_;
  std::unique_ptr<fxsim::FxSim> sim_;
  std::unique_ptr<fxsim::LoginServer> loginServer_;

 private:
  std::mutex stampedMutex_;
  std::vector<Stamped> stamped_;
};

}  // namespace fxbench
