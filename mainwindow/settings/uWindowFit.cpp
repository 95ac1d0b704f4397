#include "mainwindow/settings/uWindowFit.h"

#include <algorithm>
#include <optional>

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
  // The client area has what the frame leaves of the screen's room.
  const int clientWidth = in.availableWidth - in.frameWidth;
  const int clientHeight = in.availableHeight - in.frameHeight;
  // The height the price panel shares with the rest: the screen's, and a
  // height the trader left (the window keeps it where the panel's floor
  // allows).
  std::optional<int> limit;
  if (in.availableHeight > 0) limit = clientHeight;
  if (in.heightOfTheTrader) limit = std::min(limit.value_or(in.storedHeight), in.storedHeight);
  if (limit && *limit - in.heightBesidePrice < in.priceHeight)
    fit.priceHeight = std::min(in.priceHeight, std::max(in.minPriceHeight, *limit - in.heightBesidePrice));
  fit.width = std::max(in.storedWidth, in.neededWidth);
  fit.height = std::max(in.storedHeight, in.heightBesidePrice + in.tradeRowsMore + fit.priceHeight);
  if (in.availableWidth > 0) fit.width = std::min(fit.width, clientWidth);
  if (in.availableHeight > 0) fit.height = std::min(fit.height, clientHeight);
  return fit;
}

TScreenRect FrameAround(const TScreenRect& client, const TFrameMargins& m) {
  return {client.x - m.left, client.y - m.top, client.width + m.left + m.right,
          client.height + m.top + m.bottom};
}

TScreenRect ClientWithin(const TScreenRect& frame, const TFrameMargins& m) {
  return {frame.x + m.left, frame.y + m.top, frame.width - m.left - m.right, frame.height - m.top - m.bottom};
}

TScreenRect PlaceByFrame(const std::optional<TScreenPoint>& corner, int clientWidth, int clientHeight,
                         const TFrameMargins& margins, const TScreenRect& area) {
  TScreenRect frame = FrameAround({0, 0, clientWidth, clientHeight}, margins);
  if (corner) {
    frame.x = corner->x;
    frame.y = corner->y;
  } else {
    frame.x = area.x + (area.width - frame.width) / 2;
    frame.y = area.y + (area.height - frame.height) / 2;
  }
  return ClientWithin(KeepWithinArea(frame, area), margins);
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
