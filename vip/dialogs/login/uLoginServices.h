#pragma once
// What the VIP log-in dialog uses of the VIP main window: the log-in form's
// services (dialogs/login/uLoginServices.h) and the VIP records the log-in
// server's reply fills: the session record, the operator block and the site
// fields.

#include <cstdint>
#include <string>

#include "dialogs/login/uLoginServices.h"
#include "vip/link/records/uSessionRecord.h"

namespace vip {

using fxdesk::TLoginServerRecord;

// Fields of the main window that the log-in server's reply fills.
struct TLoginSiteInfo {
  std::string FTradeSiteName;
  std::string FPushSiteName;
  std::string FPushServer;
  std::uint16_t FPushPort = 0;
};

class ILoginServices : public fxdesk::ILoginFormServices {
 public:
  virtual TSessionRecord& Session() = 0;  // FSession
  virtual TROperator& Operator() = 0;     // FOperator
  virtual TLoginSiteInfo& SiteInfo() = 0;
  // The text that leads the log-in request (the same for every log-in of
  // the installation).
  virtual std::string ClientCode() const = 0;
};

}  // namespace vip
