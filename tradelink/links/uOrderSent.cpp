#include "tradelink/links/uOrderSent.h"

namespace fxdesk {

TOrderSent OrderSentOf(TLinkCore::TSendResult result) {
  switch (result) {
    case TLinkCore::TSendResult::Sent:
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

}  // namespace fxdesk
