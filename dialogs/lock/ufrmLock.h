#pragma once
// TfrmLock: the lock screen. The client stays hidden until the trade
// password is typed again; the main window gives the verifier (the MD5 digest
// of the trimmed stored password) and reads the modal result: mrOk unlocks,
// mrCancel ends the program (three wrong entries or a confirmed cancel).
//
// fxdesk types into the plain password edit edtPass. The VIP edition's lock
// screen (TLockOptions::maskedEdit) types into a masked edit created over
// edtPass and offers the on-screen keyboard ("软键盘").

#include <QDialog>
#include <memory>
#include <string>

#include "dialogs/lock/uPasswordChecks.h"
#include "dialogs/login/uSelfComponent.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace fxdesk {

class TfrmKeyBoard;

inline constexpr char kLockCaption[] = "操作提示";

struct TLockOptions {
  bool maskedEdit = false;
  int maskedMaxLength = 12;
  // The masked edit's key-down rule (Up and Down move the focus; Enter is
  // "确定").
  TFocusKeyRule focusKeys = nullptr;
};

class TfrmLock : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWrongEntries = TLockAttempts::kMaxWrongEntries;

  explicit TfrmLock(QWidget* parent = nullptr, TLockOptions options = {});
  ~TfrmLock() override;

  void SetVerifier(TPasswordVerifier verify) { verify_ = std::move(verify); }
  // The verifier of a lower-case hex MD5 digest.
  void SetExpectedDigest(std::string digest) { verify_ = Md5Verifier(std::move(digest)); }
  int WrongEntries() const { return attempts_.WrongEntries(); }

  QLineEdit* edtPass = nullptr;
  // The masked edit and the keyboard button (null without maskedEdit).
  TPasswordEdit* FPasswordEdit = nullptr;
  QToolButton* btnKeyboard = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  TfrmKeyBoard* KeyBoard() const { return keyboard_.get(); }

  void btnOkClick();
  void btnCancelClick();
  void btnKeyboardClick();

 protected:
  void reject() override;

 private:
  std::string Typed() const;
  void ClearEntry();
  QWidget* Entry() const;

  QLabel* img2 = nullptr;
  TPasswordVerifier verify_;
  TLockAttempts attempts_;
  std::unique_ptr<TfrmKeyBoard> keyboard_;
};

}  // namespace fxdesk
