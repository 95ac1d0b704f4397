#pragma once
// A thin bar docked in an AlignLayout directly after a panel of the same
// alignment: dragging it with the mouse changes the panel's extent (height of
// a top or bottom panel, width of a left or right one). A drag that leaves
// the panel smaller than MinSize snaps it to 0, so the panel can be closed
// by pulling the bar against its edge.

#include <QPointer>
#include <QWidget>

namespace platform::ui {

class AlignLayout;
enum class Align;

class AlignSplitter : public QWidget {
  Q_OBJECT

 public:
  // panel: the docked panel the bar resizes, in `layout`; the bar takes the
  // panel's alignment and `thickness` pixels and is docked right after it.
  AlignSplitter(QWidget* panel, AlignLayout* layout, int thickness = 2);

  int MinSize = 30;

  // The panel's extent after a drag of `delta` pixels (along the growing
  // direction) that started at `start`: at most maxSize; below minSize 0.
  static int DraggedExtent(int start, int delta, int minSize, int maxSize);

 signals:
  // The bar set the panel's extent.
  void moved(int extent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool Vertical() const;
  int Along(const QPoint& global) const;

  QPointer<QWidget> panel_;
  AlignLayout* layout_;
  int sign_ = 1;
  int dragFrom_ = 0;
  int startExtent_ = 0;
  bool dragging_ = false;
};

}  // namespace platform::ui
