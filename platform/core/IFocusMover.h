#pragma once
// The control a key went down on, as the focus-key helpers of TToolKit need
// it. The GUI layer implements it (platform/ui/FocusMover.h for Qt widgets);
// tests use a recording fake.

#include <cstdint>

class IFocusMover {
 public:
  // Key codes the helpers read and may clear (virtual-key numbering).
  static constexpr std::uint16_t kKeyEnter = 13;
  static constexpr std::uint16_t kKeyLeft = 37;
  static constexpr std::uint16_t kKeyUp = 38;
  static constexpr std::uint16_t kKeyRight = 39;
  static constexpr std::uint16_t kKeyDown = 40;

  // Modifier flags of the key event.
  using ShiftState = unsigned;
  static constexpr ShiftState kShift = 1;
  static constexpr ShiftState kAlt = 2;
  static constexpr ShiftState kCtrl = 4;

  virtual ~IFocusMover() = default;

  virtual bool isComboBox() const = 0;
  // True while a combo box shows its drop-down list.
  virtual bool isDroppedDown() const = 0;
  // Position among the focusable siblings in tab order; 0 is the first.
  virtual int tabOrder() const = 0;
  // Move the focus to the next / previous control of the control's window.
  virtual void focusNext() = 0;
  virtual void focusPrevious() = 0;
};
