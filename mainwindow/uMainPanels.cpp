/*
 * Splits the client area from the outside in: full-width strips first, then a centre divided again
 * for entry, depth and trade pages.
 */
#include "mainwindow/uMainPanels.h"

namespace fxdesk {

void BuildDockedPanels(QWidget* clientArea, TDockedPanels& panels, const TPanelExtents& extents,
                       const std::function<void()>& afterStrip) {
  using platform::ui::Align;
  using platform::ui::newPanel;
  panels.pnlPrice = newPanel(clientArea, "pnlPrice", Align::Top, extents.priceHeight);
  panels.pnlEntrustHorizontal = newPanel(clientArea, "pnlEntrustHorizontal", Align::Top, 0);
  // Runs before the centre and its children are assigned, so the callback can rely only on the two
  // strips above.
  if (afterStrip) afterStrip();
  panels.pnlCenter = newPanel(clientArea, "pnlCenter", Align::Client);
  panels.pnlEntrust = newPanel(panels.pnlCenter, "pnlEntrust", Align::Left, 181);
  panels.pnlLevelPrice = newPanel(panels.pnlCenter, "pnlLevelPrice", Align::Left, extents.levelPriceWidth);
  panels.pnlTrade = newPanel(panels.pnlCenter, "pnlTrade", Align::Client);
  // 24 is only a starting height: a THintLabel placed here resizes the strip to its font.
  panels.pnlEntrustBackInfo = newPanel(panels.pnlTrade, "pnlEntrustBackInfo", Align::Top, 24);
}

}  // namespace fxdesk
