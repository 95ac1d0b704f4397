#pragma once
// An edit that captures keys instead of typing them: each key press and
// release reaches the handlers as a virtual-key code with the modifiers held.
// The settings dialogs build their hot-key fields on it.

#include <QLineEdit>
#include <functional>
#include <map>

namespace fxdesk {

class TKeyCaptureEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TKeyCaptureEdit(QWidget* parent = nullptr);

  struct Key {
    int vk = 0;
    bool shift = false, ctrl = false, alt = false;
  };
  std::function<void(const Key&)> onKeyDown;
  std::function<void(const Key&)> onKeyUp;

  // The key code kept with the field (-1: not accepted).
  int Tag = 0;
  // The stored form kept beside the shown text (action keys).
  std::string Stored;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The keys pressed in the edit and not let go yet, by the physical key
  // (the window system's scan code). A release is the key as it was
  // pressed: the window system may report the release of a keypad key
  // under the key's other meaning when Num Lock changed in between (3
  // pressed, Page Down let go). A key pressed elsewhere and let go here
  // (the Tab that moved the focus into the edit) is no key for the edit.
  // Keys a program makes up carry no scan code and are taken as they come.
  std::map<quint32, Key> held_;
};

}  // namespace fxdesk
