#include "platform/ui/UnshownLayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QRegion>

namespace platform::ui {

void layOutUnshown(QWidget& window) {
  if (QLayout* own = window.layout()) own->activate();
  if (window.isVisible()) {
    // A panel whose extent changed asked for its layout by a posted request:
    // delivered now, the panels take their new places before the window is
    // measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return;
  }
  // Rendering a window that is not shown lays out the whole tree first, as a
  // show does (the pending resizes delivered, each control's layout run, the
  // controls taken as visible meanwhile), and maps nothing. One pixel is
  // painted, so the cost is the layout's.
  QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  window.render(&pixel, QPoint(), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
}

}  // namespace platform::ui
