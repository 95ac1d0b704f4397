#pragma once
// The parts of the follow-up engine that both trading windows share: the
// time-out walk of the 200 ms system timer and the reverse-open match that
// gives a waiting action its closing order's number. Each window's engine
// sends its own orders and shows its own texts through the callbacks.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tradelink/reports/uFollowUpAction.h"

namespace fxdesk {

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
