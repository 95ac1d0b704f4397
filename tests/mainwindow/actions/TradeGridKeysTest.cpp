// The trade grids' paging keys: Down and Page Down ask the next page only on
// the last row the grid shows, sorted or not; other keys and rows ask nothing.

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include "mainwindow/actions/uTradeGridKeys.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

struct KeyCase {
  int row;
  Qt::Key key;
  bool sorted;  // sorted so that source row 1 shows last
  bool asks;
};

class TradeGridKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TradeGridKeysTest, AsksTheNextPageOnlyOnTheLastShownRow) {
  const KeyCase c = GetParam();
  StringGrid grid;
  grid.setColumns({{"ContractCode", 0, "合约", 60}});
  grid.setRowCount(4);
  for (int row = 1; row < 4; ++row) grid.setCell(0, row, "c" + std::to_string(row));
  if (c.sorted) grid.sortByColumn(0, false);
  int asked = 0;
  TTradeGridKeys keys([&](StringGrid& g) {
    EXPECT_EQ(&g, &grid);
    ++asked;
  });
  keys.Watch(&grid);
  grid.show();
  grid.setRow(c.row);
  QTest::keyClick(grid.view(), c.key);
  EXPECT_EQ(asked, c.asks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TradeGridKeysTest,
    ::testing::Values(KeyCase{3, Qt::Key_Down, false, true}, KeyCase{3, Qt::Key_PageDown, false, true},
                      KeyCase{2, Qt::Key_Down, false, false}, KeyCase{3, Qt::Key_Up, false, false},
                      KeyCase{3, Qt::Key_Delete, false, false}, KeyCase{3, Qt::Key_Down, true, false},
                      KeyCase{1, Qt::Key_Down, true, true}));

}  // namespace
}  // namespace fxdesk
