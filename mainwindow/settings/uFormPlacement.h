#pragma once
// The main window's size and place from ZiZizuv.ini, once after the log-in,
// and what is saved of them at the end, for both editions' windows: the
// price panel's stored height; the stored size, where one the desktop cannot
// show is a bad value (named once in the application log; the default size
// serves), grown to what shows every control and held within the screen (a
// low screen takes height from the price panel, uWindowFit.h); the stored
// place (MainX the top, MainY the left of the window's frame, title bar and
// borders included) when the screen shows it, else the window centred. The
// window manager's frame counts: the frame, not only the client area, fits
// the screen, and a window that did not move comes back where it was. With
// no width stored the window is as wide as its rows of figures and tabs
// need at ease; a width the trader left is kept while those rows still show
// every entry whole in it. Whatever grows the window later (the entry's layout, the
// depth frame, a page that brings the entry back) grows it within the
// screen's available area: the window moves back in first and is cut to the
// area only where it is larger; its panels then scroll. At each fit the
// window's least width becomes what shows its page tabs and status bar
// whole in the layout it shows, and room for the order rows that a new
// layout asked for where the order table was not in view is given once the
// table is back.

#include <QMainWindow>
#include <QTabWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/uMainPanels.h"

namespace platform::ui {
class StringGrid;
}

namespace fxdesk {

// A control that stretches with the window, the width at which it shows
// its entries at ease and the least width at which it still shows each of
// them whole (closer together; unset: the same).
struct TStretchNeed {
  const QWidget* widget = nullptr;
  int width = 0;
  int least = -1;
};
// The window width at which each control is as wide as it needs (the
// controls keep their distance to the window's edges): at ease, or at
// least; the window's own width when they all fit already.
int WindowWidthForNeeds(const QWidget& window, const std::vector<TStretchNeed>& needs, bool least = false);
// A page control's tabs, each whole with its caption, beside its corner
// widgets.
TStretchNeed TabsNeed(const QTabWidget& pages);
// A page control whose pages hold the grid: every column of the grid whole.
TStretchNeed GridPageNeed(const QTabWidget& pages, const platform::ui::StringGrid& grid);

// The rows of the trade pages' table the window keeps room for at its size.
constexpr int kLeastTradeRows = 8;

// The window, its docked panels (mainwindow/uMainPanels.h) and what they
// need.
struct TFormPlacement {
  QMainWindow* window = nullptr;
  QWidget* clientArea = nullptr;
  TDockedPanels panels;
  // The edition's own strips above or below the centre: their heights add
  // to the window's.
  std::vector<QWidget*> moreStrips;
  // What the order entry needs beyond its panel: the strip layout's width
  // and the vertical panel's height (unset: nothing more).
  std::function<int()> entryStripWidth;
  std::function<int()> entryVerticalHeight;
  // The height the depth frame needs to show every row (unset: nothing);
  // docked beside the price pages it sets the price panel's least height.
  std::function<int()> depthHeight;
  // The table the trade pages show first: the window keeps room for a few of
  // its rows (unset: no room kept).
  const platform::ui::StringGrid* tradeGrid = nullptr;
  // Rows of figures or tabs that stretch with the window (the fund bar, the
  // page tabs, ...), each with the width it needs to show every entry whole:
  // the window grows until each has it.
  std::function<std::vector<TStretchNeed>()> stretchNeeds;
  // Where a bad stored size is named (none: nowhere).
  std::optional<std::filesystem::path> ini;
};

void ApplyFormLayout(const TFormPlacement& place, const TFormLayout& layout);
// The window resized to the stored size (the defaults when none), grown to
// what shows every control (and, with roomForRows, a few rows of the trade
// pages' table) and kept within the screen; widthOfTheTrader: the stretching
// rows grow it only to their least widths; heightOfTheTrader: the price panel
// gives up height (down to its floor) so that the window keeps storedHeight.
void FitToScreen(const TFormPlacement& place, int storedWidth, int storedHeight, bool roomForRows = true,
                 bool widthOfTheTrader = false, bool heightOfTheTrader = false);
// The window grown from its present size to what its content shows now
// (the depth frame beside the price pages with every row, the page tabs and
// rows of figures whole; with roomForRows a few rows of the trade pages'
// table too), within the screen, and kept on it when it grew; never smaller,
// and where the trader put it while it does not grow.
void FitToContent(const TFormPlacement& place, bool roomForRows);
// The window's frame moved back into the screen's available area, and cut
// to it only where it is larger.
void KeepOnScreen(QWidget& window);
// The window's place (its frame's corner), size and price panel height into
// layout; the rest of it as it was.
void TakeFormLayout(const TFormPlacement& place, TFormLayout& layout);

}  // namespace fxdesk
