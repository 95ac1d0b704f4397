#include "platform/ui/GridModel.h"

#include <algorithm>

namespace platform::ui {

namespace {

const QString kEmpty;

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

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
  markDirty(row);
  return true;
}

bool GridModel::setUtf8(int col, int row, std::string_view utf8) {
  if (col < 0 || col >= columns() || row < 0 || row >= rows_) return false;
  QString& cell = columns_[static_cast<std::size_t>(col)].cells[static_cast<std::size_t>(row)];
  if (!isAscii(utf8)) {
    QString converted = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (cell == converted) return false;
    cell = std::move(converted);
    markDirty(row);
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
  if (cell.isDetached() && cell.capacity() >= size) {
    cell.resize(size);
    QChar* out = cell.data();
    for (qsizetype i = 0; i < size; ++i)
      out[i] = QChar(static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]));
  } else {
    cell = QString::fromLatin1(utf8.data(), size);
  }
  markDirty(row);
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
  if (hasDirty() && dirtyLast_ >= row) {
    if (dirtyFirst_ >= row) dirtyFirst_ += count;
    dirtyLast_ += count;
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
    dirtyFirst_ = std::min(dirtyFirst_, row);
    dirtyLast_ = std::min(dirtyLast_, rows_ - 1);
  }
  endRemoveRows();
}

void GridModel::moveColumn(int from, int to) {
  const int n = columns();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  beginResetModel();
  auto first = columns_.begin();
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
  markDirty(0);
  markDirty(rows_ - 1);
}

void GridModel::markDirty(int row) {
  if (!hasDirty()) {
    dirtyFirst_ = dirtyLast_ = row;
    return;
  }
  dirtyFirst_ = std::min(dirtyFirst_, row);
  dirtyLast_ = std::max(dirtyLast_, row);
}

void GridModel::flushDirty() {
  if (!hasDirty()) return;
  const int first = std::max(dirtyFirst_, 0);
  const int last = std::min(dirtyLast_, rows_ - 1);
  dirtyFirst_ = 1;
  dirtyLast_ = 0;
  if (first > last || columns() == 0) return;
  emit dataChanged(index(first, 0), index(last, columns() - 1), {Qt::DisplayRole});
}

}  // namespace platform::ui
