#pragma once
// A control for the focus-key helpers: its kind and tab order as set, and a
// count of the moves asked of it.

#include "platform/core/IFocusMover.h"

namespace fxtest {

class FakeFocusControl : public IFocusMover {
 public:
  bool combo = false;
  bool dropped = false;
  int order = 1;
  int next = 0;
  int previous = 0;

  bool isComboBox() const override { return combo; }
  bool isDroppedDown() const override { return dropped; }
  int tabOrder() const override { return order; }
  void focusNext() override { ++next; }
  void focusPrevious() override { ++previous; }
};

}  // namespace fxtest
