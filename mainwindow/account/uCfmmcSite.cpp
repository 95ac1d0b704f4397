#include "mainwindow/account/uCfmmcSite.h"

#include "mainwindow/account/uAccountLink.h"
#include "mainwindow/account/uBillPage.h"
#include "platform/core/System.h"
#include "platform/core/TextUtil.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

TCfmmcSite::TCfmmcSite(IMainWindowServices& services, IAccountLink& link) : services_(services), link_(link) {
  openAddress = [](const std::string& address) { return platform::shellOpen(address); };
  now = [] { return std::time(nullptr); };
}

void TCfmmcSite::OpenCfmmcBillSite(int automatic) {
  const TROperator& op = services_.Operator();
  if (automatic == 0) {
    const auto dir = userDir();
    if (!op.CfmmcAutoLogin || dir.empty()) return;
    if (!TakeDailyCfmmcMarker(dir / kCfmmcMarkerName, now())) return;
  }
  std::string address = cfmmcSite;
  if (!op.CfmmcCompanyId.empty() && !op.CfmmcKeyId.empty() && !op.CfmmcPassword.empty()) {
    // The password is kept scrambled; it is unscrambled only into the address.
    std::string password = DecryptText(op.CfmmcPassword);
    address = CfmmcLoginAddress(cfmmcSite, op.CfmmcCompanyId, SessionFundAccount(services_.Session()),
                                op.CfmmcKeyId, password);
    platform::wipeText(password);
  } else {
    RequestCfmmcKey();
  }
  openAddress(address);
  platform::wipeText(address);
}

void TCfmmcSite::RequestCfmmcKey() {
  link_.GetCfmmcKey(services_.Session());
  services_.ShowWaitingAnswer(1532);
}

}  // namespace fxdesk
