/*
 * Turns key presses and releases in a line edit into virtual-key codes with modifiers and hands
 * them to two callbacks, typing nothing into the edit. Each press is remembered by scan code so
 * that its release reports the same key, and losing the focus forgets them all.
 */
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
  // Tab keeps its normal handling, so onKeyDown does not see it.
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // A key held down is reported once; its repeats are swallowed.
  if (!event->isAutoRepeat()) {
    const Key key = keyOf(*event);
    if (event->nativeScanCode() != 0) held_[event->nativeScanCode()] = key;
    if (onKeyDown) onKeyDown(key);
  }
  event->accept();
}

void TKeyCaptureEdit::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  if (event->isAutoRepeat()) return;
  Key key = keyOf(*event);
  if (const quint32 scanCode = event->nativeScanCode(); scanCode != 0) {
    const auto held = held_.find(scanCode);
    // No remembered press means the key went down elsewhere, so onKeyUp is not called.
    if (held == held_.end()) return;
    key = held->second;
    held_.erase(held);
  }
  if (onKeyUp) onKeyUp(key);
}

void TKeyCaptureEdit::focusOutEvent(QFocusEvent* event) {
  // What is let go after the focus left is let go elsewhere.
  held_.clear();
  QLineEdit::focusOutEvent(event);
}

}  // namespace fxdesk
