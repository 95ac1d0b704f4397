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
  grid->view()->installEventFilter(this);
  grids_.push_back(grid);
}

bool TTradeGridKeys::AdvGridEntrustKeyDown(platform::ui::StringGrid& grid, int key) {
  if (key != Qt::Key_Down && key != Qt::Key_PageDown) return false;
  const int row = grid.row();
  if (row < grid.fixedRows() || grid.displayPosition(row) != grid.rowCount() - 1) return false;
  if (!requestNextPage_) return false;
  requestNextPage_(grid);
  return true;
}

bool TTradeGridKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress)
    for (platform::ui::StringGrid* grid : grids_)
      if (grid->view() == watched) {
        AdvGridEntrustKeyDown(*grid, static_cast<QKeyEvent*>(event)->key());
        break;
      }
  return QObject::eventFilter(watched, event);
}

}  // namespace fxdesk
