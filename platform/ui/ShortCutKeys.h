#pragma once
// Short-cut values (platform/core/ShortCutText.h) as Qt key sequences, and
// the reverse for key sequences and key presses. The texts themselves are
// parsed and written by ShortCutText only.

#include <string_view>

#include "platform/core/ShortCutText.h"

class QAction;
class QKeyEvent;
class QKeySequence;
class QMenu;
class QWidget;

namespace platform::ui {

// An empty sequence for scNone or a key code without a Qt key.
QKeySequence toKeySequence(TShortCut shortCut);
// The first key of the sequence; scNone when it has no virtual-key code.
TShortCut fromKeySequence(const QKeySequence& keys);
// The key of a key press with its Shift, Ctrl and Alt state; scNone for keys
// without a virtual-key code and for a modifier pressed alone.
TShortCut shortCutOfKeyEvent(const QKeyEvent& event);

// Texts straight to and from key sequences, through ShortCutText.
QKeySequence keySequenceOfText(std::string_view text);
std::string textOfKeySequence(const QKeySequence& keys);

// Menu items keep their key while hidden: while item is not visible, its
// short-cut is served by an action of window that triggers item, when item
// was enabled as it was last shown. Follows later changes of the item's key
// and visibility.
void keepShortCutWhileHidden(QAction& item, QWidget& window);
// A hidden item added to menu whose key works on window; its data holds the
// key.
QAction* addHiddenShortCutItem(QMenu& menu, QWidget& window, TShortCut key);

}  // namespace platform::ui
