/*
 * Shows and hides the price panel together with its splitter, trading the panel's height against
 * the window's. The constructor creates the splitter; SetShown works from the panel's present
 * state, so hiding a hidden panel or showing an open one leaves the window's size alone.
 */
#include "mainwindow/settings/uPricePanel.h"

#include <QScreen>
#include <QWidget>

#include "mainwindow/settings/uFormPlacement.h"
#include "platform/ui/AlignSplitter.h"

namespace fxdesk {

TPricePanel::TPricePanel(TContext context) : ctx_(std::move(context)) {
  if (ctx_.pnlPrice != nullptr && ctx_.clientLayout != nullptr) {
    spl1_ = new platform::ui::AlignSplitter(ctx_.pnlPrice, ctx_.clientLayout, 2);
    spl1_->setObjectName(QStringLiteral("spl1"));
  }
}

void TPricePanel::SetShown(bool shown) {
  QWidget* panel = ctx_.pnlPrice;
  QWidget* window = ctx_.window;
  if (panel == nullptr || window == nullptr) return;
  // Read before the panel is hidden, because the window shrinks by this value afterwards.
  int extent = ctx_.panelExtent(panel);
  if (spl1_) spl1_->setVisible(shown);
  if (!shown) {
    if (panel->isHidden()) return;
    panel->setVisible(false);
    window->resize(window->width(), window->height() - extent);
    return;
  }
  // Hidden, or pulled shut by the splitter.
  const bool shut = panel->isHidden() || extent <= 0;
  if (extent <= 0) {
    extent = kShownHeight;
    ctx_.setPanelExtent(panel, extent);
  }
  panel->setVisible(true);
  if (!shut) return;
  const int screenHeight = window->screen() ? window->screen()->availableGeometry().height() : 768;
  // With 1040 available and an extent of 220, a window of 800 grows to 1020; one of 820 would
  // reach 1040 and keeps its height.
  if (window->height() + extent < screenHeight) window->resize(window->width(), window->height() + extent);
  KeepOnScreen(*window);
}

}  // namespace fxdesk
