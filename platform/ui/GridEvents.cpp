/*
 * Reports focus changes between controls through an event filter and copies header fonts between
 * grid columns.
 */
#include "platform/ui/GridEvents.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

#include "platform/ui/StringGrid.h"

namespace platform::ui {

namespace {

class FocusWatcher : public QObject {
 public:
  // Being the parent, the control deletes the watcher with itself, so nobody has to keep the
  // pointer that watchFocus drops.
  FocusWatcher(QWidget* control, std::function<void(bool)> onFocus)
      : QObject(control), onFocus_(std::move(onFocus)) {
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && onFocus_) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        onFocus_(type == QEvent::FocusIn);
    }
    // The base filter returns false, so the control still handles its focus events itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(bool)> onFocus_;
};

}  // namespace

void watchFocus(QWidget* control, std::function<void(bool entered)> onFocus) {
  if (control) new FocusWatcher(control, std::move(onFocus));
}

void takeHeaderFontOnMove(StringGrid& grid, int from, int to, HeaderFontParts parts) {
  if (from < 0 || to < 0 || from >= grid.colCount() || to >= grid.colCount()) return;
  // Copies are taken before anything is set, so from == to works as well.
  const QFont source = grid.columnHeaderFont(from);
  const QColor colour = grid.columnHeaderFontColor(from);
  if (parts == HeaderFontParts::Whole) {
    grid.setColumnHeaderFont(to, source, colour);
    return;
  }
  QFont font = grid.columnHeaderFont(to);
  // A font holds its size either in pixels or in points; pixelSize() is -1 for one set in points,
  // and the point size is then the one to copy.
  if (source.pixelSize() > 0)
    font.setPixelSize(source.pixelSize());
  else
    font.setPointSizeF(source.pointSizeF());
  grid.setColumnHeaderFont(to, font, colour);
}

}  // namespace platform::ui
