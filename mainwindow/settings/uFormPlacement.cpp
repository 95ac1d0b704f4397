#include "mainwindow/settings/uFormPlacement.h"

#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <string>

#include "mainwindow/settings/uWindowFit.h"
#include "platform/core/SettingsNotices.h"
#include "platform/ui/AlignLayout.h"

namespace fxdesk {

namespace {

// The window's least width and the least height the price pages keep.
constexpr int kLeastWindowWidth = 800;
constexpr int kPriceMinHeight = 120;

QRect ScreenOf(const QWidget& window) {
  return window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
}

int ShownExtent(QWidget* panel) { return panel->isHidden() ? 0 : platform::ui::panelExtent(panel); }

}  // namespace

void ApplyFormLayout(const TFormPlacement& place, const TFormLayout& layout) {
  QMainWindow& w = *place.window;
  if (layout.PriceH > 0) platform::ui::setPanelExtent(place.panels.pnlPrice, layout.PriceH);
  const QRect screen = ScreenOf(w);
  const QRect desktop = w.screen() ? w.screen()->availableVirtualGeometry() : screen;
  // A size the desktop cannot show is a bad value: reported, and the
  // default size serves (a size not stored keeps the window's own).
  const TFormLayout defaults;
  const auto storedWidth = StoredWindowExtent(layout.Width, desktop.width());
  const auto storedHeight = StoredWindowExtent(layout.Height, desktop.height());
  if (place.ini && !storedWidth)
    platform::reportBadSettingsValue(*place.ini, "FormSize", "Width", std::to_string(layout.Width));
  if (place.ini && !storedHeight)
    platform::reportBadSettingsValue(*place.ini, "FormSize", "Height", std::to_string(layout.Height));
  FitToScreen(place, storedWidth.value_or(layout.Width > 0 ? defaults.Width : w.width()),
              storedHeight.value_or(layout.Height > 0 ? defaults.Height : w.height()));
  // Centred by the frame: the title bar and borders stay on the screen too.
  if (auto stored = StoredWindowPlace(layout.MainX, layout.MainY, screen.width(), screen.height()))
    w.move(stored->Left, stored->Top);
  else
    w.move(screen.x() + (screen.width() - w.frameGeometry().width()) / 2,
           screen.y() + (screen.height() - w.frameGeometry().height()) / 2);
}

void FitToScreen(const TFormPlacement& place, int storedWidth, int storedHeight) {
  QMainWindow& w = *place.window;
  const QRect screen = ScreenOf(w);
  TWindowFitInput in;
  in.storedWidth = storedWidth;
  in.storedHeight = storedHeight;
  // The title bar and borders, once the window has them.
  in.availableWidth = screen.width() - (w.frameGeometry().width() - w.width());
  in.availableHeight = screen.height() - (w.frameGeometry().height() - w.height());
  // The trade pages keep at least the room their own controls need.
  const TDockedPanels& p = place.panels;
  const QSize tradeMin = p.pnlTrade->layout() ? p.pnlTrade->layout()->minimumSize() : QSize();
  const int across = ShownExtent(p.pnlEntrust) + ShownExtent(p.pnlLevelPrice) + tradeMin.width();
  in.neededWidth = std::max({kLeastWindowWidth, place.entryStripWidth ? place.entryStripWidth() : 0, across});
  const int menu = w.menuBar()->isHidden() ? 0 : w.menuBar()->sizeHint().height();
  int strips = ShownExtent(p.pnlEntrustHorizontal);
  for (QWidget* panel : place.moreStrips) strips += ShownExtent(panel);
  in.heightBesidePrice =
      menu + w.statusBar()->sizeHint().height() + strips +
      std::max(place.entryVerticalHeight ? place.entryVerticalHeight() : 0, tradeMin.height());
  in.priceHeight = ShownExtent(place.panels.pnlPrice);
  in.minPriceHeight = std::min(in.priceHeight, kPriceMinHeight);
  const TWindowFit fit = FitMainWindow(in);
  if (fit.priceHeight != in.priceHeight) platform::ui::setPanelExtent(place.panels.pnlPrice, fit.priceHeight);
  // The window's least size follows the smaller price panel before the resize.
  place.clientArea->updateGeometry();
  if (QLayout* own = w.layout()) own->activate();
  w.resize(fit.width, fit.height);
}

void TakeFormLayout(const TFormPlacement& place, TFormLayout& layout) {
  const QMainWindow& w = *place.window;
  layout.MainX = w.y();
  layout.MainY = w.x();
  layout.Height = w.height();
  layout.Width = w.width();
  layout.PriceH = platform::ui::panelExtent(place.panels.pnlPrice);
}

}  // namespace fxdesk
