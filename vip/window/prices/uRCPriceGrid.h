#pragma once
// The painter of the five VIP price grids: which code sits in which row of
// each grid, the texts of a pushed quote written into its row, the exchange
// pages filled from the contract list, and the font colours of the price
// cells against the previous settlement in the user's rising and falling
// colours. It also carries the colour rules of the positions and fund grids.

#include <QColor>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/prices/uRCPriceGrid.h"
#include "vip/link/records/uPushRecords.h"
#include "vip/window/prices/uPriceColumns.h"

namespace platform::ui {
class StringGrid;
}

namespace vip {

using fxdesk::TCodeList;

class TRCPriceGrid {
 public:
  // priceDecimals: the decimals of a contract's price format
  // (TfrmMain.GetPriceFormat), -1 when the contract has none.
  explicit TRCPriceGrid(std::function<int(std::string_view)> priceDecimals = {});

  // Code list per page; entry i is the code of grid row i + 1.
  std::array<TCodeList, kPricePages> Codes;

  QColor RisingColor() const { return rising_; }
  QColor FallingColor() const { return falling_; }
  void SetPriceColors(const QColor& rising, const QColor& falling);

  // Renderings. A price is "-" for 0, else formatted with the decimals; with
  // no format (-1) the text is empty.
  static std::string PriceText(int decimals, double value);
  static std::string AmountText(std::int64_t value);
  static std::string ChangePercentText(double change, double preSquarePrice);

  int PriceDecimals(std::string_view code) const;
  // The row of a code on a page: listed, and above the bottom of the grid's
  // visible window; -1 otherwise.
  int RowOfCode(int page, const platform::ui::StringGrid& grid, std::string_view code) const;
  // A pushed quote into its row on the active page; nothing when the code is
  // not listed there or its row lies below the visible window.
  void UpdatePriceRow(int page, platform::ui::StringGrid& grid, const TQuoteRecord& q) const;
  // Exchange page 1 to 4 from the contract list file (BailInfo.csv); other
  // pages do nothing. A missing file empties the page.
  void LoadExchangeCodes(platform::ui::StringGrid& grid, int page, const std::filesystem::path& file);
  void LoadExchangeCodes(platform::ui::StringGrid& grid, int page, const std::vector<std::string>& lines);
  // Selects the code's row when its Code cell still shows that code.
  void GotoCode(int page, platform::ui::StringGrid& grid, std::string_view code) const;

  // Cell-colour events: the price grids, the positions grid, the fund grid.
  void GetPriceCellColor(const platform::ui::StringGrid& grid, int row, int col, QColor& color) const;
  static void HoldGridGetCellColor(const platform::ui::StringGrid& grid, int row, int col, QColor& color);
  static void FundGridGetCellColor(const platform::ui::StringGrid& grid, int row, int col, QColor& color);

 private:
  std::function<int(std::string_view)> priceDecimals_;
  QColor rising_{Qt::red};
  QColor falling_{Qt::green};  // clLime
};

}  // namespace vip
