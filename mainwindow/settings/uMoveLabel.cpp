#include "mainwindow/settings/uMoveLabel.h"

#include "platform/ui/DefaultFont.h"

namespace fxdesk {

int MoveLabelStep(int left, int width, int panelWidth) {
  const int next = left - 1;
  // "At or past" rather than "at": a caption that grew meanwhile must not
  // leave the label scrolling away for ever.
  return next <= -width ? panelWidth : next;
}

TMoveLabel::TMoveLabel(QWidget* owner) : QLabel(owner) {
  setObjectName(QStringLiteral("FMoveLabel"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  QFont f = platform::ui::defaultUiFont();
  // The notice's own face where the system has it, the UI's CJK face if not.
  f.setFamilies({QStringLiteral("宋体"), platform::ui::defaultUiFont().family()});
  f.setPointSize(9);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
  move(kStartLeft, 4);
  timer_.setObjectName(QStringLiteral("tmrMove"));
  connect(&timer_, &QTimer::timeout, this, &TMoveLabel::Step);
}

void TMoveLabel::StartMove() {
  timer_.setInterval(Interval);
  timer_.start();
}

void TMoveLabel::Step() {
  const QString text = QString::fromStdString(Caption);
  if (this->text() != text) {
    setText(text);
    adjustSize();
  }
  show();
  const int panelWidth = parentWidget() != nullptr ? parentWidget()->width() : 0;
  move(MoveLabelStep(x(), width(), panelWidth), y());
}

}  // namespace fxdesk
