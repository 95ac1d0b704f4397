#pragma once
// The table model behind StringGrid: columns of text cells with their names,
// tags, captions, fonts and colours. Only StringGrid and its painters include
// this header; forms use StringGrid.
//
// Model rows are the grid's data rows (grid row minus the fixed rows). A cell
// write changes the text at once and marks the cell dirty; the views learn of
// dirty cells only when flushDirty() runs, which StringGrid does at most about
// fifty times a second, so a quote stream does not repaint per quote. The
// dirty rows reach the views as one span; with cell repaint on, a few rows'
// changes reach them cell by cell instead (each row's runs of changed
// columns), so that a frame paints what changed and not the rows between
// nor the rest of each row. Many rows, or a change of structure, still go
// as one span.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/GridTypes.h"

namespace platform::ui {

struct GridColumn {
  std::string name;
  int tag = 0;
  QString caption;
  int width = 64;
  bool hidden = false;
  bool checkBox = false;
  bool password = false;
  bool editable = false;  // typed into through the grid's cell editor
  CellAlign align = CellAlign::Left;
  QFont font;
  QColor fontColor;
  QFont headerFont;
  QColor headerFontColor;
  QColor color;                // background of the column's data cells
  std::vector<QString> cells;  // one per model row
};

class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int rows() const { return rows_; }
  int columns() const { return static_cast<int>(columns_.size()); }
  const GridColumn& column(int col) const { return columns_[static_cast<std::size_t>(col)]; }
  // Column properties that do not change the structure (no signal: the grid
  // refreshes its view after changing them).
  GridColumn& columnForStyle(int col) { return columns_[static_cast<std::size_t>(col)]; }

  // The text of a cell; an empty text for a cell outside the model.
  const QString& text(int col, int row) const;
  // Writes a cell; returns false when it held that text already or lies
  // outside the model. A changed cell marks its row dirty.
  bool setText(int col, int row, const QString& text);
  bool setUtf8(int col, int row, std::string_view utf8);

  // Structure, each with the model's row and column signals.
  void setColumnCount(int count, const QFont& font, const QColor& fontColor);
  void setRowCount(int count);
  void insertModelRows(int row, int count);
  void removeModelRows(int row, int count);
  // Moves one column (reset of the model: column moves are rare).
  void moveColumn(int from, int to);
  // Rows [first, first + order.size()) take the texts of the rows order
  // names, row first + i those of row order[i]: order holds each of those
  // rows once. The texts move, they are not copied; the rows that changed
  // places are marked dirty. False (and nothing moved) for an order that is
  // not such a permutation.
  bool reorderRows(int first, const std::vector<int>& order);
  void clearCells();

  bool hasDirty() const { return dirtyFirst_ <= dirtyLast_; }
  // Tells the views about every cell changed since the last flush.
  void flushDirty();

  // Cells told alone; a change in a column with one of rowTags marks its
  // whole row (cells whose looks depend on that column).
  void setCellRepaint(bool on, std::vector<int> rowTags);

  // Up to this many dirty rows are told cell by cell, more as one span.
  static constexpr int kCellFlushRows = 256;

 private:
  // A changed cell; col < 0: the whole row.
  void markDirty(int row, int col);
  void markRowsDirty(int first, int last);

  std::vector<GridColumn> columns_;
  // By column, the last text that is not ASCII written through setUtf8 and
  // its conversion: such texts (sides, states, names) repeat down a column,
  // and the cells that show one share its conversion, made once. A text
  // converts the same whichever column it was kept for.
  struct Utf8Kept {
    std::string utf8;
    QString text;
  };
  std::vector<Utf8Kept> lastUtf8_;
  int rows_ = 0;
  int dirtyFirst_ = 1;
  int dirtyLast_ = 0;
  // The dirty columns of each row in [dirtyFirst_, dirtyLast_]: bit c for
  // column c, the top bit for every column from 63 on. Unused while
  // wholeRows_ holds: then the rows are dirty in full.
  std::vector<std::uint64_t> dirtyColumns_;
  bool wholeRows_ = false;
  int dirtyRows_ = 0;  // rows with column marks
  bool cellRepaint_ = false;
  std::vector<int> rowTags_;
};

}  // namespace platform::ui
