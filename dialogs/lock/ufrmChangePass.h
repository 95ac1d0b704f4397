#pragma once
// TfrmChangePass: collects the old and the new trade or fund password. It
// checks the entries locally (the old trade password through the main
// window's verifier: fxdesk compares it with the stored password, the VIP
// edition with the stored password's MD5 digest) and hands the result to the
// main window, which sends the change.

#include <QDialog>
#include <string>

#include "dialogs/lock/uPasswordChecks.h"
#include "dialogs/login/uSelfComponent.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace fxdesk {

class TfrmChangePass : public QDialog {
  Q_OBJECT

 public:
  // focusKeys: the key-down rule of the three masked edits (fxdesk's unless
  // given).
  explicit TfrmChangePass(QWidget* parent = nullptr, TFocusKeyRule focusKeys = nullptr);
  ~TfrmChangePass() override;

  // Set by the caller: the check of the old trade password and the fund
  // account. After mrOk: OldPassword holds the trimmed old password,
  // NewPassword the trimmed new one, Kind 0 trade, 1 fund.
  TPasswordVerifier VerifyOldPassword;
  std::string Account;
  std::string OldPassword;
  std::string NewPassword;
  int Kind = 0;

  QRadioButton* rbTrade = nullptr;
  QRadioButton* rbFund = nullptr;
  TPasswordEdit* edtOld = nullptr;
  TPasswordEdit* edtNew = nullptr;
  TPasswordEdit* edtConfirm = nullptr;
  QLabel* txtLColor = nullptr;
  QLabel* txtMColor = nullptr;
  QLabel* txtHColor = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOKClick();
  void rbKindClick();
  // Recolours the three strength boxes for the new password.
  void ShowStrength();

 private:
  void SetBox(QLabel* box, const QColor& colour);
};

}  // namespace fxdesk
