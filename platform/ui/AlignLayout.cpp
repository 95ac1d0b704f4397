/*
 * Places child widgets along the edges of a rectangle and gives the remainder to the client ones.
 * An entry pairs a layout item with its alignment and extent; the adding methods, the setters and
 * takeAt change that list and then call invalidate. Qt later answers with setGeometry, which cuts
 * strips off the free space pass by pass, while total works out the size hints from the same list.
 * The panel functions at the end reach a panel's extent through the layout of its parent widget.
 */
#include "platform/ui/AlignLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace platform::ui {

namespace {
// Align::None is left out, so setGeometry leaves such an entry where it is.
constexpr Align kOrder[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
}

AlignLayout::AlignLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
}

// takeAt hands the item to its caller, which must delete it; deleting a QWidgetItem leaves its
// widget alive, since that belongs to its parent widget.
AlignLayout::~AlignLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void AlignLayout::addWidget(QWidget* widget, Align align) {
  const bool vertical = align == Align::Top || align == Align::Bottom;
  addWidget(widget, align, vertical ? widget->height() : widget->width());
}

void AlignLayout::addWidget(QWidget* widget, Align align, int extent) {
  addChildWidget(widget);
  entries_.append(Entry{new QWidgetItem(widget), align, std::max(0, extent)});
  invalidate();
}

// QLayout::addWidget ends up here. The extent starts at 0, so if setAlign later docks such an item
// to an edge it has no height or width there until setExtent gives it one.
void AlignLayout::addItem(QLayoutItem* item) {
  entries_.append(Entry{item, Align::Client, 0});
  invalidate();
}

int AlignLayout::find(QWidget* widget) const {
  for (int i = 0; i < entries_.size(); ++i) {
    if (entries_[i].item->widget() == widget) return i;
  }
  return -1;
}

// The extent number is kept: a left panel 200 wide turned to Top becomes 200 high.
void AlignLayout::setAlign(QWidget* widget, Align align) {
  const int i = find(widget);
  if (i < 0) return;
  entries_[i].align = align;
  invalidate();
}

Align AlignLayout::alignOf(QWidget* widget) const {
  const int i = find(widget);
  return i < 0 ? Align::None : entries_[i].align;
}

void AlignLayout::setExtent(QWidget* widget, int extent) {
  const int i = find(widget);
  if (i < 0) return;
  entries_[i].extent = std::max(0, extent);
  invalidate();
}

int AlignLayout::extentOf(QWidget* widget) const {
  const int i = find(widget);
  return i < 0 ? 0 : entries_[i].extent;
}

QLayoutItem* AlignLayout::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* AlignLayout::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  QLayoutItem* item = entries_.takeAt(index).item;
  invalidate();
  return item;
}

int AlignLayout::count() const { return static_cast<int>(entries_.size()); }

Qt::Orientations AlignLayout::expandingDirections() const { return Qt::Horizontal | Qt::Vertical; }

// Docked extents add up along their axis; client controls contribute their
// own size (hint or minimum) to what remains.
QSize AlignLayout::total(bool hint) const {
  int dockW = 0;
  int dockH = 0;
  QSize client(0, 0);
  for (const Entry& e : entries_) {
    if (e.item->isEmpty()) continue;
    switch (e.align) {
      case Align::Top:
      case Align::Bottom:
        dockH += e.extent;
        break;
      case Align::Left:
      case Align::Right:
        dockW += e.extent;
        break;
      case Align::Client:
        // Clients share one rectangle, so the largest width and height count, not the sum.
        client = client.expandedTo(hint ? e.item->sizeHint() : e.item->minimumSize());
        break;
      case Align::None:
        break;
    }
  }
  const QMargins m = contentsMargins();
  // Top 30, bottom 20, left 100 and a client of 200x150 give 300x200 without margins.
  return QSize(dockW + client.width() + m.left() + m.right(), dockH + client.height() + m.top() + m.bottom());
}

QSize AlignLayout::sizeHint() const { return total(true); }

QSize AlignLayout::minimumSize() const { return total(false); }

void AlignLayout::setGeometry(const QRect& rect) {
  // Must come first: contentsRect below is derived from the rectangle stored here.
  QLayout::setGeometry(rect);
  // The free space as left, top, right and bottom edges (right/bottom
  // exclusive); docking never makes it negative.
  const QRect inner = contentsRect();
  int left = inner.x();
  int top = inner.y();
  int right = inner.x() + inner.width();
  int bottom = inner.y() + inner.height();
  // One full pass per alignment. In 400x300, a top panel of 30 and a left one of 100 get 400x30 at
  // 0,0 and 100x270 at 0,30, and the client gets 300x270 at 100,30.
  for (Align pass : kOrder) {
    for (const Entry& e : entries_) {
      if (e.align != pass || e.item->isEmpty()) continue;
      QRect r;
      switch (pass) {
        case Align::Top:
          r = QRect(left, top, right - left, e.extent);
          // Only the free edge is clamped: with 50 pixels left, an extent of 80 still yields a
          // strip 80 high, and later strips find no height left.
          top = std::min(bottom, top + e.extent);
          break;
        case Align::Bottom:
          r = QRect(left, bottom - e.extent, right - left, e.extent);
          bottom = std::max(top, bottom - e.extent);
          break;
        case Align::Left:
          r = QRect(left, top, e.extent, bottom - top);
          left = std::min(right, left + e.extent);
          break;
        case Align::Right:
          r = QRect(right - e.extent, top, e.extent, bottom - top);
          right = std::max(left, right - e.extent);
          break;
        case Align::Client:
          r = QRect(left, top, right - left, bottom - top);
          break;
        case Align::None:
          continue;
      }
      // Set the widget directly: QWidgetItem::setGeometry would honour size
      // hints and alignment flags and move the control off its dock.
      if (QWidget* w = e.item->widget()) {
        w->setGeometry(r);
      } else {
        e.item->setGeometry(r);
      }
    }
  }
}

void AlignLayout::insertWidgetAfter(QWidget* after, QWidget* widget, Align align, int extent) {
  const int i = find(after);
  if (i < 0) return addWidget(widget, align, extent);
  addChildWidget(widget);
  // The position matters only among entries of the same alignment, since setGeometry serves each
  // alignment in its own pass.
  entries_.insert(i + 1, Entry{new QWidgetItem(widget), align, std::max(0, extent)});
  invalidate();
}

QWidget* newPanel(QWidget* parent, const char* name, Align align, int extent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  new AlignLayout(panel);
  // With no AlignLayout on the parent the panel is still its child, but stays undocked.
  if (AlignLayout* owner = panelLayout(parent)) owner->addWidget(panel, align, extent);
  return panel;
}

AlignLayout* panelLayout(QWidget* panel) {
  return panel != nullptr ? dynamic_cast<AlignLayout*>(panel->layout()) : nullptr;
}

int panelExtent(QWidget* panel) {
  AlignLayout* owner = panel != nullptr ? panelLayout(panel->parentWidget()) : nullptr;
  return owner != nullptr ? owner->extentOf(panel) : 0;
}

void setPanelExtent(QWidget* panel, int extent) {
  if (AlignLayout* owner = panel != nullptr ? panelLayout(panel->parentWidget()) : nullptr)
    owner->setExtent(panel, extent);
}

}  // namespace platform::ui
