#pragma once
// The parts of the follow-up engine that both trading windows share: the
// time-out walk of the 200 ms system timer and the reverse-open match that
// gives a waiting action its closing order's number. Each window's engine
// sends its own orders and shows its own texts through the callbacks.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/reports/uFollowUpAction.h"

class TBizUnpacker;  // tradelink/packets/BizPacket.h

namespace fxdesk {

// A text field of an action, trimmed.
template <std::size_t N>
std::string FollowUpField(const char (&field)[N]) {
  return platform::trimBlanks(platform::readFixed(field));
}
// A whole decimal number; 0 when the text is none.
inline std::int32_t FollowUpInt(std::string_view t) {
  return platform::parseInt32(platform::trimView(t)).value_or(0);
}
// An order state among the listed ones.
inline bool IsOneOfStates(std::string_view s, std::initializer_list<std::string_view> states) {
  return std::find(states.begin(), states.end(), s) != states.end();
}

// The red hint (after the stamp) for a reverse open's closing order that did
// not go out: nothing will be opened for it.
inline constexpr std::string_view kReverseOpenNotSentText =
    "[反向开仓]平仓委托未发出，反向开仓取消，请手工查询委托进行相应的委托操作！";

// Sends the closing orders of a reverse open, each with its follow-up. Every
// follow-up (followUp(i) for order i) is in the list before the first order
// goes, so that an order's answer finds it; the follow-up of an order that
// send(i) reports as not gone out is taken out again and notSent() tells the
// trader, so that nothing waits for an order the back end never received.
void SendWithFollowUps(TFollowUpList& list, std::size_t orders,
                       const std::function<std::unique_ptr<TFollowUpAction>(std::size_t)>& followUp,
                       const std::function<bool(std::size_t)>& send, const std::function<void()>& notSent);

// Every third call (every 600 ms of the 200 ms timer) walks the pending
// actions from the newest: each one at most kFollowUpTimeoutMs old asks for
// the orders once (young), an older one is taken out of the list and handed
// to expired. counter is the caller's call counter; nothing happens while the
// list is empty.
void WalkFollowUpTimeouts(TFollowUpList& list, int& counter, std::uint32_t now,
                          const std::function<void()>& young,
                          const std::function<void(const TFollowUpAction&)>& expired);

// The order an order answer reports, as a reverse open compares it.
struct TReverseOpenKey {
  std::string contract_code;
  std::string entrust_bs;
  std::string futures_direction;
  double price = 0;
  double amount = 0;
  std::string hedge_type;
};

// The order on the current row of an order answer, as a reverse open
// compares it (the price and hands as values: a text would never match a
// price such as 97.125 or one written "3456.0").
TReverseOpenKey ReverseOpenKeyOf(TBizUnpacker& row);

// Two prices equal in the contract's decimals (two when decimals < 0): a
// stored "3500.0" matches an answered 3500.
bool SameFollowUpPrice(double a, double b, int decimals);

// The newest reverse-open action still waiting for its closing order's
// number (-1) whose contract, side, direction, price and amount (as numbers)
// and hedge match the key takes entrustNo, and its direction becomes "1"
// (open). False when none matches.
bool MatchReverseOpenAction(TFollowUpList& list, const TReverseOpenKey& key, int decimals,
                            std::int32_t entrustNo);

}  // namespace fxdesk
