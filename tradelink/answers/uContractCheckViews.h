#pragma once
// What both editions' contract-check answers put into the window that asked:
// the limits as currency values and the opposite best price (a buy takes the
// lowest sell price, a sell the highest buy price).

#include <cmath>

#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/seam/IAnswerViews.h"

namespace fxdesk::answers {

// Currency values keep four decimal places.
inline double AsCurrency(double v) { return std::round(v * 10000.0) / 10000.0; }

// A dialog by its direction tag: 1 buy, 2 sell; any other tag puts nothing.
inline void PutOppositePrice(IEntryDialog& dialog, double saleLow, double buyHigh) {
  switch (dialog.BuySellTag()) {
    case 1:
      dialog.SetPriceText(FloatText(saleLow));
      break;
    case 2:
      dialog.SetPriceText(FloatText(buyHigh));
      break;
    default:
      break;
  }
}

// The entry panel by its side box (item 0 buy, item 1 sell); the whole price
// is selected afterwards.
inline void PutOppositePrice(IEntryPanel& panel, double saleLow, double buyHigh) {
  switch (panel.BuySellIndex()) {
    case 0:
      panel.SetPriceText(FloatText(saleLow));
      break;
    case 1:
      panel.SetPriceText(FloatText(buyHigh));
      break;
    default:
      break;
  }
  panel.SelectAllPrice();
}

}  // namespace fxdesk::answers
