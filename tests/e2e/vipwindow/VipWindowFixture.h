#pragma once
// The VIP main window against fxsim (the demo market with its VIP account)
// and its log-in server on loopback, in a program folder of its own: started
// as the program entry starts it, with the hand-over fxdesk writes on
// standard input, logged in hidden, the post-login steps run to their end.
// Message boxes and modal dialogs are answered by script; a box nobody
// expected fails the test where it shows, and is closed without an answer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "e2e/EntrySettingsHands.h"
#include "mainwindow/settings/uMainMenu.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "support/DemoScenario.h"
#include "support/NoBoxByDefault.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/TraderHands.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/startup/uLoginSteps.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/ufrmMain.h"

namespace viptest {

using namespace std::chrono_literals;

inline constexpr char kVipAccount[] = "80009001";
inline constexpr char kVipPassword[] = "123456";
// The notice of the log-in dialog on the offscreen screen (800 x 600).
inline constexpr char kSmallScreenNotice[] = "为了更好的使用本系统，建议使用1024*768及以上分辨率！";

// The line fxdesk's hand-over of the demo's VIP account (or of another
// account) writes on the VIP program's standard input.
inline std::optional<std::string> HandOverLineFromFxdesk(
    const platform::LocalTime& today = platform::localNow(), const char* account = kVipAccount,
    const char* password = kVipPassword) {
  fxdesk::TSessionRecord desk{};
  fxdesk::SetSessionFundAccount(desk, account);
  fxdesk::SetSessionPassword(desk, ::EncryptText(password));
  const auto line = fxdesk::HandOverArguments(desk, today);
  return line ? std::optional<std::string>(*line + "\n") : std::nullopt;
}

// That line, read as the program entry reads it.
inline std::optional<vip::THandOver> HandOverFromFxdesk(const char* account = kVipAccount,
                                                        const char* password = kVipPassword) {
  // One day for both ends, so that no midnight falls between them.
  const platform::LocalTime today = platform::localNow();
  const auto line = HandOverLineFromFxdesk(today, account, password);
  int fds[2];
  if (!line || ::pipe(fds) != 0) return std::nullopt;
  const std::string& input = *line;
  const bool written = ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(fds[1]);
  const char* args[] = {"fxdeskvip", "--handover-stdin"};
  auto handOver = written ? vip::ReadHandOver(2, args, fds[0], today) : std::nullopt;
  ::close(fds[0]);
  return handOver;
}

// A main window of either edition against fxsim (the demo market) and its
// log-in server on loopback, in a program folder of its own; boxes and
// modal dialogs are answered by script.
template <class TForm>
class WindowAgainstSim : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    platform::ui::setModalRunner(&modals_);
    fxtest::failOnUnscriptedBoxes(boxes_, {kSmallScreenNotice});
    platform::setProgramFolder(dir_);
    sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario());
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
    loginServer_ = std::make_unique<fxsim::LoginServer>(fxsim::LoginServerOptionsFor(*sim_));
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    platform::IniFile ini(dir_ / "Client.ini");
    fxdesk::WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())});
  }
  void TearDown() override {
    form_.reset();
    if (loginServer_) loginServer_->Stop();
    sim_->Stop();
    CheckBoxes();
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setProgramFolder({});
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }
  // At the end, with the program gone: no box nobody expected was shown.
  virtual void CheckBoxes() = 0;

  // The log-in server started again with these fields of its reply (the
  // site's settings as the broker sets them), Client.ini pointing at it.
  void RestartLoginServer(const std::map<int, std::string>& fields) {
    loginServer_->Stop();
    fxsim::LoginServerOptions options = fxsim::LoginServerOptionsFor(*sim_);
    options.fields = fields;
    loginServer_ = std::make_unique<fxsim::LoginServer>(options);
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    platform::IniFile ini(dir_ / "Client.ini");
    fxdesk::WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())});
  }

  std::string AppLog() const {
    return platform::gbkToUtf8(fxdesk::testing::readBytes(
        dir_ / "Log" / ("App" + platform::formatDate(platform::localNow()) + ".log")));
  }

  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScriptedModalRunner modals_;
  std::unique_ptr<fxsim::FxSim> sim_;
  std::unique_ptr<fxsim::LoginServer> loginServer_;
  std::unique_ptr<TForm> form_;
};

class VipWindowE2E : public WindowAgainstSim<vip::TfrmMain> {
 protected:
  void CheckBoxes() override { EXPECT_EQ(UnexpectedBoxes(), std::vector<std::string>{}); }

  // What fxdesk's hand-over writes, read as the program entry reads it.
  std::optional<vip::THandOver> HandOverFromFxdesk() const {
    return viptest::HandOverFromFxdesk(handOverAccount_.c_str());
  }

  // The program started: the main form initialised and shown; FormShow runs
  // the hidden log-in, whose dialog the modal runner lets run to its end
  // (or logInDialog acts on it as the trader would).
  // scriptSteps queues the answers of the dialogs the steps show after it.
  // handOver: what the program entry read; fxdesk's hand-over of the demo's
  // VIP account when none is given.
  void StartProgram(const std::function<void()>& scriptSteps = {},
                    platform::ui::ScriptedModalRunner::Action logInDialog = {},
                    std::optional<vip::THandOver> handOver = std::nullopt) {
    if (!handOver) handOver = HandOverFromFxdesk();
    ASSERT_TRUE(handOver);
    form_ = std::make_unique<vip::TfrmMain>(nullptr, dir_);
    form_->SetHandOver(std::move(*handOver));
    ASSERT_TRUE(form_->InitMainForm());
    form_->show();
    if (!logInDialog)
      logInDialog = [](QDialog& d) {
        d.show();
        fxtest::waitUntil([&] { return d.result() != 0; }, 15000);
        const int result = d.result();
        d.hide();
        return result;
      };
    modals_.answerWith(std::move(logInDialog));
    if (scriptSteps) scriptSteps();
    form_->FormShow();
  }
  // The steps run to their end.
  bool RunSteps() {
    return fxtest::waitUntil(
        [&] { return form_->Steps().Remaining() == 0 && form_->Steps().CurrentStep() == 0; }, 30000);
  }
  void LogIn(const std::function<void()>& scriptSteps = {}) {
    StartProgram(scriptSteps);
    ASSERT_TRUE(form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  }
  // Logged in, the window active: keys and focus reach it as the trader's.
  void LogInActive() {
    LogIn();
    Activate(*form_);
  }
  // The window system gives a shown window the keys; offscreen they may
  // stay with a window hidden meanwhile.
  static void Activate(QWidget& window) { fxtest::ActivateWindow(window); }
  // An item of the main menu that the trader sees, chosen.
  void ChooseMenuItem(const char* name) {
    QAction* item = form_->Shell().MainMenu().Item(name);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name;
    item->trigger();
  }
  // "委托参数" chosen from the main menu; edit works on its pages as the
  // trader does, then "确定" closes it and the window takes the settings.
  void SetEntrySettings(const std::function<void(vip::TfrmEntrustConfig&)>& edit) {
    fxtest::SetEntrySettings(modals_, form_->Shell().MainMenu().Item("NEntrustConfig"), edit);
    Activate(*form_);
  }
  vip::TTradeTables& Tables() { return form_->Tables(); }
  platform::ui::StringGrid& Grid(const char* name) { return *Tables().Grid(name); }
  // A page key pressed in the window; the pages refuse a second query
  // within 250 ms, so the key comes after that guard has passed.
  void Key(Qt::Key key) {
    QTest::qWait(300);
    QTest::keyClick(Grid("AdvGridEntrust").view(), key);
  }

  // Function numbers of the requests of the VIP sessions on one link, in
  // the order fxsim received them.
  std::vector<std::int32_t> VipRequests(fxsim::Link link) const {
    std::vector<std::int32_t> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == link && r.session.edition == fxsim::Edition::Vip)
        out.push_back(r.functionNo);
    return out;
  }
  std::vector<std::string> UnexpectedBoxes() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_.shown())
      if (b.text != kSmallScreenNotice) out.push_back(b.text);
    return out;
  }

  // The account fxdesk hands over: the demo's VIP account unless a test
  // hands another.
  std::string handOverAccount_ = kVipAccount;
};

}  // namespace viptest
