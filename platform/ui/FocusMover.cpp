/*
 * Moves the keyboard focus along Qt's focus chain and turns Qt key events into the codes and shift
 * bits of IFocusMover. Both directions share moveFocus, and takesTabFocus decides for the moves as
 * well as for tabOrder() which widgets count, so positions and moves agree on what is focusable.
 */
#include "platform/ui/FocusMover.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace platform {
namespace {

// Whether the tab key could move the focus to w inside window.
bool takesTabFocus(const QWidget* w, const QWidget* window) {
  // isVisibleTo() asks whether w would show once the window does, so the answer holds before the
  // window is shown too. A widget with a focus proxy is passed over, as it would hand the focus on
  // to another widget.
  return w->window() == window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
         w->isVisibleTo(window) && !w->focusProxy();
}

void moveFocus(QWidget* from, bool forward) {
  if (from == nullptr) return;
  QWidget* window = from->window();
  QWidget* w = from;
  // The focus chain is a ring; a full turn ends the search.
  do {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
  } while (w != nullptr && w != from && !takesTabFocus(w, window));
  // Back at the start means that no other widget qualifies, and the focus stays put. The tab
  // reasons make a line edit select its text, as the tab key does.
  if (w != nullptr && w != from) w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

}  // namespace

bool QtFocusMover::isComboBox() const { return qobject_cast<const QComboBox*>(control_) != nullptr; }

bool QtFocusMover::isDroppedDown() const {
  const auto* combo = qobject_cast<const QComboBox*>(control_);
  return combo != nullptr && combo->view() != nullptr && combo->view()->isVisible();
}

int QtFocusMover::tabOrder() const {
  if (control_ == nullptr) return 0;
  QWidget* window = control_->window();
  QWidget* parent = control_->parentWidget();
  int index = 0;
  QWidget* w = window;
  do {
    w = w->nextInFocusChain();
    if (w == control_) return index;
    // Only siblings met before the control count: as third focusable child of its parent it gets
    // 2, whatever focusable widgets of other parents lie between.
    if (w->parentWidget() == parent && takesTabFocus(w, window)) ++index;
  } while (w != window);
  return 0;
}

void QtFocusMover::focusNext() { moveFocus(control_, true); }

void QtFocusMover::focusPrevious() { moveFocus(control_, false); }

std::uint16_t focusKeyCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return IFocusMover::kKeyEnter;
    case Qt::Key_Left:
      return IFocusMover::kKeyLeft;
    case Qt::Key_Up:
      return IFocusMover::kKeyUp;
    case Qt::Key_Right:
      return IFocusMover::kKeyRight;
    case Qt::Key_Down:
      return IFocusMover::kKeyDown;
    default:
      return 0;
  }
}

IFocusMover::ShiftState focusShiftState(const QKeyEvent& event) {
  IFocusMover::ShiftState s = 0;
  if (event.modifiers() & Qt::ShiftModifier) s |= IFocusMover::kShift;
  if (event.modifiers() & Qt::AltModifier) s |= IFocusMover::kAlt;
  if (event.modifiers() & Qt::ControlModifier) s |= IFocusMover::kCtrl;
  return s;
}

}  // namespace platform
