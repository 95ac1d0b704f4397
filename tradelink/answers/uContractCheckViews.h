#pragma once
// What both editions' contract-check answers put into the window that asked:
// the limits as currency values and the opposite best price (a buy takes the
// lowest sell price, a sell the highest buy price); whether an answer is the
// showing dialog's.

#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/TextUtil.h"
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

// A contract-check answer serves the dialog that shows unless it names
// another contract than the dialog checked (an answer of an earlier check by
// another window); when either is unknown the dialog takes it.
inline bool AnswerIsFor(const IEntryDialog& dialog, std::string_view answerContract) {
  const std::string asked = dialog.CheckedContract();
  const std::string_view answered = platform::trimView(answerContract);
  return asked.empty() || answered.empty() || platform::equalsNoCase(platform::trimView(asked), answered);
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
