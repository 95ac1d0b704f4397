#pragma once
// The margin-monitoring centre's bill site of both editions: opened by the
// bill page's button, and once a day by the post-login steps when Client.ini
// asks for it, logged in with the centre's key when the back end gave one
// (else the key is asked for and the plain site opens). The edition passes
// how the site reads its logged-in account and how the key is asked for.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "mainwindow/account/uAccountRules.h"
#include "platform/core/TextUtil.h"

namespace fxdesk {

class TCfmmcSite {
 public:
  // The logged-in account when the site opens: the operator block's
  // automatic log-in and centre texts (the password scrambled; the views
  // hold while the site opens) and the trimmed fund account.
  struct TAccount {
    bool autoLogin = false;
    std::string_view companyId;
    std::string_view keyId;
    std::string_view scrambledPassword;
    std::string fundAccount;
  };

  // requestKey: request 1532 sent and its answer awaited (the waiting text).
  TCfmmcSite(std::function<TAccount()> account, std::function<void()> requestKey);

  // automatic 0: the post-login step (once a day, when configured);
  // otherwise the button (always).
  void OpenCfmmcBillSite(int automatic);

  // The user folder (the day's marker file).
  std::function<std::filesystem::path()> userDir = [] { return std::filesystem::path(); };
  // Seams tests replace.
  std::function<bool(const std::string& address)> openAddress;
  std::function<std::time_t()> now;
  std::string cfmmcSite{kDefaultCfmmcSite};

 private:
  std::function<TAccount()> account_;
  std::function<void()> requestKey_;
};

// The account as either edition's services hold it.
template <class TServices>
TCfmmcSite::TAccount CfmmcAccountOf(TServices& services) {
  const auto& op = services.Operator();
  return {op.CfmmcAutoLogin != 0, op.CfmmcCompanyId, op.CfmmcKeyId, op.CfmmcPassword,
          platform::trimBlanks(SessionFundAccount(services.Session()))};
}

}  // namespace fxdesk
