#include "mainwindow/uWireTrading.h"

#include <QComboBox>

#include "dialogs/orders/uEntryRules.h"
#include "mainwindow/entry/uEntrustFill.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxdesk {

namespace {

std::string Cell(const platform::ui::StringGrid& grid, int tag, int row) {
  return grid.cell(grid.columnByTag(tag), row);
}

TPriceRowValues PriceRow(const platform::ui::StringGrid& grid, int row) {
  return {Cell(grid, ptCode, row),         Cell(grid, ptBuyPrice1, row),
          Cell(grid, ptSellPrice1, row),   Cell(grid, ptCurrentPrice, row),
          Cell(grid, ptUpLimitPrice, row), Cell(grid, ptDownLimitPrice, row)};
}

TArbitRowValues ArbitRow(const platform::ui::StringGrid& grid, int row) {
  return {Cell(grid, atFirstCode, row), Cell(grid, atSecondCode, row),   Cell(grid, atBuyPrice, row),
          Cell(grid, atSellPrice, row), Cell(grid, atUpLimitPrice, row), Cell(grid, atDownLimitPrice, row)};
}

TDepthFrameValues DepthValues(const TFrameLevelPrice& frame) {
  TDepthFrameValues values;
  values.Code = frame.Code();
  for (int row = 0; row < static_cast<int>(values.Prices.size()); ++row)
    values.Prices[static_cast<std::size_t>(row)] = frame.CellText(1, row);
  values.UpLimit = frame.UpLimitPrice();
  values.DownLimit = frame.DownLimitPrice();
  return values;
}

// Price pages and depth frame -> entry panel.
void WirePricesToEntry(TfrmMain& form) {
  TPricePages& prices = form.PricePages();
  TEntryPanel& entry = *form.Entry();
  // The grids' own double click carries the column, which decides the side
  // and price the entry takes.
  for (int page = 0; page < kPricePageCount; ++page) {
    platform::ui::StringGrid* grid = prices.Grids[static_cast<std::size_t>(page)];
    if (grid == nullptr) continue;
    QObject::connect(grid, &platform::ui::StringGrid::cellDoubleClicked, &prices,
                     [&entry, grid, page](int row, int col) {
                       if (row <= 0) return;
                       if (page == ppArbit)
                         entry.ArbitGridDblClick(ArbitRow(*grid, row), grid->columnName(col));
                       else
                         entry.PriceGridDblClick(PriceRow(*grid, row), grid->columnName(col));
                     });
  }
  prices.OnLevelRowDoubleClick = [&entry](TFrameLevelPrice& frame, int row) {
    entry.LevelPriceDblClick(DepthValues(frame), row);
  };
  prices.EntryCode = [&entry] { return entry.cbbEntrustCode->currentText().toStdString(); };
  prices.QueryCombinationCodes = [&form](int n) {
    TFuturesR4Comm* trade = form.Core().Trade();
    if (trade == nullptr) return;
    TRequestHeader header;
    FillRequestHeader(header, form.Session(), form.Operator());
    const std::string exchange = "F" + std::to_string(n);
    platform::writeFixed(header.futu_exch_type, exchange);
    trade->QueryCombinationCodes(header);
    form.ShowWaitingAnswer(FN_QUERY_COMBINATION_CODES);
  };
}

// Entry panel -> price pages and plug-in host.
void WireEntryHooks(TfrmMain& form) {
  TEntryHooks& hooks = form.Entry()->Hooks();
  hooks.GotoPriceCode = [&form](int exchangeDigit, const std::string& code) {
    (void)exchangeDigit;
    form.PricePages().LocateContractInPriceGrids(code);
  };
  hooks.SendQuoteToPlugin = [&form](const std::string& quotePicked) {
    return form.PluginHost().QuotePickedText(quotePicked);
  };
}

}  // namespace

void WireTrading(TfrmMain& form) {
  if (form.Entry() == nullptr) return;
  WirePricesToEntry(form);
  WireEntryHooks(form);
}

}  // namespace fxdesk
