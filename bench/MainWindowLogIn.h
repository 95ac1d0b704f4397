#pragma once
// Shared by the benchmarks that drive the real main window offscreen: a wait
// that keeps the event loop running, the log-in typed into the real dialog
// and the post-login steps run to their end, closing the windows that wait
// for the user as a user would.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/ufrmMain.h"
#include "platform/ui/ModalDialogs.h"

namespace fxbench {

// Runs the event loop until pred() holds or the timeout passes. A short
// timer wakes the loop so that a change made by a worker is seen within a
// millisecond.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QTimer tick;
  tick.start(1);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The log-in dialog answered by typing the account and password into it;
// onFinished runs when the dialog ends.
inline void ScriptLogIn(platform::ui::ScriptedModalRunner& modals, const char* account, const char* password,
                        std::function<void()> onFinished = {}) {
  modals.answerWith([=](QDialog& d) {
    auto& login = dynamic_cast<fxdesk::TfrmLogin&>(d);
    login.show();
    login.edtFundAccount->setText(account);
    for (const char* c = password; *c != '\0'; ++c) login.PasswordEdit()->AppendChar(*c);
    login.PasswordEdit()->ShowMask();
    login.edtPicPass->setText(QString::fromStdString(login.VerifyCode()));
    if (onFinished) QObject::connect(&login, &QDialog::finished, [onFinished](int) { onFinished(); });
    login.btnLogin->click();
    WaitUntil([&] { return login.result() != 0; }, 10000);
    const int result = login.result();
    login.hide();
    return result;
  });
}

// The post-login steps to their end; false when they stuck.
inline bool RunSteps(fxdesk::TfrmMain& form, int timeoutMs = 30000) {
  fxdesk::TLoginSteps& steps = form.Steps();
  return WaitUntil(
      [&] {
        if (steps.SysMsgWindow() && steps.SysMsgWindow()->isVisible()) steps.SysMsgWindow()->btnOKClick();
        if (steps.BillWindow() && steps.BillWindow()->isVisible()) steps.BillWindow()->btnCancelClick();
        return steps.Remaining() == 0 && steps.CurrentStep() == 0;
      },
      timeoutMs);
}

}  // namespace fxbench
