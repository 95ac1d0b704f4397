#include "vip/window/tables/uTradeTableColumns.h"

#include "mainwindow/tables/uTradeTableColumns.h"

namespace vip {

namespace {
using platform::ui::CellAlign;
using platform::ui::ColumnSpec;

ColumnSpec col(int tag, const char* name, const char* caption, int width, CellAlign align = CellAlign::Left) {
  ColumnSpec s;
  s.tag = tag;
  s.name = name;
  s.caption = caption;
  s.width = width;
  s.align = align;
  return s;
}
constexpr CellAlign R = CellAlign::Right;
}  // namespace

std::vector<ColumnSpec> TradeGridColumns(std::string_view g) {
  if (g == "AdvGridEntrust")
    return {col(0, "EntrustNo", "委托号", 55),      col(1, "Status", "状态", 45),
            col(2, "ContractCode", "合约", 50),     col(3, "EntrustBS", "买卖", 40),
            col(4, "EntrustKP", "开平", 40),        col(5, "EntrustPrice", "委托价格", 60, R),
            col(6, "EntrustAmount", "委手", 50, R), col(7, "RealAmount", "成手", 69, R),
            col(8, "Hedge", "投机套保", 0),         col(9, "EntrustProperty", "委托属性", 0),
            col(10, "WeaveType", "委托类型", 0),    col(11, "ArbitCode", "组合合约", 0),
            col(12, "FutuAccount", "交易编码", 64)};
  if (g == "AdvGridQueryEntrust")
    return {col(0, "EntrustTime", "委托时间", 60),
            col(1, "EntrustNo", "委托号", 50),
            col(2, "ContractCode", "合约", 50),
            col(3, "EntrustBS", "买卖", 40),
            col(4, "EntrustKP", "开平", 40),
            col(5, "EntrustPrice", "委托价格", 70, R),
            col(6, "EntrustAmount", "委手", 45, R),
            col(7, "RealAmount", "成手", 45, R),
            col(8, "AvgPrice", "成交均价", 70, R),
            col(9, "Status", "状态", 45),
            col(10, "FrozenFare", "冻结/解冻资金", 85, R),
            col(11, "Hedge", "投机套保", 55),
            col(12, "ConfirnSerial", "主场单号", 80),
            col(13, "ForceCloseReason", "强平原因", 80),
            col(14, "ErrorMsg", "反馈信息", 64),
            col(15, "EntrustProperty", "委托属性", 64),
            col(16, "WeaveType", "委托类型", 64),
            col(17, "ArbitCode", "组合合约", 120),
            col(18, "FutuAccount", "交易编码", 64)};
  if (g == "AdvGridQueryBusin" || g == "AdvGridEntrustBusin")
    return {col(0, "RealNo", "成交编号", 69),
            col(1, "EntrustNo", "委托号", 50),
            col(2, "ContractCode", "合约", 50),
            col(3, "EntrustBS", "买卖", 40),
            col(4, "EntrustKP", "开平", 40),
            col(5, "RealPrice", "成交价格", 70, R),
            col(6, "RealAmount", "手数", 50, R),
            col(7, "RealTime", "成交时间", 70),
            col(8, "FareFee", "手续费", g == "AdvGridQueryBusin" ? 70 : 0, R),
            col(9, "FutuAccount", "交易编码", 64)};
  if (g == "AdvGridQueryHold")
    return {col(0, "ContractCode", "合约", 50),      col(1, "EntrustBS", "买卖", 40),
            col(2, "TodayOpen", "今开可用", 55, R),  col(3, "HisOpen", "历史开可用", 65, R),
            col(4, "TotalEnable", "总可用", 50, R),  col(5, "TotalHold", "总持仓", 50, R),
            col(6, "AvgPrice", "开仓均价", 70, R),   col(7, "BailFee", "履约保证金", 80, R),
            col(8, "HoldProfit", "盯市盈亏", 95, R), col(9, "HoldProfit_F", "浮动盈亏", 95, R),
            col(10, "HedgeType", "投机套保", 0),     col(11, "ExchType", "交易市场", 0),
            col(12, "FutuAccount", "交易编码", 0)};
  // The journal and the transfers have fxdesk's columns.
  if (g == "AdvGridQueryCurrent" || g == "AdvGridBankReq") return fxdesk::TradeGridColumns(g);
  if (g == "AdvGridPreEntrust") {
    std::vector<ColumnSpec> c{col(0, "Selected", "选中", 30),
                              col(1, "PreEntrustNo", "预埋单号", 60),
                              col(2, "ContractCode", "合约代码", 60),
                              col(3, "EntrustBS", "买卖", 45),
                              col(4, "EntrustKP", "开平", 40),
                              col(5, "EntrustPrice", "委托价格", 60, R),
                              col(6, "EntrustAmount", "委托手数", 55, R),
                              col(7, "Hedge", "投机套保", 55),
                              col(8, "EntrustTime", "预埋时间", 60),
                              col(9, "FutuAccount", "交易编码", 80),
                              col(10, "status", "状态", 64)};
    c[0].checkBox = true;
    c[0].editable = true;
    return c;
  }
  if (g == "AdvGridQueryHisEntrust")
    return {col(0, "EntrustDate", "委托日期", 70),
            col(1, "EntrustTime", "委托时间", 60),
            col(2, "EntrustNo", "委托号", 50),
            col(3, "ContractCode", "合约", 50),
            col(4, "EntrustBS", "买卖", 40),
            col(5, "EntrustKP", "开平", 40),
            col(6, "EntrustPrice", "委托价格", 70, R),
            col(7, "EntrustAmount", "委手", 45, R),
            col(8, "RealAmount", "成手", 45, R),
            col(9, "AvgPrice", "成交均价", 70, R),
            col(10, "Status", "状态", 60),
            col(11, "FrozenFare", "冻结/解冻资金", 85, R),
            col(12, "Hedge", "投机套保", 55),
            col(13, "ConfirnSerial", "主场单号", 80),
            col(14, "ForceCloseReason", "强平原因", 80),
            col(15, "ErrorMsg", "反馈信息", 64),
            col(16, "EntrustProperty", "委托属性", 60),
            col(17, "WeaveType", "委托类型", 60),
            col(18, "ArbitCode", "组合合约", 120),
            col(19, "FutuAccount", "交易编码", 64)};
  if (g == "AdvGridQueryHisBusin")
    return {col(0, "RealNo", "成交编号", 69),    col(1, "RealDate", "成交日期", 70),
            col(2, "RealTime", "成交时间", 60),  col(3, "EntrustNo", "委托号", 50),
            col(4, "ContractCode", "合约", 50),  col(5, "EntrustBS", "买卖", 40),
            col(6, "EntrustKP", "开平", 40),     col(7, "RealPrice", "成交价格", 70, R),
            col(8, "RealAmount", "手数", 50, R), col(9, "FareFee", "手续费", 70, R),
            col(10, "Hedge", "投机套保", 55),    col(11, "FutuAccount", "交易编码", 64)};
  if (g == "AdvGridPreService")
    return {col(0, "SerialNo", "流水号", 55),  col(1, "OccurDate", "发生日期", 70),
            col(2, "PreType", "预约类型", 70), col(3, "OccurMoney", "预约金额", 80, R),
            col(4, "PreDate", "预约日期", 70), col(5, "DoneDate", "执行日期", 70),
            col(6, "Status", "处理状态", 70),  col(7, "Remark", "备注", 100),
            col(8, "treat_status", "", 0),     col(9, "DrawType", "", 0),
            col(10, "BankNo", "", 0)};
  if (g == "AdvGrid_LockHold")
    return {col(0, "EntrustCode", "合约代码", 70),          col(1, "BHoldAmount", "买持(未平手数)", 95, R),
            col(2, "SHoldAmount", "卖持(未平手数)", 95, R), col(3, "Hedge", "投机套保", 60),
            col(4, "TodayBuyOpen", "今买开", 60, R),        col(5, "TodaySellOpen", "今卖开", 60, R)};
  return {};
}

}  // namespace vip
