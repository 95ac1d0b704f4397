#pragma once
// The main window's size after the log-in: the stored size (800 x 600 by
// default), grown to what shows every control of the layout, and held
// within the screen; when the screen is too low for everything, the price
// panel gives up height down to a floor so that the entry stays whole. The
// trade pages get room for a few rows of their table where the screen has
// it (only where the trader has no height of their own stored); the price
// panel gives up no height for them. A height the trader left is kept as it
// is where the price panel can give up what the rest needs (down to its
// floor): lower than the layout would make it, the window keeps that height
// and the price panel is the lower.
// And the window's frame kept within the screen's available area, whatever
// grew it. The frame is the client area with the title bar and borders the
// window manager adds around it: the frame, not the client, must fit, and a
// stored place is the frame's corner.

#include <optional>

namespace fxdesk {

struct TWindowFitInput {
  int storedWidth = 0;  // the window's stored size (the defaults when none)
  int storedHeight = 0;
  int availableWidth = 0;  // the screen's room for the window's frame
  int availableHeight = 0;
  int neededWidth = 0;        // the widest row of controls
  int heightBesidePrice = 0;  // bars, strip and the entry area's need
  int priceHeight = 0;        // the price panel as set
  int minPriceHeight = 0;
  int tradeRowsMore = 0;           // what the trade pages' rows need beyond the entry area's need
  int frameWidth = 0;              // the window manager's borders left and right
  int frameHeight = 0;             // its title bar and bottom border
  bool heightOfTheTrader = false;  // storedHeight is the trader's: the price panel makes room in it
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

// The title bar and borders around a window's client area.
struct TFrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

TScreenRect FrameAround(const TScreenRect& client, const TFrameMargins& margins);
TScreenRect ClientWithin(const TScreenRect& frame, const TFrameMargins& margins);

// A corner of a window's frame on the screen.
struct TScreenPoint {
  int x = 0;
  int y = 0;
};

// The client area of the size given, placed by its frame: the frame's
// corner at the place given (none: the frame centred in the area), then
// the frame kept within the area.
TScreenRect PlaceByFrame(const std::optional<TScreenPoint>& corner, int clientWidth, int clientHeight,
                         const TFrameMargins& margins, const TScreenRect& area);

// The frame kept within the area: moved back in across each edge it passes,
// keeping its size; only a frame larger than the area is then cut to it, at
// the area's top or left edge.
TScreenRect KeepWithinArea(const TScreenRect& frame, const TScreenRect& area);

}  // namespace fxdesk
