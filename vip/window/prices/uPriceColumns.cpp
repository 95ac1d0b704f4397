// Differs from fxdesk's: other tags for the depth stores, limits and exchange; no 昨收盘; top lines.
#include "vip/window/prices/uPriceColumns.h"

namespace vip {

using platform::ui::ColumnSpec;

// Gives the names of the price pages and maps fxdesk's quote fields to this edition's column tags.
// The page entries are indexed by TPricePage, so their order must follow it.
const std::array<TPricePageInfo, kPricePages> kPricePageInfo = {{
    {"tsSelfSelect", "自选行情", "AdvGridPrice_Select", "shpTopLine"},
    {"tsZzPrice", "郑州", "AdvGridPrice_ZZ", "shpTopLineZz"},
    {"tsDlPrice", "大连", "AdvGridPrice_DL", "shpTopLineDl"},
    {"tsShPrice", "上海", "AdvGridPrice_SH", "shpTopLineSh"},
    {"tsZjPrice", "中金", "AdvGridPrice_ZJ", "shpTopLineZj"},
}};

constexpr fxdesk::TPriceTagMap kPriceTags{[] {
  fxdesk::TPriceTagMap::TTags tags{};
  // A field not mapped below stays at -1, without a column tag here.
  tags.fill(-1);
  for (int field = ptCode; field <= ptPreSquarePrice; ++field) tags[static_cast<std::size_t>(field)] = field;
  // Moves the depth fields as one block in fxdesk's order: k = 0 gives tag 16, k = 8 gives 24.
  for (int k = 0; k < fxdesk::ptExchType - fxdesk::ptBuyPrice2; ++k)
    tags[static_cast<std::size_t>(fxdesk::ptBuyPrice2 + k)] = ptBuyPrice2 + k;
  tags[fxdesk::ptUpLimitPrice] = ptUpLimitPrice;
  tags[fxdesk::ptDownLimitPrice] = ptDownLimitPrice;
  tags[fxdesk::ptExchType] = ptExchType;
  return tags;
}()};

std::vector<ColumnSpec> PriceGridColumns() { return fxdesk::PriceGridColumns(kPriceTags); }

}  // namespace vip
