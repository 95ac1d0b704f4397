/*
 * Checks how arrow keys and Enter move the focus between input controls. Each table row sets up a
 * fake control, passes one key to the toolkit, and compares the number of moves forward and back
 * and the key value left afterwards. The key goes in by reference, and a value of 0 on return
 * means it was consumed.
 */
#include <gtest/gtest.h>

#include "platform/core/IFocusMover.h"
#include "support/FakeFocusControl.h"
#include "tradelink/toolkit/uSDK.h"

namespace {

using FakeControl = fxtest::FakeFocusControl;

// The fields combo, dropped and order describe the control before the call, with order 0 being the
// first control, from which there is no way back. The fields next and previous are expected move
// counts, not positions.
struct KeyCase {
  const char* name;
  bool combo;
  bool dropped;
  int order;
  std::uint16_t key;
  IFocusMover::ShiftState shift;
  int next;
  int previous;
  std::uint16_t keyAfter;
};

constexpr std::uint16_t kEnter = IFocusMover::kKeyEnter;
constexpr std::uint16_t kDown = IFocusMover::kKeyDown;
constexpr std::uint16_t kUp = IFocusMover::kKeyUp;
constexpr std::uint16_t kLeft = IFocusMover::kKeyLeft;
constexpr std::uint16_t kRight = IFocusMover::kKeyRight;
constexpr std::uint16_t kTab = 9;

// Shift or Alt blocks the move, Ctrl does not. A closed combo box has its arrow key consumed, even
// at the first control where no move follows, so the key cannot change the selection as well. With
// the list dropped down the key is left alone for the list. Enter moves on but is never consumed.
TEST(FocusKeys, UpDown) {
  const KeyCase cases[] = {
      {"edit down", false, false, 1, kDown, 0, 1, 0, kDown},
      {"edit enter", false, false, 1, kEnter, 0, 1, 0, kEnter},
      {"edit up", false, false, 1, kUp, 0, 0, 1, kUp},
      {"edit up at first", false, false, 0, kUp, 0, 0, 0, kUp},
      {"edit left ignored", false, false, 1, kLeft, 0, 0, 0, kLeft},
      {"edit tab ignored", false, false, 1, kTab, 0, 0, 0, kTab},
      {"shift held", false, false, 1, kDown, IFocusMover::kShift, 0, 0, kDown},
      {"alt held", false, false, 1, kEnter, IFocusMover::kAlt, 0, 0, kEnter},
      {"ctrl does not stop", false, false, 1, kDown, IFocusMover::kCtrl, 1, 0, kDown},
      {"combo down consumed", true, false, 1, kDown, 0, 1, 0, 0},
      {"combo up consumed", true, false, 1, kUp, 0, 0, 1, 0},
      {"combo up at first consumed", true, false, 0, kUp, 0, 0, 0, 0},
      {"combo enter kept", true, false, 1, kEnter, 0, 1, 0, kEnter},
      {"combo dropped down", true, true, 1, kDown, 0, 0, 0, kDown},
      {"combo shift", true, false, 1, kDown, IFocusMover::kShift, 0, 0, kDown},
  };
  for (const auto& c : cases) {
    // A fresh control for each row starts the move counts at 0 again.
    FakeControl control;
    control.combo = c.combo;
    control.dropped = c.dropped;
    control.order = c.order;
    std::uint16_t key = c.key;
    TToolKit::NextControlOnUpDown(control, key, c.shift);
    EXPECT_EQ(control.next, c.next) << c.name;
    EXPECT_EQ(control.previous, c.previous) << c.name;
    EXPECT_EQ(key, c.keyAfter) << c.name;
  }
}

// The same rules on the other axis: Up and Down belong to the control here, so a combo box keeps
// its Down key and no move is made.
TEST(FocusKeys, LeftRight) {
  const KeyCase cases[] = {
      {"edit right", false, false, 1, kRight, 0, 1, 0, kRight},
      {"edit enter", false, false, 1, kEnter, 0, 1, 0, kEnter},
      {"edit left", false, false, 1, kLeft, 0, 0, 1, kLeft},
      {"edit left at first", false, false, 0, kLeft, 0, 0, 0, kLeft},
      {"edit down ignored", false, false, 1, kDown, 0, 0, 0, kDown},
      {"combo right consumed", true, false, 1, kRight, 0, 1, 0, 0},
      {"combo left at first consumed", true, false, 0, kLeft, 0, 0, 0, 0},
      {"combo down kept", true, false, 1, kDown, 0, 0, 0, kDown},
  };
  for (const auto& c : cases) {
    FakeControl control;
    control.combo = c.combo;
    control.dropped = c.dropped;
    control.order = c.order;
    std::uint16_t key = c.key;
    TToolKit::NextControlOnLeftRight(control, key, c.shift);
    EXPECT_EQ(control.next, c.next) << c.name;
    EXPECT_EQ(control.previous, c.previous) << c.name;
    EXPECT_EQ(key, c.keyAfter) << c.name;
  }
}

}  // namespace
