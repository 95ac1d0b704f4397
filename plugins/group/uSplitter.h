#pragma once
// A splitter bar of the Align layout: docked beside a panel aligned right (or
// left), dragging it gives that panel another width, never below the
// panel's minimum and never so wide that the client side keeps less than
// its own minimum; when the parent is resized the panel gives way the same.

#include <QWidget>

namespace platform::ui {
class AlignLayout;
}

namespace basketplug {

class TSplitter : public QWidget {
  Q_OBJECT
 public:
  TSplitter(QWidget* parent, platform::ui::AlignLayout* layout, QWidget* panel, int minPanel, int minClient);

  // The panel's width after dragging by dx pixels (to the right positive),
  // from a panel of the given width in a parent of the given width.
  void SetMinimums(int minPanel, int minClient);
  // Gives the panel the given width as far as both minimums allow.
  void SetPanelWidth(int width);

  static int DraggedWidth(int panelWidth, int dx, int parentWidth, int barWidth, int minPanel, int minClient,
                          bool panelOnRight);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  platform::ui::AlignLayout* layout_;
  QWidget* panel_;
  int minPanel_, minClient_;
  int pressX_ = 0, pressWidth_ = 0;
  bool dragging_ = false;
};

}  // namespace basketplug
