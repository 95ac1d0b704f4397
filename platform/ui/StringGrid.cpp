#include "platform/ui/StringGrid.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/core/TextUtil.h"
#include "platform/ui/GridModel.h"

namespace platform::ui {

namespace {

Qt::Alignment toQt(CellAlign align) {
  switch (align) {
    case CellAlign::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlign::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case CellAlign::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Orders the shown rows: two numbers by value, a number before a text, two
// texts by their characters.
class GridProxy : public QSortFilterProxyModel {
 public:
  GridProxy(GridModel& model, QObject* parent) : QSortFilterProxyModel(parent), model_(model) {}

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const QString& a = model_.text(left.column(), left.row());
    const QString& b = model_.text(right.column(), right.row());
    bool numberA = false;
    bool numberB = false;
    const double x = a.toDouble(&numberA);
    const double y = b.toDouble(&numberB);
    if (numberA && numberB) return x < y;
    if (numberA != numberB) return numberA;
    return QString::compare(a, b) < 0;
  }

 private:
  GridModel& model_;
};

}  // namespace

// Paints the data cells straight from the model: no item roles, no copies.
class GridPainter : public QAbstractItemDelegate {
 public:
  GridPainter(StringGrid& grid, QSortFilterProxyModel& proxy, GridModel& model, QObject* parent)
      : QAbstractItemDelegate(parent), grid_(grid), proxy_(proxy), model_(model) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QModelIndex source = proxy_.mapToSource(index);
    if (!source.isValid()) return;
    const int col = source.column();
    const int row = source.row();
    const GridColumn& column = model_.column(col);
    const bool placeholder = grid_.isPlaceholderRow(row);
    const bool selected = option.state.testFlag(QStyle::State_Selected) && !placeholder;
    const QRect& r = option.rect;
    painter->fillRect(r, selected                 ? grid_.selectionColor_
                         : column.color.isValid() ? column.color
                                                  : grid_.gridColor_);
    painter->setPen(grid_.gridLineColor_);
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    const QString& text = model_.text(col, row);
    if (column.checkBox) {
      if (placeholder) return;
      paintCheck(painter, r, text == QLatin1String(StringGrid::kChecked.data(), 1));
      return;
    }
    if (grid_.paintHook_ && grid_.paintHook_(*painter, r, row + grid_.fixedRows_, col)) return;
    if (text.isEmpty()) return;
    QColor color = grid_.cellFontColor(col, row + grid_.fixedRows_);
    if (selected && grid_.selectionTextColor_.isValid()) color = grid_.selectionTextColor_;
    painter->setFont(column.font);
    painter->setPen(color);
    painter->drawText(r.adjusted(3, 0, -3, -1), static_cast<int>(toQt(column.align)) | Qt::TextSingleLine,
                      column.password ? QString(text.size(), QLatin1Char('*')) : text);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {64, grid_.dataRowHeight_};
  }

  // --- the cell editor: a line edit over the cell in the column's font.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    const QModelIndex source = proxy_.mapToSource(index);
    if (!source.isValid()) return nullptr;
    const GridColumn& column = model_.column(source.column());
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(column.font);
    editor->setAlignment(toQt(column.align));
    editing_ = editor;
    editingRow_ = source.row() + grid_.fixedRows_;
    editingCol_ = source.column();
    return editor;
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (editor == editing_) {
      editing_ = nullptr;
      editingRow_ = editingCol_ = -1;
    }
    QAbstractItemDelegate::destroyEditor(editor, index);
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const QModelIndex source = proxy_.mapToSource(index);
    if (edit == nullptr || !source.isValid() || edit->isModified()) return;  // keeps what is typed
    edit->setText(model_.text(source.column(), source.row()));
    edit->selectAll();
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const QModelIndex source = proxy_.mapToSource(index);
    if (edit == nullptr || !source.isValid()) return;
    const int row = source.row() + grid_.fixedRows_;
    grid_.setCellText(source.column(), row, edit->text());
    emit grid_.cellEdited(row, source.column());
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
  }

  // Writes the open editor's text and closes it.
  void finishEditing() {
    if (QWidget* editor = editing_) {
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
  std::pair<int, int> editingCell() const {
    return editing_ ? std::make_pair(editingRow_, editingCol_) : std::make_pair(-1, -1);
  }

 protected:
  // Enter and Tab write the text, Esc drops it; leaving the editor writes it.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor == nullptr || editor != editing_) return QAbstractItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::ShortcutOverride) {
      // Esc and Enter belong to the editor, not to the window's short-cuts.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return true;
      }
    } else if (event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
          finishEditing();
          return true;
        case Qt::Key_Escape:
          emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
          return true;
        default:
          break;
      }
    } else if (event->type() == QEvent::FocusOut && !editor->isAncestorOf(QApplication::focusWidget())) {
      finishEditing();
    }
    return QAbstractItemDelegate::eventFilter(object, event);
  }

 private:
  void paintCheck(QPainter* painter, const QRect& cell, bool checked) const {
    QStyleOptionButton box;
    const int side = std::min({13, cell.width() - 2, cell.height() - 2});
    if (side <= 0) return;
    box.rect = QRect(cell.x() + (cell.width() - side) / 2, cell.y() + (cell.height() - side) / 2, side, side);
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, grid_.view());
  }

  StringGrid& grid_;
  QSortFilterProxyModel& proxy_;
  GridModel& model_;
  mutable QPointer<QWidget> editing_;
  mutable int editingRow_ = -1;
  mutable int editingCol_ = -1;
};

// The fixed header row: each column's caption in its own header font and
// colour on the header colour, with the sort indicator.
class GridHeader : public QHeaderView {
 public:
  GridHeader(StringGrid& grid, GridModel& model, QWidget* parent)
      : QHeaderView(Qt::Horizontal, parent), grid_(grid), model_(model) {}

  // The header row has the grid's own height; its width is the widest
  // column's. Neither depends on the captions' text, so no caption is
  // measured here: the table view asks this at every change of its columns,
  // and QHeaderView's own hint lays out the text of every caption each time.
  QSize sizeHint() const override {
    int widest = 0;
    for (int c = 0; c < model_.columns(); ++c) {
      const GridColumn& column = model_.column(c);
      if (!column.hidden) widest = std::max(widest, column.width);
    }
    return {widest, grid_.headerRowHeight_};
  }

  void applyHeight() {
    setFixedHeight(grid_.headerRowHeight_);
    emit geometriesChanged();
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!rect.isValid() || logicalIndex < 0 || logicalIndex >= model_.columns()) return;
    const GridColumn& column = model_.column(logicalIndex);
    painter->fillRect(rect, grid_.headerColor_);
    painter->setPen(grid_.gridLineColor_);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    QRect textRect = rect.adjusted(3, 0, -3, -1);
    painter->setFont(column.headerFont);
    painter->setPen(column.headerFontColor);
    if (grid_.sortColumn_ == logicalIndex) {
      const int mid = rect.center().y();
      const int x = rect.right() - 10;
      QPolygon arrow;
      if (grid_.sortAscending_) {
        arrow << QPoint(x, mid + 2) << QPoint(x + 6, mid + 2) << QPoint(x + 3, mid - 2);
      } else {
        arrow << QPoint(x, mid - 2) << QPoint(x + 6, mid - 2) << QPoint(x + 3, mid + 2);
      }
      painter->setBrush(column.headerFontColor);
      painter->drawPolygon(arrow);
      textRect.setRight(textRect.right() - 10);
    }
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, column.caption);
  }

 private:
  StringGrid& grid_;
  GridModel& model_;
};

// The table view of a grid: its type-ahead search only while the grid
// allows it; a change of the visible area's size is told.
class GridView : public QTableView {
 public:
  GridView(StringGrid& grid, QWidget* parent) : QTableView(parent), grid_(grid) {}
  // The view that goes with the focus loses it as it is destroyed: the
  // watchers its owners installed on it (their own children) hear nothing
  // of that, since those owners may already be gone.
  ~GridView() override {
    for (QObject* child : children()) removeEventFilter(child);
  }

  void keyboardSearch(const QString& search) override {
    if (grid_.typeAheadSearch_) QTableView::keyboardSearch(search);
  }

 protected:
  // The focus alone picks no row of a grid that has none selected (the view
  // would make its first row current when it first takes the focus).
  void focusInEvent(QFocusEvent* event) override {
    if (!grid_.noRow_) {
      QTableView::focusInEvent(event);
      return;
    }
    const bool was = grid_.restructuring_;
    grid_.restructuring_ = true;
    QTableView::focusInEvent(event);
    grid_.restructuring_ = was;
    grid_.restoreSelection();
  }

  bool viewportEvent(QEvent* event) override {
    const bool handled = QTableView::viewportEvent(event);
    // Also the first one, sent as the grid first shows.
    if (event->type() == QEvent::Resize) emit grid_.viewResized();
    return handled;
  }

 private:
  StringGrid& grid_;
};

struct StringGrid::Parts {
  QTableView* view = nullptr;
  GridPainter* painter = nullptr;
  GridProxy* proxy = nullptr;
  GridHeader* header = nullptr;
  QTimer flushTimer;
  QElapsedTimer sinceFlush;  // since the view was last told; invalid: never
  bool movingSection = false;
  // setRow came before the view: the view scrolls to the row when made.
  bool scrollToRow = false;
  // What waits for the view to be made (withView).
  std::vector<std::function<void(QTableView&)>> viewUsers;
};

StringGrid::StringGrid(QWidget* parent, int fixedRows)
    : QWidget(parent),
      d_(std::make_unique<Parts>()),
      fixedRows_(fixedRows > 0 ? 1 : 0),
      row_(fixedRows_),
      gridColor_(Qt::white),
      headerColor_(0xF0, 0xF0, 0xF0),
      selectionColor_(0x00, 0x00, 0x80),
      selectionTextColor_(Qt::white),
      gridLineColor_(0xC0, 0xC0, 0xC0) {
  model_ = new GridModel(this);
  d_->proxy = new GridProxy(*model_, this);
  d_->proxy->setSourceModel(model_);
  d_->proxy->setDynamicSortFilter(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  d_->flushTimer.setSingleShot(true);
  d_->flushTimer.setTimerType(Qt::PreciseTimer);
  connect(&d_->flushTimer, &QTimer::timeout, this, &StringGrid::flush);

  setColCount(5);
  setRowCount(fixedRows_ + 1);
}

StringGrid::~StringGrid() {
  // The view goes before the models it shows, so no signal of theirs
  // reaches a half-destroyed grid.
  delete d_->view;
  delete d_->proxy;
  delete model_;
}

// The table view that shows the cells is made when the grid first shows, or
// earlier when something asks for it: a grid on a page nobody opened costs
// its cells only. Everything the view shows is kept here and in the model
// (columns, colours, heights, the selected row), so the view made later
// shows the same as one made with the grid.
QTableView* StringGrid::view() const {
  const_cast<StringGrid*>(this)->ensureView();
  return d_->view;
}

QTableView* StringGrid::viewIfMade() const { return d_->view; }

void StringGrid::withView(std::function<void(QTableView&)> use) {
  if (!use) return;
  if (d_->view != nullptr)
    use(*d_->view);
  else
    d_->viewUsers.push_back(std::move(use));
}

int StringGrid::widthAroundColumns() const {
  if (const QTableView* view = d_->view)
    return 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
  const QStyle* look = style();
  // A table view's own frame: a sunken styled panel, one pixel wide.
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.frameShape = QFrame::StyledPanel;
  frame.state |= QStyle::State_Sunken;
  frame.lineWidth = 1;
  frame.midLineWidth = 0;
  const QRect inside = look->subElementRect(QStyle::SE_ShapedFrameContents, &frame, this);
  const int frameWidth =
      std::max(std::max(inside.left() - frame.rect.left(), frame.rect.right() - inside.right()),
               std::max(inside.top() - frame.rect.top(), frame.rect.bottom() - inside.bottom()));
  // A vertical scroll bar's size hint.
  QStyleOptionSlider bar;
  bar.initFrom(this);
  bar.orientation = Qt::Vertical;
  const int extent = look->pixelMetric(QStyle::PM_ScrollBarExtent, &bar, this);
  const int sliderMin = look->pixelMetric(QStyle::PM_ScrollBarSliderMin, &bar, this);
  const QSize hint =
      look->sizeFromContents(QStyle::CT_ScrollBar, &bar, QSize(extent, 2 * extent + sliderMin), this);
  return 2 * frameWidth + hint.width();
}

void StringGrid::showEvent(QShowEvent* event) {
  ensureView();
  QWidget::showEvent(event);
}

void StringGrid::ensureView() {
  if (d_->view != nullptr) return;
  QTableView* view = d_->view = new GridView(*this, this);
  d_->header = new GridHeader(*this, *model_, view);
  view->setHorizontalHeader(d_->header);
  view->setModel(d_->proxy);
  d_->painter = new GridPainter(*this, *d_->proxy, *model_, view);
  view->setItemDelegate(d_->painter);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  // Only editable columns' cells take these (and a click, see onClicked).
  view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  view->setShowGrid(false);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setTabKeyNavigation(false);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  view->verticalHeader()->hide();
  view->verticalHeader()->setMinimumSectionSize(1);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

  GridHeader* header = d_->header;
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setMinimumSectionSize(8);
  header->setStretchLastSection(false);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  header->setVisible(fixedRows_ > 0);

  layout()->addWidget(view);
  // The view takes the grid's place in the window's focus chain, as it had
  // when it was made with the grid.
  QWidget::setTabOrder(this, view);
  setFocusProxy(view);

  connect(view, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { onClicked(index.row(), index.column()); });
  connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    const QModelIndex source = d_->proxy->mapToSource(index);
    if (source.isValid()) emit cellDoubleClicked(source.row() + fixedRows_, source.column());
  });
  connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex source = d_->proxy->mapToSource(d_->view->indexAt(pos));
    if (source.isValid()) emit cellRightClicked(source.row() + fixedRows_, source.column());
  });
  connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const int col = d_->header->logicalIndexAt(pos);
    if (col >= 0) emit cellRightClicked(0, col);
  });
  connect(header, &QHeaderView::sectionClicked, this, &StringGrid::onHeaderClicked);
  connect(header, &QHeaderView::sectionMoved, this, &StringGrid::userMovedSection);
  connect(header, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    if (size > 0 && validColumn(col)) model_->columnForStyle(col).width = size;
  });
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { emit topRowChanged(value + fixedRows_); });
  connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (restructuring_ || !current.isValid()) return;
            const int row = d_->proxy->mapToSource(current).row() + fixedRows_;
            if (row == row_ && !noRow_) return;
            row_ = row;
            noRow_ = false;
            emit rowChanged(row);
          });

  setGridColor(gridColor_);
  setDataRowHeight(dataRowHeight_);
  d_->header->applyHeight();
  syncColumns();
  if (viewFrozen_) view->viewport()->setUpdatesEnabled(false);
  restoreSelection();
  // The view fills the grid (the layout has no margins) from its first
  // paint on, not only once the layout next runs.
  view->setGeometry(rect());
  if (!isVisible()) {
    // A hidden widget keeps its resize for when it shows: the view lays
    // out its rows, header and scroll bars now, so that what is measured of
    // it before it shows (the window's first size) is what it will show.
    QResizeEvent resized(view->size(), QSize());
    QCoreApplication::sendEvent(view, &resized);
  }
  view->show();
  if (d_->scrollToRow && !noRow_) {
    const QModelIndex shown = d_->proxy->mapFromSource(model_->index(modelRow(row_), 0));
    if (shown.isValid()) view->scrollTo(shown);
  }
  d_->scrollToRow = false;
  // Focus given to the grid before it had a view goes to the view.
  if (hasFocus() || window()->focusWidget() == this) view->setFocus();
  for (auto& use : std::exchange(d_->viewUsers, {})) use(*view);
}

// --- shape ---------------------------------------------------------------

int StringGrid::colCount() const { return model_->columns(); }

void StringGrid::setColCount(int count) {
  structureChanging();
  model_->setColumnCount(count, font(), QColor(Qt::black));
  structureChanged(true);
}

int StringGrid::rowCount() const { return model_->rows() + fixedRows_; }

void StringGrid::setRowCount(int count) {
  structureChanging();
  model_->setRowCount(std::max(count, fixedRows_ + 1) - fixedRows_);
  structureChanged();
}

void StringGrid::insertRows(int row, int count) {
  if (row < fixedRows_ || row > rowCount() || count <= 0) return;
  structureChanging();
  model_->insertModelRows(modelRow(row), count);
  structureChanged();
}

void StringGrid::removeRows(int row, int count) {
  if (row < fixedRows_ || row >= rowCount() || count <= 0) return;
  structureChanging();
  model_->removeModelRows(modelRow(row), count);
  if (model_->rows() == 0) model_->insertModelRows(0, 1);
  structureChanged();
}

void StringGrid::clearCells() {
  model_->clearCells();
  scheduleFlush();
}

// --- columns ---------------------------------------------------------------

bool StringGrid::validColumn(int col) const { return col >= 0 && col < model_->columns(); }

void StringGrid::setColumns(const std::vector<ColumnSpec>& specs) {
  structureChanging();
  sortColumn_ = -1;
  d_->proxy->sort(-1);
  model_->setColumnCount(0, font(), QColor(Qt::black));
  model_->setColumnCount(static_cast<int>(specs.size()), font(), QColor(Qt::black));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    GridColumn& column = model_->columnForStyle(static_cast<int>(i));
    column.name = specs[i].name;
    column.tag = specs[i].tag;
    column.caption = fromUtf8(specs[i].caption);
    column.width = std::max(specs[i].width, 0);
    column.align = specs[i].align;
    column.checkBox = specs[i].checkBox;
    column.password = specs[i].password;
    column.editable = specs[i].editable;
  }
  structureChanged(true);
}

int StringGrid::columnByName(std::string_view name) const {
  for (int c = 0; c < model_->columns(); ++c) {
    if (equalsNoCase(model_->column(c).name, name)) return c;
  }
  return -1;
}

int StringGrid::columnByTag(int tag) const {
  for (int c = 0; c < model_->columns(); ++c) {
    if (model_->column(c).tag == tag) return c;
  }
  return -1;
}

int StringGrid::columnByCaption(std::string_view caption) const {
  const QString wanted = fromUtf8(caption);
  for (int c = 0; c < model_->columns(); ++c) {
    if (model_->column(c).caption == wanted) return c;
  }
  return -1;
}

std::string StringGrid::columnName(int col) const {
  return validColumn(col) ? model_->column(col).name : std::string();
}

void StringGrid::setColumnName(int col, std::string_view name) {
  if (validColumn(col)) model_->columnForStyle(col).name = std::string(name);
}

int StringGrid::columnTag(int col) const { return validColumn(col) ? model_->column(col).tag : 0; }

void StringGrid::setColumnTag(int col, int tag) {
  if (validColumn(col)) model_->columnForStyle(col).tag = tag;
}

std::string StringGrid::columnCaption(int col) const {
  return validColumn(col) ? model_->column(col).caption.toStdString() : std::string();
}

void StringGrid::setColumnCaption(int col, std::string_view caption) {
  if (!validColumn(col)) return;
  model_->columnForStyle(col).caption = fromUtf8(caption);
  if (d_->header != nullptr) d_->header->viewport()->update();
}

int StringGrid::colWidth(int col) const { return validColumn(col) ? model_->column(col).width : 0; }

void StringGrid::setColWidth(int col, int width) {
  if (!validColumn(col)) return;
  model_->columnForStyle(col).width = std::max(width, 0);
  applyColumnWidth(col);
}

bool StringGrid::isColumnHidden(int col) const { return validColumn(col) && model_->column(col).hidden; }

void StringGrid::setColumnHidden(int col, bool hidden) {
  if (!validColumn(col)) return;
  model_->columnForStyle(col).hidden = hidden;
  applyColumnWidth(col);
}

bool StringGrid::isColumnShown(int col) const {
  return validColumn(col) && model_->column(col).width > 0 && !model_->column(col).hidden;
}

void StringGrid::applyColumnWidth(int col) {
  const GridColumn& column = model_->column(col);
  const bool shown = column.width > 0 && !column.hidden;
  if (d_->header == nullptr) return;
  if (column.width > 0) d_->header->resizeSection(col, column.width);
  d_->header->setSectionHidden(col, !shown);
}

void StringGrid::moveColumn(int from, int to) {
  if (!validColumn(from) || !validColumn(to) || from == to) return;
  structureChanging();
  model_->moveColumn(from, to);
  if (sortColumn_ == from) {
    sortColumn_ = to;
  } else if (from < to && sortColumn_ > from && sortColumn_ <= to) {
    --sortColumn_;
  } else if (to < from && sortColumn_ >= to && sortColumn_ < from) {
    ++sortColumn_;
  }
  structureChanged(true);
  emit columnMoved(from, to);
}

// The header moved a section on screen; the grid keeps screen order and
// column order the same, so the section goes back and the column itself
// moves.
void StringGrid::userMovedSection(int, int oldVisual, int newVisual) {
  if (d_->movingSection) return;
  d_->movingSection = true;
  d_->header->moveSection(newVisual, oldVisual);
  d_->movingSection = false;
  moveColumn(oldVisual, newVisual);
}

CellAlign StringGrid::columnAlign(int col) const {
  return validColumn(col) ? model_->column(col).align : CellAlign::Left;
}

void StringGrid::setColumnAlign(int col, CellAlign align) {
  if (!validColumn(col)) return;
  model_->columnForStyle(col).align = align;
  refreshView();
}

bool StringGrid::isCheckColumn(int col) const { return validColumn(col) && model_->column(col).checkBox; }

void StringGrid::setCheckColumn(int col, bool checkBox) {
  if (!validColumn(col)) return;
  model_->columnForStyle(col).checkBox = checkBox;
  refreshView();
}

bool StringGrid::isPasswordColumn(int col) const { return validColumn(col) && model_->column(col).password; }

void StringGrid::setPasswordColumn(int col, bool password) {
  if (!validColumn(col)) return;
  model_->columnForStyle(col).password = password;
  refreshView();
}

bool StringGrid::isColumnEditable(int col) const { return validColumn(col) && model_->column(col).editable; }

void StringGrid::setColumnEditable(int col, bool editable) {
  if (!validColumn(col)) return;
  if (!editable && editingCell().second == col) commitEdit();
  model_->columnForStyle(col).editable = editable;
}

std::pair<int, int> StringGrid::editingCell() const {
  return d_->painter != nullptr ? d_->painter->editingCell() : std::make_pair(-1, -1);
}

void StringGrid::commitEdit() {
  if (d_->painter != nullptr) d_->painter->finishEditing();
}

QFont StringGrid::columnFont(int col) const { return validColumn(col) ? model_->column(col).font : font(); }

QColor StringGrid::columnFontColor(int col) const {
  return validColumn(col) ? model_->column(col).fontColor : QColor();
}

void StringGrid::setColumnFont(int col, const QFont& font, const QColor& color) {
  if (!validColumn(col)) return;
  GridColumn& column = model_->columnForStyle(col);
  column.font = font;
  column.fontColor = color;
  refreshView();
}

QFont StringGrid::columnHeaderFont(int col) const {
  return validColumn(col) ? model_->column(col).headerFont : font();
}

QColor StringGrid::columnHeaderFontColor(int col) const {
  return validColumn(col) ? model_->column(col).headerFontColor : QColor();
}

void StringGrid::setColumnHeaderFont(int col, const QFont& font, const QColor& color) {
  if (!validColumn(col)) return;
  GridColumn& column = model_->columnForStyle(col);
  column.headerFont = font;
  column.headerFontColor = color;
  refreshView();
}

QColor StringGrid::columnColor(int col) const {
  return validColumn(col) ? model_->column(col).color : QColor();
}

void StringGrid::setColumnColor(int col, const QColor& color) {
  if (!validColumn(col)) return;
  model_->columnForStyle(col).color = color;
  refreshView();
}

// --- looks of the whole grid ---------------------------------------------

void StringGrid::setGridColor(const QColor& color) {
  gridColor_ = color;
  if (d_->view == nullptr) return;
  QPalette palette = d_->view->palette();
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Window, color);
  d_->view->setPalette(palette);
  refreshView();
}

void StringGrid::setHeaderColor(const QColor& color) {
  headerColor_ = color;
  refreshView();
}

void StringGrid::setSelectionColor(const QColor& color) {
  selectionColor_ = color;
  refreshView();
}

void StringGrid::setSelectionTextColor(const QColor& color) {
  selectionTextColor_ = color;
  refreshView();
}

void StringGrid::setGridLineColor(const QColor& color) {
  gridLineColor_ = color;
  refreshView();
}

void StringGrid::setHeaderRowHeight(int height) {
  headerRowHeight_ = std::max(height, 1);
  if (d_->header != nullptr) d_->header->applyHeight();
}

void StringGrid::setDataRowHeight(int height) {
  dataRowHeight_ = std::max(height, 1);
  if (d_->view != nullptr) d_->view->verticalHeader()->setDefaultSectionSize(dataRowHeight_);
}

void StringGrid::setCellColorHook(CellColorHook hook) {
  colorHook_ = std::move(hook);
  refreshView();
}

void StringGrid::setCellPaintHook(CellPaintHook hook) {
  paintHook_ = std::move(hook);
  refreshView();
}

void StringGrid::setRepaintChangedCellsOnly(bool on, std::vector<int> rowTags) {
  model_->setCellRepaint(on, std::move(rowTags));
}

QColor StringGrid::cellFontColor(int col, int row) const {
  if (!validColumn(col)) return {};
  QColor color = model_->column(col).fontColor;
  if (colorHook_ && row >= fixedRows_ && row < rowCount()) colorHook_(row, col, color);
  return color;
}

void StringGrid::refreshView() {
  if (d_->view == nullptr) return;
  d_->view->viewport()->update();
  d_->header->viewport()->update();
}

// --- cells ------------------------------------------------------------------

std::string StringGrid::cell(int col, int row) const { return cellText(col, row).toStdString(); }

const QString& StringGrid::cellText(int col, int row) const {
  if (row < fixedRows_ && row >= 0 && validColumn(col)) return model_->column(col).caption;
  return model_->text(col, modelRow(row));
}

void StringGrid::setCell(int col, int row, std::string_view utf8) {
  if (row < fixedRows_) {
    if (row >= 0) setColumnCaption(col, utf8);
    return;
  }
  if (model_->setUtf8(col, modelRow(row), utf8)) scheduleFlush();
}

void StringGrid::setCellText(int col, int row, const QString& text) {
  if (row < fixedRows_) {
    if (row >= 0) setColumnCaption(col, text.toStdString());
    return;
  }
  if (model_->setText(col, modelRow(row), text)) scheduleFlush();
}

bool StringGrid::reorderRows(int first, const std::vector<int>& rows) {
  if (first < fixedRows_) return false;
  std::vector<int> order;
  order.reserve(rows.size());
  for (int row : rows) order.push_back(modelRow(row));
  if (!model_->reorderRows(modelRow(first), order)) return false;
  if (model_->hasDirty()) scheduleFlush();
  return true;
}

bool StringGrid::isChecked(int col, int row) const { return cellText(col, row) == QLatin1String("Y"); }

void StringGrid::setChecked(int col, int row, bool checked) {
  setCell(col, row, checked ? kChecked : kUnchecked);
}

// --- selection and scrolling -------------------------------------------------

void StringGrid::setRow(int row) {
  row_ = row;
  noRow_ = false;
  restoreSelection();
  // A view made later scrolls to the row then.
  d_->scrollToRow = d_->view == nullptr;
  if (d_->view == nullptr) return;
  const QModelIndex shown = d_->proxy->mapFromSource(model_->index(modelRow(row_), 0));
  if (shown.isValid()) d_->view->scrollTo(shown);
}

void StringGrid::selectNoRow() {
  noRow_ = true;
  restoreSelection();
}

void StringGrid::restoreSelection() {
  if (noRow_) {
    if (d_->view == nullptr) return;
    const bool was = restructuring_;
    restructuring_ = true;
    d_->view->selectionModel()->clearSelection();
    d_->view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    restructuring_ = was;
    return;
  }
  row_ = std::clamp(row_, fixedRows_, rowCount() - 1);
  if (d_->view == nullptr) return;
  const QModelIndex shown = d_->proxy->mapFromSource(model_->index(modelRow(row_), 0));
  if (!shown.isValid()) return;
  const bool was = restructuring_;
  restructuring_ = true;
  d_->view->selectionModel()->setCurrentIndex(
      shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  restructuring_ = was;
}

int StringGrid::topRow() const {
  view();
  int shown = d_->view->rowAt(0);
  if (shown < 0) return fixedRows_;
  // Scrolled to its end, the view aligns the last row with the bottom edge
  // and cuts the row above the others at the top: the top row is the first
  // one shown in full, as the scroll position says.
  if (d_->view->rowViewportPosition(shown) < 0 && shown + 1 < model_->rowCount()) ++shown;
  return shown + fixedRows_;
}

void StringGrid::setTopRow(int row) {
  // Rows added since the last layout are not in the scroll range yet.
  QMetaObject::invokeMethod(view(), "updateGeometries");
  d_->view->verticalScrollBar()->setValue(row - fixedRows_);
}

int StringGrid::visibleRowCount() const {
  const int fit = view()->viewport()->height() / dataRowHeight_;
  return std::max(0, std::min(fit, rowCount() - topRow()));
}

int StringGrid::firstRowInView() const {
  const int shown = view()->rowAt(0);
  return shown < 0 ? fixedRows_ : shown + fixedRows_;
}

int StringGrid::rowsInView() const {
  const int first = view()->rowAt(0);
  if (first < 0) return 0;
  // The row under the bottom edge, cut or whole; none there: rows end above.
  int last = d_->view->rowAt(d_->view->viewport()->height() - 1);
  if (last < 0) last = d_->proxy->rowCount() - 1;
  return last - first + 1;
}

// --- sorting ------------------------------------------------------------------

void StringGrid::sortByColumn(int col, bool ascending) {
  if (!validColumn(col)) return;
  sortColumn_ = col;
  sortAscending_ = ascending;
  d_->proxy->sort(col, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  if (d_->header != nullptr) d_->header->viewport()->update();
}

void StringGrid::clearSort() {
  sortColumn_ = -1;
  d_->proxy->sort(-1);
  if (d_->header != nullptr) d_->header->viewport()->update();
}

int StringGrid::displayPosition(int row) const {
  const QModelIndex shown = d_->proxy->mapFromSource(model_->index(modelRow(row), 0));
  return shown.isValid() ? shown.row() + fixedRows_ : -1;
}

int StringGrid::rowAtDisplay(int position) const {
  const QModelIndex source = d_->proxy->mapToSource(d_->proxy->index(position - fixedRows_, 0));
  return source.isValid() ? source.row() + fixedRows_ : -1;
}

void StringGrid::onHeaderClicked(int col) {
  if (sortOnHeaderClick_) sortByColumn(col, sortColumn_ == col ? !sortAscending_ : true);
  emit cellClicked(0, col);
}

bool StringGrid::isPlaceholderRow(int modelRow) const {
  if (model_->rows() != 1 || modelRow != 0) return false;
  for (int col = 0; col < model_->columnCount(); ++col)
    if (!model_->text(col, 0).isEmpty()) return false;
  return true;
}

void StringGrid::onClicked(int displayRow, int col) {
  const QModelIndex source = d_->proxy->mapToSource(d_->proxy->index(displayRow, col));
  if (!source.isValid()) return;
  const int row = source.row() + fixedRows_;
  if (model_->column(col).checkBox && !isPlaceholderRow(source.row())) {
    const bool checked = !isChecked(col, row);
    setChecked(col, row, checked);
    emit checkClicked(row, col, checked);
  }
  emit cellClicked(row, col);
  if (model_->column(col).editable && isEnabled()) d_->view->edit(d_->proxy->index(displayRow, col));
}

// --- update batches and repaints -------------------------------------------------

StringGrid::UpdateBatch::UpdateBatch(StringGrid& grid) : grid_(grid) { grid_.beginUpdate(); }

StringGrid::UpdateBatch::~UpdateBatch() { grid_.endUpdate(); }

void StringGrid::beginUpdate() { ++updating_; }

void StringGrid::endUpdate() {
  if (--updating_ > 0) return;
  if (viewFrozen_) {
    d_->flushTimer.stop();
    d_->sinceFlush.start();
    model_->flushDirty();
    restoreSelection();
    viewFrozen_ = false;
    if (d_->view != nullptr) d_->view->viewport()->setUpdatesEnabled(true);
  } else if (model_->hasDirty()) {
    scheduleFlush();
  }
}

// Rows or columns change: inside a batch the cells stop painting until the
// batch ends; outside one the selection comes back at once. Only the cells'
// viewport is held (it paints alone): when painting starts again it repaints
// itself, where the whole view would repaint its frame, header and scroll
// bars, and with them every widget of the window under the view.
void StringGrid::structureChanging() {
  restructuring_ = true;
  if (updating_ > 0 && !viewFrozen_) {
    if (d_->view != nullptr) d_->view->viewport()->setUpdatesEnabled(false);
    viewFrozen_ = true;
  }
}

void StringGrid::structureChanged(bool columnsChanged) {
  if (columnsChanged) syncColumns();
  if (sortColumn_ >= model_->columns()) clearSort();
  if (sortColumn_ >= 0) {
    d_->proxy->sort(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
  restructuring_ = false;
  if (!viewFrozen_) restoreSelection();
}

void StringGrid::syncColumns() {
  for (int c = 0; c < model_->columns(); ++c) applyColumnWidth(c);
}

bool StringGrid::hasPendingRepaint() const { return model_->hasDirty(); }

// The first change after a quiet spell reaches the view at the next turn of
// the event loop; while changes keep coming, the view hears of them once per
// interval, counted from when it last did.
void StringGrid::scheduleFlush() {
  if (d_->flushTimer.isActive()) return;
  const qint64 since = d_->sinceFlush.isValid() ? d_->sinceFlush.elapsed() : kRepaintIntervalMs;
  d_->flushTimer.start(static_cast<int>(std::max<qint64>(0, kRepaintIntervalMs - since)));
}

void StringGrid::flush() {
  if (updating_ > 0) return;  // endUpdate schedules the flush again
  d_->sinceFlush.start();
  model_->flushDirty();
}

}  // namespace platform::ui
