#pragma once
// A combo box's dropped list as wide as its widest item, so that no item is
// cut off: order-entry boxes whose items are longer than the box.

#include <vector>

class QComboBox;

namespace platform::ui {

// The list's width: from the box's width, widened to the widest item
// (itemWidths measured in the box's font) plus 8 pixels when the list shows
// every item (at most dropDownCount + 1 of them), plus 25 for the scroll bar
// otherwise; an item needs that once it is wider than the width less 5 (25).
int droppedWidth(int boxWidth, const std::vector<int>& itemWidths, int dropDownCount);

// Measures the box's items in its font and widens its list by droppedWidth;
// call when the list drops down.
void fitComboDropDownWidth(QComboBox& box);

}  // namespace platform::ui
