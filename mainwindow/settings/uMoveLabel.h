#pragma once
// TMoveLabel: the scrolling notice at the bottom of the main window. A label
// with a timer of its own: once started, every Interval milliseconds it shows
// Caption and moves one pixel to the left; when it has left its panel on the
// left it comes back in at the panel's right edge, so the text goes round for
// ever.

#include <QLabel>
#include <QTimer>
#include <string>

namespace fxdesk {

// The label's left edge after one step: one pixel further left, or the
// panel's right edge once the whole label is out on the left.
int MoveLabelStep(int left, int width, int panelWidth);

class TMoveLabel : public QLabel {
  Q_OBJECT

 public:
  // owner: the panel the label scrolls in.
  explicit TMoveLabel(QWidget* owner);

  // Where the label's left edge starts in its panel.
  static constexpr int kStartLeft = 100;

  int Interval = 20;    // milliseconds per step
  std::string Caption;  // the text that scrolls (UTF-8)

  void StartMove();
  // One step of the timer.
  void Step();
  QTimer& Timer() { return timer_; }

 private:
  QTimer timer_;
};

}  // namespace fxdesk
