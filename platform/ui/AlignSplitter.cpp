/*
 * A mouse press records the start position and extent, each move computes a new extent from them
 * and hands it to the layout, and release ends the drag. The panel's current size is not stored
 * here; the layout's entry is the one value that counts.
 */
#include "platform/ui/AlignSplitter.h"

#include <QMouseEvent>
#include <algorithm>

#include "platform/ui/AlignLayout.h"

namespace platform::ui {

// The panel must already be docked in layout: its alignment is read first and decides the bar's
// own alignment and direction.
AlignSplitter::AlignSplitter(QWidget* panel, AlignLayout* layout, int thickness)
    : QWidget(panel->parentWidget()), panel_(panel), layout_(layout) {
  const Align align = layout_->alignOf(panel);
  // A bottom or right panel grows when the bar moves up or left.
  sign_ = align == Align::Bottom || align == Align::Right ? -1 : 1;
  setCursor(Vertical() ? Qt::SplitVCursor : Qt::SplitHCursor);
  setAutoFillBackground(true);
  layout_->insertWidgetAfter(panel, this, align, thickness);
}

// With minSize 30 and maxSize 500, 200 dragged by -180 gives 20 and so 0, while 450 dragged by 100
// stops at 500.
int AlignSplitter::DraggedExtent(int start, int delta, int minSize, int maxSize) {
  const int extent = std::min(start + delta, std::max(maxSize, 0));
  return extent < minSize ? 0 : extent;
}

bool AlignSplitter::Vertical() const {
  const Align align = layout_->alignOf(panel_);
  return align == Align::Top || align == Align::Bottom;
}

int AlignSplitter::Along(const QPoint& global) const { return Vertical() ? global.y() : global.x(); }

void AlignSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !panel_) return QWidget::mousePressEvent(event);
  dragging_ = true;
  // Global coordinates, because the bar itself moves during the drag.
  dragFrom_ = Along(event->globalPosition().toPoint());
  startExtent_ = layout_->extentOf(panel_);
}

void AlignSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !panel_) return QWidget::mouseMoveEvent(event);
  const int delta = sign_ * (Along(event->globalPosition().toPoint()) - dragFrom_);
  // The rest of the parent keeps at least MinSize pixels besides the bar.
  const QWidget* owner = parentWidget();
  const int room =
      (Vertical() ? owner->height() : owner->width()) - MinSize - (Vertical() ? height() : width());
  const int extent = DraggedExtent(startExtent_, delta, MinSize, room);
  if (extent == layout_->extentOf(panel_)) return;
  layout_->setExtent(panel_, extent);
  emit moved(extent);
}

void AlignSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace platform::ui
