/*
 * Builds the tabbed trade pages and supplies what their grids share: strips, radio buttons,
 * colours, popup menus and the export dialogs. Pages come first, since the strips are laid into
 * the layout a page gets when it is built, and the radio buttons into the layout of a strip. Grids
 * are told apart by object name, so a grid must be named before its colours are set. The functions
 * keep no state between calls; widgets are handed to Qt parents, which delete them.
 */
#include "mainwindow/tables/uTradePages.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <chrono>

#include "platform/ui/AlignLayout.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

using platform::ui::Align;
using platform::ui::AlignLayout;

// Milliseconds cut to 32 bits, so the count wraps to 0 after about 49.7 days. Compare two counts
// by unsigned subtraction, which holds across the wrap: from 4294967290 to 4 is 10 ms. The steady
// clock is used because changes to the system time do not move it.
std::uint32_t SteadyTickCount() {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Null stands for a null widget, a widget without a layout and a layout of another kind alike.
AlignLayout* LayoutOf(QWidget* w) { return w ? dynamic_cast<AlignLayout*>(w->layout()) : nullptr; }

// The page must already have an AlignLayout, as the result of LayoutOf is used without a test. The
// strip gets one of its own so that controls can be aligned inside it.
QWidget* PageStrip(QWidget* page, int height) {
  auto* s = new QWidget(page);
  new AlignLayout(s);
  LayoutOf(page)->addWidget(s, Align::Top, height);
  return s;
}

// Appends the pages in the order of kTradePages, so with an empty vector passed in, an index into
// pages is also the tab's index. The pages belong to the tab widget once added; the vector only
// points at them.
QTabWidget* BuildTradePages(QWidget* pnlTrade, std::vector<QWidget*>& pages) {
  auto* pgcTrade = new QTabWidget(pnlTrade);
  pgcTrade->setObjectName(QStringLiteral("pgcTrade"));
  // A panel without an AlignLayout still gets the tab widget as its child, but nothing sizes it.
  if (AlignLayout* layout = LayoutOf(pnlTrade)) layout->addWidget(pgcTrade, Align::Client);
  for (const TTradePageDef& def : kTradePages) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(def.name));
    new AlignLayout(page);
    pgcTrade->addTab(page, QString::fromUtf8(def.caption));
    pages.push_back(page);
  }
  return pgcTrade;
}

// Names and captions are matched by index, so names must follow the order of the captions. The
// buttons share the strip as parent, which makes Qt keep just one of them checked. The strip needs
// an AlignLayout.
std::array<QRadioButton*, 4> AddBusinessRadios(QWidget* strip, const std::array<const char*, 4>& names) {
  static constexpr const char* captions[] = {"分笔成交明细", "按委托汇总", "按成交价位汇总", "按合约汇总"};
  std::array<QRadioButton*, 4> radios{};
  for (std::size_t i = 0; i < radios.size(); ++i) {
    radios[i] = new QRadioButton(QString::fromUtf8(captions[i]), strip);
    radios[i]->setObjectName(QString::fromLatin1(names[i]));
    LayoutOf(strip)->addWidget(radios[i], Align::Left, 120);
  }
  // Checked before the buttons are returned, so handlers the caller connects afterwards do not see
  // this first change.
  radios[0]->setChecked(true);
  return radios;
}

StringGrid* NewTradeGrid(QWidget* page, const char* name,
                         const std::vector<platform::ui::ColumnSpec>& columns, int fixedRows) {
  auto* grid = new StringGrid(page, fixedRows);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setColumns(columns);
  // Sorting hangs on a header click, so a grid with no fixed rows goes without it.
  grid->setSortOnHeaderClick(fixedRows > 0);
  return grid;
}

// Two label and value pairs side by side over seven rows give room for 14 figures. Selection is
// turned off because the rows are only a display layout, not records.
void ShapeFundGrid(StringGrid& grid) {
  grid.setColumns({{"Label1", 0, "", 85},
                   {"Value1", 1, "", 140, platform::ui::CellAlign::Right},
                   {"Label2", 2, "", 100},
                   {"Value2", 3, "", 155, platform::ui::CellAlign::Right}});
  grid.setRowCount(7);
  grid.withView([](QTableView& view) { view.setSelectionMode(QAbstractItemView::NoSelection); });
}

// The orders hook is the fallback: a grid with a name not listed here gets it, while the account
// flows and bank transfers get no hook. An empty hook is not installed.
void SetTradeGridColors(StringGrid& grid, const TGridColorHooks& hooks) {
  const QString name = grid.objectName();
  CellColorHook hook = nullptr;
  if (name == QLatin1String("AdvGridQueryHold") || name == QLatin1String("AdvGridQueryHoldF"))
    hook = hooks.hold;
  else if (name == QLatin1String("AdvGridQueryFund"))
    hook = hooks.fund;
  else if (name != QLatin1String("AdvGridQueryCurrent") && name != QLatin1String("AdvGridBankReq"))
    hook = hooks.orders;
  StringGrid* g = &grid;
  // The lambda holds its own copy of the hook and a plain pointer to the grid that it is installed
  // on.
  if (hook) g->setCellColorHook([g, hook](int row, int col, QColor& color) { hook(*g, row, col, color); });
  grid.setRepaintChangedCellsOnly(true);
}

// Actions are looked up by object name, and an item this menu lacks is passed over. The length is
// given because a string_view need not end in a zero.
void ShowMenuItems(QMenu& menu, std::span<const std::string_view> items, bool visible) {
  for (std::string_view item : items)
    if (auto* a = menu.findChild<QAction*>(QString::fromLatin1(item.data(), static_cast<int>(item.size()))))
      a->setVisible(visible);
}

void PopupGridMenu(QMenu& menu, std::span<const std::string_view> every,
                   std::span<const std::string_view> own, StringGrid& grid, int row) {
  // Hiding comes first: own is normally part of every, and the reverse order would hide the items
  // just shown.
  ShowMenuItems(menu, every, false);
  ShowMenuItems(menu, own, true);
  // Moves the selection to the clicked row so the menu acts on it. With one fixed row and a row
  // count of 5, rows 1 to 4 qualify; a click on the header or below the last row leaves the
  // selection alone.
  if (row >= grid.fixedRows() && row < grid.rowCount() && grid.row() != row) grid.setRow(row);
  // popup returns at once, so the menu is still open when this function ends and must outlive the
  // call.
  menu.popup(QCursor::pos());
}

// The returned function keeps the parent pointer, so the parent must live as long as it may be
// called. A cancelled dialog yields an empty path, which ExportGridToCsv turns into 0.
std::function<std::filesystem::path(const std::string& suggested)> CsvSaveDialog(QWidget* parent) {
  return [parent](const std::string& suggested) {
    const QString file = QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(suggested),
                                                      QStringLiteral("*.csv"));
    return std::filesystem::path(file.toStdString());
  };
}

// Takes the result of ExportGridToCsv. A 0 with an empty error is a cancelled dialog and shows
// nothing; a 0 with text shows that text after the failure message.
void ShowExportResult(QWidget* parent, int result, const std::string& error) {
  using platform::ui::MsgIcon;
  if (result == -1)
    platform::ui::messageBox(parent, "数据导出失败！", "系统提示", MsgIcon::Error);
  else if (result == 1)
    platform::ui::messageBox(parent, "数据导出成功！", "系统提示", MsgIcon::Information);
  else if (!error.empty())
    platform::ui::messageBox(parent, "数据导出失败！" + error, "系统提示", MsgIcon::Error);
}

// A name already set is kept, because style files, export names and colours are all chosen by it.
void NameGridIfUnnamed(StringGrid& grid, const char* name) {
  if (grid.objectName().isEmpty()) grid.setObjectName(QString::fromLatin1(name));
}

// Gives null when no page has exactly this name, so callers must test the result.
QWidget* PageByName(const std::vector<QWidget*>& pages, std::string_view name) {
  for (QWidget* p : pages)
    if (p->objectName().toStdString() == name) return p;
  return nullptr;
}

}  // namespace fxdesk
