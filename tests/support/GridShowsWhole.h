#pragma once
// Whether a shown grid shows every column whole: the columns side by side
// within the grid's visible area, and each caption within its column.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <string>

#include "platform/ui/StringGrid.h"

namespace fxtest {

inline ::testing::AssertionResult ColumnsShowWhole(const platform::ui::StringGrid& grid) {
  const QTableView* view = grid.view();
  int columns = 0;
  for (int c = 0; c < grid.colCount(); ++c) {
    const int width = grid.colWidth(c);
    columns += width;
    if (width == 0) continue;
    const QString caption = QString::fromStdString(grid.cell(c, 0)).trimmed();
    const int needed = QFontMetrics(view->horizontalHeader()->font()).horizontalAdvance(caption);
    if (needed > width - 4)
      return ::testing::AssertionFailure() << "the caption \"" << caption.toStdString() << "\" needs "
                                           << needed << " pixels, its column has " << width;
  }
  if (columns > view->viewport()->width())
    return ::testing::AssertionFailure()
           << "the columns need " << columns << " pixels, the grid shows " << view->viewport()->width();
  return ::testing::AssertionSuccess();
}

}  // namespace fxtest
