#pragma once
// The columns of the VIP trade grids as the form defines them: tag (the value
// a filler writes), name, caption and default width (0 hidden until a style
// shows it).

#include <string_view>
#include <vector>

#include "platform/ui/StringGrid.h"

namespace vip {

// Columns of a grid by its object name; empty for an unknown name.
std::vector<platform::ui::ColumnSpec> TradeGridColumns(std::string_view gridName);

}  // namespace vip
