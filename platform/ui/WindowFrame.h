#pragma once
// The title bar and borders a window manager puts around a top-level
// window. Qt tells them once the window is mapped and the manager has
// framed it; before that, a manager that follows the desktop conventions
// tells them when asked (the _NET_REQUEST_FRAME_EXTENTS message, answered
// with the window's _NET_FRAME_EXTENTS), so that a window can be sized and
// placed by its frame before it first shows. Without a manager, or on a
// platform without one, a window has no frame.

#include <QMargins>

class QWidget;

namespace platform::ui {

// Asks the window manager for the frame it will put around the window (made
// but not yet shown) and waits a short while for its answer; nothing where
// no manager answers such requests.
void askFrameMargins(QWidget& window);

// The frame around the window: what the manager set on it as it framed
// it, else what it told when asked, else what Qt measured; none when none
// is known.
QMargins frameMargins(const QWidget& window);

}  // namespace platform::ui
