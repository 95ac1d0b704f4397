#pragma once
// The margin-monitoring centre's bill site of fxdesk: opened by the bill
// page's button, and once a day by the post-login steps when Client.ini asks
// for it, logged in with the centre's key when the back end gave one (else
// the key is asked for and the plain site opens).

#include <ctime>
#include <functional>
#include <string>

#include "mainwindow/account/uAccountRules.h"

namespace fxdesk {

class IMainWindowServices;
class IAccountLink;

class TCfmmcSite {
 public:
  TCfmmcSite(IMainWindowServices& services, IAccountLink& link);

  // automatic 0: the post-login step (once a day, when configured);
  // otherwise the button (always).
  void OpenCfmmcBillSite(int automatic);
  void RequestCfmmcKey();

  // The user folder (the day's marker file).
  std::function<std::filesystem::path()> userDir = [] { return std::filesystem::path(); };
  // Seams tests replace.
  std::function<bool(const std::string& address)> openAddress;
  std::function<std::time_t()> now;
  std::string cfmmcSite{kDefaultCfmmcSite};

 private:
  IMainWindowServices& services_;
  IAccountLink& link_;
};

}  // namespace fxdesk
