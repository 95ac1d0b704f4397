/*
 * Defines the column layouts of the contract and combination grids, the table of price pages and
 * the colour kinds of the price columns. A contract grid's list is first written in field numbers;
 * the caller's tag map then turns these into its own tags and drops the fields it has no column
 * for. The combination grid has one fixed list. Columns with an empty header and width 0 hold
 * values that other code reads by name or tag.
 */
#include "mainwindow/prices/uPriceColumns.h"

#include "platform/core/TextUtil.h"

namespace fxdesk {

using platform::ui::CellAlign;
using platform::ui::ColumnSpec;

// The position of an entry is its page number, so the order has to stay that of TPricePage: the
// array is indexed with ppSelect to ppArbit.
const std::array<TPricePageInfo, kPricePageCount> kPricePages = {{
    {"tsSelfSelect", "自选行情", "AdvGridPrice_Select", "Price_Select.ini"},
    {"tsZzPrice", "郑州", "AdvGridPrice_ZZ", "Price_ZZ.ini"},
    {"tsDlPrice", "大连", "AdvGridPrice_DL", "Price_DL.ini"},
    {"tsShPrice", "上海", "AdvGridPrice_SH", "Price_SH.ini"},
    {"tsZjPrice", "中金", "AdvGridPrice_ZJ", "Price_ZJ.ini"},
    {"tsArbiPrice", "组合行情", "AdvGridPrice_Arbit", "Price_Arbit.ini"},
}};

std::vector<ColumnSpec> PriceGridColumns(const TPriceTagMap& tags) {
  constexpr auto R = CellAlign::Right;
  constexpr auto L = CellAlign::Left;
  // By field: name, header, width, alignment.
  std::vector<ColumnSpec> fields = {
      {"Code", ptCode, "合约代码", 70, L},
      {"CodeName", ptCodeName, "合约名称", 75, L},
      {"CurrentPrice", ptCurrentPrice, "最新价", 65, R},
      {"BuyPrice1", ptBuyPrice1, "买价", 65, R},
      {"BuyAmount1", ptBuyAmount1, "买量", 50, R},
      {"SellPrice1", ptSellPrice1, "卖价", 65, R},
      {"SellAmount1", ptSellAmount1, "卖量", 50, R},
      {"RealAmount", ptRealAmount, "成交量", 65, R},
      {"UnRealAmount", ptUnRealAmount, "持仓量", 65, R},
      {"Direction", ptDirection, "涨跌", 55, R},
      {"DirectionRange", ptDirectionRange, "涨跌幅", 55, R},
      {"HighPrice", ptHighPrice, "最高", 60, R},
      {"LowPrice", ptLowPrice, "最低", 60, R},
      {"AvgPrice", ptAvgPrice, "均价", 65, R},
      {"OpenPrice", ptOpenPrice, "开盘价", 65, R},
      {"PreSquarePrice", ptPreSquarePrice, "昨结算", 65, R},
      {"UpLimitPrice", ptUpLimitPrice, "涨停价", 65, R},
      {"DownLimitPrice", ptDownLimitPrice, "跌停价", 65, R},
      {"PreClosePrice", ptPreClosePrice, "昨收盘", 65, R},
  };
  // Counts on through the hidden depth fields: the bid side takes 19 to 26 and the ask side 27 to
  // 34, price before amount. Bid level 3, for example, gets 21 and 22. The loops must keep this
  // order to agree with TPriceTag.
  int field = ptBuyPrice2;
  for (const char* side : {"Buy", "Sell"}) {
    for (int level = 2; level <= 5; ++level) {
      const std::string n = std::to_string(level);
      fields.push_back({std::string(side) + "Price" + n, field++, "", 0, L});
      fields.push_back({std::string(side) + "Amount" + n, field++, "", 0, L});
    }
  }
  fields.push_back({"ExchType", ptExchType, "", 0, L});
  std::vector<ColumnSpec> columns;
  for (ColumnSpec& c : fields) {
    // Up to here the tag is a field number; the map replaces it. With kPriceTags nothing changes
    // and all 36 columns stay, while a field mapped to -1 is left out.
    c.tag = tags.Tag(c.tag);
    if (c.tag >= 0) columns.push_back(std::move(c));
  }
  return columns;
}

std::vector<ColumnSpec> ArbitGridColumns() {
  constexpr auto R = CellAlign::Right;
  constexpr auto L = CellAlign::Left;
  // The tags are written as numbers and must equal TArbitTag, entry by entry: 13 is atCode, 22 is
  // atSellAmountLast.
  return {
      {"FirstCode", 0, "第一腿", 60, L},
      {"SecondCode", 1, "第二腿", 60, L},
      {"ArbiType", 2, "组合类型", 70, L},
      {"BuyPrice", 3, "买价", 60, R},
      {"BuyAmount", 4, "买量", 50, R},
      {"SellPrice", 5, "卖价", 60, R},
      {"SellAmount", 6, "卖量", 50, R},
      {"TotalBuyAmount", 7, "总买量", 60, R},
      {"TotalSellAmount", 8, "总卖量", 60, R},
      {"HighPrice", 9, "最高价", 55, R},
      {"LowPrice", 10, "最低价", 55, R},
      {"UpLimitPrice", 11, "涨停价", 60, R},
      {"DownLimitPrice", 12, "跌停价", 60, R},
      {"Code", 13, "", 0, L},
      {"ExchType", 14, "", 0, L},
      {"BuyPrice_Clear", 15, "", 0, L},
      {"BuyAmount_Clear", 16, "", 0, L},
      {"SellPrice_Clear", 17, "", 0, L},
      {"SellAmount_Clear", 18, "", 0, L},
      {"BuyPrice_Last", 19, "", 0, L},
      {"BuyAmount_Last", 20, "", 0, L},
      {"SellPrice_Last", 21, "", 0, L},
      {"SellAmount_Last", 22, "", 0, L},
  };
}

// The kinds returned here and the positions in the name list of PriceColorKindOfName must agree;
// ptAvgPrice gives 3, and so does "AvgPrice".
int PriceColorKind(int tag) {
  switch (tag) {
    case ptCurrentPrice:
      return 0;
    case ptBuyPrice1:
      return 1;
    case ptSellPrice1:
      return 2;
    case ptAvgPrice:
      return 3;
    case ptDirection:
      return 4;
    case ptDirectionRange:
      return 5;
    default:
      return -1;
  }
}

int PriceColorKindOfName(std::string_view name) {
  static constexpr std::string_view names[] = {"CurrentPrice", "BuyPrice1", "SellPrice1",
                                               "AvgPrice",     "Direction", "DirectionRange"};
  // The index of the matching name is the kind, and case is ignored. A longer list needs the bound
  // 6 raised as well.
  for (int k = 0; k < 6; ++k)
    if (platform::equalsNoCase(name, names[k])) return k;
  return -1;
}

}  // namespace fxdesk
