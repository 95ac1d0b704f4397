// fxdesk hands the demo's VIP account over to the real fxdeskvip: fxdesk
// logs it in through its log-in dialog, learns from the back end that the
// account lives on the other subsystem and starts fxdeskvip from its
// program folder with the hand-over on standard input. The VIP program logs
// in to fxsim by itself and runs its post-login steps; the test sees what
// reached fxsim. The child is ended by its process id afterwards.

#include <signal.h>
#include <sys/wait.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "VipWindowFixture.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/System.h"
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
    loginServer_ = std::make_unique<fxsim::LoginServer>(fxsim::LoginServerOptionsFor(sim_));
    ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    platform::IniFile ini(dir_ / "Client.ini");
    fxdesk::WriteServerLines(ini, {"模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())});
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

  // The VIP program started from this test's program folder.
  std::optional<platform::ProcessInfo> Child() const {
    for (const auto& p : platform::listProcesses())
      if (p.exePath == (dir_ / "fxdeskvip").string()) return p;
    return std::nullopt;
  }
  void EndChild() {
    const auto child = Child();
    if (!child) return;
    ::kill(child->pid, SIGTERM);
    int status = 0;
    fxtest::waitUntil([&] { return ::waitpid(child->pid, &status, WNOHANG) != 0; }, 5000);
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
  form_ = std::make_unique<fxdesk::TfrmMain>(nullptr, dir_);
  ASSERT_TRUE(form_->InitMainForm());
  form_->show();
  // The trader types the VIP account into fxdesk's log-in dialog.
  modals_.answerWith([](QDialog& d) {
    auto& login = dynamic_cast<fxdesk::TfrmLogin&>(d);
    login.show();
    fxtest::TypeInto(login.edtFundAccount, kVipAccount);
    QTest::keyClicks(login.PasswordEdit(), kVipPassword);
    fxtest::TypeInto(login.edtPicPass, login.VerifyCode());
    QTest::mouseClick(login.btnLogin, Qt::LeftButton);
    fxtest::waitUntil([&] { return login.result() != 0; }, 8000);
    login.hide();
    return login.result();
  });
  form_->FormShow();
  ASSERT_TRUE(form_->LoggedIn());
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

}  // namespace
}  // namespace viptest
