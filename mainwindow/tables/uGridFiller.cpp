/*
 * Turns answer fields into grid cells through rule tables. A fill first resolves each grid
 * column's tag to one rule (TColumnRules); Show then renders that rule's field as text, and Write
 * puts the text into the row or leaves or empties the cell. Show and Write are templates over a
 * row source, so an answer's current row and a ";"-separated listed text pass through the same
 * rules. The filler carries state between calls: reports kept for orders not yet listed, which
 * InsertRowByRules lays over the row once it exists, and a per-fill cache of contract decimals.
 */
#include "mainwindow/tables/uGridFiller.h"

#include <QVariant>
#include <algorithm>
#include <cmath>
#include <exception>

#include "mainwindow/prices/uRCPriceGrid.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uMemTable.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

// The answer's current row as the rules read it.
struct TAnswerRow {
  // Only references are held, so the object reads whichever row the unpacker stands on; one
  // instance serves a whole fill while the loop moves the reader on.
  TBizUnpacker& u;
  const TFieldReading& reading;
  std::string_view Text(std::string_view field) { return u.FieldByName(field)->AsText(); }
  double Number(std::string_view field) { return reading.number(u, field); }
  long long Integer(std::string_view field) { return reading.integer(u, field); }
};

// One listed text of ";"-separated fields, named by a layout.
struct TListedRow {
  // A view of the caller's field names, not a copy: the array behind it must outlive the row.
  std::span<const std::string_view> layout;
  std::vector<std::string> fields;
  TListedRow(std::span<const std::string_view> names, std::string_view text) : layout(names) {
    // The text is split once, so that fields[i] belongs to layout[i]; Text relies on the two
    // having the same length.
    for (std::size_t i = 0; i < layout.size(); ++i)
      fields.push_back(TToolKit::GetField(text, static_cast<int>(i), ';'));
  }
  std::string_view Text(std::string_view field) {
    const auto it = std::find(layout.begin(), layout.end(), field);
    // A name the layout lacks reads as empty text, which Number then turns into 0, so a rule for a
    // field outside the layout does not fail the row.
    return it == layout.end() ? std::string_view() : fields[static_cast<std::size_t>(it - layout.begin())];
  }
  double Number(std::string_view field) { return ParseNumber(Text(field)).value_or(0.0); }
  // Rounds to the nearest whole number instead of cutting: 2.6 gives 3.
  long long Integer(std::string_view field) { return std::llround(Number(field)); }
};

// 0 投机, 1 套保, other numbers nothing; a text that is no number counts as 0.
Value HedgeValue(std::string_view code) {
  // "1" or " 1 " gives 套保 and an empty code gives 投机. A code such as 7 yields no value rather than
  // an empty text, which leaves it to the caller whether the cell is cleared or kept.
  std::string t = HedgeZeroOneText(platform::parseInt32(platform::trimView(code)).value_or(0));
  return t.empty() ? Value() : Value(std::move(t));
}

// The average fill price; the balance and the hand size are read only when
// something was filled.
template <class Row>
std::optional<double> AverageOf(Row& row, double minAmount) {
  // The early return comes before the other two reads, so an unfilled order shows 0 even if a
  // reading of its balance would throw. The threshold matters for fractions: an amount of 0.5
  // counts as unfilled with minAmount 1.0 but is averaged with 1e-9.
  const double amount = row.Number("business_amount");
  if (amount < minAmount) return 0.0;
  return AveragePrice(row.Number("business_balance"), amount, row.Number("amount_per_hand"), minAmount);
}

}  // namespace

// Keeps pointers into the rule arrays, which must therefore outlive this object; the list of
// tables itself is needed only during construction. A column without a rule keeps a null pointer.
TColumnRules::TColumnRules(const StringGrid& grid, TRuleTables tables, TBizUnpacker* answer)
    : rules_(static_cast<std::size_t>(grid.colCount()), nullptr) {
  for (int col = 0; col < grid.colCount(); ++col) {
    const int tag = grid.columnTag(col);
    for (TFieldRules table : tables) {
      const auto it =
          std::find_if(table.begin(), table.end(), [tag](const TFieldRule& r) { return r.tag == tag; });
      if (it == table.end()) continue;
      // A rule dropped here still ends the search, because the break below runs either way. If the
      // first table has an ifPresent rule for tag 5 and the answer lacks its field, a rule for tag
      // 5 in a later table is not used and the column has no value.
      if (!it->ifPresent || answer == nullptr || answer->FieldExists(it->field))
        rules_[static_cast<std::size_t>(col)] = &*it;
      break;
    }
  }
}

std::string TGridFiller::Price(std::string_view code, double value) const {
  // The fallback applies while no PriceDecimals function is set: -1 leads to an empty text in the
  // edition that shows unknown prices empty, 2 gives two decimals in the other. A function that is
  // set and returns -1 is passed on to PriceFormatOf unchanged when unknown prices are not shown
  // empty.
  const int fallback = reading_.unknownPriceEmpty ? -1 : 2;
  const int decimals = PriceDecimals ? Decimals(platform::trimView(code)) : fallback;
  if (decimals < 0 && reading_.unknownPriceEmpty) return {};
  return FormatNumber(PriceFormatOf(decimals), value);
}

std::string TGridFiller::OpenAveragePrice(std::string_view code, double value) const {
  constexpr int kAverageDecimals = 2;
  const int fallback = reading_.unknownPriceEmpty ? -1 : kAverageDecimals;
  const int decimals = PriceDecimals ? Decimals(platform::trimView(code)) : fallback;
  // The test has to come before the max below, which would lift -1 to 2 and hide that the contract
  // is unknown. After it, 0 or 1 decimals become 2, while 3 stays 3.
  if (decimals < 0 && reading_.unknownPriceEmpty) return {};
  return FormatNumber(PriceFormatOf(std::max(decimals, kAverageDecimals)), value);
}

int TGridFiller::Decimals(std::string_view code) const {
  // The cache exists only while FillByRules runs; elsewhere the lookup goes straight to
  // PriceDecimals. A result of -1 is cached too, so an unknown contract is also asked for once a
  // fill. Codes are compared exactly, which works because both callers trim them first.
  if (fillDecimals_ == nullptr) return PriceDecimals(code);
  for (const auto& [known, decimals] : *fillDecimals_)
    if (known == code) return decimals;
  const int decimals = PriceDecimals(code);
  fillDecimals_->emplace_back(std::string(code), decimals);
  return decimals;
}

std::string TGridFiller::GetDictPrompt(std::string_view entry, std::string_view value) const {
  return FDictionary != nullptr ? FDictionary->GetPrompt(entry, value) : std::string();
}

template <class Row>
Value TGridFiller::Show(const TFieldRule& r, Row& row) const {
  switch (r.show) {
    case TShow::Text:
      return std::string(row.Text(r.field));
    case TShow::Trimmed:
      return platform::trimBlanks(row.Text(r.field));
    case TShow::TextUnlessZero: {
      std::string t(row.Text(r.field));
      // Trimming is for the comparison only: " 0 " shows empty, but " 5 " is returned with its
      // blanks.
      return platform::trimView(t) == "0" ? std::string() : t;
    }
    case TShow::Fixed:
      return std::string(r.field);
    case TShow::Empty:
      return std::string();
    case TShow::Number:
      return FormatNumber(r.pattern, row.Number(r.field));
    case TShow::TrimmedNumber:
      return TrimmedNumber(r.pattern, row.Number(r.field));
    case TShow::Int:
      return FormatInt(row.Integer(r.field));
    case TShow::Difference:
      return FormatNumber(r.pattern, row.Number(r.field) - row.Number(r.minus));
    case TShow::IntDifference:
      return FormatInt(row.Integer(r.field) - row.Integer(r.minus));
    case TShow::Price: {
      // The code is copied before further fields are read, so the view Text returned need not stay
      // valid across those reads.
      const std::string code(row.Text("contract_code"));
      return Price(code, row.Number(r.field));
    }
    case TShow::AvgPrice: {
      const std::string code(row.Text("contract_code"));
      const auto avg = AverageOf(row, 1.0);
      return avg ? Price(code, *avg) : std::string();
    }
    case TShow::OpenAvgPrice: {
      const std::string code(row.Text("contract_code"));
      return OpenAveragePrice(code, row.Number(r.field));
    }
    case TShow::AvgPriceTwoDecimals: {
      const auto avg = AverageOf(row, 1e-9);
      return avg ? FormatNumber("%.2f", *avg) : std::string();
    }
    case TShow::Side:
      return reading_.side(row.Text(r.field));
    case TShow::SideTrimmed:
      return platform::trimBlanks(reading_.side(row.Text(r.field)));
    case TShow::OpenClose:
      return reading_.openClose(row.Text(r.field));
    case TShow::OpenCloseTrimmed:
      return platform::trimBlanks(reading_.openClose(row.Text(r.field)));
    case TShow::HedgeZeroOne:
      return HedgeValue(row.Text(r.field));
    case TShow::HedgeName:
      return TBusinessToolKit::HedgeText(platform::trimView(row.Text(r.field)));
    case TShow::Status:
      return TBusinessToolKit::OrderStatusText(platform::trimView(row.Text(r.field)));
    case TShow::StatusOrPrompt: {
      const std::string code(row.Text(r.field));
      std::string t = TBusinessToolKit::OrderStatusText(platform::trimView(code));
      // The status text is looked up by the trimmed code, the dictionary by the code as received.
      return t.empty() ? GetDictPrompt(r.field, code) : t;
    }
    case TShow::Prompt:
      return GetDictPrompt(r.field, row.Text(r.field));
    case TShow::EntrustProp:
      return EntrustPropName(row.Text(r.field));
    case TShow::WeaveType:
      return WeaveTypeName(row.Text(r.field));
    case TShow::LimitOrMarket:
      return std::string(row.Number(r.field) != 0 ? "限价单" : "市价单");
    case TShow::ClockTime:
      return BusinessTimeText(row.Text(r.field));
    case TShow::Sent:
      return std::string(row.Text(r.field) == "1" ? "已发送" : "未发送");
  }
  // Reached only when show holds a number that is no TShow member; the column then counts as
  // having no value.
  return std::nullopt;
}

template <class Row>
void TGridFiller::Write(StringGrid& grid, int row, const TColumnRules& rules, Row& src,
                        bool clearUnruled) const {
  for (int col = 0; col < rules.size(); ++col) {
    const TFieldRule* rule = rules[col];
    // A missing rule and a rule without a value are treated alike. An empty string is a value: it
    // overwrites the cell even when clearUnruled is false.
    Value v = rule != nullptr ? Show(*rule, src) : std::nullopt;
    if (v)
      grid.setCell(col, row, *v);
    else if (clearUnruled)
      grid.setCell(col, row, "");
  }
}

void TGridFiller::WriteRow(StringGrid& grid, int row, const TColumnRules& rules, TBizUnpacker& u,
                           bool clearUnruled) const {
  // The reader is not moved here; the caller must already have put it on the row to write.
  TAnswerRow src{u, reading_};
  Write(grid, row, rules, src, clearUnruled);
}

TFillResult TGridFiller::FillByRules(StringGrid& grid, TBizUnpacker& u, const TPagedFill& how,
                                     TRuleTables tables) const {
  const TColumnRules rules(grid, tables, &u);
  TAnswerRow src{u, reading_};
  // A contract's decimals are looked up once a fill, not once a price.
  std::vector<std::pair<std::string, int>> decimals;
  fillDecimals_ = &decimals;
  // The cache is a local of this call, so the member pointing to it must be reset on every way
  // out, an exception included; otherwise the next price lookup would follow a dangling pointer.
  struct TForget {
    const TGridFiller& filler;
    ~TForget() { filler.fillDecimals_ = nullptr; }
  } forget{*this};
  // FillPagedGrid moves the reader and chooses the grid row; the lambda only renders the row the
  // reader is on at that moment.
  return FillPagedGrid(grid, u, how, [&](int row) { Write(grid, row, rules, src, how.clearUnruled); });
}

TFillResult TGridFiller::InsertRowByRules(StringGrid& grid, std::string_view keyColumn, TBizUnpacker& u,
                                          TRuleTables tables) {
  TFillResult result;
  std::string key;
  try {
    u.First();
    const TColumnRules rules(grid, tables, &u);
    TAnswerRow src{u, reading_};
    std::vector<Value> values(static_cast<std::size_t>(rules.size()));
    for (int col = 0; col < rules.size(); ++col)
      if (const TFieldRule* rule = rules[col]) values[static_cast<std::size_t>(col)] = Show(*rule, src);
    // A row already listed under the key came from a pushed report that
    // overtook this answer on its own link: the report's picture is the
    // later one, so the answer only fills the cells the report left empty.
    const int keyCol = grid.columnByName(keyColumn);
    // The key stays empty when the grid has no such column or the column has no value. The row is
    // then inserted without a search for a listed one, and no kept reports are laid.
    key = keyCol >= 0 ? platform::trimBlanks(values[static_cast<std::size_t>(keyCol)].value_or("")) : "";
    if (const int listed = key.empty() ? -1 : FindRow(grid, keyColumn, key); listed > 0) {
      StringGrid::UpdateBatch batch(grid);
      for (int col = 0; col < rules.size(); ++col)
        if (values[static_cast<std::size_t>(col)] && grid.cell(col, listed).empty())
          grid.setCell(col, listed, *values[static_cast<std::size_t>(col)]);
      grid.setRow(listed);
    } else {
      InsertTopRow(grid, keyColumn, [&](int row) {
        for (int col = 0; col < rules.size(); ++col)
          grid.setCell(col, row, values[static_cast<std::size_t>(col)].value_or(""));
      });
      grid.setRow(1);
    }
    result.rowsWritten = 1;
  } catch (const std::exception& e) {
    // Returning here leaves the kept reports in the queue, so a later answer for the same order
    // can still take them.
    result.complete = false;
    result.error = e.what();
    return result;
  }
  // Runs last, since the reports need the row to be listed. It stands outside the try block: an
  // exception from a report goes to the caller and not into result.error.
  if (!key.empty()) LayUnlistedReports(grid, key);
  return result;
}

void TGridFiller::KeepUnlistedReport(const StringGrid& grid, std::string_view key, TLayReport lay) {
  // The limit is shared by the reports of every grid: the 257th one pushes out the oldest,
  // whichever grid it was for. The key is trimmed to match the trimmed key InsertRowByRules looks
  // up.
  if (unlisted_.size() == kMaxUnlisted) unlisted_.pop_front();
  unlisted_.push_back({&grid, std::string(platform::trimView(key)), std::move(lay)});
}

void TGridFiller::LayUnlistedReports(StringGrid& grid, std::string_view key) {
  // The reports are moved out of the queue before the first one runs. A report that calls
  // KeepUnlistedReport would otherwise change the deque during the walk and invalidate its
  // iterator. Walking from the front keeps them in order of arrival.
  std::vector<TLayReport> reports;
  for (auto it = unlisted_.begin(); it != unlisted_.end();) {
    if (it->grid == &grid && it->key == key) {
      reports.push_back(std::move(it->lay));
      it = unlisted_.erase(it);
    } else {
      ++it;
    }
  }
  for (const TLayReport& lay : reports) lay(grid);
}

TFillResult TGridFiller::FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u, const TLockHoldFields& f) const {
  TFillResult result;
  StringGrid::UpdateBatch batch(grid);
  try {
    ResetRows(grid);
    const bool hasHedge = u.FieldExists("hedge_type");
    const int rows = AnswerRows(u);
    u.First();
    TAnswerRow src{u, reading_};
    std::string reference;
    for (int n = 0; n < rows && !u.IsEOF(); ++n, u.Next()) {
      const std::string hedge = platform::trimBlanks(src.Text("hedge_type"));
      int row = 1;
      if (hasHedge) {
        if (n == 0) reference = hedge;
        // Types 1, 0, 1 go to grid rows 1, 2, 1. Only equality with the first type is tested, so
        // every other type shares row 2, which is inserted just once.
        if (hedge != reference) {
          row = 2;
          if (DataRows(grid) == 1) grid.insertRows(grid.rowCount(), 1);
        }
      }
      const std::string bs = platform::trimBlanks(src.Text("entrust_bs"));
      const auto amount = [&](std::string_view field) {
        // The pattern is used only when the answer has no hedge types and a pattern is given;
        // otherwise quantities are whole numbers.
        return hasHedge || f.unhedgedPattern == nullptr ? FormatInt(src.Integer(field))
                                                        : FormatNumber(f.unhedgedPattern, src.Number(field));
      };
      for (int col = 0; col < grid.colCount(); ++col) {
        const int tag = grid.columnTag(col);
        Value v;
        switch (tag) {
          case 0:
            v = platform::trimBlanks(src.Text("contract_code"));
            break;
          case 1:
          case 2:
            // Buy and sell come as separate answer rows and meet in one grid row. A buy row gives
            // the sell column no value, and the write below skips it, so the other side's quantity
            // is not erased.
            if (bs == (tag == 1 ? "1" : "2")) v = amount("enable_amount");
            break;
          case 3:
            // An answer without hedge types does not split speculation from
            // hedging: its one row is speculation.
            v = HedgeValue(hedge);
            break;
          case 4:
          case 5:
            // Today's openings are kept but not shown.
            if (hasHedge) grid.setColWidth(col, 0);
            if (bs == (tag == 4 ? "1" : "2")) v = amount(f.today);
            break;
          default:
            break;
        }
        if (v) grid.setCell(col, row, *v);
      }
      // Counts answer rows, not grid rows: a buy and a sell row of one hedge type count 2 but fill
      // one grid row.
      ++result.rowsWritten;
    }
  } catch (const std::exception& e) {
    result.complete = false;
    result.error = e.what();
  }
  // Done after a failure as well, so that the next paged answer for this grid replaces its rows
  // instead of being appended.
  SetGridTag(grid, 0);
  return result;
}

void TGridFiller::FillListedRows(StringGrid& grid, const std::vector<std::string>& list,
                                 std::span<const std::string_view> layout, TRuleTables tables) const {
  StringGrid::UpdateBatch batch(grid);
  // Must be taken before ResetRows, which removes the rows the selection is known by.
  const TKeptSelection selected(grid);
  ResetRows(grid);
  if (!list.empty()) grid.setRowCount(grid.fixedRows() + static_cast<int>(list.size()));
  // No answer is passed, so rules marked ifPresent are kept here; a field missing from the layout
  // reads as empty text.
  const TColumnRules rules(grid, tables);
  for (std::size_t i = 0; i < list.size(); ++i) {
    TListedRow src(layout, list[i]);
    Write(grid, static_cast<int>(i) + 1, rules, src, true);
  }
  selected.Restore(grid);
}

void TGridFiller::WriteFundLabels(StringGrid& grid, const std::array<std::uint8_t, 4>& flags,
                                  const char* riskLabel) {
  static constexpr const char* left[] = {"", "期初权益", "当前权益", "可用资金", "可取资金", "质押金额"};
  static constexpr const char* right[] = {"平仓盈亏(盯/浮)", "持仓盈亏(盯/浮)", "总盈亏", "持仓保证金",
                                          "挂单冻结"};
  StringGrid::UpdateBatch batch(grid);
  // Row 6 is written below even when its label is empty, so the grid needs seven rows; a taller
  // grid is not shortened.
  if (grid.rowCount() < 7) grid.setRowCount(7);
  grid.setCell(0, 0, riskLabel);
  // Starts at 1 because row 0 takes riskLabel; left[0] only keeps the index equal to the row
  // number.
  for (int r = 1; r < 6; ++r) grid.setCell(0, r, left[r]);
  grid.setCell(0, 6, flags[2] != 0 ? "交易所风险率" : "");
  for (int r = 0; r < 5; ++r) grid.setCell(2, r, right[r]);
  grid.setCell(2, 5, flags[1] != 0 ? "手续费" : "");
}

void TGridFiller::WriteFundFigures(StringGrid& grid, const TFundFigures& f) {
  StringGrid::UpdateBatch batch(grid);
  // Column 1 is cleared first because row 6 is written only under a condition and could keep an
  // old figure. Column 3 needs no clearing: its rows 0 to 5 are each overwritten below.
  for (int r = 0; r < grid.rowCount(); ++r) grid.setCell(1, r, "");
  grid.setCell(1, 0, f.risk);
  // The label cell decides, not a flag, so WriteFundLabels has to run before the figures are
  // written; the fee in column 3 depends on its label in the same way.
  if (!platform::trimView(grid.cell(0, 6)).empty()) grid.setCell(1, 6, f.exchRisk);
  grid.setCell(1, 1, FormatNumber("%10.2f", f.preRights));
  grid.setCell(1, 2, FormatNumber("%10.2f", f.rights));
  grid.setCell(1, 3, FormatNumber("%10.2f", f.enable));
  grid.setCell(1, 4, FormatNumber("%10.2f", f.fetch));
  grid.setCell(1, 5, FormatNumber("%10.2f", f.impawn));
  // Two figures share a cell: 120 and -30 show as "120.00/-30.00".
  auto pair = [](double a, double b) { return FormatNumber("%.2f", a) + "/" + FormatNumber("%.2f", b); };
  grid.setCell(3, 0, pair(f.drop, f.dropFloat));
  grid.setCell(3, 1, pair(f.hold, f.holdFloat));
  // The total is added up separately for each basis: hold 50 and drop 100 give 150.00 before the
  // slash, and the two float figures give the part after it.
  grid.setCell(3, 2, pair(f.hold + f.drop, f.holdFloat + f.dropFloat));
  grid.setCell(3, 3, FormatNumber("%10.2f", f.bail));
  grid.setCell(3, 4, FormatNumber("%10.2f", f.frozen));
  grid.setCell(3, 5,
               !platform::trimView(grid.cell(2, 5)).empty() ? FormatNumber("%.2f", f.fare) : std::string());
}

void TGridFiller::FitTransferAmounts(StringGrid& grid) {
  TRCPriceGrid::ExtendColWidth(grid, grid.columnByName("OccurBala"));
}

}  // namespace fxdesk
