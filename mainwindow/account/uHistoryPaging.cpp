#include "mainwindow/account/uHistoryPaging.h"

#include <QKeyEvent>
#include <QTabWidget>
#include <QTableView>

#include "dialogs/info/ufrmQueryHisdata.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

THistoryPaging::THistoryPaging(TfrmQueryHisdata& window, std::function<bool()> checkFrequency)
    : QObject(&window), window_(window), checkFrequency_(std::move(checkFrequency)) {
  for (StringGrid* grid : {window_.AdvGridQueryHisEntrust, window_.AdvGridQueryHisBusin})
    if (grid) grid->view()->installEventFilter(this);
}

bool THistoryPaging::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Down && key != Qt::Key_PageDown) return QObject::eventFilter(watched, event);
  const bool entrust = window_.AdvGridQueryHisEntrust && watched == window_.AdvGridQueryHisEntrust->view();
  StringGrid* grid = entrust ? window_.AdvGridQueryHisEntrust : window_.AdvGridQueryHisBusin;
  if (grid == nullptr || watched != grid->view()) return QObject::eventFilter(watched, event);
  const std::string next = GridHint(*grid);
  if (grid->row() != grid->rowCount() - 1 || next.empty()) return QObject::eventFilter(watched, event);
  if (checkFrequency_ && !checkFrequency_()) return true;
  // The window asks for the page of the grid shown, from its own hint.
  window_.pgcHisData->setCurrentIndex(entrust ? 0 : 1);
  std::string& hint = entrust ? window_.entrustHint : window_.businHint;
  hint = next;
  // Set before the query so that its answer is appended to the rows shown
  // and the selection walks on into it.
  SetGridHint(*grid, "");
  SetGridTag(*grid, 10);
  MarkPageWalk(*grid);
  window_.PageDown();
  if (!hint.empty()) {
    // Refused (the date range): nothing was asked, the position stays.
    SetGridHint(*grid, next);
    SetGridTag(*grid, 0);
  }
  return true;
}

}  // namespace fxdesk
