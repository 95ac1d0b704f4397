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

  int n = 2;
  for (const char* name : {"N1", "N3", "N4", "N6"}) {
    QMenu* menu = form_->Shell().MainMenu().Menu(name);
    menu->popup(form_->mapToGlobal(QPoint(10, 10)));
    fxtest::waitUntil([&] { return menu->isVisible(); }, 2000);
    char file[64];
    std::snprintf(file, sizeof file, "22-%02d-menu-%s.png", n++, name);
    Save(*menu, file);
    menu->hide();
  }

  TfrmLock lock;
  lock.show();
  Save(lock, "22-06-lock-screen.png");
  TfrmChangePass pass;
  pass.show();
  QTest::keyClicks(pass.edtNew, "aB3$x9");
  Save(pass, "22-07-change-password.png");
  TfrmSetIdentityInfo identity;
  identity.edtOldIdentityInfo->setText(QStringLiteral("我的暗号"));
  identity.show();
  Save(identity, "22-08-identity-text.png");
  TfrmSetMenuHotKey hotKeys(form_->menuBar(), dir_, "");
  hotKeys.show();
  Save(hotKeys, "22-09-shortcut-editor.png");
  TfrmAbout about(dir_ / "fxdesk");
  about.show();
  Save(about, "22-10-about.png");
  TfrmSetQuotation reminder;
  reminder.edtTime->setText("09:00");
  reminder.show();
  Save(reminder, "22-11-reminder-time.png");
  Save(*form_, "22-12-main-window.png");
  // The notice of the log-in server's reply scrolls beside the status line,
  // the clocks to its right.
  TMoveLabel* notice = form_->Shell().MoveLabel();
  ASSERT_NE(notice, nullptr);
  fxtest::waitUntil([&] { return notice->isVisible() && notice->x() < 60; }, 3000);
  Save(*form_, "22-13-main-window-notice.png");
}

}  // namespace fxdesk
