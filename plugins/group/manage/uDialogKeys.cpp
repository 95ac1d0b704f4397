/*
 * Turns certain key presses in a dialog into focus moves and tells its event filter which presses
 * were used up.
 */
#include "plugins/group/manage/uDialogKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/FocusMover.h"
#include "plugins/group/uSDK.h"

namespace basketplug {

bool MoveFocusByKey(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  auto code = platform::focusKeyCode(key);
  if (code == 0) return false;
  platform::QtFocusMover mover(widget);
  TToolKit::NextControlOnUpDown(mover, code, platform::focusShiftState(key));
  // The code was nonzero before the call, so zero here means the call cleared it.
  return code == 0 || QApplication::focusWidget() != widget;
}

}  // namespace basketplug
