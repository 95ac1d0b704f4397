// Differs from fxdesk: rule tables (fields, renderings, trading code), grid functions, fund and push rows.
#include "vip/window/tables/uRCCommnGrid.h"

#include <QVariant>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "mainwindow/tables/uTradeGridFields.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uPreEntrustStore.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace vip::rules {

using enum fxdesk::TShow;
using fxdesk::TFieldRule;

// AdvGridEntrust, the pending orders.
constexpr TFieldRule kPendingEntrust[] = {{0, "entrust_no", Trimmed},
                                          {1, "entrust_status", Prompt},
                                          {2, "contract_code", Trimmed},
                                          {3, "entrust_bs", Side},
                                          {4, "futures_direction", OpenClose},
                                          {5, "futu_entrust_price", Price},
                                          {6, "entrust_amount", TrimmedNumber, "%10.0f"},
                                          {7, "business_amount", TrimmedNumber, "%10.0f"},
                                          {8, "hedge_type", HedgeZeroOne},
                                          {9, "futu_entrust_prop", EntrustProp},
                                          {10, "weave_type", WeaveType},
                                          {11, "arbitrage_code", Trimmed},
                                          {12, "futures_account", Trimmed}};

// Over fxdesk's orders query: the status by the dictionary, the confirmation,
// the reason of a forced close and the message as received.
constexpr TFieldRule kEntrust[] = {
    {9, "entrust_status", Prompt}, {12, "confirm_no"}, {13, "forceclose_reason_name"}, {14, "error_message"}};

// Over fxdesk's fills: the order number as received and the trading code.
constexpr TFieldRule kBusiness[] = {{1, "entrust_no"}, {9, "futures_account", Trimmed}};

// AdvGridQueryHold, the positions of the answer.
constexpr TFieldRule kHold[] = {{0, "contract_code", Trimmed},
                                {1, "entrust_bs", Side},
                                {2, "today_open_amount", Int},
                                {3, "enable_amount", IntDifference, nullptr, "today_open_amount"},
                                {4, "enable_amount", Int},
                                {5, "real_amount", Int},
                                {6, "futu_average_price", OpenAvgPrice},
                                {7, "hold_balance", Number, "%.2f"},
                                {8, "hold_profit", Number, "%.2f"},
                                {9, "hold_profit_float", Number, "%.2f"},
                                {.tag = 10, .field = "hedge_type", .show = HedgeZeroOne, .ifPresent = true},
                                {11, "futu_exch_type", Trimmed},
                                {12, "futures_account", Trimmed}};

// Over fxdesk's fund journal: every text trimmed, the balance before padded.
constexpr TFieldRule kCurrents[] = {{0, "serial_no", Trimmed},
                                    {1, "business_flag", Trimmed},
                                    {3, "post_balance", Difference, "%10.2f", "occur_balance"}};

// Over fxdesk's history: the trading code; the fills' amount and fee padded
// and their hedge type.
constexpr TFieldRule kHisEntrust[] = {{19, "futures_account", Trimmed}};
// Column 8 pads to ten places without decimals, so 3 becomes nine blanks and the digit; column 9
// pads to ten with two decimals.
constexpr TFieldRule kHisBusiness[] = {{8, "business_amount", Number, "%10.0f"},
                                       {9, "frozen_fare", Number, "%10.2f"},
                                       {10, "hedge_type", HedgeZeroOne},
                                       {11, "futures_account", Trimmed}};

// Over fxdesk's pre-orders: the trading code the VIP store keeps.
constexpr std::string_view kPreEntrustFields[] = {
    "id", "code", "bs", "kp", "price", "amount", "hedge", "time", "futures_account", "status"};
// Both names must occur in kPreEntrustFields, which names the items of a listed row by position:
// futures_account is the ninth item and status the tenth.
constexpr TFieldRule kPreEntrust[] = {{9, "futures_account"}, {10, "status", Sent}};

// The new order of an order answer as the first row of the pending orders
// and of the orders query.
constexpr TFieldRule kNewPending[] = {{0, "entrust_no", Trimmed},
                                      {1, "entrust_status", Status},
                                      {2, "contract_code", Trimmed},
                                      {3, "entrust_bs", SideTrimmed},
                                      {4, "futures_direction", OpenCloseTrimmed},
                                      {5, "futu_entrust_price", Price},
                                      {6, "entrust_amount", TrimmedNumber, "%10.0f"},
                                      {7, "0", Fixed},
                                      {8, "hedge_type", HedgeZeroOne},
                                      {9, "futu_entrust_price", LimitOrMarket},
                                      {10, "基本订单", Fixed},
                                      {11, "", Empty},
                                      {12, "futures_account", Trimmed}};
// Fixed writes the rule's own text instead of reading a field, so columns 7 and 8 start at 0 and
// 0.00 whatever the answer holds. futu_entrust_price feeds two columns: 5 shows the price, 15 the
// order kind told from it.
constexpr TFieldRule kNewEntrust[] = {{0, "entrust_time", Trimmed},
                                      {1, "entrust_no", Trimmed},
                                      {2, "contract_code", Trimmed},
                                      {3, "entrust_bs", Side},
                                      {4, "futures_direction", OpenClose},
                                      {5, "futu_entrust_price", Price},
                                      {6, "entrust_amount", TrimmedNumber, "%10.0f"},
                                      {7, "0", Fixed},
                                      {8, "0.00", Fixed},
                                      {9, "entrust_status", Status},
                                      {10, "hold_balance", TrimmedNumber, "%10.2f"},
                                      {11, "hedge_type", HedgeZeroOne},
                                      {12, "", Empty},
                                      {13, "", Empty},
                                      {14, "", Empty},
                                      {15, "futu_entrust_price", LimitOrMarket},
                                      {16, "基本订单", Fixed},
                                      {17, "", Empty},
                                      {18, "futures_account", Trimmed}};

}  // namespace vip::rules

namespace vip {

using fxdesk::AnswerHint;
using fxdesk::AnswerRows;
using fxdesk::DataRows;
using fxdesk::FieldNumber;
using fxdesk::FindRow;
using fxdesk::FormatNumber;
using fxdesk::ResetRows;
using fxdesk::RestoreRow;
using fxdesk::TFillResult;
using fxdesk::TPagedFill;
using fxdesk::TrimmedNumber;
namespace fxrules = fxdesk::rules;

namespace {

// The code may come padded with blanks, which would keep it from matching its word; hence the trim
// here and in OpenCloseText.
std::string SideText(std::string_view code) {
  return TBusinessToolKit::BuySellText(platform::trimView(code));
}
std::string OpenCloseText(std::string_view code) {
  return TBusinessToolKit::OpenCloseText(platform::trimView(code));
}
// Rounds to the nearest whole number, halves away from zero: 2.6 gives 3 where a cast would give
// 2.
long long Integer(TBizUnpacker& u, std::string_view name) { return std::llround(FieldNumber(u, name)); }

// The long side and open/close words; a number the answer lacks or that is
// none stops the fill; a contract without price format shows empty prices.
constexpr fxdesk::TFieldReading kReading{&SideText, &OpenCloseText, &FieldNumber, &Integer, true};

// A fixed-width field of a pushed record: up to its first NUL, as stored.
template <std::size_t N>
std::string stored(const char (&field)[N]) {
  return platform::readFixed(field, N);
}

// The page names the failure texts use.
std::string GridTitle(const StringGrid& grid) {
  // Keyed by the grid's object name, so renaming a grid in the window means changing its entry
  // here too.
  static const std::map<std::string, const char*, std::less<>> titles{
      {"AdvGridEntrust", "委托挂单"},       {"AdvGridQueryEntrust", "委托查询"},
      {"AdvGridEntrustBusin", "成交明细"},  {"AdvGridQueryBusin", "成交查询"},
      {"AdvGridQueryFund", "资金查询"},     {"AdvGridQueryHold", "持仓查询"},
      {"AdvGrid_LockHold", "锁仓持仓"},     {"AdvGridQueryCurrent", "流水查询"},
      {"AdvGridBankReq", "银期转账"},       {"AdvGridQueryHisEntrust", "历史委托"},
      {"AdvGridQueryHisBusin", "历史成交"}, {"AdvGridPreService", "预约流水"},
      {"AdvGridPreEntrust", "预埋挂单"}};
  const std::string name = grid.objectName().toStdString();
  const auto it = titles.find(name);
  // A grid without an entry is named by its object name.
  return it == titles.end() ? name : it->second;
}

// A paged fill that leaves the columns without a rule as they are.
TPagedFill Paged(std::string_view hintField, bool trimHint) {
  // The hint field is the answer's field that tells where the next page starts; trimHint says
  // whether its blanks are dropped before it is used.
  TPagedFill how;
  how.hintField = hintField;
  how.trimHint = trimHint;
  how.clearUnruled = false;
  return how;
}

}  // namespace

TRCCommnGrid::TRCCommnGrid(const fxdesk::TMemDB* dictionary) : TGridFiller(dictionary, kReading) {}

// Passes on whether the fill was complete. An incomplete one returns false even when ReportProblem
// is unset; the rows already written stay in the grid, and their count goes into the text.
bool TRCCommnGrid::Report(const StringGrid& grid, const TFillResult& result) const {
  if (result.complete) return true;
  if (ReportProblem)
    ReportProblem("『" + GridTitle(grid) + "』未能全部显示：已显示" + std::to_string(result.rowsWritten) +
                  "行，" + result.error);
  return false;
}

// ------------------------------------------------------------------ fillers

bool TRCCommnGrid::FillGridByFunction(StringGrid& grid, TBizUnpacker& u, std::int32_t gridFunction) {
  using Filler = TFillResult (TRCCommnGrid::*)(StringGrid&, TBizUnpacker&);
  // Every filler has the same signature, so a new grid function needs its filler and one line
  // here. A number that is not listed runs no filler and leaves the grid alone.
  static constexpr std::pair<std::int32_t, Filler> fillers[] = {
      {kFillPendingEntrusts, &TRCCommnGrid::FillPendingEntrustGrid},
      {kFillEntrusts, &TRCCommnGrid::FillEntrustGrid},
      {kFillBusiness, &TRCCommnGrid::FillBusinessGrid},
      {kFillFund, &TRCCommnGrid::FillFundGrid},
      {kFillHold, &TRCCommnGrid::FillHoldGrid},
      {kFillLockHold, &TRCCommnGrid::FillLockHoldGrid},
      {kFillCurrents, &TRCCommnGrid::FillCurrentsGrid},
      {kFillTransfers, &TRCCommnGrid::FillTransferGrid},
      {kFillHisEntrusts, &TRCCommnGrid::FillHisEntrustGrid},
      {kFillHisBusiness, &TRCCommnGrid::FillHisBusinessGrid},
      {kFillAppointments, &TRCCommnGrid::FillAppointmentGrid}};
  TFillResult result;
  try {
    // The answer may have been read before, so the reading starts again at its first row. This
    // stands inside the try, and a failure here is reported like one from a filler.
    u.First();
    for (const auto& [function, fill] : fillers)
      if (function == gridFunction) result = (this->*fill)(grid, u);
  } catch (const std::exception& e) {
    result.complete = false;
    result.error = e.what();
  }
  // A thrown error and a fill that stopped by itself end in the same report.
  return Report(grid, result);
}

namespace {

// The pages of the orders: the pending ones (trimmed positions) or all.
TPagedFill PagedOrders(bool pending) {
  // The pending orders and the full list share the hint field and the newest-first order by
  // EntrustNo. They differ in the trimming of the hint and in the row filter, which only the
  // pending ones have.
  TPagedFill how = Paged("position_str", pending);
  how.newestFirstBy = "EntrustNo";
  if (pending) {
    // Partly cancelled and cancelled orders are no longer pending.
    how.skipRow = [](TBizUnpacker& row) {
      // Trimmed first, as a padded status would miss the comparison and leave a cancelled order
      // among the pending ones.
      const std::string status = platform::trimBlanks(row.FieldByName("entrust_status")->AsText());
      return status == "5" || status == "6";
    };
  }
  return how;
}

}  // namespace

// Reads the next page's start without touching a grid. It uses the same PagedOrders settings as
// the fill, so both take the hint alike: trimmed for kFillPendingEntrusts, as received for any
// other number.
std::string TRCCommnGrid::OrdersPageEnd(TBizUnpacker& u, std::int32_t gridFunction) {
  return AnswerHint(u, PagedOrders(gridFunction == kFillPendingEntrusts));
}

// kPendingEntrust covers columns 0 to 12 by itself, so no shared table is added.
TFillResult TRCCommnGrid::FillPendingEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillByRules(grid, u, PagedOrders(true), {rules::kPendingEntrust});
}

// The edition's own table stands before the shared one here and in the fillers below that combine
// two. It holds just the columns that differ, such as 9 with the status looked up in the
// dictionary; the others come from fxdesk's table.
TFillResult TRCCommnGrid::FillEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillByRules(grid, u, PagedOrders(false), {rules::kEntrust, fxrules::kQueryEntrust});
}

// Fills and positions carry their page hint in futu_position_str, not in the position_str of the
// orders. The wrong name would lose the next page's start.
TFillResult TRCCommnGrid::FillBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillByRules(grid, u, Paged("futu_position_str", true), {rules::kBusiness, fxrules::kBusiness});
}

// hedge_type is the one rule of kHold marked ifPresent, so an answer without that field still
// fills. A missing field of another rule stops the fill.
TFillResult TRCCommnGrid::FillHoldGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillByRules(grid, u, Paged("futu_position_str", true), {rules::kHold});
}

// The journal is reset before filling instead of growing by pages. Its column 3 is worked out: a
// post_balance of 1500 and an occur_balance of 200 show 1300.00, padded to ten places.
TFillResult TRCCommnGrid::FillCurrentsGrid(StringGrid& grid, TBizUnpacker& u) {
  TPagedFill how = Paged("position_str", true);
  how.resetFirst = true;
  return FillByRules(grid, u, how, {rules::kCurrents, fxrules::kCurrents});
}

TFillResult TRCCommnGrid::FillTransferGrid(StringGrid& grid, TBizUnpacker& u) {
  TPagedFill how = Paged("", true);
  how.resetFirst = true;
  how.lastRowFirst = true;
  // The result is kept so that the amounts can be fitted once the rows are in the grid, and this
  // happens after an incomplete fill as well.
  const TFillResult result = FillByRules(grid, u, how, {fxrules::kBankTransfers});
  FitTransferAmounts(grid);
  return result;
}

TFillResult TRCCommnGrid::FillHisEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillByRules(grid, u, Paged("position_str", true), {rules::kHisEntrust, fxrules::kHisEntrust});
}

TFillResult TRCCommnGrid::FillHisBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  // The hint is left as received here, while the history orders trim theirs.
  return FillByRules(grid, u, Paged("position_str", false), {rules::kHisBusiness, fxrules::kHisBusiness});
}

// The appointments need no columns of their own and use fxdesk's table unchanged.
TFillResult TRCCommnGrid::FillAppointmentGrid(StringGrid& grid, TBizUnpacker& u) {
  return FillByRules(grid, u, Paged("position_str", true), {fxrules::kAppointments});
}

TFillResult TRCCommnGrid::FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u) {
  // The base's filler has the same name and is hidden by this one, hence the qualified call. This
  // edition gives only the field and the format.
  return TGridFiller::FillLockHoldGrid(grid, u, {"today_open_amount", "%10.0f"});
}

// Has to run before FillFundGrid, which looks at the label cells written here to tell whether the
// exchange risk and the fee are shown.
void TRCCommnGrid::InitFundGridLabels(StringGrid& grid, const TCommonFieldFlags& flags) {
  WriteFundLabels(grid, flags, "客户风险率");
  // The label columns look like fixed cells.
  for (int col : {0, 2}) grid.setColumnColor(col, QColor(240, 240, 240));
}

// Writes one account's figures into fixed cells instead of rows. Each field is read on its own,
// then all cells are written with zeros standing in for the missing figures, and last the cells
// that rest on a missing figure are blanked.
TFillResult TRCCommnGrid::FillFundGrid(StringGrid& grid, TBizUnpacker& u) {
  TFillResult result;
  // An answer without rows leaves the old figures standing and is not reported as incomplete.
  if (AnswerRows(u) <= 0) return result;
  u.First();
  // A figure the answer lacks (or whose value is no number) leaves its cells
  // empty, and those of the figures worked out from it; the others show,
  // and the missing fields are named.
  std::vector<std::string> missing;
  // Turns the error of a single field into nullopt and keeps its text, so one bad field does not
  // cost the user the others.
  const auto read = [&](std::string_view field) -> std::optional<double> {
    try {
      return FieldNumber(u, field);
    } catch (const std::exception& e) {
      missing.emplace_back(e.what());
      return std::nullopt;
    }
  };
  // The zero only keeps the calculation going; the blanking below tests the optionals themselves,
  // so a real 0 is still shown as 0.
  const auto value = [](const std::optional<double>& v) { return v.value_or(0.0); };
  const std::optional<double> rights = read("rights_balance"), bail = read("bail_balance"),
                              drop = read("real_drop"), dropFloat = read("real_drop_float"),
                              hold = read("hold_profit"), holdFloat = read("hold_profit_float"),
                              preRights = read("pre_rights_balance"), enable = read("enable_balance"),
                              fetch = read("fetch_balance"), impawn = read("futu_impawn_balance"),
                              frozen = read("real_hold_balanceA");
  // cell takes the column first: this is column 0, row 6, and the fee's label is column 2, row 5.
  // A blank label means that the figure is not shown.
  const bool exchRiskShown = !platform::trimView(grid.cell(0, 6)).empty();
  const bool fareShown = !platform::trimView(grid.cell(2, 5)).empty();
  // A figure that is not shown gets 0.0 and not nullopt: its field is not read, and its absence is
  // not reported as missing.
  const std::optional<double> exchRisk = exchRiskShown ? read("exch_risk") : std::optional<double>(0.0);
  const std::optional<double> fare = fareShown ? read("frozen_fare") : std::optional<double>(0.0);

  fxdesk::TFundFigures f;
  f.rights = value(rights);
  f.bail = value(bail);
  f.drop = value(drop);
  f.dropFloat = value(dropFloat);
  f.hold = value(hold);
  f.holdFloat = value(holdFloat);
  // Rights closer to zero than 0.001 count as none, which keeps the risk from being divided by
  // nothing.
  const bool anyRights = std::fabs(f.rights) >= 0.001;
  // Without rights every percentage is 0.00%, the exchange's own risk included. The finite test
  // catches a quotient that overflowed or is not a number.
  const auto percent = [&](double v) {
    return anyRights && std::isfinite(v) ? FormatNumber("%.2f", v) + "%" : std::string("0.00%");
  };
  // Bail 25000 over rights 100000 gives 25.00%. The test stands before the division as well, since
  // percent sees the value only after it has been worked out.
  f.risk = percent(anyRights ? f.bail / f.rights * 100 : 0);
  f.preRights = value(preRights);
  f.enable = value(enable);
  f.fetch = value(fetch);
  f.impawn = value(impawn);
  if (exchRiskShown) f.exchRisk = percent(value(exchRisk));
  f.frozen = value(frozen);
  f.fare = value(fare);
  WriteFundFigures(grid, f);
  // The pairs below are row and column, the reverse of setCell's order. Missing rights blank three
  // cells, because both percentages need them. Row 2, column 3 is listed twice and goes blank when
  // either the two drop figures or the two hold figures are not complete.
  if (!missing.empty()) {
    // The cells of each missing figure, by row and value column.
    const std::pair<bool, std::vector<std::pair<int, int>>> blanks[] = {
        {!rights, {{0, 1}, {2, 1}, {6, 1}}},
        {!bail, {{0, 1}, {3, 3}}},
        {!drop || !dropFloat, {{0, 3}, {2, 3}}},
        {!hold || !holdFloat, {{1, 3}, {2, 3}}},
        {!preRights, {{1, 1}}},
        {!enable, {{3, 1}}},
        {!fetch, {{4, 1}}},
        {!impawn, {{5, 1}}},
        {!frozen, {{4, 3}}},
        {!exchRisk, {{6, 1}}},
        {!fare, {{5, 3}}}};
    StringGrid::UpdateBatch batch(grid);
    for (const auto& [blank, cells] : blanks)
      if (blank)
        for (const auto& [row, col] : cells) grid.setCell(col, row, "");
    // Marks the fill incomplete although most cells may be right, so that Report passes on the
    // collected messages, joined by a full-width semicolon.
    result.complete = false;
    for (const std::string& m : missing) {
      if (!result.error.empty()) result.error += "；";
      result.error += m;
    }
  }
  // The account counts as one row shown even with figures missing, and the report's text says so.
  result.rowsWritten = 1;
  return result;
}

// ------------------------------------------------- rows from answers and reports

bool TRCCommnGrid::InsertEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  // Lays the new order out in the 13 columns of the pending grid. The orders query below has 19
  // columns in another order, so the same answer goes through a different table there.
  return Report(grid, InsertRowByRules(grid, "EntrustNo", u, {rules::kNewPending}));
}

bool TRCCommnGrid::InsertQueryEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  return Report(grid, InsertRowByRules(grid, "EntrustNo", u, {rules::kNewEntrust}));
}

// The row is built from the pushed record alone, without a query. The contract is needed twice: as
// its own column and to choose the price format.
void TRCCommnGrid::AddBusinessByPush(StringGrid& grid, const TBusinessReportRecord& r) {
  const std::string businessNo = ReportText(r.futu_business_no);
  const std::string contract = ReportText(r.contract_code);
  // The fill number in RealNo is the key: a fill already listed, by a query or an earlier push, is
  // not added again. The selection moves to row 1 only when a row was added.
  if (fxdesk::AddTopRowUnlessListed(grid, "RealNo", businessNo,
                                    {{0, businessNo},
                                     {1, std::to_string(r.entrust_no)},
                                     {2, contract},
                                     {3, stored(r.bs_name)},
                                     {4, stored(r.direction_name)},
                                     {5, Price(contract, r.business_price)},
                                     {6, TrimmedNumber("%10.0f", r.business_amount)},
                                     {7, fxdesk::BusinessTimeText(std::to_string(r.business_time))},
                                     {8, TrimmedNumber("%10.2f", r.frozen_fare)},
                                     {9, ReportText(r.futures_account)}},
                                    false))
    grid.setRow(1);
}

namespace {

// A blank cell or one that is no number counts as 0, so a row without a filled amount starts from
// nothing.
int IntOrZero(std::string_view text) { return platform::parseInt32(platform::trimView(text)).value_or(0); }

}  // namespace

// Changes the status, and with a fill also the filled amount, of an order already listed. An order
// that is not in the grid is not added.
void TRCCommnGrid::UpdateEntrustByPush(StringGrid& grid, std::int32_t entrustNo,
                                       const std::optional<TPushedFill>& fill, std::string_view status) {
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  const int row = FindRow(grid, "EntrustNo", std::to_string(entrustNo));
  if (row > 0) {
    // front() must not be called on an empty text, so an empty status becomes the NUL character.
    const char code = status.empty() ? '\0' : status.front();
    if (const int c = grid.columnByName("Status"); c >= 0)
      grid.setCell(c, row, TBusinessToolKit::EntrustStatusName(code, "2006"));
    const int realCol = grid.columnByName("RealAmount");
    // A status report without a fill leaves the amount alone, as does a grid without the
    // RealAmount column.
    if (fill && realCol >= 0) {
      const int done = IntOrZero(grid.cell(realCol, row));
      const std::string orderedText = grid.cell(grid.columnByName("EntrustAmount"), row);
      // Kept as text and as number: the number is the upper limit, the text is what the cell shows
      // once that limit is passed.
      const int ordered = IntOrZero(orderedText);
      // The report's total already holds every fill of the order; a fill the
      // row's last query counted must not be added again.
      const long long filled = fill->total > 0 ? std::max<long long>(done, fill->total)
                                               : static_cast<long long>(done) + IntOrZero(fill->amount);
      // With 10 ordered and 6 done, a fill of 3 without a total gives 9, and one of 5 gives 11 and
      // shows 10. With a total of 6 the cell stays at 6, and a late report with a total of 4 does
      // not lower it. The sum is made in long long, so two large amounts cannot overflow.
      grid.setCell(realCol, row, ordered < filled ? orderedText : std::to_string(filled));
    }
  }
  // Runs whether or not the order was found, so the user's row stays selected after every report.
  RestoreRow(grid, selected);
}

void TRCCommnGrid::RemoveEntrustRow(StringGrid& grid, std::int32_t entrustNo) {
  StringGrid::UpdateBatch batch(grid);
  // The rows below the one taken away move up: the selection stays on its
  // order.
  const fxdesk::TKeptSelection selected(grid);
  const int row = FindRow(grid, "EntrustNo", std::to_string(entrustNo));
  if (row > 0) {
    // Blanked before the count is looked at, because a single data row is not removed: the grid
    // keeps it as an empty row.
    for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, row, "");
    if (DataRows(grid) > 1) grid.removeRows(row, 1);
  }
  // Restored after the removal, when the rows have reached their final places.
  selected.Restore(grid);
}

void TRCCommnGrid::FillPreEntrustGrid(StringGrid& grid, const std::filesystem::path& file) {
  std::vector<std::string> list;
  std::string error;
  TBusinessToolKit::ListPreEntrusts(file, list, ",0,", &error);
  // The list is shown before the error is looked at, so the entries that could be read appear even
  // when the listing had a problem.
  FillListedRows(grid, list, rules::kPreEntrustFields, {rules::kPreEntrust, fxrules::kPreEntrust});
  // The problem goes straight to the hook and not through Report, as there is no fill result to
  // judge here; without a hook it is not shown.
  if (!error.empty() && ReportProblem) ReportProblem(PreEntrustListProblemText(error));
}

}  // namespace vip
