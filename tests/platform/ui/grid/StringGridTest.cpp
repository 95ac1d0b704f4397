#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ui/Screenshot.h"
#include "platform/ui/StringGrid.h"
#include "support/PaintCounter.h"
#include "support/QtTestApp.h"

using fxtest::PaintCounter;
using platform::ui::CellAlign;
using platform::ui::ColumnSpec;
using platform::ui::StringGrid;

namespace {

// Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "c" + std::string.
std::string rowCode(int r) {
  std::string code = "c";
  code += std::to_string(r);
  return code;
}

// A price grid as the quote pages lay it out: shown columns with captions,
// hidden stores of width 0 after them.
std::vector<ColumnSpec> priceColumns() {
  return {
      {"Code", 0, "合约代码", 70, CellAlign::Left},
      {"CodeName", 1, "合约名称", 75, CellAlign::Left},
      {"CurrentPrice", 2, "最新价", 65, CellAlign::Right},
      {"BuyPrice1", 3, "买价", 65, CellAlign::Right},
      {"BuyAmount1", 4, "买量", 50, CellAlign::Right},
      {"SellPrice1", 5, "卖价", 65, CellAlign::Right},
      {"SellAmount1", 6, "卖量", 50, CellAlign::Right},
      {"RealAmount", 7, "成交量", 65, CellAlign::Right},
      {"Direction", 9, "涨跌", 55, CellAlign::Right},
      {"PreSquarePrice", 15, "昨结算", 65, CellAlign::Right},
      {"BuyPrice2", 19, "", 0, CellAlign::Left},
      {"ExchType", 35, "", 0, CellAlign::Left},
  };
}

class StringGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = std::make_unique<StringGrid>();
    grid->setColumns(priceColumns());
    grid->resize(720, 300);
  }

  void show() {
    grid->show();
    ASSERT_TRUE(fxtest::waitUntil([&] { return grid->view()->viewport()->isVisible(); }));
  }

  // The text the view shows at a screen row (counted like grid rows).
  QString shownText(int position, int col) const {
    QAbstractItemModel* model = grid->view()->model();
    return model->data(model->index(position - grid->fixedRows(), col)).toString();
  }

  QRect cellRect(int row, int col) const {
    QAbstractItemModel* model = grid->view()->model();
    return grid->view()->visualRect(model->index(grid->displayPosition(row) - grid->fixedRows(), col));
  }

  // Waits until the grid has nothing left to repaint and the view has
  // painted at least `atLeast` times.
  bool settle(PaintCounter& paints, int atLeast) {
    const bool ok = fxtest::waitUntil([&] { return paints.count >= atLeast && !repaintPending(); });
    QCoreApplication::processEvents();
    return ok;
  }

  bool repaintPending() const { return grid->hasPendingRepaint(); }

  void fill(int rows) {
    grid->setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
      grid->setCell(0, r, rowCode(r));
      grid->setCell(2, r, std::to_string(3000 + (r * 37) % 101) + ".0");
    }
  }

  std::unique_ptr<StringGrid> grid;
};

TEST_F(StringGridTest, ColumnsAreFoundByNameTagAndCaptionAndFollowMoves) {
  EXPECT_EQ(grid->columnByName("CurrentPrice"), 2);
  EXPECT_EQ(grid->columnByName("currentprice"), 2);
  EXPECT_EQ(grid->columnByTag(35), 11);
  EXPECT_EQ(grid->columnByCaption("买价"), 3);
  EXPECT_EQ(grid->columnByName("Nope"), -1);
  EXPECT_EQ(grid->columnByTag(99), -1);
  EXPECT_EQ(grid->cell(2, 0), "最新价");
  EXPECT_EQ(grid->rowCount(), 2);

  show();
  fill(3);
  grid->setCell(11, 1, "F1");
  std::vector<std::pair<int, int>> moves;
  QObject::connect(grid.get(), &StringGrid::columnMoved,
                   [&](int from, int to) { moves.emplace_back(from, to); });

  // By code: the column goes to position 0, its cells and looks with it.
  grid->moveColumn(2, 0);
  EXPECT_EQ(grid->columnByName("CurrentPrice"), 0);
  EXPECT_EQ(grid->columnByName("Code"), 1);
  EXPECT_EQ(grid->cell(1, 1), "c1");
  EXPECT_EQ(grid->colWidth(0), 65);
  EXPECT_EQ(grid->columnAlign(0), CellAlign::Right);

  // By the user dragging a header section: the same, and the hidden store
  // stays hidden.
  QHeaderView* header = grid->view()->horizontalHeader();
  header->moveSection(1, 4);
  EXPECT_EQ(grid->columnByName("Code"), 4);
  EXPECT_EQ(grid->cell(4, 2), "c2");
  EXPECT_EQ(grid->columnByTag(35), 11);
  EXPECT_EQ(grid->cell(11, 1), "F1");
  EXPECT_TRUE(header->isSectionHidden(11));
  for (int c = 0; c < grid->colCount(); ++c) EXPECT_EQ(header->logicalIndex(c), c) << c;
  EXPECT_EQ(header->sectionSize(4), 70);
  EXPECT_EQ(shownText(2, 4), "c2");
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 0}, {1, 4}}));

  // With the mouse: drag the caption of column 0 onto column 2.
  const QPoint from(header->sectionViewportPosition(0) + 20, header->height() / 2);
  const QPoint to(header->sectionViewportPosition(2) + header->sectionSize(2) - 5, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
  for (int x = from.x(); x <= to.x(); x += 10) QTest::mouseMove(header->viewport(), QPoint(x, from.y()));
  QTest::mouseMove(header->viewport(), to);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
  EXPECT_EQ(grid->columnByName("CurrentPrice"), 2);
  EXPECT_EQ(moves.back(), std::make_pair(0, 2));
  for (int c = 0; c < grid->colCount(); ++c) EXPECT_EQ(header->logicalIndex(c), c) << c;
}

TEST_F(StringGridTest, WidthZeroColumnsAreHiddenStores) {
  show();
  QHeaderView* header = grid->view()->horizontalHeader();
  const int store = grid->columnByName("BuyPrice2");
  EXPECT_EQ(grid->colWidth(store), 0);
  EXPECT_FALSE(grid->isColumnShown(store));
  EXPECT_TRUE(header->isSectionHidden(store));
  grid->setCell(store, 1, "3456");
  EXPECT_EQ(grid->cell(store, 1), "3456");

  grid->setColWidth(store, 60);
  EXPECT_TRUE(grid->isColumnShown(store));
  EXPECT_EQ(header->sectionSize(store), 60);

  // Hiding keeps the width for showing again; width 0 hides as well.
  grid->setColumnHidden(store, true);
  EXPECT_TRUE(header->isSectionHidden(store));
  EXPECT_EQ(grid->colWidth(store), 60);
  grid->setColumnHidden(store, false);
  EXPECT_EQ(header->sectionSize(store), 60);
  grid->setColWidth(store, 0);
  EXPECT_TRUE(header->isSectionHidden(store));

  // A user resizing a shown column changes its width, never to 0.
  header->resizeSection(2, 1);
  EXPECT_GT(grid->colWidth(2), 0);
}

TEST_F(StringGridTest, CheckCellsToggleOnClick) {
  grid->setColumns({{"Selected", 0, "选中", 30, CellAlign::Center, true}, {"Code", 1, "合约", 80}});
  grid->setRowCount(3);
  grid->setChecked(0, 1, false);
  grid->setCell(0, 2, "Y");
  show();
  std::vector<std::tuple<int, int, bool>> checks;
  std::vector<std::pair<int, int>> clicks;
  QObject::connect(grid.get(), &StringGrid::checkClicked,
                   [&](int row, int col, bool on) { checks.emplace_back(row, col, on); });
  QObject::connect(grid.get(), &StringGrid::cellClicked,
                   [&](int row, int col) { clicks.emplace_back(row, col); });

  EXPECT_FALSE(grid->isChecked(0, 1));
  EXPECT_TRUE(grid->isChecked(0, 2));
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellRect(1, 0).center());
  EXPECT_EQ(grid->cell(0, 1), "Y");
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellRect(2, 0).center());
  EXPECT_EQ(grid->cell(0, 2), "N");
  // A click elsewhere in the row leaves the check alone.
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellRect(1, 1).center());
  EXPECT_TRUE(grid->isChecked(0, 1));
  EXPECT_EQ(checks, (std::vector<std::tuple<int, int, bool>>{{1, 0, true}, {2, 0, false}}));
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}}));
}

// An empty table's one blank row: a click neither ticks nor highlights it,
// and no check box is drawn in it; once it holds data it is an ordinary row.
TEST_F(StringGridTest, TheBlankRowOfAnEmptyTableIsNeitherTickedNorHighlighted) {
  grid->setColumns({{"Selected", 0, "选中", 30, CellAlign::Center, true}, {"Code", 1, "合约", 80}});
  grid->setRowCount(2);
  show();
  int ticks = 0;
  QObject::connect(grid.get(), &StringGrid::checkClicked, [&](int, int, bool) { ++ticks; });
  // Every pixel inside the cell (its grid lines left out) has the colour.
  const auto plain = [&](int col, const QColor& color) {
    const QImage image = grid->view()->viewport()->grab().toImage();
    const QRect r = cellRect(1, col).adjusted(0, 0, -2, -2);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixelColor(x, y) != color) return false;
    return true;
  };

  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellRect(1, 0).center());
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellRect(1, 1).center());
  EXPECT_EQ(grid->cell(0, 1), "");
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(plain(0, grid->gridColor()));
  EXPECT_TRUE(plain(1, grid->gridColor()));

  grid->setCell(1, 1, "SR701");
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellRect(1, 0).center());
  EXPECT_TRUE(grid->isChecked(0, 1));
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(fxtest::waitUntil([&] { return !plain(0, grid->selectionColor()); }));
  EXPECT_TRUE(fxtest::waitUntil([&] {
    const QImage image = grid->view()->viewport()->grab().toImage();
    return image.pixelColor(cellRect(1, 1).topLeft() + QPoint(1, 1)) == grid->selectionColor();
  }));
}

// An editable column opens an editor on a click, in the sorted grid too;
// Enter or commitEdit write the cell and report it, Esc drops the text.
TEST_F(StringGridTest, EditableColumnTakesTypedText) {
  fill(3);
  grid->setColumnEditable(2, true);
  grid->sortByColumn(0, false);  // c3, c2, c1
  show();
  std::vector<std::pair<int, int>> edited;
  QObject::connect(grid.get(), &StringGrid::cellEdited,
                   [&](int row, int col) { edited.emplace_back(row, col); });
  const auto open = [&](int row, int col) -> QWidget* {
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellRect(row, col).center());
    QAbstractItemModel* model = grid->view()->model();
    return grid->view()->indexWidget(model->index(grid->displayPosition(row) - 1, col));
  };

  EXPECT_EQ(open(1, 0), nullptr);  // not editable
  EXPECT_EQ(grid->editingCell(), std::make_pair(-1, -1));
  QWidget* editor = open(1, 2);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(grid->editingCell(), std::make_pair(1, 2));
  QTest::keyClicks(editor, "3111");  // replaces the selected text
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(grid->cell(2, 1), "3111");
  EXPECT_EQ(grid->editingCell(), std::make_pair(-1, -1));

  const std::string before = grid->cell(2, 2);
  editor = open(2, 2);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "9");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(grid->cell(2, 2), before);

  editor = open(3, 2);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "77");
  grid->commitEdit();
  EXPECT_EQ(grid->cell(2, 3), "77");
  EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{1, 2}, {3, 2}}));

  grid->setEnabled(false);
  EXPECT_EQ(open(2, 2), nullptr);
  grid->setEnabled(true);
  grid->setColumnEditable(2, false);
  EXPECT_EQ(open(2, 2), nullptr);
}

// A password column keeps its text for the program and paints one asterisk
// per character, wherever the column is moved.
TEST_F(StringGridTest, PasswordColumnKeepsItsTextAndShowsAsterisks) {
  ColumnSpec secret{"Address", 0, "地址", 90};
  secret.password = true;
  grid->setColumns({secret, {"Stars", 1, "星号", 90}, {"Plain", 2, "明文", 90}});
  grid->setRowCount(3);
  for (int c : {0, 2}) grid->setCell(c, 2, "10.0.0.1");
  grid->setCell(1, 2, "********");
  show();
  PaintCounter paints(grid->view()->viewport());
  grid->view()->viewport()->update();
  ASSERT_TRUE(settle(paints, 1));
  auto cellImage = [&](int col) {
    const QRect rect = cellRect(2, col).translated(grid->view()->viewport()->mapTo(grid.get(), QPoint(0, 0)));
    return grid->grab(rect).toImage();
  };
  EXPECT_EQ(grid->cell(0, 2), "10.0.0.1");
  EXPECT_TRUE(grid->isPasswordColumn(0));
  EXPECT_EQ(cellImage(0), cellImage(1));
  EXPECT_NE(cellImage(0), cellImage(2));

  grid->moveColumn(0, 2);
  EXPECT_TRUE(grid->isPasswordColumn(2));
  EXPECT_FALSE(grid->isPasswordColumn(0));
  grid->view()->viewport()->update();
  ASSERT_TRUE(settle(paints, 2));
  EXPECT_EQ(cellImage(2), cellImage(0));
  EXPECT_NE(cellImage(1), cellImage(0));
}

TEST_F(StringGridTest, SortedGridIsWrittenAndReportedBySourceRow) {
  show();
  grid->setRowCount(5);
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"cu2501", "72000"}, {"al2501", "-"}, {"zn2501", "9500"}, {"au2506", "610.5"}};
  for (int r = 1; r <= 4; ++r) {
    grid->setCell(0, r, rows[r - 1].first);
    grid->setCell(2, r, rows[r - 1].second);
  }
  grid->sortByColumn(2, true);
  // Numbers by value, the text "-" after them.
  EXPECT_EQ(grid->rowAtDisplay(1), 4);
  EXPECT_EQ(grid->rowAtDisplay(2), 3);
  EXPECT_EQ(grid->rowAtDisplay(3), 1);
  EXPECT_EQ(grid->rowAtDisplay(4), 2);
  EXPECT_EQ(grid->displayPosition(4), 1);

  // A write addresses the source row wherever it is shown.
  grid->setCell(0, 1, "cu2502");
  EXPECT_EQ(grid->cell(0, 1), "cu2502");
  EXPECT_EQ(shownText(3, 0), "cu2502");

  // Clicks report source rows.
  std::vector<std::pair<int, int>> clicks, doubles, rights;
  QObject::connect(grid.get(), &StringGrid::cellClicked,
                   [&](int row, int col) { clicks.emplace_back(row, col); });
  QObject::connect(grid.get(), &StringGrid::cellDoubleClicked,
                   [&](int row, int col) { doubles.emplace_back(row, col); });
  QObject::connect(grid.get(), &StringGrid::cellRightClicked,
                   [&](int row, int col) { rights.emplace_back(row, col); });
  const QPoint shownFirst = cellRect(4, 0).center();
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, shownFirst);
  QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, shownFirst);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, shownFirst,
                         grid->view()->viewport()->mapToGlobal(shownFirst));
  QApplication::sendEvent(grid->view()->viewport(), &menu);
  EXPECT_EQ(clicks.front(), std::make_pair(4, 0));
  EXPECT_EQ(doubles, (std::vector<std::pair<int, int>>{{4, 0}}));
  EXPECT_EQ(rights, (std::vector<std::pair<int, int>>{{4, 0}}));
  EXPECT_EQ(grid->row(), 4);

  // The header sorts on click when asked to and reports row 0.
  grid->setSortOnHeaderClick(true);
  clicks.clear();
  QHeaderView* header = grid->view()->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(grid->sortColumn(), 2);
  EXPECT_FALSE(grid->sortAscending());
  EXPECT_EQ(grid->rowAtDisplay(1), 2);

  grid->clearSort();
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(grid->rowAtDisplay(r), r);
}

TEST_F(StringGridTest, QuoteWritesChangeCellsAtOnceAndRepaintLater) {
  show();
  fill(20);
  PaintCounter paints(grid->view()->viewport());
  ASSERT_TRUE(settle(paints, 1));
  paints.count = 0;

  for (int i = 0; i < 1000; ++i) grid->setCell(2, 1 + i % 20, std::to_string(4000 + i));
  EXPECT_EQ(grid->cell(2, 20), "4999");
  EXPECT_EQ(shownText(20, 2), "4999");
  EXPECT_TRUE(grid->hasPendingRepaint());
  // A thousand writes, one repaint.
  ASSERT_TRUE(settle(paints, 1));
  EXPECT_EQ(paints.count, 1);

  // Writing the text a cell holds already asks for no repaint.
  paints.count = 0;
  grid->setCell(2, 20, "4999");
  EXPECT_FALSE(repaintPending());
}

// What the view's viewport is asked to paint, gathered over paint events.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
  QRegion region;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TEST_F(StringGridTest, AFrameRepaintsTheChangedRowsOrOnlyTheChangedCells) {
  show();
  fill(20);
  PaintCounter paints(grid->view()->viewport());
  ASSERT_TRUE(settle(paints, 1));

  // Off by default: a change repaints the whole row.
  PaintedRegion painted(grid->view()->viewport());
  paints.count = 0;
  grid->setCell(2, 4, "4999.0");
  ASSERT_TRUE(settle(paints, 1));
  EXPECT_TRUE(painted.region.contains(cellRect(4, 0)));
  EXPECT_TRUE(painted.region.contains(cellRect(4, 7)));

  // Cells of a few rows: each changed cell is repainted, its unchanged
  // neighbours are not.
  grid->setRepaintChangedCellsOnly(true, {15});
  painted.region = QRegion();
  paints.count = 0;
  grid->setCell(2, 3, "5000.0");
  grid->setCell(5, 3, "5001.0");
  grid->setCell(2, 7, "5002.0");
  ASSERT_TRUE(settle(paints, 1));
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{3, 2}, {3, 5}, {7, 2}})
    EXPECT_TRUE(painted.region.contains(cellRect(row, col))) << row << "," << col;
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{3, 0}, {3, 7}, {7, 0}, {5, 2}})
    EXPECT_FALSE(painted.region.intersects(cellRect(row, col).adjusted(1, 1, -1, -1))) << row << "," << col;

  // A change in a column whose tag was named repaints its row: the other
  // cells' colours may follow it.
  painted.region = QRegion();
  paints.count = 0;
  grid->setCell(9, 8, "3100.0");
  ASSERT_TRUE(settle(paints, 1));
  EXPECT_TRUE(painted.region.contains(cellRect(8, 2)));
  EXPECT_TRUE(painted.region.contains(cellRect(8, 0)));
  EXPECT_FALSE(painted.region.intersects(cellRect(9, 2).adjusted(1, 1, -1, -1)));

  // Rows inserted before the repaint move the changed cells: the rows are
  // repainted in full, at their new places.
  painted.region = QRegion();
  paints.count = 0;
  grid->setCell(2, 5, "5003.0");
  grid->insertRows(2, 1);
  ASSERT_TRUE(settle(paints, 1));
  EXPECT_EQ(shownText(6, 2), "5003.0");
  EXPECT_TRUE(painted.region.contains(cellRect(6, 2)));
  EXPECT_TRUE(painted.region.contains(cellRect(6, 0)));

  // Changes on more rows than are told cell by cell reach the view as one
  // span, and every changed cell is repainted.
  grid->setRowCount(400);
  ASSERT_TRUE(settle(paints, 1));
  painted.region = QRegion();
  paints.count = 0;
  for (int r = 1; r < 400; ++r) grid->setCell(2, r, std::to_string(6000 + r));
  ASSERT_TRUE(settle(paints, 1));
  for (int r = grid->topRow(); r < grid->topRow() + grid->visibleRowCount(); ++r)
    EXPECT_TRUE(painted.region.contains(cellRect(r, 2))) << r;
}

TEST_F(StringGridTest, RefillInOneBatchRepaintsOnceAndKeepsTheSelectedRow) {
  show();
  fill(30);
  grid->setRow(5);
  PaintCounter paints(grid->view()->viewport());
  ASSERT_TRUE(settle(paints, 1));
  paints.count = 0;

  {
    StringGrid::UpdateBatch batch(*grid);
    grid->setRowCount(2);
    grid->clearCells();
    for (int r = 1; r <= 500; ++r) {
      if (r > 1) grid->setRowCount(grid->rowCount() + 1);
      grid->setCell(0, r, rowCode(r));
      grid->setCell(2, r, std::to_string(r));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
  }
  ASSERT_TRUE(settle(paints, 1));
  EXPECT_EQ(paints.count, 1);
  EXPECT_EQ(grid->rowCount(), 501);
  EXPECT_EQ(grid->row(), 5);
  EXPECT_EQ(grid->view()->selectionModel()->currentIndex().row(), 4);
  EXPECT_EQ(shownText(500, 0), "c500");

  // Fewer rows move the selection to the last one.
  grid->setRowCount(4);
  EXPECT_EQ(grid->row(), 3);
}

// With no row selected the grid says so (row() reads the header row) and
// keeps it so through every change of its rows, in a batch or not, sorted
// or not, until a row is selected again: by the program, a click or a key.
TEST_F(StringGridTest, NoSelectedRowStaysSoUntilARowIsPicked) {
  show();
  fill(10);
  grid->setRow(4);
  grid->selectNoRow();
  const auto none = [&] {
    return !grid->hasSelectedRow() && grid->row() == 0 &&
           !grid->view()->selectionModel()->currentIndex().isValid() &&
           grid->view()->selectionModel()->selectedRows().isEmpty();
  };
  EXPECT_TRUE(none());
  grid->insertRows(1, 2);
  grid->removeRows(5, 1);
  EXPECT_TRUE(none());
  {
    StringGrid::UpdateBatch batch(*grid);
    grid->setRowCount(30);
    grid->setCell(0, 30, "c30");
  }
  EXPECT_TRUE(none());
  grid->sortByColumn(0, false);
  grid->setRowCount(3);
  EXPECT_TRUE(none());
  grid->clearSort();
  grid->view()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(none()) << "the focus picks no row";

  // A click picks a row, also the one that was selected before.
  grid->setRowCount(11);
  grid->setRow(3);
  grid->selectNoRow();
  const QRect third = grid->view()->visualRect(grid->view()->model()->index(2, 1));
  QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_TRUE(grid->hasSelectedRow());
  EXPECT_EQ(grid->row(), 3);
  // Down from no row goes to the first row; the program selects any row.
  grid->selectNoRow();
  QTest::keyClick(grid->view(), Qt::Key_Down);
  EXPECT_EQ(grid->row(), 1);
  grid->selectNoRow();
  grid->setRow(7);
  EXPECT_EQ(grid->row(), 7);
  EXPECT_EQ(grid->view()->selectionModel()->currentIndex().row(), 6);
}

TEST_F(StringGridTest, AnExceptionInsideABatchLeavesTheGridWorking) {
  show();
  try {
    StringGrid::UpdateBatch batch(*grid);
    grid->setRowCount(10);
    throw std::runtime_error("bad quote");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(grid->isUpdating());
  EXPECT_TRUE(grid->view()->updatesEnabled());
  PaintCounter paints(grid->view()->viewport());
  grid->setCell(0, 9, "x");
  EXPECT_TRUE(settle(paints, 1));
}

TEST_F(StringGridTest, RowsInsertRemoveAndTheGridKeepsOneDataRow) {
  fill(3);
  grid->insertRows(2, 2);
  EXPECT_EQ(grid->rowCount(), 6);
  EXPECT_EQ(grid->cell(0, 1), "c1");
  EXPECT_EQ(grid->cell(0, 2), "");
  EXPECT_EQ(grid->cell(0, 4), "c2");
  grid->removeRows(1, 1);
  EXPECT_EQ(grid->cell(0, 3), "c2");
  grid->removeRows(1, 100);
  EXPECT_EQ(grid->rowCount(), 2);
  grid->setRowCount(0);
  EXPECT_EQ(grid->rowCount(), 2);

  // Out of range reads are empty and writes are dropped.
  grid->setCell(40, 1, "x");
  grid->setCell(0, 40, "x");
  EXPECT_EQ(grid->cell(40, 1), "");
  EXPECT_EQ(grid->cell(0, 40), "");
  grid->setCell(1, 0, "名称");
  EXPECT_EQ(grid->columnCaption(1), "名称");
}

// A sort of rows moves every column's texts to the new places and repaints;
// an order that is not a sort of the rows it covers moves nothing.
TEST_F(StringGridTest, ReorderedRowsTakeTheirTextsInEveryColumn) {
  show();
  fill(5);
  PaintCounter paints(grid->view()->viewport());
  ASSERT_TRUE(settle(paints, 1));
  const auto column = [&](int col) {
    std::vector<std::string> texts;
    for (int r = 1; r <= 5; ++r) texts.push_back(grid->cell(col, r));
    return texts;
  };
  const std::vector<std::string> codes = column(0), prices = column(2);

  EXPECT_TRUE(grid->reorderRows(2, {2, 3, 4}));  // in place: nothing to repaint
  EXPECT_FALSE(repaintPending());
  // A row twice, a row past the end, an order past the end, the header row.
  const std::vector<std::pair<int, std::vector<int>>> bad{
      {2, {4, 4, 3}}, {2, {2, 3, 9}}, {2, {2, 3, 4, 5, 6}}, {0, {1, 0}}};
  for (const auto& [first, rows] : bad) EXPECT_FALSE(grid->reorderRows(first, rows)) << first;
  EXPECT_EQ(column(0), codes);

  ASSERT_TRUE(grid->reorderRows(2, {4, 2, 3}));
  EXPECT_EQ(column(0), (std::vector<std::string>{codes[0], codes[3], codes[1], codes[2], codes[4]}));
  EXPECT_EQ(column(2), (std::vector<std::string>{prices[0], prices[3], prices[1], prices[2], prices[4]}));
  EXPECT_EQ(shownText(2, 0), QString::fromStdString(codes[3]));
  EXPECT_TRUE(repaintPending());
}

TEST_F(StringGridTest, GridWithoutHeaderStartsAtRowZero) {
  StringGrid levels(nullptr, 0);
  levels.setColumns({{"Label", 0, "", 40}, {"Price", 1, "", 75}, {"Amount", 2, "", 60, CellAlign::Right}});
  levels.setRowCount(13);
  levels.setCell(0, 0, "卖⑤");
  levels.setCell(0, 12, "昨结");
  EXPECT_EQ(levels.rowCount(), 13);
  EXPECT_EQ(levels.cell(0, 0), "卖⑤");
  EXPECT_EQ(levels.columnCaption(0), "");
  EXPECT_FALSE(levels.view()->horizontalHeader()->isVisibleTo(&levels));
  EXPECT_EQ(levels.row(), 0);
}

TEST_F(StringGridTest, TopRowVisibleRowsAndScrollEvent) {
  grid->setDataRowHeight(20);
  grid->setHeaderRowHeight(22);
  grid->resize(720, 22 + 10 * 20 + 40);
  show();
  fill(100);
  std::vector<int> tops;
  QObject::connect(grid.get(), &StringGrid::topRowChanged, [&](int top) { tops.push_back(top); });
  EXPECT_EQ(grid->topRow(), 1);
  const int fit = grid->view()->viewport()->height() / 20;
  EXPECT_GE(fit, 10);
  EXPECT_EQ(grid->visibleRowCount(), fit);
  grid->setTopRow(30);
  EXPECT_EQ(grid->topRow(), 30);
  EXPECT_EQ(tops, std::vector<int>{30});
  EXPECT_EQ(grid->view()->horizontalHeader()->height(), 22);
}

// A page taller than its rows by a part of a row, scrolled to its end, counts
// its last row as visible (the view shows it in full there): a row never
// counted would never take a quote. Heights that leave a tenth to nine tenths
// of a row over, with and without a horizontal scroll bar.
TEST_F(StringGridTest, ScrolledToTheEndTheLastRowIsShownInFull) {
  grid->setDataRowHeight(20);
  grid->setHeaderRowHeight(22);
  fill(200);
  show();
  for (const int width : {720, 300}) {
    for (const int spare : {2, 10, 18}) {
      grid->resize(width, 22 + 27 * 20 + spare + (width < 720 ? 20 : 0));
      QCoreApplication::processEvents();
      grid->setTopRow(grid->rowCount());
      QCoreApplication::processEvents();
      EXPECT_EQ(grid->topRow() + grid->visibleRowCount() - 1, 200) << width << " " << spare;
    }
  }
}

// A quote page as a trader sees it: black cells, yellow bold text, navy
// selection, up prices red and down prices green through the colour hook.
TEST_F(StringGridTest, PriceGridLooksLikeAQuotePage) {
  const QColor yellow(Qt::yellow);
  QFont font = grid->font();
  font.setPixelSize(13);
  font.setBold(true);
  grid->setGridColor(Qt::black);
  grid->setHeaderColor(Qt::black);
  grid->setGridLineColor(QColor(0x40, 0x40, 0x40));
  grid->setSelectionColor(QColor(0, 0, 0x80));
  grid->setSelectionTextColor(QColor());
  for (int c = 0; c < grid->colCount(); ++c) {
    grid->setColumnFont(c, font, yellow);
    grid->setColumnHeaderFont(c, font, yellow);
  }
  grid->setDataRowHeight(20);
  grid->setHeaderRowHeight(22);
  const int pre = grid->columnByName("PreSquarePrice");
  const int last = grid->columnByName("CurrentPrice");
  grid->setCellColorHook([&](int row, int col, QColor& color) {
    if (col != last) return;
    const double value = grid->cellText(col, row).toDouble();
    const double reference = grid->cellText(pre, row).toDouble();
    color = value > reference ? QColor(Qt::red) : value < reference ? QColor(Qt::green) : QColor(Qt::white);
  });
  const std::vector<std::string> names = {"沪铜", "沪铝", "沪锌", "黄金", "白银",
                                          "螺纹", "热卷", "原油", "燃油", "橡胶"};
  grid->setRowCount(21);
  for (int r = 1; r <= 20; ++r) {
    const int base = 3000 + r * 111;
    const int change = (r % 3 == 0) ? 0 : (r % 2 == 0 ? -r : r * 2);
    grid->setCell(0, r,
                  "cu25" + std::to_string(10 + r % 3) + std::string(r < 10 ? "0" : "") + std::to_string(r));
    grid->setCell(1, r, names[static_cast<std::size_t>(r - 1) % names.size()]);
    grid->setCell(2, r, std::to_string(base + change) + ".0");
    grid->setCell(3, r, std::to_string(base + change - 1) + ".0");
    grid->setCell(4, r, std::to_string(10 + r * 7));
    grid->setCell(5, r, std::to_string(base + change + 1) + ".0");
    grid->setCell(6, r, std::to_string(5 + r * 3));
    grid->setCell(7, r, std::to_string(120000 + r * 997));
    grid->setCell(8, r, change == 0 ? "-" : std::to_string(change) + ".0");
    grid->setCell(pre, r, std::to_string(base) + ".0");
  }
  grid->setRow(3);
  grid->resize(660, 22 + 20 * 20 + 4);
  show();
  PaintCounter paints(grid->view()->viewport());
  ASSERT_TRUE(settle(paints, 1));

  const QString path = QStringLiteral("%1/price_grid.png").arg(QDir::tempPath());
  QString error;
  ASSERT_TRUE(platform::ui::saveScreenshot(*grid, path, &error)) << error.toStdString();
  const QImage shot = grid->grab().toImage();
  auto countIn = [&](const QRect& rect, const QColor& color) {
    int n = 0;
    const QPoint offset = grid->view()->viewport()->mapTo(grid.get(), QPoint(0, 0));
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) {
        if (shot.pixelColor(x + offset.x(), y + offset.y()) == color) ++n;
      }
    }
    return n;
  };
  // Row 1 rose (red text), row 2 fell (green), row 3 is selected (navy).
  EXPECT_GT(countIn(cellRect(1, last), QColor(Qt::red)), 10);
  EXPECT_EQ(countIn(cellRect(1, last), QColor(Qt::green)), 0);
  EXPECT_GT(countIn(cellRect(2, last), QColor(Qt::green)), 10);
  EXPECT_GT(countIn(cellRect(3, 1), QColor(0, 0, 0x80)), cellRect(3, 1).width() * 10);
  EXPECT_GT(countIn(cellRect(4, 0), yellow), 10);
  EXPECT_EQ(grid->cellFontColor(last, 1), QColor(Qt::red));
  EXPECT_EQ(grid->cellFontColor(last, 2), QColor(Qt::green));
  EXPECT_EQ(grid->cellFontColor(0, 1), yellow);
  std::printf("price grid screenshot: %s\n", path.toStdString().c_str());
}

}  // namespace

namespace {

// A grid on a page not opened yet: shaped, filled, scrolled and given its
// row while it never showed, then shown. It must show what it was given, as
// a grid that showed from the start does.
TEST(StringGridShownLate, ShowsWhatItWasGivenBeforeItFirstShowed) {
  QWidget page;
  page.resize(720, 300);
  auto* grid = new StringGrid(&page);
  grid->resize(720, 300);
  grid->setColumns(priceColumns());
  grid->setColWidth(2, 90);
  grid->setColumnHidden(3, true);
  grid->setHeaderRowHeight(23);
  grid->setDataRowHeight(18);
  grid->setGridColor(QColor(0x10, 0x20, 0x30));
  grid->setRowCount(101);
  for (int r = 1; r <= 100; ++r) grid->setCell(0, r, rowCode(r));
  grid->sortByColumn(0, false);
  grid->setRow(grid->rowAtDisplay(80));
  QTableView* before = grid->viewIfMade();
  int grids = 0;
  grid->withView([&](QTableView&) { ++grids; });

  page.show();
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid->view()->viewport()->isVisible(); }));
  // Nothing asked for the view before the grid showed: it was made then.
  EXPECT_EQ(before, nullptr);
  EXPECT_EQ(grids, 1);
  QTableView* view = grid->view();
  QHeaderView* header = view->horizontalHeader();
  EXPECT_EQ(header->sectionSize(0), 70);
  EXPECT_EQ(header->sectionSize(2), 90);
  EXPECT_TRUE(header->isSectionHidden(3));
  EXPECT_TRUE(header->isSectionHidden(10));  // width 0: a store, never shown
  EXPECT_EQ(header->height(), 23);
  EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), 18);
  EXPECT_EQ(view->palette().color(QPalette::Base), QColor(0x10, 0x20, 0x30));
  // The rows in the order sorted, the row given selected and scrolled to.
  EXPECT_EQ(view->model()->data(view->model()->index(0, 0)).toString(), QStringLiteral("c99"));
  const QModelIndex current = view->selectionModel()->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_EQ(current.row() + grid->fixedRows(), 80);
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(current)));
  // Asked for again after it showed, the same view runs what waits at once.
  grid->withView([&](QTableView& v) {
    EXPECT_EQ(&v, view);
    ++grids;
  });
  EXPECT_EQ(grids, 2);
}

// The keyboard given to a grid before it had its view goes to the view, so
// the arrow keys move its selection once the grid shows.
TEST(StringGridShownLate, FocusGivenBeforeTheViewReachesTheView) {
  QWidget page;
  page.resize(400, 300);
  auto* grid = new StringGrid(&page);
  grid->resize(400, 300);
  grid->setColumns(priceColumns());
  grid->setRowCount(11);
  for (int r = 1; r <= 10; ++r) grid->setCell(0, r, rowCode(r));
  grid->setRow(1);
  grid->setFocus();
  page.show();
  page.activateWindow();
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid->view()->viewport()->isVisible(); }));
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid->view()->hasFocus(); }));
  QTest::keyClick(grid->view(), Qt::Key_Down);
  EXPECT_EQ(grid->row(), 2);
}

// The room around the columns, asked of a grid on a page not opened (the
// window's first size wants it), is what its view takes once made, and the
// asking makes no view.
TEST(StringGridShownLate, WidthAroundColumnsIsTheViewsBeforeItIsMade) {
  QWidget page;
  auto* grid = new StringGrid(&page);
  grid->setColumns(priceColumns());
  const int before = grid->widthAroundColumns();
  EXPECT_EQ(grid->viewIfMade(), nullptr);
  QTableView* view = grid->view();
  EXPECT_EQ(before, 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width());
  EXPECT_EQ(grid->widthAroundColumns(), before);
  EXPECT_GT(before, 0);
}

}  // namespace
