#pragma once
// The order dialogs the VIP edition takes from fxdesk (reverse open, lock,
// amend), with the switches in which this edition differs.

#include "dialogs/orders/ufrmLockHold.h"

namespace vip {

// The lock dialog: the price up-down's Tag in hundredths, the hedge filter
// for the trader to choose, and only the holdings asked on show and refresh
// (the contract check follows a double click, in any column of a row).
inline constexpr fxdesk::TfrmLockHold::TOptions kLockHoldOptions{100, true, false, true};

// The reverse-open dialog sends a price of 0 as a market order on every
// exchange: TfrmHoldDone::MarketOnF3.
inline constexpr bool kHoldDoneMarketOnF3 = true;

}  // namespace vip
