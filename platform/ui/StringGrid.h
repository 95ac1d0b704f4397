#pragma once
// The string grid every form uses: text cells addressed as cell(col, row),
// where row 0 is the fixed header row (when the grid has one) and data rows
// start right under it; row and column counts include the header row.
//
// Columns carry a name, a tag and a caption and are found by any of them, so
// users may move and hide columns freely. A width of 0 makes a column a hidden
// store: it keeps its cells but cannot be seen or widened by the user. Fonts,
// colours and alignment are per column; a hook may recolour the text of single
// cells when they are painted. Check-box columns hold "Y" or "N"; password
// columns keep their text and show one asterisk per character.
// An empty table keeps one blank data row below its fixed rows; that row is
// drawn neither selected nor with a check box, and a click does not tick it.
//
// Writes change the cell at once; the view is told of the first change after a
// quiet spell at the next turn of the event loop, and of a stream of changes at
// most once per kRepaintIntervalMs (below sixty times a second), so quotes may
// arrive at any rate. An UpdateBatch holds even that back until it ends, and a
// batch that adds or removes rows repaints once.
//
// Sorting happens in the view only: cell(), setCell() and every event keep the
// grid's own row numbers, whatever order the rows are shown in.
//
// Editable columns take typed text: a click on one of their cells, F2 or a
// typed character opens an editor over the cell; Enter, Tab or leaving the
// editor writes the text and emits cellEdited, Esc drops it.
//
// Events carry (row, col), like the forms' handlers. Main thread only.

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/GridTypes.h"

class QTableView;
class QPainter;
class QRect;

namespace platform::ui {

class GridModel;

struct ColumnSpec {
  std::string name;
  int tag = 0;
  std::string caption;  // UTF-8; shown in the header row
  int width = 64;       // 0: hidden store
  CellAlign align = CellAlign::Left;
  bool checkBox = false;
  bool password = false;  // shown as asterisks
  bool editable = false;  // the user may type into its cells
};

class StringGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRepaintIntervalMs = 17;
  static constexpr std::string_view kChecked = "Y";
  static constexpr std::string_view kUnchecked = "N";

  // fixedRows: 1 for a grid with a header row, 0 for one without.
  explicit StringGrid(QWidget* parent = nullptr, int fixedRows = 1);
  ~StringGrid() override;

  // --- shape ---------------------------------------------------------------
  int fixedRows() const { return fixedRows_; }
  int colCount() const;
  void setColCount(int count);
  // Rows including the header row; never fewer than fixedRows() + 1.
  int rowCount() const;
  void setRowCount(int count);
  // Inserts empty rows before row (a data row; rowCount() appends).
  void insertRows(int row, int count = 1);
  // Removes data rows; the grid keeps at least one data row.
  void removeRows(int row, int count = 1);
  // Empties every data cell; rows and the header stay.
  void clearCells();

  // --- columns ---------------------------------------------------------------
  // Replaces all columns, their cells and looks (colCount() becomes
  // specs.size(); the rows stay, empty).
  void setColumns(const std::vector<ColumnSpec>& specs);
  // -1 when no column matches. Names ignore letter case; captions are exact.
  int columnByName(std::string_view name) const;
  int columnByTag(int tag) const;
  int columnByCaption(std::string_view caption) const;

  std::string columnName(int col) const;
  void setColumnName(int col, std::string_view name);
  int columnTag(int col) const;
  void setColumnTag(int col, int tag);
  std::string columnCaption(int col) const;
  void setColumnCaption(int col, std::string_view caption);

  // The column's width; 0 for a hidden store. Hiding keeps the width.
  int colWidth(int col) const;
  void setColWidth(int col, int width);
  bool isColumnHidden(int col) const;
  void setColumnHidden(int col, bool hidden);
  // Shown: a width above 0 and not hidden.
  bool isColumnShown(int col) const;

  // Moves a column to position to; the columns between shift by one. Emits
  // columnMoved, as a move by the user does.
  void moveColumn(int from, int to);

  CellAlign columnAlign(int col) const;
  void setColumnAlign(int col, CellAlign align);
  bool isCheckColumn(int col) const;
  void setCheckColumn(int col, bool checkBox);
  bool isPasswordColumn(int col) const;
  void setPasswordColumn(int col, bool password);
  bool isColumnEditable(int col) const;
  void setColumnEditable(int col, bool editable);

  QFont columnFont(int col) const;
  QColor columnFontColor(int col) const;
  void setColumnFont(int col, const QFont& font, const QColor& color);
  QFont columnHeaderFont(int col) const;
  QColor columnHeaderFontColor(int col) const;
  void setColumnHeaderFont(int col, const QFont& font, const QColor& color);
  // Background of the column's data cells; invalid: the grid colour.
  QColor columnColor(int col) const;
  void setColumnColor(int col, const QColor& color);

  // --- looks of the whole grid ---------------------------------------------
  QColor gridColor() const { return gridColor_; }
  void setGridColor(const QColor& color);
  QColor headerColor() const { return headerColor_; }
  void setHeaderColor(const QColor& color);
  QColor selectionColor() const { return selectionColor_; }
  void setSelectionColor(const QColor& color);
  // Text colour of the selected row; invalid keeps each cell's own colour.
  QColor selectionTextColor() const { return selectionTextColor_; }
  void setSelectionTextColor(const QColor& color);
  QColor gridLineColor() const { return gridLineColor_; }
  void setGridLineColor(const QColor& color);
  int headerRowHeight() const { return headerRowHeight_; }
  void setHeaderRowHeight(int height);
  int dataRowHeight() const { return dataRowHeight_; }
  void setDataRowHeight(int height);

  // Called while a data cell is painted with the column's font colour; may
  // change it. It reads cells through cellText() and must not write any.
  using CellColorHook = std::function<void(int row, int col, QColor& color)>;
  void setCellColorHook(CellColorHook hook);
  // The colour a data cell's text is painted in when not selected: the
  // column's font colour as the hook leaves it.
  QColor cellFontColor(int col, int row) const;

  // Called while a data cell is painted, after its background and before its
  // text, with the cell's rectangle; returns true when it drew the text
  // itself (the grid then draws none). It must not write cells.
  using CellPaintHook = std::function<bool(QPainter& painter, const QRect& rect, int row, int col)>;
  void setCellPaintHook(CellPaintHook hook);

  // A frame repaints the cells whose text changed, not their whole rows:
  // for grids whose cells look as their own text says (hooks included),
  // but for the columns with the tags given, whose change repaints the
  // whole row. Off by default: a change repaints the rows it touched.
  void setRepaintChangedCellsOnly(bool on, std::vector<int> rowTags = {});

  // --- cells ------------------------------------------------------------------
  // Out-of-range cells read as empty and ignore writes. Row 0 of a grid with
  // a header row is the header: writing it sets the caption.
  std::string cell(int col, int row) const;
  void setCell(int col, int row, std::string_view utf8);
  // The stored text itself, for painters and hooks (no copy).
  const QString& cellText(int col, int row) const;
  void setCellText(int col, int row, const QString& text);
  // Rows [first, first + rows.size()) take the texts of the data rows named
  // in rows, row first + i those of rows[i], every one of them once: a sort
  // of those rows, which moves the texts instead of copying them. False (and
  // nothing moved) when rows is not such an order or takes in a fixed row.
  bool reorderRows(int first, const std::vector<int>& rows);
  bool isChecked(int col, int row) const;  // the cell holds "Y"
  void setChecked(int col, int row, bool checked);

  // --- selection and scrolling -------------------------------------------------
  // The selected row (whole rows are selected). It stays the same number
  // when the grid is refilled; fewer rows move it to the last row.
  // After selectNoRow it reads fixedRows() - 1 (no data row) until a row is
  // selected again: by setRow, a click or a key.
  int row() const { return noRow_ ? fixedRows_ - 1 : row_; }
  void setRow(int row);
  void selectNoRow();
  bool hasSelectedRow() const { return !noRow_; }
  // The first data row shown whole at the top and how many data rows fit
  // whole.
  int topRow() const;
  void setTopRow(int row);
  int visibleRowCount() const;
  // The rows the trader sees at least a part of: the first (also when the
  // top edge cuts it) and how many, down to the one the bottom edge cuts.
  int firstRowInView() const;
  int rowsInView() const;

  // --- sorting ------------------------------------------------------------------
  // Numbers compare as numbers, other texts as texts; the header shows the
  // indicator. With sortOnHeaderClick a header click sorts by that column,
  // a second click reverses the order.
  void sortByColumn(int col, bool ascending = true);
  void clearSort();
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_; }
  void setSortOnHeaderClick(bool on) { sortOnHeaderClick_ = on; }
  // A typed character moves the current row to the next row that starts
  // with it (on by default); off, such keys leave the current row alone.
  void setTypeAheadSearch(bool on) { typeAheadSearch_ = on; }
  // Where a row is shown (the data row at that screen position counted like
  // rows) and which row is shown at a position.
  int displayPosition(int row) const;
  int rowAtDisplay(int position) const;

  // --- update batches ------------------------------------------------------------
  class UpdateBatch {
   public:
    explicit UpdateBatch(StringGrid& grid);
    ~UpdateBatch();
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

   private:
    StringGrid& grid_;
  };
  bool isUpdating() const { return updating_ > 0; }
  // Cells were written that the view has not been told about yet.
  bool hasPendingRepaint() const;

  // The table view that shows the cells. It is made when the grid first
  // shows, or when asked for here: a grid on a page not opened yet has none.
  QTableView* view() const;
  // The view when it has been made, else nullptr (to compare with, without
  // making it).
  QTableView* viewIfMade() const;
  // Runs `use` on the view: now when it has been made, else as soon as it is.
  void withView(std::function<void(QTableView&)> use);
  // What the view adds to the width of its columns: its frame on both sides
  // and the room of the vertical scroll bar. A grid without a view yet
  // answers from the style, as its view will have it, without making one.
  int widthAroundColumns() const;

  // --- the cell editor ------------------------------------------------------------
  // The cell being edited as (row, col); (-1, -1) when no editor is open.
  std::pair<int, int> editingCell() const;
  // Writes what the open editor holds into its cell and closes it (with
  // cellEdited); nothing when no editor is open. Forms call it before they
  // read cells the user may be typing into.
  void commitEdit();

 signals:
  void cellClicked(int row, int col);  // row 0 for the header of a grid with one
  void cellDoubleClicked(int row, int col);
  void cellRightClicked(int row, int col);
  void checkClicked(int row, int col, bool checked);
  void cellEdited(int row, int col);  // the editor wrote the cell
  void rowChanged(int row);           // the user moved the selection (mouse or keys)
  void columnMoved(int from, int to);
  void topRowChanged(int topRow);
  // The area that shows the rows changed its size (also as the grid first
  // shows): other rows may be in view.
  void viewResized();

 protected:
  // Makes the view that shows the cells, if there is none yet.
  void showEvent(QShowEvent* event) override;

 private:
  friend class GridPainter;
  friend class GridHeader;
  friend class GridView;

  void ensureView();
  void beginUpdate();
  void endUpdate();
  void structureChanging();
  void structureChanged(bool columnsChanged = false);
  void scheduleFlush();
  void flush();
  void applyColumnWidth(int col);
  void syncColumns();
  void restoreSelection();
  void refreshView();
  void userMovedSection(int logical, int oldVisual, int newVisual);
  void onClicked(int displayRow, int col);
  void onHeaderClicked(int col);
  // The blank row of an empty table (model row).
  bool isPlaceholderRow(int modelRow) const;
  bool validColumn(int col) const;
  int modelRow(int row) const { return row - fixedRows_; }

  struct Parts;
  std::unique_ptr<Parts> d_;
  GridModel* model_ = nullptr;
  int fixedRows_ = 1;
  int row_ = 1;
  bool noRow_ = false;
  int updating_ = 0;
  bool viewFrozen_ = false;
  bool restructuring_ = false;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  bool sortOnHeaderClick_ = false;
  bool typeAheadSearch_ = true;
  QColor gridColor_;
  QColor headerColor_;
  QColor selectionColor_;
  QColor selectionTextColor_;
  QColor gridLineColor_;
  int headerRowHeight_ = 24;
  int dataRowHeight_ = 24;
  CellColorHook colorHook_;
  CellPaintHook paintHook_;
};

}  // namespace platform::ui
