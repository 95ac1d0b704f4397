/*
 * Checks moving focus between the controls of a real window. The fixture builds four children in a
 * known order, and each test wraps one of them in a QtFocusMover and looks at where focus lands.
 * The last test turns Qt key events into the toolkit's key codes and shift flags and passes them
 * with a mover to NextControlOnUpDown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "platform/ui/FocusMover.h"
#include "tradelink/toolkit/uSDK.h"

namespace {

QApplication& app() {
  // QApplication keeps references to argc and argv, so they must last as long as it does; hence
  // the statics.
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

class FocusMoverTest : public ::testing::Test {
 protected:
  // The fixture holds a QWidget by value, and Qt requires the application object before any widget
  // is built.
  static void SetUpTestSuite() { app(); }

  void SetUp() override {
    // Creation order sets the tab order. The window owns its children and deletes them.
    first = new QLineEdit(&window);
    combo = new QComboBox(&window);
    combo->addItems({"a", "b"});
    disabled = new QLineEdit(&window);
    disabled->setEnabled(false);
    last = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    first->setFocus();
    QApplication::processEvents();
  }

  // Asks the window rather than the application, so the answer holds even if the window is not the
  // active one.
  QWidget* focused() const { return window.focusWidget(); }

  QWidget window;
  QLineEdit* first = nullptr;
  QComboBox* combo = nullptr;
  QLineEdit* disabled = nullptr;
  QLineEdit* last = nullptr;
};

TEST_F(FocusMoverTest, MovesAlongTheTabOrderSkippingDisabledControls) {
  platform::QtFocusMover(first).focusNext();
  EXPECT_EQ(focused(), combo);
  platform::QtFocusMover(combo).focusNext();
  EXPECT_EQ(focused(), last);
  platform::QtFocusMover(last).focusPrevious();
  EXPECT_EQ(focused(), combo);
  // Focus is on the combo here, yet the move goes from last to first: a mover starts at its own
  // widget.
  platform::QtFocusMover(last).focusNext();  // wraps round
  EXPECT_EQ(focused(), first);
}

TEST_F(FocusMoverTest, TabOrderAndComboState) {
  EXPECT_EQ(platform::QtFocusMover(first).tabOrder(), 0);
  EXPECT_EQ(platform::QtFocusMover(combo).tabOrder(), 1);
  // Fourth to be created but at position 2, because the disabled edit is not counted.
  EXPECT_EQ(platform::QtFocusMover(last).tabOrder(), 2);
  EXPECT_TRUE(platform::QtFocusMover(combo).isComboBox());
  EXPECT_FALSE(platform::QtFocusMover(first).isComboBox());
  EXPECT_FALSE(platform::QtFocusMover(combo).isDroppedDown());
}

TEST_F(FocusMoverTest, KeyEventDrivesTheToolKitHandler) {
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  platform::QtFocusMover mover(combo);
  // Not const, as the handler clears it to report that the key was used.
  std::uint16_t key = platform::focusKeyCode(down);
  ASSERT_EQ(key, IFocusMover::kKeyDown);
  TToolKit::NextControlOnUpDown(mover, key, platform::focusShiftState(down));
  EXPECT_EQ(key, 0);  // consumed: the combo keeps its selection
  EXPECT_EQ(focused(), last);
  EXPECT_EQ(combo->currentIndex(), 0);

  QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(platform::focusKeyCode(shiftEnter), IFocusMover::kKeyEnter);
  EXPECT_EQ(platform::focusShiftState(shiftEnter), IFocusMover::kShift);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier | Qt::ControlModifier);
  // Keys that play no part in focus moves map to 0, while their modifiers are still reported.
  EXPECT_EQ(platform::focusKeyCode(letter), 0);
  EXPECT_EQ(platform::focusShiftState(letter), IFocusMover::kAlt | IFocusMover::kCtrl);
}

}  // namespace
