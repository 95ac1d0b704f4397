#pragma once
// Qt side of the focus keys of entry forms: a QWidget seen as IFocusMover, and
// the translation of a Qt key event into the key code and shift state that
// TToolKit::NextControlOnUpDown / NextControlOnLeftRight read. A form's
// key-press handler does:
//   QtFocusMover mover(widget);
//   auto key = focusKeyCode(*event);
//   TToolKit::NextControlOnUpDown(mover, key, focusShiftState(*event));
//   if (key == 0) event->accept();  // consumed

#include <cstdint>

#include "platform/core/IFocusMover.h"

class QKeyEvent;
class QWidget;

namespace platform {

class QtFocusMover final : public IFocusMover {
 public:
  explicit QtFocusMover(QWidget* control) : control_(control) {}

  bool isComboBox() const override;
  bool isDroppedDown() const override;
  // Position among the focusable widgets of the same parent, in the window's
  // tab order.
  int tabOrder() const override;
  void focusNext() override;
  void focusPrevious() override;

 private:
  QWidget* control_;
};

// Enter/Return and the four arrows as their key codes; 0 for other keys.
std::uint16_t focusKeyCode(const QKeyEvent& event);
IFocusMover::ShiftState focusShiftState(const QKeyEvent& event);

}  // namespace platform
