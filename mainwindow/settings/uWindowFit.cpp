#include "mainwindow/settings/uWindowFit.h"

#include <algorithm>

namespace fxdesk {

namespace {

// One axis of KeepWithinArea: the new start of a stretch of that extent.
int StartWithin(int start, int extent, int areaStart, int areaExtent) {
  return std::max(areaStart, std::min(start, areaStart + areaExtent - extent));
}

}  // namespace

TWindowFit FitMainWindow(const TWindowFitInput& in) {
  TWindowFit fit;
  fit.priceHeight = in.priceHeight;
  const int room = in.availableHeight - in.heightBesidePrice;
  if (in.availableHeight > 0 && room < in.priceHeight)
    fit.priceHeight = std::min(in.priceHeight, std::max(in.minPriceHeight, room));
  fit.width = std::max(in.storedWidth, in.neededWidth);
  fit.height = std::max(in.storedHeight, in.heightBesidePrice + in.tradeRowsMore + fit.priceHeight);
  if (in.availableWidth > 0) fit.width = std::min(fit.width, in.availableWidth);
  if (in.availableHeight > 0) fit.height = std::min(fit.height, in.availableHeight);
  return fit;
}

TScreenRect KeepWithinArea(const TScreenRect& frame, const TScreenRect& area) {
  TScreenRect kept = frame;
  kept.x = StartWithin(frame.x, frame.width, area.x, area.width);
  kept.y = StartWithin(frame.y, frame.height, area.y, area.height);
  kept.width = std::min(frame.width, area.width);
  kept.height = std::min(frame.height, area.height);
  return kept;
}

}  // namespace fxdesk
