#pragma once
// An edit that captures keys instead of typing them: each key press and
// release reaches the handlers as a virtual-key code with the modifiers held.
// The settings dialogs build their hot-key fields on it.

#include <QLineEdit>
#include <functional>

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
};

}  // namespace fxdesk
