#pragma once
// The column layout of the VIP price grids: the 35 columns of the five
// contract grids (hidden stores for the depth levels and the exchange type)
// and the five price pages they sit on.

#include <array>
#include <vector>

#include "mainwindow/prices/uPriceColumns.h"
#include "platform/ui/StringGrid.h"

namespace vip {

// Price pages by index; also the page index of pgcPrice and of the code
// lists.
enum TPricePage : int { ppSelect = 0, ppZZ = 1, ppDL = 2, ppSH = 3, ppZJ = 4 };
inline constexpr int kPricePages = 5;

struct TPricePageInfo {
  const char* sheet;    // tab sheet name
  const char* caption;  // tab caption
  const char* grid;     // grid name
  const char* topLine;  // the line under the header (shpTopLine…)
};
extern const std::array<TPricePageInfo, kPricePages> kPricePageInfo;

// Tags of the contract grids: fxdesk's up to 昨结算 (15); the depth stores,
// the limits and the exchange type numbered otherwise; no 昨收盘.
using enum fxdesk::TQuoteTag;
enum TPriceTag : int {
  ptBuyPrice2 = 16,   // 16 to 23: bid price / amount 2 to 5
  ptSellPrice2 = 24,  // 24 to 31: ask price / amount 2 to 5
  ptUpLimitPrice = 32,
  ptDownLimitPrice = 33,
  ptExchType = 34,
};
inline constexpr int kPriceColumnCount = 35;

// This edition's tags of the quote fields.
extern const fxdesk::TPriceTagMap kPriceTags;

// Tags 0 to 15, then 32 and 33, then 16 to 31 and 34.
std::vector<platform::ui::ColumnSpec> PriceGridColumns();

}  // namespace vip
