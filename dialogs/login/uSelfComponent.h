#pragma once
// TPasswordEdit: a single-line edit that never lets a typed character into
// its own text. The real password is kept in Value; the owner shows one "*"
// per character. After every real keystroke a random number (4 to 12) of
// decoy keystrokes is posted to this edit alone and swallowed when it comes
// back; decoys carry a mark of their own, so they are told apart from real
// keys whatever order the events arrive in.

#include <QLineEdit>
#include <functional>
#include <random>
#include <string>

namespace fxdesk {

class TPasswordEdit : public QLineEdit {
  Q_OBJECT

 public:
  // The longest Value the log-in record can hold scrambled.
  static constexpr int kMaxValueLength = 8;
  static constexpr char kDecoyAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  explicit TPasswordEdit(QWidget* owner);
  // The typed password goes with the edit: its bytes are overwritten.
  ~TPasswordEdit() override;

  const std::string& Value() const { return value_; }
  // Appends one character unless Value is at its limit; false when refused.
  bool AppendChar(char c);
  void DeleteLastChar();
  void ClearValue();
  // Visible text := one "*" per character of Value, caret at the end.
  void ShowMask();

  void InjectDecoyKeys();
  int PendingDecoys() const { return pendingDecoys_; }

  // Key handlers the owner installs (key code in Qt numbering). OnKeyDown
  // runs before the edit handles the key and may consume it (return true).
  std::function<bool(QKeyEvent&)> OnKeyDown;
  std::function<void(QKeyEvent&)> OnKeyUp;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::string value_;
  int pendingDecoys_ = 0;
  std::mt19937 random_;
};

}  // namespace fxdesk
