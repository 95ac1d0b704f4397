#include "mainwindow/tables/uGridFill.h"

#include <QVariant>
#include <algorithm>
#include <exception>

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

void WriteTaggedRow(StringGrid& grid, int row, const TagRule& rule, bool clearUnruled) {
  for (int col = 0; col < grid.colCount(); ++col) {
    Value v = rule(grid.columnTag(col));
    if (v)
      grid.setCell(col, row, *v);
    else if (clearUnruled)
      grid.setCell(col, row, "");
  }
}

void InsertTopRow(StringGrid& grid, std::string_view keyColumn, const TagRule& rule) {
  StringGrid::UpdateBatch batch(grid);
  try {
    const int keyCol = grid.columnByName(keyColumn);
    if (keyCol >= 0 && !grid.cell(keyCol, 1).empty()) grid.insertRows(1, 1);
    WriteTaggedRow(grid, 1, rule, true);
    grid.setRow(1);
  } catch (const std::exception&) {
  }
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

TFillResult FillPagedGrid(StringGrid& grid, TBizUnpacker& u, const TPagedFill& how, const TagRule& rule) {
  TFillResult result;
  StringGrid::UpdateBatch batch(grid);
  const int selected = grid.row();
  const bool append = GridTag(grid) != 0;
  int start = 1;
  int kept = 0;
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
        WriteTaggedRow(grid, row, rule, how.clearUnruled);
        ++result.rowsWritten;
      }
      if (!how.hintField.empty()) {
        const std::string_view pos = u.FieldByName(how.hintField)->AsText();
        SetGridHint(grid, how.trimHint ? platform::trimBlanks(pos) : std::string(pos));
      }
    }
  } catch (const std::exception& e) {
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
  RestoreRow(grid, selected);
  SetGridTag(grid, 0);
  return result;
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
