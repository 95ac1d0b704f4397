// The tour's VIP stop: fxdesk logs the demo's VIP account in and hands it
// over; the VIP edition starts with what the hand-over wrote on its
// standard input. Its log-in runs hidden and shows itself only when it
// fails: here the log-in server is away at that moment, the trader waits
// for it and logs in by hand. Then the post-login wait window and the VIP
// main window. (The real program is a process of its own; the tour starts
// its window in this one, to picture it.)

#include <unistd.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmWaitting.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/settings/uMainShell.h"
#include "support/DemoScenario.h"
#include "tradelink/seam/FakeVipLauncher.h"
#include "vip/dialogs/login/ufrmLogin.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/startup/uLoginSteps.h"
#include "vip/window/ufrmMain.h"

namespace fxdesk {
namespace {

constexpr char kVipAccount[] = "80009001";
constexpr char kVipPassword[] = "123456";

// A log-in dialog on a screen of at most 800 x 600 says so first.
void ExpectScreenNotice(platform::ui::ScriptedPresenter& boxes) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr && screen->geometry().width() <= 800 && screen->geometry().height() <= 600)
    boxes.expect("为了更好的使用本系统，建议使用1024*768及以上分辨率！", platform::ui::MsgResult::Ok);
}

TEST_F(GuiTour, VipEditionAfterTheHandOver) {
  sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario());
  StartAll();
  ExpectScreenNotice(boxes_);
  testing::FakeVipLauncher launcher;
  form_->Shell().Timers().SetLauncher(&launcher);
  modals_.answerWith([](QDialog& d) {
    auto& login = dynamic_cast<TfrmLogin&>(d);
    fxtest::FillInLogIn(login, kVipAccount, kVipPassword);
    return fxtest::PressLogIn(login);
  });
  form_->FormShow();
  ASSERT_TRUE(fxtest::waitUntil([&] { return !launcher.starts.empty(); }, 20000)) << "no hand-over";
  form_.reset();

  // What the hand-over wrote, read as fxdeskvip reads its standard input.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string input = launcher.starts[0].input + "\n";
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  const char* args[] = {"fxdeskvip", "--handover-stdin"};
  auto handOver = vip::ReadHandOver(2, args, fds[0], platform::localNow());
  ::close(fds[0]);
  ASSERT_TRUE(handOver);

  // The log-in server is away when the VIP edition starts.
  const fxsim::LoginServerOptions options = [&] {
    fxsim::LoginServerOptions o = fxsim::LoginServerOptionsFor(*sim_);
    o.port = loginServer_->Port();
    return o;
  }();
  loginServer_->Stop();
  ExpectScreenNotice(boxes_);
  // The failed hidden attempt says why before the dialog shows itself.
  boxes_.expect("由于网络或其他原因导致不能连接登录服务器,请更换其它站点重试！", platform::ui::MsgResult::Ok);
  vip::TfrmMain vipMain(nullptr, dir_);
  vipMain.SetHandOver(std::move(*handOver));
  ASSERT_TRUE(vipMain.InitMainForm());
  vipMain.show();
  modals_.answerWith([&](QDialog& d) {
    auto& login = dynamic_cast<vip::TfrmLogin&>(d);
    login.show();
    fxtest::waitUntil([&] { return login.ShownToUser() && login.btnLogin->isEnabled(); }, 8000);
    Save(login, "vip-01-login.png");
    // The site is back; the trader logs in by hand.
    loginServer_ = std::make_unique<fxsim::LoginServer>(options);
    EXPECT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
    QTest::keyClicks(login.PasswordEdit(), kVipPassword);
    fxtest::TypeInto(login.edtPicPass, login.VerifyCode());
    QTest::mouseClick(login.btnLogin, Qt::LeftButton);
    fxtest::waitUntil([&] { return login.result() != 0; }, 8000);
    login.hide();
    return login.result();
  });
  vipMain.FormShow();
  ASSERT_TRUE(vipMain.LoggedIn());
  EXPECT_EQ(boxes_.unusedAnswers(), 0u);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return vipMain.Steps().Remaining() == 0 && vipMain.Steps().CurrentStep() == 0; }, 30000))
      << "stuck at step " << vipMain.Steps().CurrentStep();

  // The wait window keeps its lines after it closed: shown again for its
  // picture.
  TfrmWaitting2* wait = vipMain.Steps().WaitWindow();
  ASSERT_NE(wait, nullptr);
  wait->show();
  Save(*wait, "vip-02-wait.png");
  wait->hide();

  EXPECT_EQ(vipMain.windowTitle().toStdString(),
            std::string("岚拓期货网上交易V5.0(QRT)--『") + kVipAccount + ":" +
                fxtest::DemoScenario().FindAccount(kVipAccount)->clientName + "』");
  vipMain.resize(1024, 720);
  Save(vipMain, "vip-03-main.png");
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
