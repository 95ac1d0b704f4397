#pragma once
// What became of an order handed to a trade link, as both editions' order
// senders report it to their window, and the window's answer to an order
// that the link could not take: it is refused at once, on the status line
// and in the order hint, so that nothing waits for an answer that cannot
// come and the trader knows the order did not go out.

#include <cstdint>
#include <string_view>

#include "tradelink/links/uLinkCore.h"
#include "tradelink/seam/IWindowTexts.h"

namespace fxdesk {

// What became of an order handed to SendEntrust.
enum class TOrderSent : std::uint8_t {
  Sent,      // on its way to the back end
  Refused,   // its builder refused it (the text is on the status line)
  LinkDown,  // the trade link is down: nothing went out
};

// The order request's send result as what became of the order.
TOrderSent OrderSentOf(TLinkCore::TSendResult result);

// The dead-link refusal of an order.
inline constexpr std::string_view kEntrustNotSentText = "与交易服务器的连接已中断，委托未发送！";

// True when the order went out. An order lost with the link is refused on
// the window's status line and in its order hint (which also writes the
// order log); one refused by its builder has said why already.
bool OrderWentOut(IWindowTexts& window, TOrderSent sent);

// The order sent on the window's trade link (null while there is none).
template <class Link, class Record>
bool SendOrder(Link* trade, const Record& record, IWindowTexts& window) {
  return OrderWentOut(window, trade != nullptr ? trade->SendEntrust(record) : TOrderSent::LinkDown);
}

}  // namespace fxdesk
