#pragma once
// The part of the trade-grid service (TRCCommnGrid) both editions share.
// What a column shows is data: a table of rules per grid says, for a column
// tag, which answer field it reads and how the value is shown. Reading those
// tables, the paged fill by them, a new order's top row, the lock-position
// and pre-order tables and the fund table's layout are one code; each
// edition passes in its tables and its own renderings (side and open/close
// texts, how a number is read, an unknown contract's prices). A fill looks
// each column's rule up once, not once a cell. Main thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mainwindow/tables/uGridFill.h"

class TBizUnpacker;

namespace fxdesk {

class TMemDB;

// How a rule shows its field.
enum class TShow : std::uint8_t {
  Text,                 // as received
  Trimmed,              // blanks at both ends removed
  TextUnlessZero,       // as received; "0" shows empty
  Fixed,                // the rule's field member is the text shown
  Empty,                // an empty text
  Number,               // the value with the rule's printf pattern
  TrimmedNumber,        // the same without the padding
  Int,                  // the value as a whole number
  Difference,           // the value minus the `minus` field's, with the pattern
  IntDifference,        // the whole numbers' difference
  Price,                // the value in the price format of the row's contract_code
  AvgPrice,             // the average fill price in the contract's price format
  AvgPriceTwoDecimals,  // the same with two decimals; 0 only when nothing was filled
  OpenAvgPrice,         // a position's average open price (OpenAveragePrice)
  Side,                 // the edition's side text of the code
  SideTrimmed,          // the same without blanks
  OpenClose,            // the edition's open/close text of the code
  OpenCloseTrimmed,     // the same without blanks
  HedgeZeroOne,         // 0 投机, 1 套保, other numbers nothing; no number counts as 0
  HedgeName,            // the toolkit's hedge text of the trimmed code
  Status,               // the toolkit's order-status text of the trimmed code
  StatusOrPrompt,       // the same, or the dictionary's prompt when it has none
  Prompt,               // the dictionary's prompt (entry: the field's name)
  EntrustProp,          // futu_entrust_prop's name
  WeaveType,            // weave_type's name
  LimitOrMarket,        // 限价单 when the value is not 0, else 市价单
  ClockTime,            // "HH:MM:SS" of a time number; "000000" empty
  Sent,                 // 已发送 for "1", else 未发送
};

struct TFieldRule {
  int tag = 0;
  std::string_view field = {};
  TShow show = TShow::Text;
  const char* pattern = nullptr;  // Number, TrimmedNumber, Difference
  std::string_view minus = {};    // Difference, IntDifference
  // Only when the answer has the field; otherwise the column has no value.
  bool ifPresent = false;
};
using TFieldRules = std::span<const TFieldRule>;
// Tables searched in order: the first rule of a column's tag is its rule, so
// a small table put first changes a few columns of a larger one.
using TRuleTables = std::initializer_list<TFieldRules>;

// What each edition reads or words its own way.
struct TFieldReading {
  std::string (*side)(std::string_view code) = nullptr;
  std::string (*openClose)(std::string_view code) = nullptr;
  // A field of the answer's current row as a number.
  double (*number)(TBizUnpacker& u, std::string_view field) = nullptr;
  long long (*integer)(TBizUnpacker& u, std::string_view field) = nullptr;
  // A contract without a price format shows its prices empty; otherwise
  // they take the format of its decimals as given.
  bool unknownPriceEmpty = false;
};

// The rule of each column of a grid, looked up once for a fill. With the
// answer given, a rule whose field must be present is dropped when the
// answer lacks it.
class TColumnRules {
 public:
  TColumnRules(const StringGrid& grid, TRuleTables tables, TBizUnpacker* answer = nullptr);
  const TFieldRule* operator[](int col) const { return rules_[static_cast<std::size_t>(col)]; }
  int size() const { return static_cast<int>(rules_.size()); }

 private:
  std::vector<const TFieldRule*> rules_;
};

// The lock-position table's difference between the editions.
struct TLockHoldFields {
  std::string_view today;  // the field of today's opened quantity
  // Without hedge types the quantities take this pattern; whole numbers when
  // null.
  const char* unhedgedPattern = nullptr;
};

// The fund grid's figures: labels in columns 0 and 2, values in 1 and 3.
struct TFundFigures {
  double preRights = 0, rights = 0, enable = 0, fetch = 0, impawn = 0;
  double drop = 0, dropFloat = 0, hold = 0, holdFloat = 0, bail = 0, frozen = 0, fare = 0;
  std::string risk, exchRisk;
};

class TGridFiller {
 public:
  TGridFiller(const TMemDB* dictionary, const TFieldReading& reading)
      : FDictionary(dictionary), reading_(reading) {}

  const TMemDB* FDictionary = nullptr;
  // Decimals of a contract's price step (-1 none).
  std::function<int(std::string_view code)> PriceDecimals;

  std::string Price(std::string_view code, double value) const;
  // A position's average open price: the contract's decimals, but never
  // fewer than two. An average lies between the ticks (two lots at 5505
  // and 5506 open at 5505.5), and rounded to the tick it would show a price
  // the trader never paid and a profit that does not add up.
  std::string OpenAveragePrice(std::string_view code, double value) const;
  std::string GetDictPrompt(std::string_view entry, std::string_view value) const;

  // A paged fill (FillPagedGrid) by the rules.
  TFillResult FillByRules(StringGrid& grid, TBizUnpacker& u, const TPagedFill& how, TRuleTables tables) const;
  // The answer's first row as the new first row (InsertTopRow by the key
  // column): every value is read before the grid changes, so an answer that
  // cannot be read adds no half row. A key already listed keeps its row: the
  // answer fills only that row's empty cells. Then the reports kept for the
  // key on this grid (KeepUnlistedReport) are laid over its row.
  TFillResult InsertRowByRules(StringGrid& grid, std::string_view keyColumn, TBizUnpacker& u,
                               TRuleTables tables);

  // A pushed report of an order the grid does not list and that the report
  // itself does not add. Reports travel on another link than the order's
  // answer and may come first: the row that answer adds takes them then, in
  // the order they came, so that an order filled or cancelled before its
  // answer never shows as still waiting (nor stays on a page of orders that
  // may be cancelled). lay applies the report to the grid it is given. The
  // latest kMaxUnlisted reports are kept.
  using TLayReport = std::function<void(StringGrid& grid)>;
  static constexpr std::size_t kMaxUnlisted = 256;
  void KeepUnlistedReport(const StringGrid& grid, std::string_view key, TLayReport lay);
  // Writes the answer's current row into a grid row.
  void WriteRow(StringGrid& grid, int row, const TColumnRules& rules, TBizUnpacker& u,
                bool clearUnruled) const;

  // The lock-position table: at most two rows, one a hedge type, the first
  // answer row's type on row 1. Tags 0 contract, 1 and 2 the buy and sell
  // quantities, 3 the hedge type, 4 and 5 today's buy and sell openings,
  // kept in hidden columns when the answer has hedge types.
  TFillResult FillLockHoldGrid(StringGrid& grid, TBizUnpacker& u, const TLockHoldFields& fields) const;

  // One row a listed text of ";"-separated fields named by layout, in list
  // order, the grid's other rows removed (an empty list leaves one empty
  // row); the selected row stays selected while it exists.
  void FillListedRows(StringGrid& grid, const std::vector<std::string>& list,
                      std::span<const std::string_view> layout, TRuleTables tables) const;

  // The fund grid's labels: the risk row's own caption, the exchange-risk
  // row by flags[2] and the fee row by flags[1].
  static void WriteFundLabels(StringGrid& grid, const std::array<std::uint8_t, 4>& flags,
                              const char* riskLabel);
  // Clears the values and writes the figures; the exchange risk and the fee
  // only beside their labels.
  static void WriteFundFigures(StringGrid& grid, const TFundFigures& f);
  // Widens the transfer list's amount column to its longest amount: a bank
  // balance of millions is read whole, not cut to its last digits.
  static void FitTransferAmounts(StringGrid& grid);

 private:
  template <class Row>
  Value Show(const TFieldRule& rule, Row& row) const;
  template <class Row>
  void Write(StringGrid& grid, int row, const TColumnRules& rules, Row& src, bool clearUnruled) const;

  // The decimals of a contract's price step (PriceDecimals); during a fill
  // by the rules each contract's are looked up once.
  int Decimals(std::string_view code) const;

  // Lays and forgets the reports kept for the key on the grid.
  void LayUnlistedReports(StringGrid& grid, std::string_view key);

  TFieldReading reading_;
  struct TUnlisted {
    const StringGrid* grid;  // compared only, never reached through
    std::string key;
    TLayReport lay;
  };
  std::deque<TUnlisted> unlisted_;
  mutable std::vector<std::pair<std::string, int>>* fillDecimals_ = nullptr;
};

}  // namespace fxdesk
