#pragma once
// TfrmChangePass: collects the old and the new trade or fund password. It
// checks the entries locally (the trade password against the stored one) and
// hands the result to the main window, which sends the change.

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;
class QRadioButton;

namespace fxdesk {

class TPasswordEdit;

class TfrmChangePass : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmChangePass(QWidget* parent = nullptr);

  // Set by the caller: the scrambled trade password (trimmed) and the fund
  // account. After mrOk: StoredPassword holds the trimmed old password in
  // clear text, NewPassword the trimmed new one, Kind 0 trade, 1 fund.
  std::string StoredPassword;
  std::string Account;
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
  void Refuse(const char* text, TPasswordEdit* edit);
  void SetBox(QLabel* box, const QColor& colour);
};

}  // namespace fxdesk
