#pragma once
// Small types shared by the string grid's public header and its model.

namespace platform::ui {

enum class CellAlign { Left, Right, Center };

}  // namespace platform::ui
