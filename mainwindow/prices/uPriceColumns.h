#pragma once
// The column layouts of the price grids: the 36 columns of the five contract
// grids (hidden stores for the depth levels and the exchange type) and the 23
// of the combination grid, and the six price pages they sit on.

#include <array>
#include <string_view>
#include <vector>

#include "platform/ui/StringGrid.h"

namespace fxdesk {

// Price pages by index; also the page index of pgcPrice.
enum TPricePage : int { ppSelect = 0, ppZZ = 1, ppDL = 2, ppSH = 3, ppZJ = 4, ppArbit = 5 };
inline constexpr int kPricePageCount = 6;

struct TPricePageInfo {
  const char* sheet;    // tab sheet name
  const char* caption;  // tab caption
  const char* grid;     // grid name
  const char* style;    // style file name below style/
};
extern const std::array<TPricePageInfo, kPricePageCount> kPricePages;

// Tags of the contract grids.
enum TPriceTag : int {
  ptCode = 0,
  ptCodeName,
  ptCurrentPrice,
  ptBuyPrice1,
  ptBuyAmount1,
  ptSellPrice1,
  ptSellAmount1,
  ptRealAmount,
  ptUnRealAmount,
  ptDirection,
  ptDirectionRange,
  ptHighPrice,
  ptLowPrice,
  ptAvgPrice,
  ptOpenPrice,
  ptPreSquarePrice,
  ptUpLimitPrice,
  ptDownLimitPrice,
  ptPreClosePrice,
  ptBuyPrice2,        // 19 to 26: bid price / amount 2 to 5
  ptSellPrice2 = 27,  // 27 to 34: ask price / amount 2 to 5
  ptExchType = 35,
};
inline constexpr int kPriceColumnCount = 36;

// Tags of the combination grid.
enum TArbitTag : int {
  atFirstCode = 0,
  atSecondCode,
  atArbiType,
  atBuyPrice,
  atBuyAmount,
  atSellPrice,
  atSellAmount,
  atTotalBuyAmount,
  atTotalSellAmount,
  atHighPrice,
  atLowPrice,
  atUpLimitPrice,
  atDownLimitPrice,
  atCode,
  atExchType,
  atBuyPriceClear,
  atBuyAmountClear,
  atSellPriceClear,
  atSellAmountClear,
  atBuyPriceLast,
  atBuyAmountLast,
  atSellPriceLast,
  atSellAmountLast,
};
inline constexpr int kArbitColumnCount = 23;

std::vector<platform::ui::ColumnSpec> PriceGridColumns();
std::vector<platform::ui::ColumnSpec> ArbitGridColumns();

// Colour kind of a contract-grid column tag (0 to 5), -1 for none.
int PriceColorKind(int tag);
// Colour kind of a column name (CurrentPrice ... DirectionRange), -1 for none.
int PriceColorKindOfName(std::string_view name);

}  // namespace fxdesk
