#include "mainwindow/account/uCfmmcSite.h"

#include "mainwindow/account/uBillPage.h"
#include "platform/core/System.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

TCfmmcSite::TCfmmcSite(std::function<TAccount()> account, std::function<void()> requestKey)
    : account_(std::move(account)), requestKey_(std::move(requestKey)) {
  openAddress = [](const std::string& address) { return platform::shellOpen(address); };
  now = [] { return std::time(nullptr); };
}

void TCfmmcSite::OpenCfmmcBillSite(int automatic) {
  const TAccount account = account_();
  if (automatic == 0) {
    const auto dir = userDir();
    if (!account.autoLogin || dir.empty()) return;
    if (!TakeDailyCfmmcMarker(dir / kCfmmcMarkerName, now())) return;
  }
  std::string address = cfmmcSite;
  if (!account.companyId.empty() && !account.keyId.empty() && !account.scrambledPassword.empty()) {
    // The password is kept scrambled; it is unscrambled only into the address.
    std::string password = DecryptText(account.scrambledPassword);
    address = CfmmcLoginAddress(cfmmcSite, account.companyId, account.fundAccount, account.keyId, password);
    platform::wipeText(password);
  } else {
    requestKey_();
  }
  if (openAddress) openAddress(address);
  platform::wipeText(address);
}

}  // namespace fxdesk
