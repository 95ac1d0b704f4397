#pragma once
// The order actions' view of the trade pages: the selected order row and the
// rows of the page's order grid (F3 委托挂单 or F4 委托查询) and the selected
// row of the positions grid, read by column name from the real grids.

#include <optional>
#include <string_view>
#include <vector>

#include "mainwindow/actions/uOrderActions.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {

class TTradeTables;

class TTradeTablesActionView : public IOrderActionTables {
 public:
  explicit TTradeTablesActionView(TTradeTables& tables) : tables_(tables) {}

  int ActivePage() const override;
  std::optional<TOrderRowValues> CurrentOrderRow() const override;
  std::vector<TOrderRowValues> OrderRows() const override;
  std::optional<TOrderRowValues> SelectOrderRow(std::string_view entrustNo) override;
  std::optional<THoldRowValues> CurrentHoldRow() const override;
  bool ShowFills() const override;
  bool ShowHolds() const override;
  void QueryFills() override;

  // The values of one row of an order or positions grid; nullopt for a
  // header row or a row without an order number / contract.
  static std::optional<TOrderRowValues> OrderRowOf(const platform::ui::StringGrid& grid, int row);
  static std::optional<THoldRowValues> HoldRowOf(const platform::ui::StringGrid& grid, int row);
  // The order grid of the page shown; null on the other pages.
  platform::ui::StringGrid* OrderGrid() const;
  // The positions grid the actions act on: the one beside the orders on F3,
  // else the positions page's.
  platform::ui::StringGrid* HoldGrid() const;

 private:
  TTradeTables& tables_;
};

}  // namespace fxdesk
