#pragma once
// Counts the paint events a widget receives (repaint checks of grids).

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace fxtest {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  long count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

}  // namespace fxtest
