#pragma once
// TfrmKeyBoard ("软键盘"): an on-screen keyboard whose digit and letter keys
// are shuffled when it is created; a key click appends its character to the
// attached password edit.

#include <QWidget>
#include <array>

class QToolButton;

namespace fxdesk {

class TPasswordEdit;

class TfrmKeyBoard : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmKeyBoard(QWidget* parent = nullptr);

  void SetPasswordEdit(TPasswordEdit* edit) { FPasswordEdit = edit; }
  TPasswordEdit* PasswordEdit() const { return FPasswordEdit; }

  void ShuffleDigitKeys();
  void ShuffleLetterKeys();

  // Slots in physical order: btnNum0..btnNum9; q w e r t y u i o p a s d f g
  // h j k l z x c v b n m.
  std::array<QToolButton*, 10> btnNum{};
  std::array<QToolButton*, 26> btnLetter{};
  QToolButton* btnBackspace = nullptr;
  QToolButton* btnCapsLock = nullptr;
  QToolButton* btnEnter = nullptr;
  QToolButton* btnCancel = nullptr;

  void KeyClick(QToolButton* key);
  void btnBackspaceClick();
  void btnCapsLockClick();
  void btnEnterClick();
  void btnCancelClick();

 private:
  TPasswordEdit* FPasswordEdit = nullptr;
  int capsTag_ = 0;
};

}  // namespace fxdesk
