#pragma once
// Enter on a focused push button of a window presses it, as a click does.
// Qt presses a focused button on Enter only in a dialog (its auto-default
// buttons); elsewhere only Space does, so an entry that moves the focus to
// its order button with Enter would leave the trader stuck there with the
// keyboard. The main windows serve this key for their own buttons; a dialog
// is a window of its own and keeps its default-button rule, unless it has
// no default button and asks for this service itself (the mini order
// window).

class QWidget;

namespace platform::ui {

// From now on Enter and the keypad's Enter, without Ctrl, Alt or Shift, on an
// enabled push button shown in window (or in anything placed in it, a
// plug-in's page included) clicks that button. The service lives as long as
// the window.
void pressButtonsOnEnter(QWidget& window);

}  // namespace platform::ui
