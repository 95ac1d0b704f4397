#include "mainwindow/tables/uGridFill.h"

#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

namespace {

constexpr char kHintProperty[] = "Hint";
constexpr char kTagProperty[] = "Tag";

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
  const int keyCol = grid.columnByName(keyColumn);
  if (keyCol >= 0 && !grid.cell(keyCol, 1).empty()) grid.insertRows(1, 1);
  writeRow(1);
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

TFillResult FillPagedGrid(StringGrid& grid, TBizUnpacker& u, const TPagedFill& how,
                          const RowWriter& writeRow) {
  TFillResult result;
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  const bool append = GridTag(grid) != 0;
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
      if (!how.hintField.empty()) {
        const std::string_view pos = u.FieldByName(how.hintField)->AsText();
        hint = how.trimHint ? platform::trimBlanks(pos) : std::string(pos);
      }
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
  if (!how.newestFirstBy.empty()) ListNewestFirst(grid, how.newestFirstBy, append ? start : 0);
  RestoreRow(grid, selected);
  SetGridTag(grid, 0);
  return result;
}

namespace {

std::optional<std::int32_t> RowKey(const StringGrid& grid, int col, int row) {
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
  for (int row = from; row < to; ++row) order.push_back({RowKey(grid, col, row), row});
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
  const int first = grid.fixedRows();
  const int end = grid.rowCount();
  if (col < 0 || end - first < 2) return;
  StringGrid::UpdateBatch batch(grid);
  if (appendedFrom <= first || appendedFrom >= end) {
    SortRows(grid, col, first, end);
    return;
  }
  // An earlier fill listed the rows above the page in order already; the
  // page is sorted by itself, then goes where its orders belong. A back end
  // answers in pages of older or of newer orders, so the page goes below or
  // above the others as one block; anything else is sorted as a whole.
  SortRows(grid, col, appendedFrom, end);
  const auto newestOld = RowKey(grid, col, first), oldestOld = RowKey(grid, col, appendedFrom - 1);
  const auto newestNew = RowKey(grid, col, appendedFrom), oldestNew = RowKey(grid, col, end - 1);
  if (!newestOld || !oldestOld || !newestNew || !oldestNew) {
    SortRows(grid, col, first, end);
  } else if (*newestNew < *oldestOld) {
    // Older orders: below, where they are.
  } else if (*oldestNew > *newestOld) {
    // Newer orders: the page moves to the top.
    const int count = end - appendedFrom;
    std::vector<std::vector<QString>> texts(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < grid.colCount(); ++c)
        texts[static_cast<std::size_t>(i)].push_back(grid.cellText(c, appendedFrom + i));
    grid.insertRows(first, count);
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < grid.colCount(); ++c)
        grid.setCellText(c, first + i, texts[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]);
    grid.removeRows(appendedFrom + count, count);
  } else {
    SortRows(grid, col, first, end);
  }
}

bool RequestGridPage(StringGrid& grid, const std::function<bool()>& checkFrequency,
                     const std::function<bool(const std::string& hint)>& ask) {
  const std::string hint = GridHint(grid);
  if (hint.empty() || !checkFrequency()) return false;
  if (!ask(hint)) return false;
  SetGridHint(grid, "");
  SetGridTag(grid, 10);
  return true;
}

}  // namespace fxdesk
