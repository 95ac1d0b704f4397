/*
 * Reads the selected order, the whole order list and the selected position out of the trade pages'
 * grids as trimmed text, for the order actions to work on. The trade page active at the moment of
 * a call decides which grid is read, so a page change between two calls changes what they refer
 * to. The static row readers turn a grid row into values; the other readers pick the grid and the
 * row. No row is cached here.
 */
#include "mainwindow/tables/uOrderActionTables.h"

#include <QCheckBox>
#include <QTableView>

#include "mainwindow/tables/uTradeTables.h"
#include "platform/core/TextUtil.h"

namespace fxdesk {

using platform::ui::StringGrid;

namespace {

// A column the grid lacks reads as an empty string, the same as a blank cell, so callers cannot
// tell the two apart.
std::string CellOf(const StringGrid& grid, std::string_view column, int row) {
  const int col = grid.columnByName(column);
  return col >= 0 ? platform::trimBlanks(grid.cell(col, row)) : std::string();
}

// With one fixed row and a rowCount of 5, rows 1 to 4 pass; a header row or a row outside the grid
// does not.
bool DataRow(const StringGrid& grid, int row) { return row >= grid.fixedRows() && row < grid.rowCount(); }

}  // namespace

std::optional<TOrderRowValues> TTradeTablesActionView::OrderRowOf(const StringGrid& grid, int row) {
  if (!DataRow(grid, row)) return std::nullopt;
  TOrderRowValues v;
  v.EntrustNo = CellOf(grid, "EntrustNo", row);
  // The order number decides whether the row is an order at all. The fields after it may be empty
  // and are handed on as the grid shows them, unparsed.
  if (v.EntrustNo.empty()) return std::nullopt;
  v.Status = CellOf(grid, "Status", row);
  v.ContractCode = CellOf(grid, "ContractCode", row);
  v.EntrustBS = CellOf(grid, "EntrustBS", row);
  v.EntrustKP = CellOf(grid, "EntrustKP", row);
  v.EntrustPrice = CellOf(grid, "EntrustPrice", row);
  v.EntrustAmount = CellOf(grid, "EntrustAmount", row);
  v.Hedge = CellOf(grid, "Hedge", row);
  v.WeaveType = CellOf(grid, "WeaveType", row);
  v.EntrustProperty = CellOf(grid, "EntrustProperty", row);
  return v;
}

std::optional<THoldRowValues> TTradeTablesActionView::HoldRowOf(const StringGrid& grid, int row) {
  if (!DataRow(grid, row)) return std::nullopt;
  THoldRowValues v;
  v.ContractCode = CellOf(grid, "ContractCode", row);
  // The contract code plays the part here that the order number has in OrderRowOf.
  if (v.ContractCode.empty()) return std::nullopt;
  v.ExchType = CellOf(grid, "ExchType", row);
  v.EntrustBS = CellOf(grid, "EntrustBS", row);
  v.HedgeType = CellOf(grid, "HedgeType", row);
  v.TodayOpen = CellOf(grid, "TodayOpen", row);
  v.HisOpen = CellOf(grid, "HisOpen", row);
  v.TotalEnable = CellOf(grid, "TotalEnable", row);
  return v;
}

int TTradeTablesActionView::ActivePage() const { return tables_.ActiveTradePage(); }

StringGrid* TTradeTablesActionView::OrderGrid() const {
  switch (ActivePage()) {
    case tpEntrust:
      return tables_.Grid("AdvGridEntrust");
    case tpQueryEntrust:
      return tables_.Grid("AdvGridQueryEntrust");
    default:
      return nullptr;
  }
}

StringGrid* TTradeTablesActionView::HoldGrid() const {
  return tables_.Grid(ActivePage() == tpEntrust ? "AdvGridQueryHoldF" : "AdvGridQueryHold");
}

std::optional<TOrderRowValues> TTradeTablesActionView::CurrentOrderRow() const {
  const StringGrid* grid = OrderGrid();
  return grid != nullptr ? OrderRowOf(*grid, grid->row()) : std::nullopt;
}

std::vector<TOrderRowValues> TTradeTablesActionView::OrderRows() const {
  std::vector<TOrderRowValues> rows;
  if (const StringGrid* grid = OrderGrid())
    for (int row = grid->fixedRows(); row < grid->rowCount(); ++row)
      if (auto v = OrderRowOf(*grid, row)) rows.push_back(std::move(*v));
  return rows;
}

// Compares trimmed text, not numbers, so "0012" does not find "12". The first match becomes the
// grid's current row; without a match the selection stays where it was.
std::optional<TOrderRowValues> TTradeTablesActionView::SelectOrderRow(std::string_view entrustNo) {
  StringGrid* grid = OrderGrid();
  if (grid == nullptr) return std::nullopt;
  const std::string wanted = platform::trimBlanks(entrustNo);
  for (int row = grid->fixedRows(); row < grid->rowCount(); ++row)
    if (CellOf(*grid, "EntrustNo", row) == wanted) {
      grid->setRow(row);
      return OrderRowOf(*grid, row);
    }
  return std::nullopt;
}

std::optional<THoldRowValues> TTradeTablesActionView::CurrentHoldRow() const {
  const StringGrid* grid = HoldGrid();
  return grid != nullptr ? HoldRowOf(*grid, grid->row()) : std::nullopt;
}

bool TTradeTablesActionView::ShowFills() const { return tables_.ShowBusinessChecked(); }
bool TTradeTablesActionView::ShowHolds() const {
  return tables_.chkShowHold() != nullptr && tables_.chkShowHold()->isChecked();
}
void TTradeTablesActionView::QueryFills() { tables_.QueryBusiness("", tables_.BusinessMode()); }

}  // namespace fxdesk
