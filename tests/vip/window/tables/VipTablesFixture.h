#pragma once
// VIP trade grids with their designed columns, and the grid service with a
// price format and a problem log; answers are packed as in fxdesk's tests.

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/tables/TablesFixture.h"
#include "vip/window/tables/uRCCommnGrid.h"
#include "vip/window/tables/uTradeTableColumns.h"

namespace vip_tables_test {

using platform::ui::StringGrid;
using tables_test::Answer;
using tables_test::Cell;
using tables_test::Column;

inline std::unique_ptr<StringGrid> MakeGrid(const char* name) {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(QString::fromLatin1(name));
  grid->setColumns(vip::TradeGridColumns(name));
  return grid;
}

// The grid service with two decimals for every contract but "zz999" (no
// format) and the problems it reports.
struct CommnGrid {
  CommnGrid() {
    grid.PriceDecimals = [](std::string_view code) { return code == "zz999" ? -1 : 2; };
    grid.ReportProblem = [this](const std::string& text) { problems.push_back(text); };
  }
  vip::TRCCommnGrid grid{nullptr};
  std::vector<std::string> problems;
};

}  // namespace vip_tables_test
