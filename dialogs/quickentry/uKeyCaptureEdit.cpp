#include "dialogs/quickentry/uKeyCaptureEdit.h"

#include <QKeyEvent>

#include "platform/ui/ShortCutKeys.h"

namespace fxdesk {

namespace {

TKeyCaptureEdit::Key keyOf(const QKeyEvent& event) {
  const platform::TShortCut sc = platform::ui::shortCutOfKeyEvent(event);
  TKeyCaptureEdit::Key key;
  key.vk = sc & platform::kShortCutKeyMask;
  key.shift = (sc & platform::scShift) != 0;
  key.ctrl = (sc & platform::scCtrl) != 0;
  key.alt = (sc & platform::scAlt) != 0;
  return key;
}

}  // namespace

TKeyCaptureEdit::TKeyCaptureEdit(QWidget* parent) : QLineEdit(parent) {
  setContextMenuPolicy(Qt::NoContextMenu);
}

void TKeyCaptureEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (onKeyDown && !event->isAutoRepeat()) onKeyDown(keyOf(*event));
  event->accept();
}

void TKeyCaptureEdit::keyReleaseEvent(QKeyEvent* event) {
  if (onKeyUp && !event->isAutoRepeat()) onKeyUp(keyOf(*event));
  event->accept();
}

}  // namespace fxdesk
