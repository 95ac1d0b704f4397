#pragma once
// Acts on the first modal window that shows up while a blocking call runs
// (a helper library's window, a message box it shows itself): a short timer
// looks for it while the window's own loop runs. The action must close it.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace fxtest {

class WhenModalOpens {
 public:
  explicit WhenModalOpens(std::function<void(QWidget&)> action) : action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (w == nullptr || !w->isVisible()) return;
      timer_.stop();
      ran_ = true;
      action_(*w);
    });
    timer_.start(5);
  }
  bool Ran() const { return ran_; }

 private:
  std::function<void(QWidget&)> action_;
  QTimer timer_;
  bool ran_ = false;
};

}  // namespace fxtest
