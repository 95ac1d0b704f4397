/*
 * Keeps a docked panel's width within limits while the user drags the bar or the parent changes
 * size. Presses record a starting point, moves compute a width from it, and the result goes to the
 * align layout, which holds the current extent.
 */
#include "plugins/group/uSplitter.h"

#include <QMouseEvent>
#include <algorithm>

#include "platform/ui/AlignLayout.h"

namespace basketplug {

using platform::ui::Align;

TSplitter::TSplitter(QWidget* parent, platform::ui::AlignLayout* layout, QWidget* panel, int minPanel,
                     int minClient)
    : QWidget(parent), layout_(layout), panel_(panel), minPanel_(minPanel), minClient_(minClient) {
  setCursor(Qt::SplitHCursor);
  // Watching the parent lets a resize pass the current extent through the limits again.
  if (parent) parent->installEventFilter(this);
}

void TSplitter::SetMinimums(int minPanel, int minClient) {
  minPanel_ = minPanel;
  minClient_ = minClient;
}

void TSplitter::SetPanelWidth(int width) {
  const QWidget* parent = parentWidget();
  if (!parent || parent->width() <= 0) {
    layout_->setExtent(panel_, width);
    return;
  }
  // With dx 0 the side flag has no effect, so true also serves a left panel.
  layout_->setExtent(panel_,
                     DraggedWidth(width, 0, parent->width(), this->width(), minPanel_, minClient_, true));
}

bool TSplitter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) SetPanelWidth(layout_->extentOf(panel_));
  return QWidget::eventFilter(watched, event);
}

int TSplitter::DraggedWidth(int panelWidth, int dx, int parentWidth, int barWidth, int minPanel,
                            int minClient, bool panelOnRight) {
  const int wanted = panelOnRight ? panelWidth - dx : panelWidth + dx;
  // The max keeps the upper bound from falling below minPanel, which std::clamp requires. Parent
  // 600, bar 3, minClient 300 and minPanel 100 give 297; a parent of 350 gives 100.
  const int most = std::max(minPanel, parentWidth - barWidth - minClient);
  return std::clamp(wanted, minPanel, most);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  // Global coordinates, because the bar itself moves during the drag.
  pressX_ = event->globalPosition().toPoint().x();
  pressWidth_ = panel_->width();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  const int dx = event->globalPosition().toPoint().x() - pressX_;
  const bool onRight = layout_->alignOf(panel_) == Align::Right;
  layout_->setExtent(panel_, DraggedWidth(pressWidth_, dx, parentWidget()->width(), width(), minPanel_,
                                          minClient_, onRight));
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace basketplug
