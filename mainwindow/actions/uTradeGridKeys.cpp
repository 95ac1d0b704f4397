/*
 * A key press on a watched grid's view reaches eventFilter, which finds the grid by its view and
 * lets AdvGridEntrustKeyDown decide. Delete searches only the WatchDelete grids, other keys only
 * the Watch ones. The grids are not owned and must outlive their entries here.
 */
#include "mainwindow/actions/uTradeGridKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTableView>

#include "platform/ui/StringGrid.h"

namespace fxdesk {

TTradeGridKeys::TTradeGridKeys(NextPage requestNextPage, QObject* parent)
    : QObject(parent), requestNextPage_(std::move(requestNextPage)) {}

void TTradeGridKeys::Watch(platform::ui::StringGrid* grid) {
  if (grid == nullptr) return;
  grid->withView([this](QTableView& view) { view.installEventFilter(this); });
  grids_.push_back(grid);
}

void TTradeGridKeys::WatchDelete(platform::ui::StringGrid* grid, DeleteRow onDelete) {
  if (grid == nullptr) return;
  grid->withView([this](QTableView& view) { view.installEventFilter(this); });
  deleteGrids_.emplace_back(grid, std::move(onDelete));
}

bool TTradeGridKeys::AdvGridEntrustKeyDown(platform::ui::StringGrid& grid, int key) {
  if (key == Qt::Key_Delete) {
    for (auto& [watched, onDelete] : deleteGrids_)
      if (watched == &grid && grid.row() >= grid.fixedRows() && onDelete) {
        onDelete(grid, grid.row());
        return true;
      }
    return false;
  }
  if (key != Qt::Key_Down && key != Qt::Key_PageDown) return false;
  const int row = grid.row();
  // The position shown is compared, not the row number: in a sorted grid of 20 rows, row 5
  // displayed at position 19 is the last one and asks the next page.
  if (row < grid.fixedRows() || grid.displayPosition(row) != grid.rowCount() - 1) return false;
  if (!requestNextPage_) return false;
  requestNextPage_(grid);
  return true;
}

bool TTradeGridKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      for (auto& [grid, onDelete] : deleteGrids_)
        if (grid->viewIfMade() == watched) return AdvGridEntrustKeyDown(*grid, key);
    } else {
      for (platform::ui::StringGrid* grid : grids_)
        if (grid->viewIfMade() == watched) {
          // The result is dropped so the press goes on to the view; Delete's result is returned,
          // and true keeps the press from it.
          AdvGridEntrustKeyDown(*grid, key);
          break;
        }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace fxdesk
