#pragma once
// What the trade pages of both editions build and do alike: pgcTrade with
// its nine pages, the strips along their tops, the fill-mode radio buttons,
// the fund grid's shape, the grids' cell colours, the pop-up items a grid
// shows, the grids by name and by the edition's grid ids, and the export's
// save dialog and messages. Each edition's TTradeTables puts its own pages'
// contents together from these. Main thread only.

#include <QColor>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mainwindow/tables/uTradeTableRules.h"

class QMenu;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace platform::ui {
class AlignLayout;
class StringGrid;
struct ColumnSpec;
}  // namespace platform::ui

namespace fxdesk {

using platform::ui::StringGrid;

// The pages of pgcTrade in their order (TTradePage).
struct TTradePageDef {
  const char* name;
  const char* caption;
};
inline constexpr TTradePageDef kTradePages[] = {
    {"tsEntrust", "F3委托挂单"},      {"tsQueryEntrust", "F4委托查询"}, {"tsQueryBusiness", "F6成交查询"},
    {"tsQueryFund", "F7资金查询"},    {"tsQueryHold", "F8持仓查询"},    {"tsPreEntrust", "预埋挂单"},
    {"tsQueryCurrent", "F9流水查询"}, {"tsBankReq", "F10银期转账"},     {"tsQueryBill", "结算单查询"}};
// The page each page key shows, by the key item's tag (0 F3 … 7 the bill
// page).
inline constexpr TTradePage kPageKeyPages[] = {tpEntrust,   tpQueryEntrust, tpQueryBusiness, tpQueryFund,
                                               tpQueryHold, tpQueryCurrent, tpBankReq,       tpQueryBill};

// Milliseconds of the steady clock: the trade tables' query guards read it
// unless their host says otherwise.
std::uint32_t SteadyTickCount();

platform::ui::AlignLayout* LayoutOf(QWidget* w);
// A row of controls along the top of a page.
QWidget* PageStrip(QWidget* page, int height);
// pgcTrade in the client area of pnlTrade with the nine pages, each with an
// AlignLayout for what is placed on it.
QTabWidget* BuildTradePages(QWidget* pnlTrade, std::vector<QWidget*>& pages);
// The fills page's mode buttons (分笔成交明细, 按委托汇总, 按成交价位汇总,
// 按合约汇总) on a strip, with the edition's object names; the first is
// checked.
std::array<QRadioButton*, 4> AddBusinessRadios(QWidget* strip, const std::array<const char*, 4>& names);
// A trade grid on a page with its designed columns; one with a header row
// sorts by a click on it.
StringGrid* NewTradeGrid(QWidget* page, const char* name,
                         const std::vector<platform::ui::ColumnSpec>& columns, int fixedRows);
// The fund grid: four columns, labels in 0 and 2 and values in 1 and 3
// (right-aligned), seven rows, nothing to select.
void ShapeFundGrid(StringGrid& grid);

// The cell colours of a trade grid by its name: the positions, the fund,
// none for the account flows and the transfers, the orders' for the others.
using CellColorHook = void (*)(const StringGrid& grid, int row, int col, QColor& color);
struct TGridColorHooks {
  CellColorHook hold = nullptr;
  CellColorHook fund = nullptr;
  CellColorHook orders = nullptr;
};
// Also makes each cell repaint on its own: a cell's colour follows its own
// text (the fund grid's its place), so a report repaints what it changed.
void SetTradeGridColors(StringGrid& grid, const TGridColorHooks& hooks);

// Shows or hides the menu's items of those object names.
void ShowMenuItems(QMenu& menu, std::span<const std::string_view> items, bool visible);
// The trade menu opened by a right click on a grid's row: of the items the
// grids switch (every), only the grid's own show, whatever focus changes
// did before (a dialog or another window may have taken the keyboard while
// the page changed), and the clicked data row is the grid's selected row,
// the one the items act on. Then the menu pops up at the pointer.
void PopupGridMenu(QMenu& menu, std::span<const std::string_view> every,
                   std::span<const std::string_view> own, StringGrid& grid, int row);

// The export's save dialog, "*.csv" with the suggested name; an empty path
// when the user cancelled.
std::function<std::filesystem::path(const std::string& suggested)> CsvSaveDialog(QWidget* parent);
// The export's result as the user sees it (-1 and a failed write an error
// box, 1 the success box, a cancel nothing).
void ShowExportResult(QWidget* parent, int result, const std::string& error);

// The pages and grids of an edition's trade tables: grids by object name,
// and by the edition's grid ids, where grids of other windows (history,
// bookings, lock position) are registered by their owners while they show.
template <class Id>
class TTradeGridSet {
 public:
  using Names = std::span<const std::pair<Id, const char*>>;
  explicit TTradeGridSet(Names names) : names_(names) {}

  std::vector<QWidget*> pages;

  QWidget* Page(std::string_view name) const;
  void Add(const char* name, StringGrid* grid) { grids_.emplace(name, grid); }
  StringGrid* Grid(std::string_view name) const {
    const auto it = grids_.find(name);
    return it == grids_.end() ? nullptr : it->second;
  }
  StringGrid* Grid(Id id) const {
    const auto it = registered_.find(id);
    return it != registered_.end() ? it->second : Grid(NameOf(id));
  }
  // A grid without an object name takes the id's; null unregisters. True
  // when the grid is new for the id.
  bool Register(Id id, StringGrid* grid);
  const char* NameOf(Id id) const {
    for (const auto& [i, name] : names_)
      if (i == id) return name;
    return "";
  }

 private:
  Names names_;
  std::map<std::string, StringGrid*, std::less<>> grids_;
  std::map<Id, StringGrid*> registered_;
};

// The parts of TTradeGridSet that need Qt's headers.
void NameGridIfUnnamed(StringGrid& grid, const char* name);
QWidget* PageByName(const std::vector<QWidget*>& pages, std::string_view name);

template <class Id>
QWidget* TTradeGridSet<Id>::Page(std::string_view name) const {
  return PageByName(pages, name);
}

template <class Id>
bool TTradeGridSet<Id>::Register(Id id, StringGrid* grid) {
  if (grid == nullptr) {
    registered_.erase(id);
    return false;
  }
  NameGridIfUnnamed(*grid, NameOf(id));
  const auto it = registered_.find(id);
  const bool added = it == registered_.end() || it->second != grid;
  registered_[id] = grid;
  return added;
}

}  // namespace fxdesk
