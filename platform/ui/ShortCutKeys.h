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

// Keys that the window serves itself: a key press in a widget of window
// triggers the first served item whose short-cut is that key, unless the
// widget takes the key as typed text (it accepts the short-cut override, as
// an edit does for a character). The key is compared as a short-cut value,
// so the numeric pad's keys and the others stay apart, and two items with
// one key do not cancel each other. Qt's own short-cut map is not asked for
// these items: it drops the numeric pad's flag on some platforms (X11) and
// gives up on a key that two items carry. A hidden item acts while it was
// enabled when last shown; a shown one while it is enabled. The item's key
// is read when the key is pressed, so later changes count. The caller keeps
// the item out of Qt's short-cut map (no action of the window carries it).
void serveShortCut(QAction& item, QWidget& window);
// Menu items keep their key while hidden: while item is not visible, window
// serves its key as serveShortCut does; while it shows, Qt's short-cut map
// serves it as usual.
void keepShortCutWhileHidden(QAction& item, QWidget& window);
// A hidden item added to menu whose key works on window; its data holds the
// key.
QAction* addHiddenShortCutItem(QMenu& menu, QWidget& window, TShortCut key);

}  // namespace platform::ui
