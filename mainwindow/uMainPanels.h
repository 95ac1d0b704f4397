#pragma once
// The panels docked in both editions' main windows, and how a window reaches
// them. Each panel has an AlignLayout of its own (platform/ui/AlignLayout.h);
// extents change through SetPanelExtent so that the owning layout lays out
// again.
//   pnlPrice             top: the price pages
//   pnlEntrustHorizontal top, height 0 or 85: the horizontal entry strip
//   pnlCenter            the rest: pnlEntrust (left: the vertical entry
//                        panel), pnlLevelPrice (left: the depth frame) and
//                        pnlTrade (client: the trade pages)
//   pnlEntrustBackInfo   top of pnlTrade: the information strip with the
//                        order hint, two lines of its font high (THintLabel
//                        sets it; 显示信息提示栏 shows and hides it)

#include <QWidget>
#include <functional>

#include "platform/ui/AlignLayout.h"

namespace fxdesk {

struct TDockedPanels {
  QWidget* pnlPrice = nullptr;
  QWidget* pnlEntrustHorizontal = nullptr;
  QWidget* pnlCenter = nullptr;
  QWidget* pnlEntrust = nullptr;
  QWidget* pnlLevelPrice = nullptr;
  QWidget* pnlTrade = nullptr;
  QWidget* pnlEntrustBackInfo = nullptr;
};

// The edition's extents of the panels when they are made.
struct TPanelExtents {
  int priceHeight = 180;
  int levelPriceWidth = 0;
};

// Makes the panels in clientArea (whose layout is an AlignLayout), in their
// order; afterStrip makes the edition's own panels between the entry strip
// and the centre.
void BuildDockedPanels(QWidget* clientArea, TDockedPanels& panels, const TPanelExtents& extents,
                       const std::function<void()>& afterStrip = {});

// A main window's access to its panels (TPanels: TDockedPanels or the
// edition's own with more).
template <class TPanels>
class TPanelHost {
 public:
  const TPanels& Panels() const { return panels_; }
  // The panel's own layout (every panel above has one).
  static platform::ui::AlignLayout* PanelLayout(QWidget* panel) { return platform::ui::panelLayout(panel); }
  // Width of a left/right panel or height of a top/bottom one.
  static void SetPanelExtent(QWidget* panel, int extent) { platform::ui::setPanelExtent(panel, extent); }
  static int PanelExtent(QWidget* panel) { return platform::ui::panelExtent(panel); }

 protected:
  TPanels panels_;
};

}  // namespace fxdesk
