/*
 * Maps a trade link's send result to the fate of an order and refuses the order on the window when
 * the link was down.
 */
#include "tradelink/links/uOrderSent.h"

namespace fxdesk {

TOrderSent OrderSentOf(TLinkCore::TSendResult result) {
  switch (result) {
    case TLinkCore::TSendResult::Sent:
    // NoAnswer counts as Sent, so OrderWentOut returns true and shows no dead-link text.
    case TLinkCore::TSendResult::NoAnswer:
    case TLinkCore::TSendResult::Answered:
      return TOrderSent::Sent;
    case TLinkCore::TSendResult::Refused:
      return TOrderSent::Refused;
    case TLinkCore::TSendResult::SendFailed:
      break;
  }
  return TOrderSent::LinkDown;
}

bool OrderWentOut(IWindowTexts& window, TOrderSent sent) {
  if (sent == TOrderSent::LinkDown) {
    window.ShowStatusMessage(kStatusError, kEntrustNotSentText);
    window.ShowEntrustHint(kHintError, kEntrustNotSentText);
  }
  return sent == TOrderSent::Sent;
}

}  // namespace fxdesk
