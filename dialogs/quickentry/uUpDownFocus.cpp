#include "dialogs/quickentry/uUpDownFocus.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/FocusMover.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

void TUpDownFocus::Install(QObject* owner, std::initializer_list<QWidget*> controls) {
  auto* filter = new TUpDownFocus(owner);
  for (QWidget* control : controls) control->installEventFilter(filter);
}

bool TUpDownFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  auto& key = static_cast<QKeyEvent&>(*event);
  std::uint16_t code = platform::focusKeyCode(key);
  if (widget == nullptr || code == 0) return false;
  platform::QtFocusMover mover(widget);
  TToolKit::NextControlOnUpDown(mover, code, platform::focusShiftState(key));
  // A key that moved the focus is used up: Enter must not go on to press the
  // dialog's default button.
  return code == 0 || QApplication::focusWidget() != widget;
}

}  // namespace fxdesk
