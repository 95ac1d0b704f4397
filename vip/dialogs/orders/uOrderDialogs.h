#pragma once
// The order dialogs the VIP edition takes from fxdesk (reverse open, lock,
// amend), with the switches in which this edition differs.

#include "dialogs/orders/uOrderActionRules.h"
#include "dialogs/orders/ufrmLockHold.h"

namespace vip {

// The lock dialog: the price up-down's Tag in hundredths, the hedge filter
// for the trader to choose, and only the holdings asked on show and refresh
// (the contract check follows a double click, in any column of a row).
inline constexpr fxdesk::TfrmLockHold::TOptions kLockHoldOptions{100, true, false, true};

// The reverse-open dialog sends a price of 0 as a market order on every
// exchange: TfrmHoldDone::MarketOnF3.
inline constexpr bool kHoldDoneMarketOnF3 = true;

// The amend dialog takes the checks of the price, limits, step and hands
// only: it neither waits for the contract check's limits (a price is checked
// against the limits once they are known) nor refuses a price of 0 on "F3".
inline constexpr fxdesk::TModiPriceRules kModiPriceRules{false, false};

}  // namespace vip
