#include "vip/window/prices/uPriceColumns.h"

#include <string>

namespace vip {

using platform::ui::CellAlign;
using platform::ui::ColumnSpec;

const std::array<TPricePageInfo, kPricePages> kPricePageInfo = {{
    {"tsSelfSelect", "自选行情", "AdvGridPrice_Select", "shpTopLine"},
    {"tsZzPrice", "郑州", "AdvGridPrice_ZZ", "shpTopLineZz"},
    {"tsDlPrice", "大连", "AdvGridPrice_DL", "shpTopLineDl"},
    {"tsShPrice", "上海", "AdvGridPrice_SH", "shpTopLineSh"},
    {"tsZjPrice", "中金", "AdvGridPrice_ZJ", "shpTopLineZj"},
}};

std::vector<ColumnSpec> PriceGridColumns() {
  constexpr auto R = CellAlign::Right;
  constexpr auto L = CellAlign::Left;
  std::vector<ColumnSpec> c = {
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
  };
  int tag = ptBuyPrice2;
  for (const char* side : {"Buy", "Sell"}) {
    for (int level = 2; level <= 5; ++level) {
      const std::string n = std::to_string(level);
      c.push_back({std::string(side) + "Price" + n, tag++, "", 0, L});
      c.push_back({std::string(side) + "Amount" + n, tag++, "", 0, L});
    }
  }
  c.push_back({"ExchType", ptExchType, "", 0, L});
  return c;
}

}  // namespace vip
