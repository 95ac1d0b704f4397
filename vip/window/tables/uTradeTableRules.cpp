/*
 * Decides which queries a trade page sends, as plain functions of their arguments that keep no
 * state. A page refresh gives the base list, and a reconnect extends that list with the tables it
 * left out. The timer has a shorter list of its own, and two small functions choose the status
 * filter and the fills mode that go with the queries.
 */
#include "vip/window/tables/uTradeTableRules.h"

namespace vip {

std::vector<TPageRequest> PageRefreshRequests(int page, bool contractListLoaded, bool fillsBeside) {
  const std::string first(kFirstEntrustPage);
  switch (page) {
    case tpEntrust: {
      std::vector<TPageRequest> r;
      // Only the pending page waits for the contract list; tpQueryEntrust asks for its orders
      // regardless.
      if (contractListLoaded) r.push_back({TPageQuery::Entrusts, first});
      if (fillsBeside) r.push_back({TPageQuery::Business, first});
      return r;
    }
    case tpQueryEntrust:
      return {{TPageQuery::Entrusts, first}};
    case tpQueryBusiness:
      return {{TPageQuery::Business, first}};
    case tpQueryFund:
      return {{TPageQuery::Fund, ""}};
    case tpQueryHold:
      return {{TPageQuery::Hold, std::string(kFirstHoldPage)}};
    case tpQueryCurrent:
      return {{TPageQuery::Currents, std::string(kFirstCurrentPage)}};
    case tpBankReq:
      return {{TPageQuery::BankPage, ""}};
    default:
      return {};
  }
}

std::vector<TPageRequest> ReconnectRequests(int page, bool contractListLoaded, bool fillsBeside) {
  std::vector<TPageRequest> r = PageRefreshRequests(page, contractListLoaded, fillsBeside);
  const TPageRequest every[] = {{TPageQuery::Entrusts, std::string(kFirstEntrustPage)},
                                {TPageQuery::Business, std::string(kFirstEntrustPage)},
                                {TPageQuery::Hold, std::string(kFirstHoldPage)},
                                {TPageQuery::Fund, ""}};
  for (const TPageRequest& q : every) {
    bool asked = false;
    // Compares the query alone, not the position, so a table is asked once. On tpQueryFund without
    // the contract list the result is Fund, Business, Hold.
    for (const TPageRequest& have : r) asked = asked || have.query == q.query;
    // The orders wait for the contract list, as the pending page's do.
    if (!asked && (q.query != TPageQuery::Entrusts || contractListLoaded)) r.push_back(q);
  }
  return r;
}

// Unlike a page refresh, the pending page asks for orders only, without fills or a check of the
// contract list.
std::vector<TPageRequest> TimerRefreshRequests(int page) {
  const std::string first(kFirstEntrustPage);
  switch (page) {
    case tpEntrust:
    case tpQueryEntrust:
      return {{TPageQuery::Entrusts, first}};
    case tpQueryBusiness:
      return {{TPageQuery::Business, first}};
    case tpBankReq:
      return {{TPageQuery::BankPage, ""}};
    default:
      return {};
  }
}

// The pending page's filter leaves out 5, 6, 8 and 9.
std::string_view EntrustStatusFilter(int page) { return page == tpEntrust ? "012347CD" : "0123456789CD"; }

int BusinessQueryMode(int page, int radioMode, bool fillsPerOrder) {
  // Here fillsPerOrder is ignored: radioMode 3 gives 3 either way.
  if (page == tpQueryBusiness) return radioMode;
  return fillsPerOrder ? 1 : 0;
}

}  // namespace vip
