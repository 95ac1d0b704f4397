/*
 * Supplies the column layout of a trade grid from its object name. TradeGridColumns hands a table
 * of designed sets, built once and then only read, to ColumnsOf, which copies out the first set
 * listing the name. WithColumns edits a copy of its own, so a variant can be derived without
 * touching the set it starts from. It matches columns by tag, never by position, and a tag has
 * meaning only within its own set.
 */
#include "mainwindow/tables/uTradeTableColumns.h"

#include <algorithm>

namespace fxdesk {

using platform::ui::ColumnSpec;

// Names are compared whole and with case, so AdvGridQueryHoldF is found only because its set lists
// it beside AdvGridQueryHold. The result is a copy; changing that list leaves the set alone.
std::vector<ColumnSpec> ColumnsOf(const std::vector<TGridColumnSet>& sets, std::string_view gridName) {
  // The first hit ends the search: a name listed in two sets would silently get the earlier one,
  // so each name belongs in one set.
  for (const TGridColumnSet& set : sets)
    if (std::find(set.grids.begin(), set.grids.end(), gridName) != set.grids.end()) return set.columns;
  // A set defined with no columns would give the same result, so callers cannot tell it from an
  // unknown name.
  return {};
}

// Nothing is removed: a column is taken out of view by a change with its tag and width 0. For
// example, tags 0, 1, 10, 2 with changes for 10 and 12 come out as 0, 1, 10, 2, 12, the third
// column replaced and the last one new.
std::vector<ColumnSpec> WithColumns(std::vector<ColumnSpec> columns, const std::vector<ColumnSpec>& changes) {
  // Changes apply in order, each to the list as the earlier ones left it. Two changes with the
  // same new tag therefore give one column: the first is appended, the second finds it and
  // overwrites it.
  for (const ColumnSpec& change : changes) {
    // The first column with the tag is taken, so tags must be unique within a set. The search runs
    // anew for each change, as push_back may move the elements and leave an older iterator
    // invalid.
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [&](const ColumnSpec& c) { return c.tag == change.tag; });
    // The whole spec is replaced, not merged: a change must state name, caption, width and
    // alignment again, even to alter one of them. The column keeps its place in the order.
    if (it != columns.end())
      *it = change;
    else
      columns.push_back(change);
  }
  // A by-value parameter is moved out on return, so the list is not copied again.
  return columns;
}

namespace {

// Used once, in the Selected row: the fields are positional, so the alignment must be spelled out
// to reach the flag after it.
constexpr auto L = platform::ui::CellAlign::Left;
// Goes to prices, lots and money amounts, so their digits line up at the right edge; numbers that
// only identify, such as EntrustNo, go without it.
constexpr auto R = platform::ui::CellAlign::Right;

// The table is built on the first call, not at program start, so it is ready even for a static
// initialiser in another file. Callers share it by const reference, and ColumnsOf does the
// copying.
const std::vector<TGridColumnSet>& Sets() {
  // Each row gives name, tag, caption, width, then optionally alignment and a flag. Tags are
  // unique within a set and follow row order except in the positions set, where HedgeType has tag
  // 10 and stands third; a tag therefore must not be used as a position. Tags also differ between
  // grids: ContractCode is 2 in AdvGridEntrust, 0 in AdvGridQueryHold and 4 in
  // AdvGridQueryHisBusin. Inserting a column calls for a free tag, not renumbering, since fillers
  // write by tag. The rows with an empty caption all have width 0.
  static const std::vector<TGridColumnSet> sets{{{"AdvGridEntrust"},
                                                 {{"EntrustNo", 0, "委托号", 55},
                                                  {"Status", 1, "状态", 45},
                                                  {"ContractCode", 2, "合约", 50},
                                                  {"EntrustBS", 3, "买卖", 40},
                                                  {"EntrustKP", 4, "开平", 40},
                                                  {"EntrustPrice", 5, "委托价格", 60, R},
                                                  {"EntrustAmount", 6, "委手", 50, R},
                                                  {"RealAmount", 7, "成手", 48, R},
                                                  {"Hedge", 8, "套保", 0},
                                                  {"EntrustProperty", 9, "委托属性", 0},
                                                  {"WeaveType", 10, "委托类型", 0},
                                                  {"ArbitCode", 11, "组合合约", 0}}},
                                                {{"AdvGridQueryEntrust"},
                                                 {{"EntrustTime", 0, "委托时间", 60},
                                                  {"EntrustNo", 1, "委托号", 50},
                                                  {"ContractCode", 2, "合约", 50},
                                                  {"EntrustBS", 3, "买卖", 40},
                                                  {"EntrustKP", 4, "开平", 40},
                                                  {"EntrustPrice", 5, "委托价格", 70, R},
                                                  {"EntrustAmount", 6, "委手", 45, R},
                                                  {"RealAmount", 7, "成手", 45, R},
                                                  {"AvgPrice", 8, "成交均价", 70, R},
                                                  {"Status", 9, "状态", 45},
                                                  {"FrozenFare", 10, "冻结/解冻资金", 85, R},
                                                  {"Hedge", 11, "投机套保", 55},
                                                  {"ConfirnSerial", 12, "主场单号", 80},
                                                  {"ForceCloseReason", 13, "强平原因", 80},
                                                  {"ErrorMsg", 14, "反馈信息", 64},
                                                  {"EntrustProperty", 15, "委托属性", 60},
                                                  {"WeaveType", 16, "委托类型", 60},
                                                  {"ArbitCode", 17, "组合合约", 120}}},
                                                {{"AdvGridQueryBusin", "AdvGridQueryBusinF"},
                                                 {{"RealNo", 0, "成交编号", 69},
                                                  {"EntrustNo", 1, "委托号", 50},
                                                  {"ContractCode", 2, "合约", 50},
                                                  {"EntrustBS", 3, "买卖", 40},
                                                  {"EntrustKP", 4, "开平", 40},
                                                  {"RealPrice", 5, "成交价格", 70, R},
                                                  {"RealAmount", 6, "手数", 50, R},
                                                  {"RealTime", 7, "成交时间", 70},
                                                  {"FareFee", 8, "手续费", 70, R}}},
                                                {{"AdvGridQueryHold", "AdvGridQueryHoldF"},
                                                 {{"ContractCode", 0, "合约", 50},
                                                  {"EntrustBS", 1, "买卖", 40},
                                                  {"HedgeType", 10, "投机套保", 55},
                                                  {"TodayOpen", 2, "今开可用", 65, R},
                                                  {"HisOpen", 3, "历史开可用", 75, R},
                                                  {"TotalEnable", 4, "总可用", 50, R},
                                                  {"TotalHold", 5, "总持仓", 70, R},
                                                  {"AvgPrice", 6, "开仓均价", 80, R},
                                                  {"BailFee", 7, "履约保证金", 95, R},
                                                  {"HoldProfit", 8, "盯市盈亏", 95, R},
                                                  {"HoldProfit_F", 9, "浮动盈亏", 70, R},
                                                  {"ExchType", 11, "", 0}}},
                                                {{"AdvGridQueryCurrent"},
                                                 {{"SerialNo", 0, "流水号", 55},
                                                  {"EventType", 1, "业务类型", 60},
                                                  {"EventName", 2, "业务简称", 70},
                                                  {"PreBalance", 3, "发生前余额", 101, R},
                                                  {"OccurBala", 4, "资金发生额", 100, R},
                                                  {"PostBala", 5, "发生后余额", 100, R},
                                                  {"Summary", 6, "备注", 128}}},
                                                {{"AdvGridBankReq"},
                                                 {{"TransTime", 0, "转帐时间", 60},
                                                  {"SerialNo", 1, "期货流水", 55},
                                                  {"TransName", 2, "转帐类型", 70},
                                                  {"Status", 3, "状态", 56},
                                                  {"OccurBala", 4, "转帐金额", 60, R},
                                                  {"Remark", 5, "备注", 70},
                                                  {"BankName", 6, "处理银行", 110}}},
                                                {{"AdvGridPreEntrust"},
                                                 {{"Selected", 0, "选中", 30, L, true},
                                                  {"PreEntrustNo", 1, "预埋单号", 60},
                                                  {"ContractCode", 2, "合约代码", 60},
                                                  {"EntrustBS", 3, "买卖", 45},
                                                  {"EntrustKP", 4, "开平", 40},
                                                  {"EntrustPrice", 5, "委托价格", 60, R},
                                                  {"EntrustAmount", 6, "委托手数", 55, R},
                                                  {"Hedge", 7, "投机套保", 55},
                                                  {"EntrustTime", 8, "预埋时间", 60},
                                                  {"Status", 9, "状态", 0},
                                                  {"FutuAccount", 10, "", 0}}},
                                                {{"AdvGridQueryHisEntrust"},
                                                 {{"InitDate", 0, "委托日期", 70},
                                                  {"EntrustTime", 1, "委托时间", 60},
                                                  {"EntrustNo", 2, "委托号", 50},
                                                  {"ContractCode", 3, "合约", 50},
                                                  {"EntrustBS", 4, "买卖", 40},
                                                  {"EntrustKP", 5, "开平", 40},
                                                  {"EntrustPrice", 6, "委托价格", 70, R},
                                                  {"EntrustAmount", 7, "委手", 45, R},
                                                  {"RealAmount", 8, "成手", 45, R},
                                                  {"AvgPrice", 9, "成交均价", 70, R},
                                                  {"Status", 10, "状态", 60},
                                                  {"FrozenFare", 11, "冻结/解冻资金", 85, R},
                                                  {"Hedge", 12, "投机套保", 55},
                                                  {"ConfirnSerial", 13, "主场单号", 80},
                                                  {"ForceCloseReason", 14, "强平原因", 80},
                                                  {"ErrorMsg", 15, "反馈信息", 64},
                                                  {"EntrustProperty", 16, "委托属性", 60},
                                                  {"WeaveType", 17, "委托类型", 60},
                                                  {"ArbitCode", 18, "组合合约", 120}}},
                                                {{"AdvGridQueryHisBusin"},
                                                 {{"RealNo", 0, "成交编号", 69},
                                                  {"InitDate", 1, "成交日期", 70},
                                                  {"RealTime", 2, "成交时间", 60},
                                                  {"EntrustNo", 3, "委托号", 50},
                                                  {"ContractCode", 4, "合约", 50},
                                                  {"EntrustBS", 5, "买卖", 40},
                                                  {"EntrustKP", 6, "开平", 40},
                                                  {"RealPrice", 7, "成交价格", 70, R},
                                                  {"RealAmount", 8, "手数", 50, R},
                                                  {"FareFee", 9, "手续费", 70, R}}},
                                                {{"AdvGridPreService"},
                                                 {{"SerialNo", 0, "流水号", 55},
                                                  {"CurrDate", 1, "发生日期", 70},
                                                  {"DrawTypeName", 2, "预约类型", 70},
                                                  {"MaxBalance", 3, "预约金额", 80, R},
                                                  {"PrecontDate", 4, "预约日期", 70},
                                                  {"ExecuteDate", 5, "执行日期", 70},
                                                  {"TreatStatusName", 6, "处理状态", 70},
                                                  {"Remark", 7, "备注", 100},
                                                  {"TreatStatus", 8, "", 0},
                                                  {"DrawType", 9, "", 0},
                                                  {"BankNo", 10, "", 0}}},
                                                {{"AdvGrid_LockHold"},
                                                 {{"ContractCode", 0, "合约代码", 70},
                                                  {"BuyHold", 1, "买持(未平手数)", 95, R},
                                                  {"SellHold", 2, "卖持(未平手数)", 95, R},
                                                  {"HedgeType", 3, "投机套保", 60},
                                                  {"TodayBuy", 4, "今买开", 60, R},
                                                  {"TodaySell", 5, "今卖开", 60, R}}}};
  // The grid names are string_views onto literals, which last as long as the program; a name taken
  // from a temporary std::string would dangle. A column name may carry different captions:
  // AvgPrice is 成交均价 for orders and 开仓均价 for positions.
  return sets;
}

}  // namespace

// AdvGridQueryBusinF, for example, misses the first two sets, matches the second name of the third
// and gets its nine columns. The list is copied on each call, so the caller may pass it to
// WithColumns or alter it freely.
std::vector<ColumnSpec> TradeGridColumns(std::string_view gridName) { return ColumnsOf(Sets(), gridName); }

}  // namespace fxdesk
