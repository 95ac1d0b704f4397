#pragma once
// A trader's hands on the real windows of the end-to-end tests: clicks on
// grid cells, a cell's pop-up menu and its items, picks from drop-down lists,
// text typed into edits, the pages and boxes of dialogs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <string>

#include "platform/ui/StringGrid.h"

namespace fxtest {

// The centre of a data cell as it shows (the grid may be sorted).
inline QPoint CellCenter(const platform::ui::StringGrid& grid, int row, int col) {
  QAbstractItemModel* model = grid.view()->model();
  return grid.view()->visualRect(model->index(grid.displayPosition(row) - grid.fixedRows(), col)).center();
}
inline void ClickCell(const platform::ui::StringGrid& grid, int row, int col) {
  QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, CellCenter(grid, row, col));
}
// A double click as the windowing system delivers it: a click, then the
// second press that is the double click.
inline void DoubleClickCell(const platform::ui::StringGrid& grid, int row, int col) {
  const QPoint at = CellCenter(grid, row, col);
  QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, at);
}
// A right click, with the context-menu request the windowing system makes.
inline void RightClickCell(platform::ui::StringGrid& grid, int row, int col) {
  QWidget* viewport = grid.view()->viewport();
  const QPoint at = CellCenter(grid, row, col);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseClick(viewport, Qt::RightButton, {}, at);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &menu);
}
// An item of a pop-up menu that shows, clicked; false when the menu or the
// item does not show.
inline bool ClickMenuItem(QMenu& menu, QAction* item) {
  if (!menu.isVisible() || item == nullptr || !item->isVisible() || !item->isEnabled()) return false;
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
  return true;
}
// An item of a grid's pop-up menu chosen on a cell: a right click on the
// cell opens the menu, a click chooses the item. False (the menu closed)
// when the menu or the item does not show.
inline bool ChooseCellMenuItem(platform::ui::StringGrid& grid, int row, int col, QMenu& menu, QAction* item) {
  RightClickCell(grid, row, col);
  if (!QTest::qWaitFor([&] { return menu.isVisible(); }, 2000)) return false;
  if (ClickMenuItem(menu, item)) return true;
  menu.hide();
  return false;
}
// An item picked from a drop-down list with the mouse (also the item the
// box shows already, as a trader picks it again).
inline void PickItem(QComboBox* box, int index) {
  box->showPopup();
  QAbstractItemView* list = box->view();
  const QModelIndex item = list->model()->index(index, box->modelColumn());
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}
// The mouse wheel turned over a grid: notches below zero scroll down.
inline void TurnWheel(platform::ui::StringGrid& grid, int notches) {
  QWidget* viewport = grid.view()->viewport();
  const QPoint at = viewport->rect().center();
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(),
                    QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}
// Text typed into an edit in place of what it held.
inline void TypeInto(QLineEdit* edit, const std::string& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(text));
}

// Chinese text as an input method commits it into the clicked box (keys
// carry only Latin letters).
inline void CommitThroughInputMethod(QWidget* box, const QString& text) {
  QTest::mouseClick(box, Qt::LeftButton);
  // An input method writes only into a box that takes its text (a read-only
  // box does not).
  if (!box->testAttribute(Qt::WA_InputMethodEnabled)) {
    ADD_FAILURE() << box->objectName().toStdString() << " takes no input method text";
    return;
  }
  QInputMethodEvent typed;
  typed.setCommitString(text);
  QApplication::sendEvent(box, &typed);
}

// The window system gives a shown window the keys; offscreen they may stay
// with a window hidden meanwhile.
inline void ActivateWindow(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The item of a list box that begins with the text (its leading digit, as
// a rule), picked with the mouse. Typed letters would add to a search still
// running from an earlier choice in the same box.
inline void Choose(QComboBox* box, const char* leading) {
  const QString text = QString::fromUtf8(leading);
  int index = -1;
  for (int i = 0; i < box->count() && index < 0; ++i)
    if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) index = i;
  ASSERT_GE(index, 0) << "no item " << leading;
  PickItem(box, index);
  EXPECT_EQ(box->currentIndex(), index) << leading;
  // The list closes a moment after the click.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !box->view()->window()->isVisible(); }, 2000)) << leading;
}
// A page of a dialog chosen by a click on its tab.
inline void ClickPage(QTabWidget* pages, const char* caption) {
  QTabBar* tabs = pages->tabBar();
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == QString::fromUtf8(caption)) {
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
      EXPECT_EQ(pages->currentIndex(), i) << caption;
      return;
    }
  }
  ADD_FAILURE() << "no page " << caption;
}
// A check box or radio button clicked on its box.
inline void ClickBox(QAbstractButton* box) {
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}
// A check box clicked when it does not show the wanted state yet.
inline void SetBox(QAbstractButton* box, bool on) {
  if (box->isChecked() != on) ClickBox(box);
  EXPECT_EQ(box->isChecked(), on) << box->text().toStdString();
}

}  // namespace fxtest
