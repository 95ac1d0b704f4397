// The VIP window keeps the trader's trade password out of its memory: no
// plain copy of it is found while the trader is logged in and trading, nor
// once the window is closed. fxsim runs as a program of its own here, so
// that the account it keeps is not in the scanned process.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <regex>
#include <string>
#include <vector>

#include "VipQuickE2E.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/login/uSelfComponent.h"
#include "support/ChildProcess.h"
#include "support/Sanitizers.h"
#include "support/SecretScan.h"
#include "support/SourceTree.h"
#include "support/TraderHands.h"
#include "vip/dialogs/login/ufrmLogin.h"

namespace viptest {
namespace {

// The refusal of the hidden log-in whose handed-over password is wrong.
constexpr char kWrongPassword[] = "交易密码错误！";

class VipSecretsE2E : public VipQuickE2E {
 protected:
  // The refusal of the hidden log-in is the one box the trader sees.
  void CheckBoxes() override {
    EXPECT_EQ(UnexpectedBoxes(),
              loggedInByTyping_ ? std::vector<std::string>{kWrongPassword} : std::vector<std::string>{});
  }
  void SetUp() override {
    VipQuickE2E::SetUp();
    if (fxtest::FxSimProgramPath().empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  }
  void TearDown() override {
    form_.reset();  // the log-out is answered before fxsim ends
    fxsim_.reset();
    VipQuickE2E::TearDown();
  }

  // The demo scenario with the VIP account's password given masked, written
  // one character at a time so that no plain copy passes through this
  // process.
  void WriteScenario(const std::vector<unsigned char>& masked) {
    const std::string demo = fxdesk::testing::readBytes(fxtest::SourceRoot() / "sim" / "demo-scenario.ini");
    const std::size_t section = demo.find(std::string("[Account ") + kVipAccount + "]");
    ASSERT_NE(section, std::string::npos);
    const std::string key = "Password=";
    const std::size_t at = demo.find(key, section);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = demo.find_first_of("\r\n", at);
    const int fd = ::open((dir_ / "scenario.ini").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::size_t head = at + key.size();
    ASSERT_EQ(::write(fd, demo.data(), head), static_cast<ssize_t>(head));
    for (unsigned char m : masked) {
      const char c = static_cast<char>(m ^ fxtest::SecretScan::kMask);
      ASSERT_EQ(::write(fd, &c, 1), 1);
    }
    ASSERT_EQ(::write(fd, demo.data() + end, demo.size() - end), static_cast<ssize_t>(demo.size() - end));
    ::close(fd);
  }
  // fxsim started with that scenario and its log-in server; Client.ini
  // leads the window to it.
  void StartFxsim() {
    fxsim_ = std::make_unique<fxtest::ChildProcess>(
        std::vector<std::string>{fxtest::FxSimProgramPath(), "--trade-port", "0", "--push-port", "0",
                                 "--login-port", "0", "--scenario", (dir_ / "scenario.ini").string()});
    ASSERT_TRUE(fxsim_->Running());
    const std::string line = fxsim_->ReadLine();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+) login_port=(\d+))")))
        << line;
    platform::IniFile ini(dir_ / "Client.ini");
    fxdesk::WriteServerLines(ini, {"模拟站点;127.0.0.1;" + m[3].str()});
  }
  // The program started with fxdesk's hand-over, whose password is not this
  // account's: the hidden log-in is refused, and the trader types the
  // password into the log-in dialog, one masked character at a time.
  void LogInByTyping(const std::vector<unsigned char>& masked) {
    boxes_.expect(kWrongPassword, platform::ui::MsgResult::Ok);
    loggedInByTyping_ = true;
    StartProgram({}, [masked](QDialog& d) {
      auto& login = dynamic_cast<vip::TfrmLogin&>(d);
      d.show();
      if (!fxtest::waitUntil([&] { return login.ShownToUser() && login.btnLogin->isEnabled(); }, 15000))
        return d.result();
      for (unsigned char m : masked)
        QTest::keyClick(login.PasswordEdit(), static_cast<char>(m ^ fxtest::SecretScan::kMask));
      if (login.edtPicPass->isVisible()) fxtest::TypeInto(login.edtPicPass, login.VerifyCode());
      QTest::mouseClick(login.btnLogin, Qt::LeftButton);
      fxtest::waitUntil([&] { return d.result() != 0; }, 15000);
      const int result = d.result();
      d.hide();
      return result;
    });
    ASSERT_TRUE(form_->LoggedIn());
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
    Activate(*form_);
  }
  // The program started as fxdesk starts it for this account: the hand-over
  // line on its standard input, the password written one unmasked character
  // at a time, read by the program entry. The hidden log-in succeeds.
  void LogInByHandOver(const std::vector<unsigned char>& masked) {
    const platform::LocalTime today = platform::localNow();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string head = std::string(kVipAccount) + "|";
    ASSERT_EQ(::write(fds[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
    for (unsigned char m : masked) {
      const char c = static_cast<char>(m ^ fxtest::SecretScan::kMask);
      ASSERT_EQ(::write(fds[1], &c, 1), 1);
    }
    const std::string tail = "|" + fxdesk::HandOverDateText(today) + "\n";
    ASSERT_EQ(::write(fds[1], tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    ::close(fds[1]);
    const char* args[] = {"fxdeskvip", "--handover-stdin"};
    std::optional<vip::THandOver> handOver = vip::ReadHandOver(2, args, fds[0], today);
    ::close(fds[0]);
    ASSERT_TRUE(handOver);
    StartProgram({}, {}, std::move(handOver));
    ASSERT_TRUE(form_->LoggedIn());
  }
  // An order typed and sent; its row shows in the orders page.
  void SendOrder() {
    Key(Qt::Key_F3);
    vip::TOrderEntry& entry = form_->OrderEntry();
    TypeOrder(entry, "SR701", "5400", "2");
    QTest::mouseClick(entry.btnEntrust, Qt::LeftButton);
    StringGrid& pending = Grid("AdvGridEntrust");
    const int code = pending.columnByName("ContractCode");
    ASSERT_TRUE(fxtest::waitUntil([&] {
      for (int row = pending.fixedRows(); row < pending.rowCount(); ++row)
        if (platform::trimBlanks(pending.cell(code, row)) == "SR701") return true;
      return false;
    })) << form_->StatusText().toStdString();
  }
  // "锁定屏幕" chosen; the trader unlocks by typing the password.
  void LockAndUnlock(const std::vector<unsigned char>& masked) {
    int result = 0;
    modals_.answerWith([&](QDialog& d) {
      auto& lock = dynamic_cast<fxdesk::TfrmLock&>(d);
      lock.show();
      if (lock.FPasswordEdit == nullptr) return static_cast<int>(QDialog::Rejected);
      for (unsigned char m : masked)
        QTest::keyClick(lock.FPasswordEdit, static_cast<char>(m ^ fxtest::SecretScan::kMask));
      QTest::mouseClick(lock.btnOk, Qt::LeftButton);
      result = d.result();
      return result;
    });
    ChooseMenuItem("NLockScreen");
    EXPECT_EQ(result, fxdesk::mrOk);
    Activate(*form_);
  }

  std::unique_ptr<fxtest::ChildProcess> fxsim_;
  bool loggedInByTyping_ = false;
};

// The password is typed at log-in, carried by every request and typed again
// at the lock screen; each plain copy made for that is wiped after its use.
TEST_F(VipSecretsE2E, NoPlainCopyOfThePasswordOutlivesTheLogOut) {
  // The scan reads every writable mapping of the process; under a sanitizer
  // those include its shadow memory, and the scan outlasts any time limit.
  if (!fxtest::kMemoryMeasured) GTEST_SKIP() << "memory scan not run under a sanitizer";
  const std::vector<unsigned char> masked = fxtest::SecretScan::MaskedTestPassword();
  const fxtest::SecretScan scan(masked);
  WriteScenario(masked);
  StartFxsim();
  ASSERT_EQ(scan.Count(), 0);

  LogInByTyping(masked);
  SendOrder();
  LockAndUnlock(masked);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(scan.Count(), 0) << "while logged in";

  form_.reset();  // the trader closes the window: the log-out goes out
  EXPECT_EQ(scan.Count(), 0) << "after the log-out";
}

// The normal start: fxdesk hands the password over on standard input and the
// hidden log-in uses it; no plain copy of it stays while the trader trades,
// nor once the window is closed.
TEST_F(VipSecretsE2E, NoPlainCopyOfAHandedOverPasswordStaysWhileLoggedIn) {
  if (!fxtest::kMemoryMeasured) GTEST_SKIP() << "memory scan not run under a sanitizer";
  const std::vector<unsigned char> masked = fxtest::SecretScan::MaskedTestPassword();
  const fxtest::SecretScan scan(masked);
  WriteScenario(masked);
  StartFxsim();
  ASSERT_EQ(scan.Count(), 0);

  LogInByHandOver(masked);
  EXPECT_EQ(scan.Count(), 0) << "at the log-in";
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  Activate(*form_);
  EXPECT_EQ(scan.Count(), 0) << "after the log-in steps";
  SendOrder();
  EXPECT_EQ(scan.Count(), 0) << "while logged in";

  form_.reset();
  EXPECT_EQ(scan.Count(), 0) << "after the log-out";
}

}  // namespace
}  // namespace viptest
