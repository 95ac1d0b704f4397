#pragma once
// The main window's size after the log-in: the stored size (800 x 600 by
// default), grown to what shows every control of the layout, and held
// within the screen; when the screen is too low for everything, the price
// panel gives up height down to a floor so that the entry stays whole. The
// trade pages get room for a few rows of their table where the screen has
// it (only where the trader has no height of their own stored); the price
// panel gives up no height for them.
// And the window's frame kept within the screen's available area, whatever
// grew it.

namespace fxdesk {

struct TWindowFitInput {
  int storedWidth = 0;  // the window's stored size (the defaults when none)
  int storedHeight = 0;
  int availableWidth = 0;  // the screen's room for the window's client area
  int availableHeight = 0;
  int neededWidth = 0;        // the widest row of controls
  int heightBesidePrice = 0;  // bars, strip and the entry area's need
  int priceHeight = 0;        // the price panel as set
  int minPriceHeight = 0;
  int tradeRowsMore = 0;  // what the trade pages' rows need beyond the entry area's need
};

struct TWindowFit {
  int width = 0;
  int height = 0;
  int priceHeight = 0;
};

TWindowFit FitMainWindow(const TWindowFitInput& in);

// A window's frame, or the screen's available area, in screen pixels.
struct TScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The frame kept within the area: moved back in across each edge it passes,
// keeping its size; only a frame larger than the area is then cut to it, at
// the area's top or left edge.
TScreenRect KeepWithinArea(const TScreenRect& frame, const TScreenRect& area);

}  // namespace fxdesk
