#include "mainwindow/tables/uGridFill.h"

#include <QSet>
#include <QTableView>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

namespace {

constexpr char kHintProperty[] = "Hint";
constexpr char kTagProperty[] = "Tag";
// The selected row's key when the trader's Down asked the next page.
constexpr char kPageWalkProperty[] = "PageWalkFrom";
// Set on a grid out of sight whose rows are listed when it is shown.
constexpr char kListedWhenShownProperty[] = "ListedWhenShown";

// The key columns of the trade grids, by grid name; a name a grid lacks is
// passed over (the editions name a few columns differently).
constexpr std::string_view kOrderKey[] = {"EntrustNo"};
constexpr std::string_view kFillKey[] = {"RealNo",    "EntrustNo", "ContractCode",
                                         "EntrustBS", "EntrustKP", "RealPrice"};
constexpr std::string_view kHoldKey[] = {"ContractCode", "EntrustBS", "HedgeType", "ExchType", "FutuAccount"};
constexpr std::string_view kSerialKey[] = {"SerialNo"};
constexpr std::string_view kTransferKey[] = {"SerialNo", "TransTime"};
constexpr std::string_view kPreOrderKey[] = {"PreEntrustNo"};
constexpr std::string_view kHisOrderKey[] = {"InitDate", "EntrustDate", "EntrustNo"};
constexpr std::string_view kHisFillKey[] = {"InitDate", "RealDate", "RealNo"};

constexpr std::pair<std::string_view, std::span<const std::string_view>> kGridKeys[] = {
    {"AdvGridEntrust", kOrderKey},        {"AdvGridQueryEntrust", kOrderKey},
    {"AdvGridQueryBusin", kFillKey},      {"AdvGridQueryBusinF", kFillKey},
    {"AdvGridEntrustBusin", kFillKey},    {"AdvGridQueryHold", kHoldKey},
    {"AdvGridQueryHoldF", kHoldKey},      {"AdvGridQueryCurrent", kSerialKey},
    {"AdvGridPreService", kSerialKey},    {"AdvGridBankReq", kTransferKey},
    {"AdvGridPreEntrust", kPreOrderKey},  {"AdvGridQueryHisEntrust", kHisOrderKey},
    {"AdvGridQueryHisBusin", kHisFillKey}};

std::vector<int> KeyColumns(const StringGrid& grid) {
  std::vector<int> cols;
  const QString name = grid.objectName();
  for (const auto& [gridName, columns] : kGridKeys) {
    if (name != QLatin1String(gridName.data(), static_cast<qsizetype>(gridName.size()))) continue;
    for (std::string_view column : columns)
      if (const int col = grid.columnByName(column); col >= 0) cols.push_back(col);
    break;
  }
  return cols;
}

std::vector<std::string> KeyOf(const StringGrid& grid, const std::vector<int>& cols, int row) {
  std::vector<std::string> key;
  if (cols.empty() || row < grid.fixedRows() || row >= grid.rowCount()) return key;
  bool any = false;
  for (int col : cols) {
    key.push_back(platform::trimBlanks(grid.cell(col, row)));
    any = any || !key.back().empty();
  }
  if (!any) key.clear();
  return key;
}

int FindKeyed(const StringGrid& grid, const std::vector<int>& cols, const std::vector<std::string>& key) {
  if (key.empty()) return -1;
  for (int row = grid.fixedRows(); row < grid.rowCount(); ++row)
    if (KeyOf(grid, cols, row) == key) return row;
  return -1;
}

// One text of a key, for sets and the walk mark; a row without a key by its
// number.
std::string KeyText(const std::vector<std::string>& key, int row) {
  if (key.empty()) return "#" + std::to_string(row);
  std::string text;
  for (const std::string& part : key) text.append(part).push_back('\x1f');
  return text;
}

// The text of a cell without leading and trailing blanks (as trimView),
// unchanged and uncopied when it has none.
QString TrimmedCell(const StringGrid& grid, int col, int row) {
  const QString& text = grid.cellText(col, row);
  qsizetype first = 0;
  qsizetype end = text.size();
  while (first < end && text[first].unicode() <= u' ') ++first;
  while (end > first && text[end - 1].unicode() <= u' ') --end;
  return first == 0 && end == text.size() ? text : text.sliced(first, end - first);
}

// KeyText of a row's key, read from the cells as they are stored (no text
// conversion a row): empty when the row has no key.
QString StoredKeyText(const StringGrid& grid, const std::vector<int>& cols, int row) {
  if (cols.size() == 1) return TrimmedCell(grid, cols.front(), row);
  QString text;
  bool any = false;
  for (int col : cols) {
    const QString part = TrimmedCell(grid, col, row);
    any = any || !part.isEmpty();
    text.append(part).append(QChar(u'\x1f'));
  }
  return any ? text : QString();
}

// The keys a grid out of sight lists (ListWhenShown), gathered page by page
// so that a page is looked for among them and not among the rows read
// again. They hold while the rows are as the last page left them: rows put
// on top or taken away meanwhile change the count or the first or the last
// row, and the keys are then read again.
class TListedKeys : public QObject {
 public:
  explicit TListedKeys(StringGrid& grid) : QObject(&grid) { setObjectName(kName); }
  static TListedKeys* Of(StringGrid& grid) {
    return static_cast<TListedKeys*>(grid.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
  }

  bool Holds(const StringGrid& grid, const std::vector<int>& cols, int rows) const {
    return valid_ && rows == rows_ && StoredKeyText(grid, cols, grid.fixedRows()) == first_ &&
           StoredKeyText(grid, cols, rows - 1) == last_;
  }
  void Forget() {
    valid_ = false;
    keys_.clear();
  }
  void Read(const StringGrid& grid, const std::vector<int>& cols, int from, int to) {
    for (int row = from; row < to; ++row)
      if (QString key = StoredKeyText(grid, cols, row); !key.isEmpty()) keys_.insert(std::move(key));
  }
  void Seal(const StringGrid& grid, const std::vector<int>& cols) {
    valid_ = true;
    rows_ = grid.rowCount();
    first_ = StoredKeyText(grid, cols, grid.fixedRows());
    last_ = StoredKeyText(grid, cols, rows_ - 1);
  }
  const QSet<QString>& Keys() const { return keys_; }

 private:
  QSet<QString> keys_;
  bool valid_ = false;
  int rows_ = 0;
  QString first_;
  QString last_;
  static constexpr char kName[] = "ListedKeys";
};

// Rows of the page appended from `from` whose key a row above lists already.
// The page's keys are looked for among the rows above, which are read once
// and kept nowhere: a page costs the rows listed so far no more than a read.
// A grid out of sight keeps the keys it lists (TListedKeys): a page costs
// its own rows.
void DropListedAgain(StringGrid& grid, int from) {
  const std::vector<int> cols = KeyColumns(grid);
  if (cols.empty() || from <= grid.fixedRows() || from >= grid.rowCount()) return;
  TListedKeys* kept = TListedKeys::Of(grid);
  if (kept != nullptr && !kept->Holds(grid, cols, from)) {
    kept->Forget();
    kept->Read(grid, cols, grid.fixedRows(), from);
  }
  QSet<QString> page;
  page.reserve(grid.rowCount() - from);
  for (int row = from; row < grid.rowCount(); ++row)
    if (QString key = StoredKeyText(grid, cols, row); !key.isEmpty()) page.insert(std::move(key));
  QSet<QString> listed;
  if (kept != nullptr) {
    for (const QString& key : page)
      if (kept->Keys().contains(key)) listed.insert(key);
  } else {
    for (int row = grid.fixedRows(); row < from && listed.size() < page.size(); ++row)
      if (const QString key = StoredKeyText(grid, cols, row); !key.isEmpty() && page.contains(key))
        listed.insert(key);
  }
  if (!listed.isEmpty()) {
    for (int row = grid.rowCount() - 1; row >= from; --row)
      if (const QString key = StoredKeyText(grid, cols, row); !key.isEmpty() && listed.contains(key))
        grid.removeRows(row, 1);
  }
  if (kept != nullptr) {
    kept->Read(grid, cols, from, grid.rowCount());
    kept->Seal(grid, cols);
  }
}

// Removes the data rows [first, first + count) and keeps at least one.
void RemoveRange(StringGrid& grid, int first, int count) {
  if (count > 0) grid.removeRows(first, count);
}

void ClearRow(StringGrid& grid, int row) {
  for (int col = 0; col < grid.colCount(); ++col) grid.setCell(col, row, "");
}

}  // namespace

std::string GridHint(const StringGrid& grid) { return grid.property(kHintProperty).toString().toStdString(); }
void SetGridHint(StringGrid& grid, std::string_view hint) {
  grid.setProperty(kHintProperty, QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size())));
}
int GridTag(const StringGrid& grid) { return grid.property(kTagProperty).toInt(); }
void SetGridTag(StringGrid& grid, int tag) { grid.setProperty(kTagProperty, tag); }

int DataRows(const StringGrid& grid) { return grid.rowCount() - grid.fixedRows(); }

std::vector<std::string> RowKey(const StringGrid& grid, int row) {
  return KeyOf(grid, KeyColumns(grid), row);
}

TKeptSelection::TKeptSelection(const StringGrid& grid)
    : row_(grid.row()), none_(!grid.hasSelectedRow()), key_(RowKey(grid, grid.row())) {}

void TKeptSelection::Restore(StringGrid& grid) const {
  if (none_) {
    grid.selectNoRow();
    return;
  }
  if (!key_.empty()) {
    const std::vector<int> cols = KeyColumns(grid);
    // Mostly the row is where it was, or one row away (a row put on top or
    // taken away above it).
    int row = -1;
    for (int near : {row_, row_ + 1, row_ - 1})
      if (row < 0 && KeyOf(grid, cols, near) == key_) row = near;
    if (row < 0) row = FindKeyed(grid, cols, key_);
    if (row > 0)
      grid.setRow(row);
    else
      grid.selectNoRow();
    return;
  }
  RestoreRow(grid, row_);
}

namespace {

// Whole data rows the view has room for.
int RowsFit(const StringGrid& grid) {
  return std::max(1, grid.view()->viewport()->height() / std::max(1, grid.dataRowHeight()));
}

}  // namespace

TViewAnchor::TViewAnchor(const StringGrid& grid) {
  const int top = grid.topRow();
  atTop_ = top <= grid.fixedRows();
  topKey_ = RowKey(grid, grid.rowAtDisplay(top));
  if (grid.hasSelectedRow()) {
    selectedKey_ = RowKey(grid, grid.row());
    const int offset = grid.displayPosition(grid.row()) - top;
    if (!selectedKey_.empty() && offset >= 0 && offset < RowsFit(grid)) selectedOffset_ = offset;
  }
}

void TViewAnchor::Restore(StringGrid& grid) const {
  const std::vector<int> cols = KeyColumns(grid);
  const int fixed = grid.fixedRows();
  const int selected = selectedOffset_ >= 0 ? FindKeyed(grid, cols, selectedKey_) : -1;
  const int shownAt = selected > 0 ? grid.displayPosition(selected) : -1;
  if (atTop_ && (shownAt < 0 || shownAt - fixed < RowsFit(grid))) {
    grid.setTopRow(fixed);
  } else if (shownAt >= 0) {
    grid.setTopRow(std::max(fixed, shownAt - selectedOffset_));
  } else if (const int top = FindKeyed(grid, cols, topKey_); top > 0) {
    grid.setTopRow(grid.displayPosition(top));
  }
}

void ResetRows(StringGrid& grid) {
  if (DataRows(grid) > 1) grid.removeRows(2, DataRows(grid) - 1);
  ClearRow(grid, 1);
}

void RestoreRow(StringGrid& grid, int row) {
  if (row >= 1 && row < grid.rowCount()) grid.setRow(row);
}

void WriteTagValues(StringGrid& grid, int row, TagValues values, bool clearUnruled) {
  for (int col = 0; col < grid.colCount(); ++col) {
    const int tag = grid.columnTag(col);
    const auto it =
        std::find_if(values.begin(), values.end(), [tag](const auto& v) { return v.first == tag; });
    if (it != values.end() && it->second)
      grid.setCell(col, row, *it->second);
    else if (clearUnruled)
      grid.setCell(col, row, "");
  }
}

void InsertTopRow(StringGrid& grid, std::string_view keyColumn, const RowWriter& writeRow) {
  StringGrid::UpdateBatch batch(grid);
  const TKeptSelection kept(grid);
  const int keyCol = grid.columnByName(keyColumn);
  if (keyCol >= 0 && !grid.cell(keyCol, 1).empty()) grid.insertRows(1, 1);
  writeRow(1);
  kept.Restore(grid);
}

int FindRow(const StringGrid& grid, std::string_view column, std::string_view key) {
  const int col = grid.columnByName(column);
  if (col < 0) return -1;
  const QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (int row = grid.fixedRows(); row < grid.rowCount(); ++row)
    if (grid.cellText(col, row) == text) return row;
  return -1;
}

bool AddTopRowUnlessListed(StringGrid& grid, std::string_view keyColumn, std::string_view key,
                           TagValues values, bool clearUnruled) {
  if (grid.columnByName(keyColumn) < 0 || FindRow(grid, keyColumn, key) >= 0) return false;
  InsertTopRow(grid, keyColumn, [&](int row) { WriteTagValues(grid, row, values, clearUnruled); });
  return true;
}

double FieldNumber(TBizUnpacker& u, std::string_view name) {
  if (!u.FieldExists(name)) throw TFillError("应答缺少字段 " + std::string(name));
  const TBizField* f = u.FieldByName(name);
  const auto kind = f->GetKind();
  if (kind == TBizValue::Kind::Int || kind == TBizValue::Kind::Double || f->IsEmptyOrNull())
    return f->AsFloat();
  const auto n = ParseNumber(f->AsText());
  if (!n) throw TFillError("字段 " + std::string(name) + " 不是数字：" + std::string(f->AsText()));
  return *n;
}

namespace {

// The page position the answer's current row carries (how.hintField).
std::string RowHint(TBizUnpacker& u, const TPagedFill& how) {
  const std::string_view pos = u.FieldByName(how.hintField)->AsText();
  return how.trimHint ? platform::trimBlanks(pos) : std::string(pos);
}

TFillResult FillPagedRows(StringGrid& grid, TBizUnpacker& u, const TPagedFill& how,
                          const RowWriter& writeRow) {
  TFillResult result;
  StringGrid::UpdateBatch batch(grid);
  const TKeptSelection selection(grid);
  const bool append = GridTag(grid) != 0;
  const QString walkFrom = grid.property(kPageWalkProperty).toString();
  grid.setProperty(kPageWalkProperty, QVariant());
  int start = 1;
  int kept = 0;
  // The hint is the position of the last row read; set once, not per row.
  std::optional<std::string> hint;
  try {
    const int rows = AnswerRows(u);
    kept = rows;
    if (how.skipRow) {
      kept = 0;
      u.First();
      for (int n = 0; n < rows && !u.IsEOF(); ++n, u.Next())
        if (!how.skipRow(u)) ++kept;
    }
    if (append) {
      start = grid.rowCount();
      if (kept > 0) grid.insertRows(start, kept);
    } else {
      if (how.resetFirst) ResetRows(grid);
      if (rows <= 0) SetGridHint(grid, "");
      grid.setRowCount(grid.fixedRows() + std::max(kept, 1));
      if (kept == 0) ClearRow(grid, 1);
    }
    u.First();
    for (int n = 0; n < rows && !u.IsEOF(); ++n, u.Next()) {
      if (!how.skipRow || !how.skipRow(u)) {
        const int row = how.lastRowFirst ? start + kept - 1 - result.rowsWritten : start + result.rowsWritten;
        writeRow(row);
        ++result.rowsWritten;
      }
      if (!how.hintField.empty()) hint = RowHint(u, how);
    }
    if (hint) SetGridHint(grid, *hint);
  } catch (const std::exception& e) {
    if (hint) SetGridHint(grid, *hint);
    result.complete = false;
    result.error = e.what();
    // The rows written stay; rows made for the answer's rest go again.
    const int unwritten = std::max(kept - result.rowsWritten, 0);
    const int firstUnwritten = how.lastRowFirst ? start : start + result.rowsWritten;
    if (append) {
      RemoveRange(grid, firstUnwritten, unwritten);
    } else if (result.rowsWritten == 0) {
      ResetRows(grid);
    } else {
      RemoveRange(grid, firstUnwritten, unwritten);
    }
  }
  if (append)
    DropListedAgain(grid, start);
  else if (TListedKeys* listed = TListedKeys::Of(grid))
    listed->Forget();
  if (!how.newestFirstBy.empty() && !grid.property(kListedWhenShownProperty).toBool())
    ListNewestFirst(grid, how.newestFirstBy);
  const bool walkOn = append && !walkFrom.isEmpty() && grid.rowCount() > start && grid.sortColumn() < 0 &&
                      walkFrom.toStdString() == KeyText(selection.Key(), selection.Row());
  selection.Restore(grid);
  if (walkOn && grid.hasSelectedRow()) {
    // Down moves on to the row below the one it was pressed on.
    const int below = grid.rowAtDisplay(grid.displayPosition(grid.row()) + 1);
    if (below > 0) grid.setRow(below);
  }
  SetGridTag(grid, 0);
  return result;
}

}  // namespace

std::string AnswerHint(TBizUnpacker& u, const TPagedFill& how) {
  std::string hint;
  if (!how.hintField.empty() && AnswerRows(u) > 0) {
    u.Last();
    hint = RowHint(u, how);
  }
  u.First();
  return hint;
}

TFillResult FillPagedGrid(StringGrid& grid, TBizUnpacker& u, const TPagedFill& how,
                          const RowWriter& writeRow) {
  // A grid out of sight shows no rows to keep in place: its list is put in
  // view when shown (ShowWholeList).
  if (how.newestFirstBy.empty() || grid.property(kListedWhenShownProperty).toBool())
    return FillPagedRows(grid, u, how, writeRow);
  const TViewAnchor anchor(grid);
  TFillResult result = FillPagedRows(grid, u, how, writeRow);
  anchor.Restore(grid);
  return result;
}

namespace {

std::optional<std::int32_t> NumberAt(const StringGrid& grid, int col, int row) {
  // An order number's text is short and ASCII: read from the cell as stored,
  // with no conversion of a text a row.
  const QString& text = grid.cellText(col, row);
  std::array<char, 32> ascii;
  if (text.size() < static_cast<qsizetype>(ascii.size())) {
    std::size_t n = 0;
    for (const QChar c : text) {
      if (c.unicode() >= 0x80) break;
      ascii[n++] = static_cast<char>(c.unicode());
    }
    if (n == static_cast<std::size_t>(text.size()))
      return platform::parseInt32(platform::trimView(std::string_view(ascii.data(), n)));
  }
  return platform::parseInt32(platform::trimView(grid.cell(col, row)));
}

// Sorts the rows [from, to) by their keys, the highest first, rows without
// one last in their order; the texts move to their rows, uncopied.
void SortRows(StringGrid& grid, int col, int from, int to) {
  struct TRow {
    std::optional<std::int32_t> key;
    int at;
  };
  std::vector<TRow> order;
  for (int row = from; row < to; ++row) order.push_back({NumberAt(grid, col, row), row});
  std::stable_sort(order.begin(), order.end(), [](const TRow& a, const TRow& b) {
    if (a.key && b.key) return *a.key > *b.key;
    return a.key.has_value() && !b.key.has_value();
  });
  std::vector<int> rows;
  rows.reserve(order.size());
  for (const TRow& r : order) rows.push_back(r.at);
  grid.reorderRows(from, rows);
}

}  // namespace

void ListNewestFirst(StringGrid& grid, std::string_view column, int appendedFrom) {
  const int col = grid.columnByName(column);
  const int first = std::max(grid.fixedRows(), appendedFrom);
  const int end = grid.rowCount();
  if (col < 0 || end - first < 2) return;
  StringGrid::UpdateBatch batch(grid);
  SortRows(grid, col, first, end);
}

bool RequestGridPage(StringGrid& grid, const std::function<bool()>& checkFrequency,
                     const std::function<bool(const std::string& hint)>& ask, TPageWalk walk) {
  const std::string hint = GridHint(grid);
  if (hint.empty() || !checkFrequency()) return false;
  if (!ask(hint)) return false;
  SetGridHint(grid, "");
  SetGridTag(grid, 10);
  if (walk == TPageWalk::WalkOn)
    MarkPageWalk(grid);
  else
    grid.setProperty(kPageWalkProperty, QVariant());
  return true;
}

void ListWhenShown(StringGrid& grid) {
  grid.setProperty(kListedWhenShownProperty, true);
  if (TListedKeys* kept = TListedKeys::Of(grid))
    kept->Forget();
  else
    new TListedKeys(grid);
  grid.selectNoRow();
}

void MarkPageWalk(StringGrid& grid) {
  const TKeptSelection from(grid);
  grid.setProperty(kPageWalkProperty, QString::fromStdString(KeyText(from.Key(), from.Row())));
}

}  // namespace fxdesk
