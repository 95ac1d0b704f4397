#pragma once
// A window that has never been shown has not laid out its controls yet:
// every layout below its own top one waits for the first show, a page
// control places its tab bar only while it is visible, and until then the
// controls keep the toolkit's default size. A window that sizes itself to
// its controls before it is mapped first lets them take the places they will
// have on the screen. A shown window lays out again at the event loop's next
// turn; one that measures itself at once runs those layouts first.

#include <QWidget>

namespace platform::ui {

// Lays out every control of the window at its present size as showing it
// would, without mapping it; of a shown window, the layouts that wait for
// the event loop are run at once.
void layOutUnshown(QWidget& window);

}  // namespace platform::ui
