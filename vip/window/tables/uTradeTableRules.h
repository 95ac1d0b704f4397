#pragma once
// Rules of the VIP trade pages that need no widget: what a refresh of each
// page asks, what the refresh timer asks, the order-status filter of the
// orders query and the fills query's mode.

#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/tables/uTradeTableRules.h"

namespace vip {

// Page indexes of pgcTrade: fxdesk's pages.
using fxdesk::TTradePage;
using enum fxdesk::TTradePage;
inline constexpr int kTradePages = 9;

// One request of a page: a table query from a position, or the bank page's
// own refresh (the transfer accounts and requests, or the focus on the
// fund-password check while it shows).
enum class TPageQuery { Entrusts, Business, Fund, Hold, Currents, BankPage };
struct TPageRequest {
  TPageQuery query;
  std::string position;
  bool operator==(const TPageRequest&) const = default;
};

// The first page of a paged table: "99999999" for orders and fills, "" for
// positions, "0" for the fund journal.
inline constexpr std::string_view kFirstEntrustPage = "99999999";
inline constexpr std::string_view kFirstHoldPage = "";
inline constexpr std::string_view kFirstCurrentPage = "0";

// What refreshing a page asks: the pending orders only once the contract
// list is in, then their fills when they show beside them.
std::vector<TPageRequest> PageRefreshRequests(int page, bool contractListLoaded, bool fillsBeside);
// What a trade link that came back asks: the page on show as its refresh
// asks it, then the orders, the fills, the positions and the fund that it
// did not ask, so that no page keeps rows of the session that went down.
std::vector<TPageRequest> ReconnectRequests(int page, bool contractListLoaded, bool fillsBeside);
// What the 15th tick of the refresh timer asks on a page.
std::vector<TPageRequest> TimerRefreshRequests(int page);
// The statuses the orders query asks: the working ones from the pending
// orders page, all from any other.
std::string_view EntrustStatusFilter(int page);
// The fills query's mode: on the fills page the chosen radio button (0 to
// 3); elsewhere 1 once fills per order were asked, else 0.
int BusinessQueryMode(int page, int radioMode, bool fillsPerOrder);

}  // namespace vip
