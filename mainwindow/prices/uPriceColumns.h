#pragma once
// The column layouts of the price grids: the 36 columns of the five contract
// grids (hidden stores for the depth levels and the exchange type) and the 23
// of the combination grid, and the six price pages they sit on.

#include <array>
#include <string_view>
#include <vector>

#include "platform/ui/GridStyleFile.h"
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

// Tags of the contract grids that both editions number alike.
enum TQuoteTag : int {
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
};
// fxdesk's further tags.
enum TPriceTag : int {
  ptUpLimitPrice = 16,
  ptDownLimitPrice,
  ptPreClosePrice,
  ptBuyPrice2,        // 19 to 26: bid price / amount 2 to 5
  ptSellPrice2 = 27,  // 27 to 34: ask price / amount 2 to 5
  ptExchType = 35,
};
inline constexpr int kPriceColumnCount = 36;

// How an edition numbers the columns of its contract grids. A column shows
// one quote field, named by fxdesk's tag of that column; the map gives the
// edition's tag of each field's column (-1 where the edition has none) and
// the field of each of its tags.
class TPriceTagMap {
 public:
  using TTags = std::array<int, kPriceColumnCount>;
  constexpr explicit TPriceTagMap(const TTags& tagOfField) : tagOfField_(tagOfField) {
    fieldOfTag_.fill(-1);
    for (std::size_t field = 0; field < tagOfField.size(); ++field)
      if (const int tag = tagOfField[field]; tag >= 0 && tag < kPriceColumnCount)
        fieldOfTag_[static_cast<std::size_t>(tag)] = static_cast<int>(field);
  }
  constexpr int Tag(int field) const {
    return field >= 0 && field < kPriceColumnCount ? tagOfField_[static_cast<std::size_t>(field)] : -1;
  }
  // -1 for a tag of no field.
  constexpr int Field(int tag) const {
    return tag >= 0 && tag < kPriceColumnCount ? fieldOfTag_[static_cast<std::size_t>(tag)] : -1;
  }

 private:
  TTags tagOfField_{};
  TTags fieldOfTag_{};
};

// fxdesk's numbering: each column carries its field's own number.
inline constexpr TPriceTagMap kPriceTags{[] {
  TPriceTagMap::TTags tags{};
  for (std::size_t field = 0; field < tags.size(); ++field) tags[field] = static_cast<int>(field);
  return tags;
}()};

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

// The columns of a contract grid in field order, each with the edition's
// tag; the fields without a tag left out.
std::vector<platform::ui::ColumnSpec> PriceGridColumns(const TPriceTagMap& tags = kPriceTags);
std::vector<platform::ui::ColumnSpec> ArbitGridColumns();

// The price grids' colours as designed, also where a style file lacks its
// colours: yellow titles and figures on black.
inline constexpr platform::ui::GridStyleColors kPriceGridColors{
    platform::ui::clYellow, platform::ui::clYellow, platform::ui::clBlack};

// Colour kind of a contract-grid column tag (0 to 5), -1 for none.
int PriceColorKind(int tag);
// Colour kind of a column name (CurrentPrice ... DirectionRange), -1 for none.
int PriceColorKindOfName(std::string_view name);

}  // namespace fxdesk
