// The tour of the main window's shell: its menus, the lock screen, the
// password and identity dialogs, the short-cut editor, the about box and the
// clocks in the status bar.

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTime>

#include "dialogs/info/ufrmAbout.h"
#include "dialogs/info/ufrmSetMenuHotKey.h"
#include "dialogs/info/ufrmSetQuotation.h"
#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "sim/SimPack.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxdesk {

TEST_F(GuiTour, TimersMenus) {
  // The exchanges' clocks run apart from this computer's by the back end's
  // answer.
  sim_->SetHandler(FN_GET_EXCHANGE_TIME, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
    fxsim::SimTable t({{"futu_exch_type", 'S'}, {"futu_diff_time", 'I'}, {"curr_time", 'I'}});
    const QTime now = QTime::currentTime();
    const int hhmmssmmm = now.hour() * 10000000 + now.minute() * 100000 + now.second() * 1000 + now.msec();
    const std::pair<const char*, int> diffs[] = {{"F1", 1200}, {"F2", -800}, {"F3", 0}, {"F4", 2500}};
    for (const auto& [exch, diff] : diffs) t.AddRow({exch, diff, hhmmssmmm});
    a.Ok(t.Pack(TBizFormat::Biz1));
  });
  LogInToMainWindow();
  Save(*form_->statusBar(), "22-01-clocks-bar.png");

  // The menus, each opened by a click on its title in the menu bar.
  int n = 2;
  QMenuBar* bar = form_->menuBar();
  for (const char* name : {"N1", "N3", "N4", "N6"}) {
    QMenu* menu = form_->Shell().MainMenu().Menu(name);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(fxtest::waitUntil([&] { return menu->isVisible(); }, 2000)) << name;
    char file[64];
    std::snprintf(file, sizeof file, "22-%02d-menu-%s.png", n++, name);
    Save(*menu, file);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(fxtest::waitUntil([&] { return !menu->isVisible(); }, 2000)) << name;
  }

  // The windows of the menu items, each saved and left again.
  modals_.answerWith([this](QDialog& d) {
    auto& lock = dynamic_cast<TfrmLock&>(d);
    lock.show();
    Save(lock, "22-06-lock-screen.png");
    QWidget* entry = lock.FPasswordEdit != nullptr ? static_cast<QWidget*>(lock.FPasswordEdit) : lock.edtPass;
    QTest::keyClicks(entry, kPassword);
    QTest::mouseClick(lock.btnOk, Qt::LeftButton);
    lock.hide();
    return lock.result();
  });
  ChooseMenuItem("NLockScreen");
  ASSERT_TRUE(form_->isVisible());
  modals_.answerWith([this](QDialog& d) {
    auto& pass = dynamic_cast<TfrmChangePass&>(d);
    pass.show();
    QTest::keyClicks(pass.edtNew, "aB3$x9");
    Save(pass, "22-07-change-password.png");
    QTest::mouseClick(pass.btnCancel, Qt::LeftButton);
    pass.hide();
    return pass.result();
  });
  ChooseMenuItem("NChangePass");
  ChooseMenuItem("mniNSetIdentityInfo");
  auto* identity = form_->findChild<TfrmSetIdentityInfo*>();
  ASSERT_NE(identity, nullptr);
  ASSERT_TRUE(fxtest::waitUntil([&] { return identity->isVisible(); }, 2000));
  fxtest::CommitThroughInputMethod(identity->edtNewIdentityInfo, QStringLiteral("我的暗号"));
  Save(*identity, "22-08-identity-text.png");
  QTest::mouseClick(identity->btnCancel, Qt::LeftButton);
  AnswerWithPicture("22-09-shortcut-editor.png");
  ChooseMenuItem("mniNMenuHotKey");
  AnswerWithPicture("22-10-about.png");
  ChooseMenuItem("mniNAbout");
  // An opening reminder's time, added on the 开盘收盘 page of 委托参数.
  modals_.answerWith([this](QDialog& d) {
    auto& config = dynamic_cast<TfrmEntrustConfig&>(d);
    config.show();
    fxtest::ClickPage(config.pgc1, "开盘收盘");
    modals_.answerWith([this](QDialog& r) {
      auto& reminder = dynamic_cast<TfrmSetQuotation&>(r);
      reminder.show();
      fxtest::TypeInto(reminder.edtTime, "09:00");
      Save(reminder, "22-11-reminder-time.png");
      reminder.hide();
      return int(QDialog::Rejected);
    });
    QTest::mouseClick(config.btnKPAdd, Qt::LeftButton);
    config.hide();
    return int(QDialog::Rejected);
  });
  ChooseMenuItem("NEntrustConfig");
  EXPECT_EQ(modals_.unusedAnswers(), 0u);
  fxtest::ActivateWindow(*form_);
  Save(*form_, "22-12-main-window.png");
  // The notice of the log-in server's reply scrolls beside the status line,
  // the clocks to its right.
  TMoveLabel* notice = form_->Shell().MoveLabel();
  ASSERT_NE(notice, nullptr);
  fxtest::waitUntil([&] { return notice->isVisible() && notice->x() < 60; }, 3000);
  Save(*form_, "22-13-main-window-notice.png");
}

}  // namespace fxdesk
