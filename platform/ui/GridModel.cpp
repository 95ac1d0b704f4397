/*
 * Holds the grid's texts by column and gathers changes into one pending span of dirty rows, which
 * goes out as dataChanged when flushDirty() runs. Cell writes skip a text that is already there
 * and otherwise go through markDirty, which also keeps column bits per row while cell repaint is
 * on. Inserting and removing rows signals at once and shifts or widens the pending span, so that
 * changed rows stay inside it. Once wholeRows_ is set the bits no longer count, and the span goes
 * out as one signal.
 */
#include "platform/ui/GridModel.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace platform::ui {

namespace {

// text() returns a reference, so a cell outside the model needs an object that outlives the call.
const QString kEmpty;

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no child rows, so a valid parent, which is a cell, has none.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns(); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return text(index.column(), index.row());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns()) return {};
  if (role == Qt::DisplayRole) return column(section).caption;
  if (role == Qt::FontRole) return column(section).headerFont;
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return index.column() < columns() && column(index.column()).editable ? flags | Qt::ItemIsEditable : flags;
}

const QString& GridModel::text(int col, int row) const {
  if (col < 0 || col >= columns() || row < 0 || row >= rows_) return kEmpty;
  return column(col).cells[static_cast<std::size_t>(row)];
}

bool GridModel::setText(int col, int row, const QString& text) {
  if (col < 0 || col >= columns() || row < 0 || row >= rows_) return false;
  QString& cell = columns_[static_cast<std::size_t>(col)].cells[static_cast<std::size_t>(row)];
  if (cell == text) return false;
  cell = text;
  markDirty(row, col);
  return true;
}

bool GridModel::setUtf8(int col, int row, std::string_view utf8) {
  if (col < 0 || col >= columns() || row < 0 || row >= rows_) return false;
  QString& cell = columns_[static_cast<std::size_t>(col)].cells[static_cast<std::size_t>(row)];
  if (!isAscii(utf8)) {
    if (lastUtf8_.size() <= static_cast<std::size_t>(col)) lastUtf8_.resize(columns_.size());
    Utf8Kept& kept = lastUtf8_[static_cast<std::size_t>(col)];
    // On a repeat of the column's last text no conversion runs, and the assignment below shares
    // the kept QString's buffer instead of copying the characters.
    if (utf8 != kept.utf8) {
      kept.text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
      kept.utf8.assign(utf8);
    }
    if (cell == kept.text) return false;
    cell = kept.text;
    markDirty(row, col);
    return true;
  }
  // Quote texts are ASCII: compare and rewrite them in the cell's own buffer,
  // so a stream of quotes allocates nothing once the cells hold a text.
  const auto size = static_cast<qsizetype>(utf8.size());
  if (cell.size() == size) {
    const QChar* old = cell.constData();
    qsizetype i = 0;
    while (i < size && old[i].unicode() == static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)])) ++i;
    if (i == size) return false;
  }
  // A buffer shared with another QString would be copied on the first write, so only an unshared
  // one with enough room is reused; otherwise a new string is built.
  if (cell.isDetached() && cell.capacity() >= size) {
    cell.resize(size);
    QChar* out = cell.data();
    for (qsizetype i = 0; i < size; ++i)
      out[i] = QChar(static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]));
  } else {
    cell = QString::fromLatin1(utf8.data(), size);
  }
  markDirty(row, col);
  return true;
}

void GridModel::setColumnCount(int count, const QFont& font, const QColor& fontColor) {
  count = std::max(count, 0);
  const int old = columns();
  if (count == old) return;
  if (count > old) {
    beginInsertColumns(QModelIndex(), old, count - 1);
    for (int c = old; c < count; ++c) {
      GridColumn column;
      column.font = font;
      column.headerFont = font;
      column.fontColor = fontColor;
      column.headerFontColor = fontColor;
      // Every column must hold exactly rows_ cells, since text() and the writers check the row
      // against rows_ alone.
      column.cells.resize(static_cast<std::size_t>(rows_));
      columns_.push_back(std::move(column));
    }
    endInsertColumns();
  } else {
    beginRemoveColumns(QModelIndex(), count, old - 1);
    columns_.resize(static_cast<std::size_t>(count));
    endRemoveColumns();
  }
}

void GridModel::setRowCount(int count) {
  count = std::max(count, 0);
  if (count > rows_) insertModelRows(rows_, count - rows_);
  if (count < rows_) removeModelRows(count, rows_ - count);
}

void GridModel::insertModelRows(int row, int count) {
  row = std::clamp(row, 0, rows_);
  if (count <= 0) return;
  beginInsertRows(QModelIndex(), row, row + count - 1);
  for (GridColumn& column : columns_)
    column.cells.insert(column.cells.begin() + row, std::size_t(count), QString());
  rows_ += count;
  // Dirty rows from the insertion point on move down with their texts: with rows 3 to 7 dirty,
  // inserting 2 at row 5 gives 3 to 9, while a span wholly above stays as it is.
  if (hasDirty() && dirtyLast_ >= row) {
    if (dirtyFirst_ >= row) dirtyFirst_ += count;
    dirtyLast_ += count;
    wholeRows_ = true;  // the rows' column marks no longer line up
  }
  endInsertRows();
}

void GridModel::removeModelRows(int row, int count) {
  if (row < 0 || row >= rows_ || count <= 0) return;
  count = std::min(count, rows_ - row);
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  for (GridColumn& column : columns_) {
    column.cells.erase(column.cells.begin() + row, column.cells.begin() + row + count);
  }
  rows_ -= count;
  // Rows that moved up keep being dirty; the span may cover a few more rows
  // than changed, which only repaints them.
  if (hasDirty()) {
    // With rows 6 to 8 of 10 dirty, removing 2 at row 2 gives 2 to 7, which covers the changed
    // rows at their new places 4 to 6.
    dirtyFirst_ = std::min(dirtyFirst_, row);
    dirtyLast_ = std::min(dirtyLast_, rows_ - 1);
    wholeRows_ = true;
  }
  endRemoveRows();
}

void GridModel::moveColumn(int from, int to) {
  const int n = columns();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  beginResetModel();
  auto first = columns_.begin();
  // The columns between shift by one towards the gap: in A B C D, moving 0 to 2 gives B C A D, and
  // moving 3 to 1 gives A D B C.
  if (from < to) {
    std::rotate(first + from, first + from + 1, first + to + 1);
  } else {
    std::rotate(first + to, first + from, first + from + 1);
  }
  endResetModel();
}

void GridModel::clearCells() {
  for (GridColumn& column : columns_) {
    for (QString& cell : column.cells) cell.clear();
  }
  if (rows_ == 0) return;
  markRowsDirty(0, rows_ - 1);
}

bool GridModel::reorderRows(int first, const std::vector<int>& order) {
  const auto n = static_cast<int>(order.size());
  if (first < 0 || n > rows_ - first) return false;
  std::vector<bool> taken(order.size(), false);
  int firstMoved = n, lastMoved = -1;
  for (int i = 0; i < n; ++i) {
    const int from = order[static_cast<std::size_t>(i)] - first;
    // In-range sources without a repeat, as many as there are rows, make a permutation. The check
    // finishes before any text moves, so a refused order leaves the cells intact.
    if (from < 0 || from >= n || taken[static_cast<std::size_t>(from)]) return false;
    taken[static_cast<std::size_t>(from)] = true;
    if (from != i) {
      firstMoved = std::min(firstMoved, i);
      lastMoved = i;
    }
  }
  if (lastMoved < 0) return true;
  // Two passes through a scratch list, because writing straight into the cells would overwrite
  // texts that later rows still need. Rows outside firstMoved to lastMoved keep their place, so
  // the sources of the moved span all lie within it.
  std::vector<QString> moved(order.size());
  for (GridColumn& column : columns_) {
    auto& cells = column.cells;
    for (int i = firstMoved; i <= lastMoved; ++i)
      moved[static_cast<std::size_t>(i)] =
          std::move(cells[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]);
    for (int i = firstMoved; i <= lastMoved; ++i)
      cells[static_cast<std::size_t>(first + i)] = std::move(moved[static_cast<std::size_t>(i)]);
  }
  markRowsDirty(first + firstMoved, first + lastMoved);
  return true;
}

void GridModel::markRowsDirty(int first, int last) {
  if (!hasDirty()) {
    dirtyFirst_ = first;
    dirtyLast_ = last;
  } else {
    dirtyFirst_ = std::min(dirtyFirst_, first);
    dirtyLast_ = std::max(dirtyLast_, last);
  }
  wholeRows_ = true;
}

void GridModel::markDirty(int row, int col) {
  // The first mark after a flush starts a new span and a new row count; later ones only widen the
  // span.
  if (!hasDirty()) {
    dirtyFirst_ = dirtyLast_ = row;
    wholeRows_ = false;
    dirtyRows_ = 0;
  } else {
    dirtyFirst_ = std::min(dirtyFirst_, row);
    dirtyLast_ = std::max(dirtyLast_, row);
  }
  if (wholeRows_) return;
  if (!cellRepaint_) {
    wholeRows_ = true;
    return;
  }
  if (dirtyColumns_.size() < static_cast<std::size_t>(rows_))
    dirtyColumns_.resize(static_cast<std::size_t>(rows_));
  std::uint64_t& bits = dirtyColumns_[static_cast<std::size_t>(row)];
  // A row counts once, at its first bit. The 257th row switches to one span for all, and
  // flushDirty() then clears the bits left behind.
  if (bits == 0 && ++dirtyRows_ > kCellFlushRows) {
    wholeRows_ = true;
    return;
  }
  const bool wholeRow = std::find(rowTags_.begin(), rowTags_.end(), column(col).tag) != rowTags_.end();
  // Columns from 63 on share the top bit: a change in column 70 sets bit 63.
  bits |= wholeRow ? ~std::uint64_t{0} : std::uint64_t{1} << std::min(col, 63);
}

void GridModel::setCellRepaint(bool on, std::vector<int> rowTags) {
  cellRepaint_ = on;
  rowTags_ = std::move(rowTags);
  if (hasDirty()) wholeRows_ = true;  // marks made under the old rule
}

void GridModel::flushDirty() {
  if (!hasDirty()) return;
  const int first = std::max(dirtyFirst_, 0);
  const int last = std::min(dirtyLast_, rows_ - 1);
  const bool whole = wholeRows_;
  // First past last is the empty state that hasDirty() tests. It is set before any signal goes
  // out, so a write made by a slot starts a new span.
  dirtyFirst_ = 1;
  dirtyLast_ = 0;
  wholeRows_ = false;
  if (first > last || columns() == 0) {
    std::fill(dirtyColumns_.begin(), dirtyColumns_.end(), 0);
    return;
  }
  if (whole) {
    std::fill(dirtyColumns_.begin(), dirtyColumns_.end(), 0);
    emit dataChanged(index(first, 0), index(last, columns() - 1), {Qt::DisplayRole});
    return;
  }
  // Each row's runs of changed columns; the top bit runs to the last column.
  const int lastColumn = columns() - 1;
  for (int row = first; row <= last && static_cast<std::size_t>(row) < dirtyColumns_.size(); ++row) {
    std::uint64_t bits = std::exchange(dirtyColumns_[static_cast<std::size_t>(row)], 0);
    // One signal per run: bits for columns 1, 2 and 5 give 1 to 2, then 5 to 5.
    while (bits != 0) {
      const int from = std::countr_zero(bits);
      const int run = std::countr_one(bits >> from);
      const int to = from + run - 1 >= 63 ? lastColumn : from + run - 1;
      // Columns may have been removed since they were marked, so runs past the last column are
      // dropped or cut.
      if (from <= lastColumn)
        emit dataChanged(index(row, from), index(row, std::min(to, lastColumn)), {Qt::DisplayRole});
      // A run that reaches the top bit leaves nothing above it; treating it apart also avoids a
      // shift by 64, which is undefined, when all bits are set.
      bits = run >= 64 - from ? 0 : bits & ~(((std::uint64_t{1} << run) - 1) << from);
    }
  }
}

}  // namespace platform::ui
