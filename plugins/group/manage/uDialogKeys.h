#pragma once
// Enter and the arrow keys move the focus among the controls of the two
// edit dialogs of the group-settings page.

class QEvent;
class QObject;

namespace basketplug {

// For a dialog's event filter: true when the key press moved the focus.
bool MoveFocusByKey(QObject* watched, QEvent* event);

}  // namespace basketplug
