// TfrmCombinEntrust: the group-settings page wired to the window.

#include "platform/ui/StringGrid.h"
#include "plugins/group/ufrmCombinEntrust.h"

namespace basketplug {

// The hooks capture this, so the page must not call them once the window is gone.
void TfrmCombinEntrust::BuildManagePage() {
  TManageParts parts{pgczx, tsConfig, AdvGridGroup, AdvGridGroupClient, AdvGridUserCheck};
  TManageHooks hooks;
  // The explicit reference return lets the page work on records_ itself; a deduced return type
  // would produce a copy.
  hooks.records = [this]() -> std::deque<TAgencyClientRecord>& { return records_; };
  hooks.send = [this](std::int32_t fn, const TManageHooks::Build& build) {
    // Taken afresh for each request, not once at wiring time.
    const TPackSource src = PackSource();
    return SendRequest(fn, TBizFormat::Biz1, PLUGIN_SEND_SYNC, [&](TBizPacker& p) { build(p, src); });
  };
  hooks.showText = [this](int kind, std::string_view text) { ShowHostText(kind, text); };
  manage_ = std::make_unique<TGroupManage>(parts, std::move(hooks));
}

}  // namespace basketplug
