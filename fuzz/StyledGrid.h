#pragma once
// Shared by the style-file fuzz targets: a grid as a window shows it, named
// and with that grid's own columns, a few rows and a size, for a style file
// to be applied to.

#include <QString>
#include <vector>

#include "platform/ui/StringGrid.h"

namespace fuzzsupport {

inline void shapeGrid(platform::ui::StringGrid& grid, const std::vector<platform::ui::ColumnSpec>& columns,
                      const char* name) {
  grid.setObjectName(QString::fromLatin1(name));
  grid.setColumns(columns);
  grid.setRowCount(3);
  grid.resize(600, 200);
}

}  // namespace fuzzsupport
