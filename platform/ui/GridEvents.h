#pragma once
// Helpers for the event handlers that several forms' grids share: the focus
// entering or leaving a control (the handlers that switch pop-up menu items
// with the focused grid) and a moved column taking the header font of the
// column that now stands where it came from.

#include <QObject>
#include <functional>

class QWidget;

namespace platform::ui {

class StringGrid;

// Calls onFocus(true) when the control takes the keyboard focus from another
// control of its window and onFocus(false) when it hands it to one. A pop-up
// menu opening over the control, or its window losing or regaining the
// activation, moves no focus between controls and calls nothing. The watcher
// lives as long as the control.
void watchFocus(QWidget* control, std::function<void(bool entered)> onFocus);

// What of the header font a moved column takes.
enum class HeaderFontParts {
  Whole,          // family, style, size and colour
  ColourAndSize,  // the family and style stay
};

// After a column moved from position `from` to position `to`: the column now
// at `to` takes (parts of) the header font of the column now at `from`.
// Positions outside the grid change nothing.
void takeHeaderFontOnMove(StringGrid& grid, int from, int to, HeaderFontParts parts);

}  // namespace platform::ui
