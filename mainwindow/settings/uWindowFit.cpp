#include "mainwindow/settings/uWindowFit.h"

#include <algorithm>

namespace fxdesk {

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

}  // namespace fxdesk
