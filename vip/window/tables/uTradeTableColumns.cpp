// Differs from fxdesk: the column sets (trading code, names, widths) below; the lookup is fxdesk's.
#include "vip/window/tables/uTradeTableColumns.h"

#include "mainwindow/tables/uTradeTableColumns.h"

namespace vip {

using fxdesk::WithColumns;
using platform::ui::ColumnSpec;

namespace {

// Spelled out only for the Selected column, whose entry needs the alignment filled in to reach the
// flags behind it.
constexpr auto L = platform::ui::CellAlign::Left;
// Given to the amount, price and money columns; entries that name no alignment keep the default of
// ColumnSpec.
constexpr auto R = platform::ui::CellAlign::Right;

// The qualified call matters: this namespace has its own TradeGridColumns, which reads Sets(), and
// calling that one here would enter Sets() again while its table is still being built.
std::vector<ColumnSpec> Fxdesk(std::string_view gridName) { return fxdesk::TradeGridColumns(gridName); }

// One entry per grid name. Most start from the fxdesk columns and pass only this edition's
// differences to WithColumns; AdvGridQueryCurrent and AdvGridBankReq take them unchanged, while
// the hold, AdvGridPreService and AdvGrid_LockHold sets are written out in full.
// AdvGridEntrustBusin starts from the columns of AdvGridQueryBusin, so a change to those in fxdesk
// reaches both grids.
const std::vector<fxdesk::TGridColumnSet>& Sets() {
  // Built on the first call and kept for the life of the program. The number after a name is the
  // tag the fillers write by, so changing one here means changing the filler too; a width of 0
  // hides the column but leaves its tag in use, as with HedgeType, tag 10 of the hold grid.
  static const std::vector<fxdesk::TGridColumnSet> sets{
      {{"AdvGridEntrust"},
       WithColumns(Fxdesk("AdvGridEntrust"), {{"RealAmount", 7, "成手", 69, R},
                                              {"Hedge", 8, "投机套保", 0},
                                              {"FutuAccount", 12, "交易编码", 64}})},
      {{"AdvGridQueryEntrust"},
       WithColumns(Fxdesk("AdvGridQueryEntrust"), {{"EntrustProperty", 15, "委托属性", 64},
                                                   {"WeaveType", 16, "委托类型", 64},
                                                   {"FutuAccount", 18, "交易编码", 64}})},
      {{"AdvGridQueryBusin"}, WithColumns(Fxdesk("AdvGridQueryBusin"), {{"FutuAccount", 9, "交易编码", 64}})},
      // The fills beside the pending orders hide their fee.
      {{"AdvGridEntrustBusin"},
       WithColumns(Fxdesk("AdvGridQueryBusin"),
                   {{"FareFee", 8, "手续费", 0, R}, {"FutuAccount", 9, "交易编码", 64}})},
      {{"AdvGridQueryHold"},
       {{"ContractCode", 0, "合约", 50},
        {"EntrustBS", 1, "买卖", 40},
        {"TodayOpen", 2, "今开可用", 55, R},
        {"HisOpen", 3, "历史开可用", 65, R},
        {"TotalEnable", 4, "总可用", 50, R},
        {"TotalHold", 5, "总持仓", 50, R},
        {"AvgPrice", 6, "开仓均价", 70, R},
        {"BailFee", 7, "履约保证金", 80, R},
        {"HoldProfit", 8, "盯市盈亏", 95, R},
        {"HoldProfit_F", 9, "浮动盈亏", 95, R},
        {"HedgeType", 10, "投机套保", 0},
        {"ExchType", 11, "交易市场", 0},
        {"FutuAccount", 12, "交易编码", 0}}},
      {{"AdvGridQueryCurrent"}, Fxdesk("AdvGridQueryCurrent")},
      {{"AdvGridBankReq"}, Fxdesk("AdvGridBankReq")},
      {{"AdvGridPreEntrust"},
       WithColumns(Fxdesk("AdvGridPreEntrust"), {{"Selected", 0, "选中", 30, L, true, false, true},
                                                 {"FutuAccount", 9, "交易编码", 80},
                                                 {"status", 10, "状态", 64}})},
      {{"AdvGridQueryHisEntrust"},
       WithColumns(Fxdesk("AdvGridQueryHisEntrust"),
                   {{"EntrustDate", 0, "委托日期", 70}, {"FutuAccount", 19, "交易编码", 64}})},
      {{"AdvGridQueryHisBusin"},
       WithColumns(Fxdesk("AdvGridQueryHisBusin"), {{"RealDate", 1, "成交日期", 70},
                                                    {"Hedge", 10, "投机套保", 55},
                                                    {"FutuAccount", 11, "交易编码", 64}})},
      {{"AdvGridPreService"},
       {{"SerialNo", 0, "流水号", 55},
        {"OccurDate", 1, "发生日期", 70},
        {"PreType", 2, "预约类型", 70},
        {"OccurMoney", 3, "预约金额", 80, R},
        {"PreDate", 4, "预约日期", 70},
        {"DoneDate", 5, "执行日期", 70},
        {"Status", 6, "处理状态", 70},
        {"Remark", 7, "备注", 100},
        {"treat_status", 8, "", 0},
        {"DrawType", 9, "", 0},
        {"BankNo", 10, "", 0}}},
      {{"AdvGrid_LockHold"},
       {{"EntrustCode", 0, "合约代码", 70},
        {"BHoldAmount", 1, "买持(未平手数)", 95, R},
        {"SHoldAmount", 2, "卖持(未平手数)", 95, R},
        {"Hedge", 3, "投机套保", 60},
        {"TodayBuyOpen", 4, "今买开", 60, R},
        {"TodaySellOpen", 5, "今卖开", 60, R}}}};
  // Handed out by reference, which stays valid because the table is static and const.
  return sets;
}

}  // namespace

// The caller gets its own vector, so changing it does not touch the shared table.
std::vector<ColumnSpec> TradeGridColumns(std::string_view gridName) {
  return fxdesk::ColumnsOf(Sets(), gridName);
}

}  // namespace vip
