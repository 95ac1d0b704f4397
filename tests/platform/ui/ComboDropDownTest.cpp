/*
 * Checks the width chosen for a combo box's drop-down list, first from plain numbers and then from
 * a real box and its font.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

#include "platform/ui/ComboDropDown.h"

namespace {

using platform::ui::droppedWidth;

TEST(ComboDropDown, ListIsAsWideAsItsLongestItem) {
  const struct {
    int box;
    std::vector<int> items;
    // Items shown at once: four items against 2 bring in the scroll bar's margin.
    int count;
    int width;
  } cases[] = {
      {135, {60, 140}, 8, 148},          // every item shown: 8 beyond the widest
      {135, {60, 129}, 8, 135},          // fits within 5 of the box
      {135, {60, 131}, 8, 139},          //
      {135, {60, 120, 90, 80}, 2, 145},  // a scroll bar: 25 beyond the widest
      {135, {60, 109, 90, 80}, 2, 135},  //
      {135, {}, 8, 135},
  };
  for (const auto& c : cases) EXPECT_EQ(droppedWidth(c.box, c.items, c.count), c.width) << c.width;
}

// Two items need no scroll bar, so the margin is 8; the box is only 60 wide, so the text decides.
TEST(ComboDropDown, MeasuresTheItemsInTheBoxFont) {
  QComboBox box;
  box.resize(60, 20);
  const QString longest = "5-以低于卖价N个变动价位生成卖单";
  box.addItems({"1", longest});
  platform::ui::fitComboDropDownWidth(box);
  EXPECT_EQ(box.view()->minimumWidth(), QFontMetrics(box.font()).horizontalAdvance(longest) + 8);
}

}  // namespace
