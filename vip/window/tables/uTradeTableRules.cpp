#include "vip/window/tables/uTradeTableRules.h"

namespace vip {

std::vector<TPageRequest> PageRefreshRequests(int page, bool contractListLoaded, bool fillsBeside) {
  const std::string first(kFirstEntrustPage);
  switch (page) {
    case tpEntrust: {
      std::vector<TPageRequest> r;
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

std::string_view EntrustStatusFilter(int page) { return page == tpEntrust ? "012347CD" : "0123456789CD"; }

int BusinessQueryMode(int page, int radioMode, bool fillsPerOrder) {
  if (page == tpQueryBusiness) return radioMode;
  return fillsPerOrder ? 1 : 0;
}

}  // namespace vip
