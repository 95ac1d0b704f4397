// TfrmCombinEntrust: the query page wired to the window.

#include "platform/core/TextUtil.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace basketplug {

// Wires the query page to this window through callbacks, each run when the page asks, not now.
// They capture this, so the window must outlive their last use.
void TfrmCombinEntrust::BuildQueriesPage() {
  TQueryParts parts{pgczx,
                    tsQuery,
                    pgcQuery,
                    AdvGridQryEntrust,
                    AdvGridQueryBusin,
                    AdvGridQueryFund,
                    AdvGridQueryHold,
                    dtpBillDayDate};
  TQueryHooks hooks;
  // The written return type matters: without the reference the lambda would return a copy of
  // records_, and changes made through the hook would be lost.
  hooks.records = [this]() -> std::deque<TAgencyClientRecord>& { return records_; };
  hooks.findChecked = [this](std::string_view account) {
    return FindCheckedClient(platform::trimView(account));
  };
  hooks.clientPassword = [this](std::string_view account) { return ClientPassword(account); };
  hooks.send = [this](std::int32_t fn, TBizFormat format, std::int32_t flag,
                      const TQueryHooks::Build& build) {
    // The source is fetched anew for each send. The packing lambda refers to src and build on this
    // stack frame, so it must not be kept after SendRequest returns.
    const TPackSource src = PackSource();
    return SendRequest(fn, format, flag, [&](TBizPacker& p) { build(p, src); });
  };
  hooks.showText = [this](int kind, std::string_view text) { ShowHostText(kind, text); };
  hooks.priceFormat = [this](std::string_view code) { return GridPriceFormat(code); };
  hooks.billConfirmed = [this] { Send(PLUGIN_CMD_BILL_CONFIRMED, nullptr, 0, 0); };
  hooks.userFolder = [this] { return userFolder_; };
  hooks.billTotalType = [this] { return hostContext_->BillTotalType; };
  queries_ = std::make_unique<TCombinQueries>(parts, std::move(hooks));
}

}  // namespace basketplug
