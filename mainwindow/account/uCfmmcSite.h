#pragma once
// The margin-monitoring centre's bill site of both editions: opened by the
// bill page's button, and once a day by the post-login steps when Client.ini
// asks for it, logged in with the centre's key when the back end gave one
// (else the key is asked for and the plain site opens). The edition passes
// how the site reads its logged-in account and how the key is asked for.
// The log-in address carries the centre's password: it never goes on the
// browser's command line (which every local user can read) but into a small
// page only this user may read, which sends the browser on at once; the
// page goes after a minute, or with the next page or the window.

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
  ~TCfmmcSite();
  TCfmmcSite(const TCfmmcSite&) = delete;
  TCfmmcSite& operator=(const TCfmmcSite&) = delete;

  // How long the log-in page stays for the browser to read it.
  static constexpr int kLoginPageLifetimeMs = 60000;

  // automatic 0: the post-login step (once a day, when configured);
  // otherwise the button (always). The post-login step first removes the
  // log-in pages an earlier run of the account left in the user folder
  // (ended before it could remove them): RemoveLeftLoginPages.
  void OpenCfmmcBillSite(int automatic);

  // Removes the log-in pages ("cfmmc-XXXXXX.html", plain files) in `dir`
  // whose time of writing lies more than kLoginPageLifetimeMs before `now`:
  // their forwarding is over, and a page another running client of the
  // account has just written stays for its browser.
  static void RemoveLeftLoginPages(const std::filesystem::path& dir, std::time_t now);

  // The user folder (the day's marker file).
  std::function<std::filesystem::path()> userDir = [] { return std::filesystem::path(); };
  // Seams tests replace.
  std::function<bool(const std::string& address)> openAddress;
  std::function<std::time_t()> now;
  std::string cfmmcSite{kDefaultCfmmcSite};

 private:
  // The address the browser opens for the log-in address: the local page
  // that forwards to it; the plain site when the page cannot be written.
  std::string LoginPageAddress(const std::string& loginAddress);
  void RemoveLoginPage();

  std::function<TAccount()> account_;
  std::function<void()> requestKey_;
  std::filesystem::path loginPage_;
};

// The account as either edition's services hold it.
template <class TServices>
TCfmmcSite::TAccount CfmmcAccountOf(TServices& services) {
  const auto& op = services.Operator();
  return {op.CfmmcAutoLogin != 0, op.CfmmcCompanyId, op.CfmmcKeyId, op.CfmmcPassword,
          platform::trimBlanks(SessionFundAccount(services.Session()))};
}

}  // namespace fxdesk
