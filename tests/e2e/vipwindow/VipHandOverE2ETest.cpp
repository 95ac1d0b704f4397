// fxdesk hands the demo's VIP account over to the real fxdeskvip: fxdesk
// logs it in through its log-in dialog, learns from the back end that the
// account lives on the other subsystem and starts fxdeskvip from its
// program folder with the hand-over on standard input. The VIP program logs
// in to fxsim by itself and runs its post-login steps; the test sees what
// reached fxsim. The child is ended by its process id afterwards.

#include <signal.h>
#include <sys/wait.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "VipWindowFixture.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "e2e/LogInHands.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/System.h"
#include "support/ModalWatch.h"
#include "support/TempDir.h"
#include "vip/link/records/uFunctionNumbers.h"

namespace viptest {
namespace {

using namespace std::chrono_literals;

constexpr char kVipAccount[] = "80009001";
constexpr char kVipPassword[] = "123456";

class VipHandOverE2E : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    platform::ui::setModalRunner(&modals_);
    platform::setProgramFolder(dir_);
    ASSERT_EQ(sim_.Start(), 0) << sim_.LastError();
    StartLoginServer(fxsim::LoginServerOptionsFor(sim_));
    // The VIP program lies beside fxdesk in the program folder.
    std::filesystem::copy_file(std::filesystem::path(FXTEST_MODULE_DIR) / "fxdeskvip", dir_ / "fxdeskvip");
    // Its offscreen screen is large enough for the log-in dialog to say
    // nothing about the resolution.
    std::ofstream(dir_ / "screen.json")
        << R"({"screens":[{"name":"S","x":0,"y":0,"width":1280,"height":1024,)"
        << R"("logicalDpiX":96,"logicalDpiY":96,"dpr":1}]})";
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    savedPlatform_ = platform ? platform : "";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (dir_ / "screen.json").string()).c_str(), 1);
  }
  void TearDown() override {
    EndChild();
    form_.reset();
    if (savedPlatform_.empty())
      ::unsetenv("QT_QPA_PLATFORM");
    else
      ::setenv("QT_QPA_PLATFORM", savedPlatform_.c_str(), 1);
    loginServer_->Stop();
    sim_.Stop();
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setProgramFolder({});
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }

  // fxsim's log-in server with the given reply, the only site of Client.ini.
  void StartLoginServer(fxsim::LoginServerOptions options) {
    if (loginServer_) loginServer_->Stop();
    loginServer_ = std::make_unique<fxsim::LoginServer>(std::move(options));
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    platform::IniFile ini(dir_ / "Client.ini");
    fxdesk::WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())});
  }

  // fxdesk started; the trader types the VIP account into its log-in dialog.
  void LogInToFxdesk() {
    form_ =
        std::make_unique<fxdesk::TfrmMain>(nullptr, dir_, fxdesk::TfrmMain::TWindowBuild::AfterLogInShown);
    ASSERT_TRUE(form_->InitMainForm());
    form_->show();
    modals_.answerWith([](QDialog& d) {
      auto& login = dynamic_cast<fxdesk::TfrmLogin&>(d);
      fxtest::FillInLogIn(login, kVipAccount, kVipPassword);
      return fxtest::PressLogIn(login);
    });
    form_->FormShow();
    ASSERT_TRUE(form_->LoggedIn());
  }

  // A program of this test's program folder, when it runs.
  std::optional<platform::ProcessInfo> Running(const char* program) const {
    for (const auto& p : platform::listProcesses())
      if (p.exePath == (dir_ / program).string()) return p;
    return std::nullopt;
  }
  static void End(const platform::ProcessInfo& process) {
    ::kill(process.pid, SIGTERM);
    int status = 0;
    fxtest::waitUntil([&] { return ::waitpid(process.pid, &status, WNOHANG) != 0; }, 5000);
  }

  // The VIP program started from this test's program folder.
  std::optional<platform::ProcessInfo> Child() const { return Running("fxdeskvip"); }
  void EndChild() {
    if (const auto child = Child()) End(*child);
  }
  std::vector<std::int32_t> VipTradeRequests() const {
    std::vector<std::int32_t> out;
    for (const auto& r : sim_.Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade &&
          r.session.edition == fxsim::Edition::Vip)
        out.push_back(r.functionNo);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  std::string savedPlatform_;
  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScriptedModalRunner modals_;
  fxsim::FxSim sim_{fxtest::DemoScenario()};
  std::unique_ptr<fxsim::LoginServer> loginServer_;
  std::unique_ptr<fxdesk::TfrmMain> form_;
};

TEST_F(VipHandOverE2E, FxdeskStartsTheRealVipProgramWhichLogsInAndRunsItsSteps) {
  LogInToFxdesk();
  // fxdesk's steps find the account on the other subsystem, hand it over
  // and end.
  ASSERT_TRUE(fxtest::waitUntil([&] { return Child().has_value(); }, 20000)) << "fxdeskvip was not started";
  EXPECT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }, 5000));
  // The password never shows on the child's command line.
  const std::string cmdline =
      fxdesk::testing::readBytes("/proc/" + std::to_string(Child()->pid) + "/cmdline");
  EXPECT_EQ(cmdline.find(kVipPassword), std::string::npos);
  EXPECT_NE(cmdline.find("--handover-stdin"), std::string::npos);

  // fxdeskvip logs in by itself and runs its steps to the contract margins.
  ASSERT_TRUE(sim_.WaitForRequestWhere(
      [](const fxsim::SimRequest& r) {
        return r.session.edition == fxsim::Edition::Vip && r.functionNo == vip::FN_QUERY_CONTRACT_MARGINS;
      },
      30s));
  // The last margin page then asks for the orders and the money, which may
  // be in already.
  std::vector<std::int32_t> requests = VipTradeRequests();
  std::erase(requests, vip::FN_QUERY_ENTRUSTS);
  std::erase(requests, vip::FN_QUERY_FUND);
  EXPECT_EQ(requests,
            (std::vector<std::int32_t>{
                vip::FN_VERIFY_CLIENT, vip::FN_REPORT_CLIENT_INFO, vip::FN_QUERY_DICTIONARY,
                vip::FN_QUERY_IDENTITY_INFO, vip::FN_QUERY_TRADE_ACCOUNTS, vip::FN_GET_EXCHANGE_TIME,
                vip::FN_QUERY_SYSTEM_MESSAGES, vip::FN_GET_CFMMC_KEY, vip::FN_QUERY_CONTRACT_MARGINS}));
  EXPECT_TRUE(sim_.WaitForSubscription(fxsim::kIssueOrderReport, std::string("1/") + kVipAccount, 10s));
  // Nothing but fxdesk's own notice of the small offscreen screen was shown
  // in this process; the child showed no box (it would be waiting on it).
  for (const auto& b : boxes_.shown())
    EXPECT_EQ(b.text, "为了更好的使用本系统，建议使用1024*768及以上分辨率！");
}

// The question of the log-in server's reply shows as a real box; the
// trader's click on its "是" button hands the account over.
class ClickYesOnQuestion : public platform::ui::MessageBoxPresenter {
 public:
  ClickYesOnQuestion(std::string question, platform::ui::MessageBoxPresenter& others)
      : question_(std::move(question)), others_(others) {}
  platform::ui::MsgResult present(const platform::ui::MessageBoxRequest& request) override {
    if (request.text != question_) return others_.present(request);
    captions_.push_back(request.caption);
    fxtest::WhenModalOpens click([](QWidget& w) {
      auto& box = dynamic_cast<QMessageBox&>(w);
      QAbstractButton* yes = box.button(QMessageBox::Yes);
      if (yes == nullptr || !yes->text().startsWith(QString::fromUtf8("是"))) {
        ADD_FAILURE() << "no button 是 on the question";
        box.done(0);
        return;
      }
      QTest::mouseClick(yes, Qt::LeftButton);
    });
    return platform::ui::QtMessageBoxPresenter().present(request);
  }
  const std::vector<std::string>& Captions() const { return captions_; }

 private:
  std::string question_;
  platform::ui::MessageBoxPresenter& others_;
  std::vector<std::string> captions_;
};

TEST_F(VipHandOverE2E, TheReplysQuestionIsAskedAndYesHandsOver) {
  const std::string question = "是否切换到VIP版本？";
  fxsim::LoginServerOptions options = fxsim::LoginServerOptionsFor(sim_);
  options.fields[20] = "1";
  options.fields[21] = question;
  StartLoginServer(options);
  ClickYesOnQuestion presenter(question, boxes_);
  platform::ui::setMessageBoxPresenter(&presenter);
  LogInToFxdesk();
  ASSERT_TRUE(fxtest::waitUntil([&] { return Child().has_value(); }, 20000)) << "fxdeskvip was not started";
  EXPECT_EQ(presenter.Captions(), std::vector<std::string>{"提示"});
  EXPECT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }, 5000));
  // The VIP program logs the account in against the same back end.
  EXPECT_TRUE(sim_.WaitForRequestWhere(
      [](const fxsim::SimRequest& r) {
        return r.session.edition == fxsim::Edition::Vip && r.functionNo == vip::FN_VERIFY_CLIENT;
      },
      30s));
  platform::ui::setMessageBoxPresenter(&boxes_);
}

TEST_F(VipHandOverE2E, AVipProgramThatCannotStartIsSaidAndFxdesksLogInComesBack) {
  std::filesystem::remove(dir_ / "fxdeskvip");
  // fxdesk itself lies in the program folder, as installed.
  std::filesystem::copy_file(std::filesystem::path(FXTEST_MODULE_DIR) / "fxdesk", dir_ / "fxdesk");
  LogInToFxdesk();
  const auto said = [&] {
    for (const auto& b : boxes_.shown())
      if (b.text.find("fxdeskvip无法启动") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(fxtest::waitUntil(said, 20000)) << "the failed start was not said";
  EXPECT_EQ(boxes_.last().caption, "错误信息");
  // Besides, only fxdesk's notice of the small offscreen screen.
  EXPECT_LE(boxes_.count(), 2u);
  // A new fxdesk shows its log-in dialog for the trader's next try.
  std::optional<platform::ProcessInfo> again;
  EXPECT_TRUE(fxtest::waitUntil([&] { return (again = Running("fxdesk")).has_value(); }, 10000));
  if (again) End(*again);
  EXPECT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }, 5000));
  EXPECT_FALSE(Child().has_value());
}

}  // namespace
}  // namespace viptest
