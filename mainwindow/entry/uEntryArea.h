#pragma once
// The entry area around the trade pages: which of the entry panels and the
// depth panel a trade page leaves room for, and the Esc key that empties the
// entry.

#include <optional>

class QTabWidget;
class QWidget;

namespace fxdesk {

class TEntryPanel;

struct TEntryAreaState {
  int page = 0;                    // the active trade page
  bool horizontal = false;         // the horizontal-entry flag
  bool orderPlugShown = false;     // 通用委托 is checked
  bool levelPriceChecked = false;  // 行情盘口 is ticked
};

// The edition's extents of the entry area on the pages that show it.
struct TEntryAreaExtents {
  int entrust = 181;            // pnlEntrust
  int entrustWithPlugin = 205;  // pnlEntrust holding the order plug-in
  int levelPrice = 175;         // pnlLevelPrice with 行情盘口 ticked
  int strip = 85;               // pnlEntrustHorizontal
};

// The extents to set; an empty one stays as it is.
struct TEntryAreaLayout {
  std::optional<int> levelPrice;  // pnlLevelPrice width
  std::optional<int> entrust;     // pnlEntrust width
  std::optional<int> strip;       // pnlEntrustHorizontal height
  bool switchOffOneClick = false;
  // The trade pages' tab bar keeps the place it has on the pages with the
  // entry: on a page that takes the entry's room it stands this far from the
  // trade area's left edge (the vertical panel's and the depth frame's room)
  // and its top (the strip's room), so that clicking from tab to tab never
  // lands on another tab.
  int tabsLeft = 0;
  int tabsTop = 0;
};

// Pages before the flow page keep the entry and, when ticked, the depth
// frame; the flow, bank and bill pages take the room of the entry (and of
// the depth frame beside the vertical entry) below the tab bar, and switch
// one-click off.
TEntryAreaLayout EntryAreaLayout(const TEntryAreaState& state, const TEntryAreaExtents& extents = {});

// The trade pages' tab bar (of pages, in the trade panel tradePanel) placed
// as EntryAreaLayout's tabsLeft and tabsTop say.
void PlaceTradeTabs(QTabWidget* pages, QWidget* tradePanel, int left, int top);

// Esc without the order plug-in: code, price and amount emptied, the focus
// on the first field, the information boxes cleared.
void ClearEntryInput(TEntryPanel& panel);

// The depth panel docks at the right of the price area (priceArea) in the
// horizontal entry layout and at the left of the centre (center), after the
// vertical entry panel, otherwise; it keeps its width and its visibility.
// entryPanel, when given, is the centre's entry panel the depth panel goes
// right after (a centre with more left-docked panels); otherwise it goes
// after the centre's last one.
void DockDepthPanel(QWidget* depth, QWidget* priceArea, QWidget* center, bool horizontal,
                    QWidget* entryPanel = nullptr);

}  // namespace fxdesk
