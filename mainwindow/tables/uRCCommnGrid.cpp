/*
 * Writes the trade grids from four sources: query answers, reports pushed by the back end, the
 * positions list and the fund figures. An answer goes by its function number to a filler, which
 * mostly hands a table of column rules to the shared paged fill; bank transfers have a loop of
 * their own. A report changes, adds or removes a single row, and may be kept to be laid over an
 * answer that comes later. The page hint and the tag stored on a grid tell a fill whether it
 * continues the rows already there or starts again.
 */
#include "mainwindow/tables/uRCCommnGrid.h"

#include <QVariant>
#include <exception>
#include <map>
#include <optional>

#include "mainwindow/tables/uTradeGridFields.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uMemTable.h"
#include "tradelink/records/uPreEntrustStore.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

std::string trimmed(TBizUnpacker& u, std::string_view name) {
  return platform::trimBlanks(u.FieldByName(name)->AsText());
}
double number(TBizUnpacker& u, std::string_view name) { return u.FieldByName(name)->AsFloat(); }
long long integer(TBizUnpacker& u, std::string_view name) { return u.FieldByName(name)->AsInteger(); }
// Blank text and text that is not a number both read as 0, so a position without a hedge type gets
// the wording for 0.
int intOrZero(std::string_view t) { return platform::parseInt32(platform::trimView(t)).value_or(0); }

// N is deduced from the record's array, so the field's size travels with it and callers cannot
// pass a wrong length.
template <std::size_t N>
std::string fixedText(const char (&f)[N]) {
  return platform::trimBlanks(platform::readFixed(f));
}

// fxdesk's short side and open/close words; numbers as the reader converts
// them.
constexpr TFieldReading kReading{&TBusinessToolKit::BuySellShortText, &TBusinessToolKit::OpenCloseShortText,
                                 &number, &integer};

TPagedFill Paged(bool trimHint) {
  TPagedFill how;
  how.trimHint = trimHint;
  return how;
}

// The orders pages list the newest order on top, as a new order's row goes.
TPagedFill PagedOrders(bool trimHint) {
  TPagedFill how = Paged(trimHint);
  how.newestFirstBy = "EntrustNo";
  return how;
}

// A new order has filled nothing yet; the order query leaves the fields the
// order answer does not carry empty.
constexpr TFieldRule kNewOrder[] = {{7, "0", TShow::Fixed}};
constexpr TFieldRule kNewQueryOrder[] = {{7, "0", TShow::Fixed},
                                         {8, "0.00", TShow::Fixed},
                                         {12, "", TShow::Empty},
                                         {14, "", TShow::Empty},
                                         {18, "", TShow::Empty}};

}  // namespace

TRCCommnGrid::TRCCommnGrid(const TMemDB* dictionary) : TGridFiller(dictionary, kReading) {}

// ------------------------------------------------------------------ fillers

void TRCCommnGrid::FillGridByFunction(StringGrid& grid, TBizUnpacker& u, std::int32_t functionNo) {
  using Filler = void (TRCCommnGrid::*)(StringGrid&, TBizUnpacker&);
  // Function number 0 stands for the order query page. A number missing from the table writes
  // nothing.
  static constexpr std::pair<std::int32_t, Filler> fillers[] = {
      {0, &TRCCommnGrid::FillQueryEntrustGrid},    {634103, &TRCCommnGrid::FillEntrustGrid},
      {634104, &TRCCommnGrid::FillBusinessGrid},   {404, &TRCCommnGrid::FillCurrentsGrid},
      {1012, &TRCCommnGrid::FillBankTransferGrid}, {1505, &TRCCommnGrid::FillHisEntrustGrid},
      {1507, &TRCCommnGrid::FillHisBusinessGrid},  {1525, &TRCCommnGrid::FillAppointmentGrid},
      {150300, &TRCCommnGrid::FillLockHoldGrid},   {634101, &TRCCommnGrid::FillFundAnswer}};
  try {
    // The loop does not stop at a match, so a number entered twice would run both fillers on the
    // same answer.
    for (const auto& [number, fill] : fillers)
      if (number == functionNo) (this->*fill)(grid, u);
  } catch (const std::exception&) {
    // A fill that fails leaves what it wrote.
  }
}

std::string TRCCommnGrid::OrdersPageEnd(TBizUnpacker& u, std::int32_t functionNo) {
  // The trim flag has to agree with the filler of the same function: true for 634103 as in
  // FillEntrustGrid, false otherwise as in FillQueryEntrustGrid. If they differed, the position
  // found here might not equal the hint that the fill leaves on the grid.
  return AnswerHint(u, PagedOrders(functionNo == 634103));
}

void TRCCommnGrid::FillEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  FillByRules(grid, u, PagedOrders(true), {rules::kEntrust});
}

void TRCCommnGrid::FillQueryEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  FillByRules(grid, u, PagedOrders(false), {rules::kQueryEntrust});
}

void TRCCommnGrid::FillBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  FillByRules(grid, u, Paged(true), {rules::kBusiness});
}

void TRCCommnGrid::FillCurrentsGrid(StringGrid& grid, TBizUnpacker& u) {
  TPagedFill how;
  how.resetFirst = true;
  FillByRules(grid, u, how, {rules::kCurrents});
}

// Collects a list that arrives in pages of 500 into one grid. An empty hint on the grid means a
// first page, which replaces the rows; otherwise the page is put above the rows from the pages
// before. A full page keeps its hint and asks for the next one; a shorter page clears the hint, so
// the next fill starts afresh. When the list ends exactly at 500 rows, the next answer is empty,
// adds nothing and ends the run.
void TRCCommnGrid::FillBankTransferGrid(StringGrid& grid, TBizUnpacker& u) {
  constexpr int kBankPageRows = 500;
  const int rows = AnswerRows(u);
  {
    StringGrid::UpdateBatch batch(grid);
    const int selected = grid.row();
    try {
      if (GridHint(grid).empty()) {
        ResetRows(grid);
        // One row is taken as still there after the reset, so a page of 3 needs 2 more.
        if (rows > 1) grid.insertRows(1, rows - 1);
      } else if (rows > 0) {
        grid.insertRows(1, rows);
      }
      const TColumnRules columns(grid, {rules::kBankTransfers}, &u);
      u.First();
      for (int n = 0; n < rows && !u.IsEOF(); ++n) {
        // Rows are written from the bottom of the page upwards: with 3 rows, the first record goes
        // to row 3 and the last to row 1. Together with inserting at row 1, this keeps later
        // records above earlier ones across pages.
        WriteRow(grid, rows - n, columns, u, true);
        // Each row overwrites the hint, which ends as the position of the last record written. The
        // hint must not change before the first-page test above has read it.
        SetGridHint(grid, trimmed(u, "position_str"));
        u.Next();
      }
      // The selection is not kept on its transfer: when a data row was selected, it moves to the
      // top row.
      if (selected >= 1 && selected < grid.rowCount()) grid.setRow(1);
    } catch (const std::exception&) {
    }
  }
  FitTransferAmounts(grid);
  // The next page is asked after the batch has closed and the hint is in place, since the next
  // fill reads that hint to know that it continues.
  if (rows == kBankPageRows) {
    if (QueryBankTransfers) QueryBankTransfers();
  } else {
    SetGridHint(grid, "");
  }
}

void TRCCommnGrid::FillHisEntrustGrid(StringGrid& grid, TBizUnpacker& u) {
  FillByRules(grid, u, Paged(true), {rules::kHisEntrust});
}

void TRCCommnGrid::FillHisBusinessGrid(StringGrid& grid, TBizUnpacker& u) {
  FillByRules(grid, u, Paged(false), {rules::kHisBusiness});
}

void TRCCommnGrid::FillAppointmentGrid(StringGrid& grid, TBizUnpacker& u) {
  FillByRules(grid, u, Paged(true), {rules::kAppointments});
}

void TRCCommnGrid::FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u) {
  TGridFiller::FillLockHoldGrid(grid, u, {"today_enable_amount"});
}

void TRCCommnGrid::FillPreEntrustGrid(StringGrid& grid) {
  std::vector<std::string> list;
  std::string error;
  TBusinessToolKit::ListPreEntrusts(FFolder / std::string(kPreEntrustFileName), list, ",0,", &error);
  // Whatever entries were read are listed before a problem is reported, so an error with the file
  // does not hold back the list.
  FillListedRows(grid, list, rules::kPreEntrustFields, {rules::kPreEntrust});
  if (!error.empty() && ReportProblem) ReportProblem(PreEntrustListProblemText(error));
}

// ------------------------------------------------- rows from answers and reports

void TRCCommnGrid::InsertEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  InsertRowByRules(grid, "EntrustNo", u, {kNewOrder, rules::kEntrust});
}

void TRCCommnGrid::InsertQueryEntrustRow(StringGrid& grid, TBizUnpacker& u) {
  InsertRowByRules(grid, "EntrustNo", u, {kNewQueryOrder, rules::kQueryEntrust});
}

// Lays one report over the row of its order, or puts a new row on top. The kind must match the
// record's real type, because the untyped pointer is cast by it; any other kind is ignored. After
// that check exactly one of order and fill is set, which the choices below rely on.
void TRCCommnGrid::UpdateEntrustByPush(StringGrid& grid, std::int32_t entrustNo, std::string_view status,
                                       std::string_view businessTotal, const void* record, int page, int kind,
                                       bool onlyCancellable) {
  if (record == nullptr) return;
  const auto* order = kind == kEntrustReportKind ? static_cast<const TEntrustReportRecord*>(record) : nullptr;
  const auto* fill =
      kind == kBusinessReportKind ? static_cast<const TBusinessReportRecord*>(record) : nullptr;
  if (order == nullptr && fill == nullptr) return;
  StringGrid::UpdateBatch batch(grid);
  // A row put on top or taken away moves the rows below it: the selection
  // stays on its order.
  const TKeptSelection selected(grid);
  try {
    const int statusCol = grid.columnByName("Status");
    const int realCol = grid.columnByName("RealAmount");
    // The status is its first character that is not blank: " 8" gives '8', while empty or blank
    // text gives '\0', which is then judged and worded like any other code.
    const char code = status.empty()                       ? '\0'
                      : platform::trimView(status).empty() ? '\0'
                                                           : platform::trimView(status).front();
    const std::string no = std::to_string(entrustNo);
    const std::string contract = order ? fixedText(order->contract_code) : fixedText(fill->contract_code);
    const std::string bs = order ? fixedText(order->bs_name) : fixedText(fill->bs_name);
    const std::string kp = order ? fixedText(order->direction_name) : fixedText(fill->direction_name);
    const std::string hedge = order ? fixedText(order->hedge_name) : fixedText(fill->hedge_name);
    const double price = order ? order->entrust_price : fill->entrust_price;
    const int amount = order ? order->entrust_amount : fill->entrust_amount;
    const int total = order ? order->business_total_amount : fill->business_total_amount;
    const std::string confirm = order ? fixedText(order->confirm_no) : fixedText(fill->confirm_no);
    const std::string statusText = EntrustStatusText(std::string(1, code));

    // An order that may no longer be cancelled leaves a page of such orders
    // (or never joins it). Its answer may still be on its way, as the
    // reports overtake it, and would list the order as it was then: the
    // answer's row takes this report again.
    const auto keepForAnswer = [&] {
      // The record is copied, and so are the texts, because the kept function may run after this
      // call has returned and the caller's data is gone. It also holds this object's pointer, so
      // the filler has to outlive the reports kept on its behalf.
      std::optional<TEntrustReportRecord> keptOrder;
      std::optional<TBusinessReportRecord> keptFill;
      if (order) keptOrder = *order;
      if (fill) keptFill = *fill;
      KeepUnlistedReport(
          grid, no,
          [this, entrustNo, keptOrder, keptFill, page, kind, onlyCancellable, status = std::string(status),
           total = std::string(businessTotal)](StringGrid& g) {
            const void* kept =
                keptOrder ? static_cast<const void*>(&*keptOrder) : static_cast<const void*>(&*keptFill);
            // Run on a grid whose answer has listed the order, this finds the row and takes it off
            // by the same rules as a direct report.
            UpdateEntrustByPush(g, entrustNo, status, total, kept, page, kind, onlyCancellable);
          });
    };

    const int found = FindRow(grid, "EntrustNo", no);
    // Row 0 is the header, so a result of 0 or less counts as not listed.
    if (found > 0) {
      if (onlyCancellable && !IsCancellableStatus(code)) {
        // The last data row is reset rather than removed, so that the grid does not end up with
        // its header alone.
        if (DataRows(grid) > 1)
          grid.removeRows(found, 1);
        else
          ResetRows(grid);
        keepForAnswer();
      } else {
        if (statusCol >= 0) grid.setCell(statusCol, found, statusText);
        // businessTotal only decides whether the filled amount is written; the number shown comes
        // from the record. With an empty text the cell keeps its old value.
        if (!businessTotal.empty() && realCol >= 0) grid.setCell(realCol, found, FormatInt(total));
        if (grid.objectName() == QLatin1String("AdvGridQueryEntrust")) {
          const int confirmCol = grid.columnByName("ConfirnSerial");
          if (confirmCol >= 0) grid.setCell(confirmCol, found, confirm);
          // An order report leaves these two columns as they were; a fill replaces both with a
          // dash.
          if (fill != nullptr) {
            if (int c = grid.columnByName("AvgPrice"); c >= 0) grid.setCell(c, found, "-");
            if (int c = grid.columnByName("FrozenFare"); c >= 0) grid.setCell(c, found, "-");
          }
        }
      }
    } else if (page == kTradePageOrders || page == kTradePageOrderQuery) {
      // Tags 2 to 7 are alike on both pages; the page's own tags follow.
      const auto insert = [&](TagValues own) {
        // The row number comes from InsertTopRow, so the cells are written through a callback once
        // the row is there.
        InsertTopRow(grid, "EntrustNo", [&](int row) {
          WriteTagValues(grid, row,
                         {{2, contract},
                          {3, bs},
                          {4, kp},
                          {5, Price(contract, price)},
                          {6, FormatInt(amount)},
                          {7, FormatInt(total)}},
                         true);
          WriteTagValues(grid, row, own, false);
        });
      };
      if (page == kTradePageOrderQuery) {
        // The same tag means different columns on the two pages: here the order number is tag 1
        // and the status tag 9, on the orders page they are tags 0 and 1. A row that starts from a
        // fill has no order time and shows the fill's price in tag 8, where an order report puts
        // 0.00.
        insert({{0, order ? FormatInt(order->curr_time) : std::string()},
                {1, no},
                {8, order ? std::string("0.00") : Price(contract, fill->business_price)},
                {9, statusText},
                {11, hedge},
                {12, confirm}});
      } else if (!onlyCancellable || IsCancellableStatus(code)) {
        insert({{0, no}, {1, statusText}, {8, hedge}});
      } else {
        keepForAnswer();
      }
    }
    selected.Restore(grid);
  } catch (const std::exception&) {
  }
}

void TRCCommnGrid::AddBusinessByPush(StringGrid& grid, const TBusinessReportRecord& r) {
  try {
    const std::string contract = fixedText(r.contract_code);
    const std::string businessNo = fixedText(r.futu_business_no);
    // The key is the number of the fill, not of the order, so several fills of one order each get
    // a row, while a fill the grid already lists is not added again.
    AddTopRowUnlessListed(grid, "RealNo", businessNo,
                          {{0, businessNo},
                           {1, FormatInt(r.entrust_no)},
                           {2, contract},
                           {3, fixedText(r.bs_name)},
                           {4, fixedText(r.direction_name)},
                           {5, Price(contract, r.business_price)},
                           {6, TrimmedNumber("%10.0f", r.business_amount)},
                           {7, BusinessTimeText(std::to_string(r.business_time))},
                           {8, std::string()}},
                          true);
  } catch (const std::exception&) {
  }
}

// ------------------------------------------------------ positions and fund

void TRCCommnGrid::WriteHoldRow(StringGrid& grid, int row, const THoldsinfo& h) {
  const std::string code = fixedText(h.contract_code);
  // Tags 2 to 4 split the closable amount: with 10 in all and 4 of them from today, they show 4, 6
  // and 10. The difference is widened to long long so that the subtraction cannot overflow an int.
  WriteTagValues(grid, row,
                 {{0, code},
                  {1, TBusinessToolKit::BuySellShortText(fixedText(h.entrust_bs))},
                  {2, FormatInt(h.today_enable_amount)},
                  {3, FormatInt(static_cast<long long>(h.enable_amount) - h.today_enable_amount)},
                  {4, FormatInt(h.enable_amount)},
                  {5, FormatInt(h.current_amount)},
                  {6, OpenAveragePrice(code, h.futu_average_price)},
                  {7, FormatNumber("%.2f", h.hold_balance)},
                  {8, FormatNumber("%.2f", h.hold_profit)},
                  {9, FormatNumber("%.2f", h.hold_profit_float)},
                  {10, HedgeZeroOneText(intOrZero(h.hedge_type))},
                  {11, fixedText(h.futu_exch_type)}},
                 true);
}

// Writes list entry i to row i + 1, whether it starts again or continues. A tag other than 0 means
// continue: a grid with a header and 3 rows has rowCount 4, so writing goes on with entry 3 at row
// 4. UpdateHoldRows depends on this fixed relation between entry and row.
void TRCCommnGrid::FillHoldGrid(StringGrid& grid, const THoldList& list) {
  StringGrid::UpdateBatch batch(grid);
  const TKeptSelection selected(grid);
  try {
    const bool append = GridTag(grid) != 0;
    const int start = append ? grid.rowCount() : 1;
    const std::size_t first = append ? static_cast<std::size_t>(start - 1) : 0;
    for (std::size_t i = first; i < list.size(); ++i) {
      const int row = start + static_cast<int>(i - first);
      // The row wanted is at most one past the end, so this adds a single row: with rowCount 4 and
      // row 4, the count is 4 - 4 + 1 = 1.
      if (grid.rowCount() <= row) grid.insertRows(grid.rowCount(), grid.rowCount() - row + 1);
      // An empty entry still takes up its row, whose cells are left alone, so the entries after it
      // keep their places.
      if (list[i].second) WriteHoldRow(grid, row, *list[i].second);
    }
    const int items = static_cast<int>(list.size());
    // Rows are overwritten in place, so a shorter list leaves old ones at the end: with 5 rows and
    // 3 items, 2 rows are removed from row 4 on. A continued fill skips this.
    if (!append && items < DataRows(grid)) {
      if (items == 0)
        ResetRows(grid);
      else
        grid.removeRows(items + 1, DataRows(grid) - items);
    }
    selected.Restore(grid);
  } catch (const std::exception&) {
  }
  // Cleared outside the try, so that after a failed fill too the next one starts from the first
  // row.
  SetGridTag(grid, 0);
}

// Rewrites the rows of the positions named in changed, which holds list indexes as text. Unlike
// the fills, it lets exceptions through: text that is not a number, an index outside the list or
// an empty entry throws to the caller, and the rows written before it stay changed.
void TRCCommnGrid::UpdateHoldRows(StringGrid& grid, const THoldList& list,
                                  const std::vector<std::string>& changed) {
  if (list.empty() || changed.empty()) return;
  for (const std::string& entry : changed) {
    const std::size_t k = static_cast<std::size_t>(std::stoi(entry));
    const THoldsinfo* h = list.at(k).second.get();
    if (h == nullptr) throw std::runtime_error("持仓列表项为空");
    StringGrid::UpdateBatch batch(grid);
    // A position that has no row yet is passed over; adding rows is left to FillHoldGrid.
    if (static_cast<int>(k) + 1 < grid.rowCount()) WriteHoldRow(grid, static_cast<int>(k) + 1, *h);
  }
}

void TRCCommnGrid::InitFundGridLabels(StringGrid& grid) { WriteFundLabels(grid, Flags, "资金风险率"); }

// The meaning of each value rests on its index alone, so the order here must match the one in
// which FillFundAnswer reads its fields and the one FillFundGrid receives. Both risk rates are
// measured against the rights in v[0]: v[11] gives the account's rate, v[12] the exchange's.
TFundFigures TRCCommnGrid::FundFigures(const std::array<double, 13>& v) {
  return {.preRights = v[5],
          .rights = v[0],
          .enable = v[1],
          .fetch = v[2],
          .impawn = v[6],
          .drop = v[7],
          .dropFloat = v[8],
          .hold = v[4],
          .holdFloat = v[3],
          .bail = v[11],
          .frozen = v[9],
          .fare = v[10],
          .risk = RiskRateText(v[11], v[0]),
          .exchRisk = RiskRateText(v[12], v[0])};
}

void TRCCommnGrid::FillFundAnswer(StringGrid& grid, TBizUnpacker& u) {
  // An answer without rows leaves the figures shown as they are.
  if (AnswerRows(u) <= 0) return;
  try {
    u.First();
    // All thirteen fields are read before WriteFundFigures is entered, so a field that cannot be
    // read leaves the grid unchanged.
    WriteFundFigures(
        grid,
        FundFigures({number(u, "rights_balance"), number(u, "enable_balance"), number(u, "fetch_balance"),
                     number(u, "hold_profit_float"), number(u, "hold_profit"),
                     number(u, "pre_rights_balance"), number(u, "futu_impawn_balance"),
                     number(u, "real_drop"), number(u, "real_drop_float"), number(u, "real_hold_balanceA"),
                     number(u, "frozen_fare"), number(u, "bail_balance"), number(u, "exch_bail_balance")}));
  } catch (const std::exception&) {
  }
}

void TRCCommnGrid::FillFundGrid(StringGrid& grid, const std::vector<std::string>& values) {
  // A shorter list is ignored whole; values past the thirteenth are not looked at.
  if (values.size() < 13) return;
  // Every value is read before anything is cleared: a list that is not all
  // numbers leaves the grid and the bar as they were.
  std::array<double, 13> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto n = ParseNumber(values[i]);
    if (!n) return;
    v[i] = *n;
  }
  WriteFundFigures(grid, FundFigures(v));
  // The bar is optional: without a setter only the grid is filled.
  if (!SetFundBarField) return;
  const double rights = v[0], hold = v[4], holdFloat = v[3], drop = v[7], dropFloat = v[8];
  // The place in this array is the number of the bar's field, so the order must not change. Fields
  // 9 and 10 are sums found nowhere in the input: a hold profit of 120 and a drop profit of 30
  // give 150 in field 9, and field 10 does the same for the floating figures.
  const std::array<double, 14> bar{
      v[5], rights, v[1], v[2], v[6], drop, dropFloat, hold, holdFloat, hold + drop, holdFloat + dropFloat,
      v[9], v[10],  v[11]};
  for (std::size_t i = 0; i < bar.size(); ++i)
    SetFundBarField(static_cast<int>(i), TToolKit::FormatMoney(bar[i]));
  // Fields 14 and 15 follow the fourteen amounts and are set apart, as they are rates already made
  // into text and must not pass through FormatMoney.
  SetFundBarField(14, RiskRateText(v[11], rights));
  SetFundBarField(15, RiskRateText(v[12], rights));
}

}  // namespace fxdesk
