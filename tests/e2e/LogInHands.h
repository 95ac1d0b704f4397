#pragma once
// fxdesk's log-in dialog as a trader fills it in: the account, the password
// and the picture code typed, then 登录 pressed.

#include <QTest>

#include "dialogs/login/ufrmLogin.h"
#include "support/QtTestApp.h"
#include "support/TraderHands.h"

namespace fxtest {

// The dialog shown with the account, password and picture code typed in.
inline void FillInLogIn(fxdesk::TfrmLogin& login, const char* account, const char* password) {
  login.show();
  TypeInto(login.edtFundAccount, account);
  QTest::keyClicks(login.PasswordEdit(), password);
  TypeInto(login.edtPicPass, login.VerifyCode());
}

// 登录 pressed; the dialog's result once the log-in ended.
inline int PressLogIn(fxdesk::TfrmLogin& login) {
  QTest::mouseClick(login.btnLogin, Qt::LeftButton);
  waitUntil([&] { return login.result() != 0; }, 8000);
  const int result = login.result();
  login.hide();
  return result;
}

}  // namespace fxtest
