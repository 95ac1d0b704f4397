#pragma once
// TPasswordEdit: a single-line edit that never lets a typed character into
// its own text. The real password is kept in Value; the owner shows one "*"
// per character. After every real keystroke a random number (4 to 12) of
// decoy keystrokes is posted to this edit alone and swallowed when it comes
// back; decoys carry a mark of their own, so they are told apart from real
// keys whatever order the events arrive in.

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "platform/core/IFocusMover.h"

namespace fxdesk {

class TPasswordEdit : public QLineEdit {
  Q_OBJECT

 public:
  // The longest Value the log-in record can hold scrambled: the default
  // limit; an owner may set another (the VIP lock screen takes 12).
  static constexpr int kMaxValueLength = 8;
  static constexpr char kDecoyAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  explicit TPasswordEdit(QWidget* owner);
  // The typed password goes with the edit: its bytes are overwritten.
  ~TPasswordEdit() override;

  const std::string& Value() const { return value_; }
  void SetMaxValueLength(int length);
  int MaxValueLength() const { return maxValue_; }
  // Appends one character unless Value is at its limit; false when refused.
  bool AppendChar(char c);
  void DeleteLastChar();
  // A typed character where the trader put the caret (a click or the arrow
  // keys): a selection is cut out first, then the character goes in before
  // the caret, and the caret moves past it. False when refused (the limit).
  bool InsertAtCaret(char c);
  // Backspace: a selection, or at position 0 nothing, is cut; else the
  // character before the caret goes. The new caret position.
  int DeleteBeforeCaret();
  void ClearValue();
  // Visible text := one "*" per character of Value, caret at the end; a
  // whole password marked (Ctrl+A) stays marked when the text is unchanged.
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
  // Cuts [from, from + count) out of Value and overwrites the freed bytes.
  void Erase(std::size_t from, std::size_t count);

  std::string value_;
  int maxValue_ = kMaxValueLength;
  int pendingDecoys_ = 0;
  std::mt19937 random_;
};

// The key-down rule of an edition's entry forms (TToolKit.NextControlOnUpDown
// of fxdesk or of the VIP edition).
using TFocusKeyRule = void (*)(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift);

// The owner's key handling of a masked edit: key-down moves the focus by the
// rule (Up, Down, Enter); key-up drops a character on Backspace, shows one
// "*" per kept character (caret at the end) and then calls changed.
void InstallMaskKeys(TPasswordEdit& edit, TFocusKeyRule rule, std::function<void()> changed = {});

}  // namespace fxdesk
