#pragma once
// The columns of the trade grids as the form defines them: tag (the value a
// filler writes), name, caption and default width (0 hidden until a style
// shows it). Each edition keeps its column sets as data; finding a grid's set
// and deriving one set from another is the same code for both.

#include <string_view>
#include <vector>

#include "platform/ui/StringGrid.h"

namespace fxdesk {

// The designed columns of the grids named (object names).
struct TGridColumnSet {
  std::vector<std::string_view> grids;
  std::vector<platform::ui::ColumnSpec> columns;
};

// The columns of the set that names the grid; empty when none does.
std::vector<platform::ui::ColumnSpec> ColumnsOf(const std::vector<TGridColumnSet>& sets,
                                                std::string_view gridName);

// A column set with some columns changed: each column of `changes` takes the
// place of the column with its tag, or comes last when the set has no such
// tag.
std::vector<platform::ui::ColumnSpec> WithColumns(std::vector<platform::ui::ColumnSpec> columns,
                                                  const std::vector<platform::ui::ColumnSpec>& changes);

// Columns of an fxdesk grid by its object name; empty for an unknown name.
std::vector<platform::ui::ColumnSpec> TradeGridColumns(std::string_view gridName);

}  // namespace fxdesk
