#pragma once
// The main window against fxsim with the trader's script in charge of every
// box and dialog: the log-in typed into the real dialog, the program started
// again in the same folder, the menu clicked as the trader sees it.

#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "e2e/mainwindow/MainWindowFixture.h"
#include "e2e/mainwindow/TraderScript.h"

namespace fxdesk {

class TraderE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    platform::ui::setMessageBoxPresenter(&script_);
    platform::ui::setModalRunner(&script_);
  }
  void TearDown() override {
    EXPECT_EQ(script_.Pending(), 0u) << "the trader's script was not played to its end";
    MainWindowE2E::TearDown();
  }

  // fxsim and a log-in server whose reply fields are replaced by `fields`,
  // Client.ini pointing at it, the main window started.
  void StartWith(const std::map<int, std::string>& fields = {}) {
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
    StartLoginServer(fields);
    StartWindow();
  }
  // The program started (again) in the same folder.
  void StartWindow() {
    form_.reset();
    form_ = std::make_unique<TfrmMain>(nullptr, dir_, TfrmMain::TWindowBuild::AfterLogInShown);
    ASSERT_TRUE(form_->InitMainForm());
    form_->show();
  }

  // The log-in dialog as the trader fills it in; `look` sees it filled.
  void ExpectLogIn(std::function<void(TfrmLogin&)> look = {}) {
    beforeLoginClick = [look](QWidget& login) {
      if (look) look(dynamic_cast<TfrmLogin&>(login));
    };
    ExpectLogInDialog([this](TfrmLogin& login) { return TypeLogIn(login); });
  }
  // The log-in dialog, on which the trader acts as `action` says (its value
  // is the dialog's result); on a small screen the notice before it.
  void ExpectLogInDialog(std::function<int(TfrmLogin&)> action) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && screen->geometry().width() <= 800 && screen->geometry().height() <= 600)
      script_.ExpectBox("为了更好的使用本系统，建议使用1024*768及以上分辨率！");
    script_.ExpectDialog<TfrmLogin>(std::move(action));
  }
  // Logged in through the dialog with every post-login step run.
  void LogIn() {
    ExpectLogIn();
    form_->FormShow();
    ASSERT_TRUE(form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  }
  // The program ended and started again, logged in once more.
  void Restart() {
    StartWindow();
    LogIn();
  }

  // A click on a main-menu item, which the trader can make only while the
  // item shows and is enabled.
  bool UserClicks(const char* item) {
    QAction* action = form_->Shell().MainMenu().Item(item);
    if (action == nullptr || !action->isVisible() || !action->isEnabled()) return false;
    action->trigger();
    return true;
  }
  bool MenuShows(const char* item) {
    QAction* action = form_->Shell().MainMenu().Item(item);
    return action != nullptr && action->isVisible();
  }
  // The back end's rights of the account from its next log-in on.
  void SetClientRights(const char* rights) {
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().accounts.front().clientRights = rights;
  }
  platform::IniFile TradeIni() const { return platform::IniFile(dir_ / kAccount / "ZiZizuv.ini"); }

  fxtest::TraderScript script_;
};

}  // namespace fxdesk
