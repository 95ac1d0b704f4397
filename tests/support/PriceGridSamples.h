#pragma once
// What the price-grid tests of both editions share: a quote with every price
// a row shows, the decimals of the sample contracts, and a grid of 20-pixel
// rows shown with a given number of data rows in view, read and written by
// column name.

#include <QColor>
#include <QTableView>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/records/uQuoteRecords.h"

namespace fxtest {

inline fxdesk::TQuoteRecord SampleQuote(const char* code, double last, double pre, const char* exch = "F2") {
  fxdesk::TQuoteRecord q{};
  platform::writeFixed(q.ContractCode, sizeof q.ContractCode, code);
  platform::writeFixed(q.ExchType, sizeof q.ExchType, exch);
  q.CurrentPrice = last;
  q.PreSquarePrice = pre;
  q.Direction = last - pre;
  q.BuyPrice1 = last - 1;
  q.BuyAmount1 = 5;
  q.SellPrice1 = last + 1;
  q.SellAmount1 = 7;
  q.AvgPrice = last - 0.5;
  q.SellLevels[3] = {last + 5, 11};
  return q;
}

// m2405 and y2405 whole prices, c2405 one decimal, the rest unknown.
inline int SampleDecimals(std::string_view code) {
  if (code == "m2405" || code == "y2405") return 0;
  if (code == "c2405") return 1;
  return -1;
}

struct ShownPriceGrid {
  ShownPriceGrid(const std::vector<platform::ui::ColumnSpec>& columns, int visible) {
    grid.setColumns(columns);
    grid.setHeaderRowHeight(20);
    grid.setDataRowHeight(20);
    // The view's least height would show a part of a further row: the
    // grid is as low as its visible rows make it.
    grid.view()->setMinimumHeight(1);
    grid.resize(2000, 20 + visible * 20 + 4);
    grid.show();
    // The frame takes what it takes: the rows' area holds the visible rows
    // exactly, and nothing of the next one.
    grid.resize(2000, grid.height() + visible * 20 - grid.view()->viewport()->height());
  }
  std::string Cell(const char* name, int row) const { return grid.cell(grid.columnByName(name), row); }
  QColor Color(const char* name, int row) const { return grid.cellFontColor(grid.columnByName(name), row); }
  void Set(const char* name, int row, const char* text) { grid.setCell(grid.columnByName(name), row, text); }

  platform::ui::StringGrid grid;
};

}  // namespace fxtest
