/*
 * Measures a combo box's item texts in the box's own font and sets the result as the minimum width
 * of its popup view, so the box itself keeps its size.
 */
#include "platform/ui/ComboDropDown.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

namespace platform::ui {

int droppedWidth(int boxWidth, const std::vector<int>& itemWidths, int dropDownCount) {
  int width = boxWidth;
  const bool noScrollBar = dropDownCount >= static_cast<int>(itemWidths.size()) - 1;
  // The limit follows the running width: with a box of 100 and items of 96 and 98, 96 > 95 gives
  // 104, and 98 then stays within 99.
  for (const int item : itemWidths) {
    if (noScrollBar && item > width - 5)
      width = item + 8;
    else if (!noScrollBar && item > width - 25)
      width = item + 25;
  }
  return width;
}

void fitComboDropDownWidth(QComboBox& box) {
  const QFontMetrics metrics(box.font());
  std::vector<int> widths;
  widths.reserve(static_cast<std::size_t>(box.count()));
  for (int i = 0; i < box.count(); ++i) widths.push_back(metrics.horizontalAdvance(box.itemText(i)));
  box.view()->setMinimumWidth(droppedWidth(box.width(), widths, box.maxVisibleItems()));
}

}  // namespace platform::ui
