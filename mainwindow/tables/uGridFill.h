#pragma once
// The fill procedure the trade grids of both editions share: an answer's rows
// written into a grid by the columns' tags, page by page. Each grid carries
// its paging state itself: Hint, the position string of the last answer row
// written, and Tag, non-zero when the next answer is a following page to
// append. The rules that say what a tag shows are each grid's own. Main
// thread only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tradelink/answers/uAnswerRows.h"

class TBizUnpacker;

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

using platform::ui::StringGrid;

// The paging state kept on the grid.
std::string GridHint(const StringGrid& grid);
void SetGridHint(StringGrid& grid, std::string_view hint);
int GridTag(const StringGrid& grid);
void SetGridTag(StringGrid& grid, int tag);

// A column's value; none when the column gets none (see WriteTagValues).
using Value = std::optional<std::string>;

// Data rows of a grid (rows under the header).
int DataRows(const StringGrid& grid);

// What a row of a trade grid stands for: the texts of the grid's key
// columns, by the grid's name (an order's number; a fill's number with its
// order, contract, side and price; a position's contract, side, hedge type,
// exchange and trading code; a serial number …), trimmed. Empty when the
// grid has no key columns or the row shows none of them (the empty row of
// an empty table).
std::vector<std::string> RowKey(const StringGrid& grid, int row);

// The selected row, kept by what it stands for while the grid's rows are
// written, inserted, removed or put in another order: a refill, a page, a
// new row on top, a row a report takes away. Restore selects the row with
// the same key wherever it went. When the key is gone, no row is selected
// (StringGrid::selectNoRow) until the trader picks one: what arrives by
// itself never puts the selection on another order, fill or position, which
// the next key would act on. A grid without key columns, or a selection on
// a row without a key (the empty row of an empty table), keeps the row
// number, the last row when fewer are left; no selection stays none.
class TKeptSelection {
 public:
  explicit TKeptSelection(const StringGrid& grid);
  void Restore(StringGrid& grid) const;
  int Row() const { return row_; }
  const std::vector<std::string>& Key() const { return key_; }

 private:
  int row_;
  bool none_;
  std::vector<std::string> key_;
};

// The rows the trader sees, kept in place while a list is filled again or
// a page comes: the highlighted row keeps its place on the screen when it
// was in view; otherwise a list shown from its top stays at its top, and
// one scrolled down keeps its top row. Rows are known by their keys.
class TViewAnchor {
 public:
  explicit TViewAnchor(const StringGrid& grid);
  void Restore(StringGrid& grid) const;

 private:
  bool atTop_;
  std::vector<std::string> topKey_;
  std::vector<std::string> selectedKey_;
  int selectedOffset_ = -1;  // its place under the top row; -1 out of view
};
// Reduces the grid to one empty data row.
void ResetRows(StringGrid& grid);
// Selects the row again when it still exists.
void RestoreRow(StringGrid& grid, int row);
// Writes one row by the columns' tags from a list of tags and their values.
// A column whose tag has no value is emptied when clearUnruled is set (no
// earlier row's text stays behind) and left as it is otherwise.
using TagValues = std::initializer_list<std::pair<int, Value>>;
void WriteTagValues(StringGrid& grid, int row, TagValues values, bool clearUnruled);
// Writes one grid row.
using RowWriter = std::function<void(int row)>;
// A new first row: row 1 is reused while the named column's cell is empty
// (or the grid has no such column), otherwise an empty row is inserted above
// it; writeRow(1) then writes it. Repaints are held back meanwhile, and the
// selection stays on the row it was on (TKeptSelection).
void InsertTopRow(StringGrid& grid, std::string_view keyColumn, const RowWriter& writeRow);
// The first data row whose cell in the named column reads key; -1 when none
// or the grid has no such column.
int FindRow(const StringGrid& grid, std::string_view column, std::string_view key);
// A new first row keyed by the named column (InsertTopRow), written by the
// columns' tags, unless a data row lists the key already or the grid has no
// such column; true when added.
bool AddTopRowUnlessListed(StringGrid& grid, std::string_view keyColumn, std::string_view key,
                           TagValues values, bool clearUnruled);

// What fails a fill: a field read as a number that the answer lacks or that
// holds no number. The message names the field.
class TFillError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The current row's field as a number, or TFillError.
double FieldNumber(TBizUnpacker& u, std::string_view name);

// How a paged table is filled.
struct TPagedFill {
  // The field whose value becomes the hint after each row; empty: none.
  std::string_view hintField = "position_str";
  bool trimHint = true;
  bool clearUnruled = true;  // see WriteTagValues
  // When replacing (tag 0): the grid is first cleared down to one row.
  bool resetFirst = false;
  // The answer's rows are written from its last to its first.
  bool lastRowFirst = false;
  // An answer row for which this is true takes no grid row; it only moves
  // the hint.
  std::function<bool(TBizUnpacker&)> skipRow;
  // When named: the grid's rows, those listed and those of the answer, are
  // listed by the whole number in this column, the highest first, whatever
  // order the answer comes in (see ListNewestFirst).
  std::string_view newestFirstBy = {};
};

// Lists the data rows by the whole number in the named column, the highest
// first; rows without a number follow in their order. Order numbers grow
// with time, so the newest order is on top, where a new order's row goes
// (InsertTopRow), whether the back end pages from its oldest orders or from
// its newest: one order from top to bottom, and a click finds the order it
// was aimed at. appendedFrom: only the rows from there on (0: all).
void ListNewestFirst(StringGrid& grid, std::string_view column, int appendedFrom = 0);

// For a grid out of sight that gathers the pages of a list shown later as a
// whole, ordered then (ShowWholeList): a page appended to it is not put in
// order with the rows before it (TPagedFill::newestFirstBy), and no row is
// selected in it, so that a page costs the rows it brings and not the
// rows gathered so far.
void ListWhenShown(StringGrid& grid);

// How a fill ended: complete, or stopped at a row (the rows before it stay).
struct TFillResult {
  bool complete = true;
  int rowsWritten = 0;
  std::string error;  // why it stopped (UTF-8)
};

// The shared procedure: repaints held back and the selection kept by its
// row's key (TKeptSelection); with the grid's tag set the rows are appended
// after the last row, otherwise written from row 1 and the rows the answer
// did not fill removed (an empty answer leaves one empty row). A row of an
// appended page that the grid lists already (an order put on top when it
// was placed, before the page that holds it came) goes again: the listed
// row stays. A grid listed newest first (TPagedFill::newestFirstBy) is put
// in that order as a whole, page and all, and the rows in view stay where
// they were (TViewAnchor). When the trader's Down on the last row asked the
// page (TPageWalk::WalkOn) and the selection is still on that row, it walks
// on to the row now shown below it, as Down moves to the next row; while
// the trader's own sort orders the view, it stays on its row. The tag is 0
// afterwards, whatever happened.
// writeRow writes the answer's current row into a grid row.
TFillResult FillPagedGrid(StringGrid& grid, TBizUnpacker& u, const TPagedFill& how,
                          const RowWriter& writeRow);
// The hint a whole fill of the answer (FillPagedGrid) leaves: its last
// row's hint field; empty when it has no rows or no hint field is read.
// Leaves the reader on its first row.
std::string AnswerHint(TBizUnpacker& u, const TPagedFill& how);

// Why the next page of a grid is asked: the trader's Down or Page Down on
// its last row, after which the selection walks on into the page; or a
// click on that row or a reload of the pages, after which it stays.
enum class TPageWalk : std::uint8_t { Stay, WalkOn };

// The next page of a paged grid (Down on its last row): with a hint and the
// rate check agreeing, ask(hint) sends the query; when it did, the hint is
// cleared and the tag set so that the answer is appended. True when asked.
bool RequestGridPage(StringGrid& grid, const std::function<bool()>& checkFrequency,
                     const std::function<bool(const std::string& hint)>& ask,
                     TPageWalk walk = TPageWalk::Stay);
// For an owner that asks a grid's pages itself: the page asked now comes
// for the trader's Down on the selected row (see FillPagedGrid).
void MarkPageWalk(StringGrid& grid);

}  // namespace fxdesk
