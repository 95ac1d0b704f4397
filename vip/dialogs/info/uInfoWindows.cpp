/*
 * Joins the message window to the main window's operator block through callbacks that read it when
 * called.
 */
#include "vip/dialogs/info/uInfoWindows.h"

#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace vip {

fxdesk::TSysMsgSource SysMsgSource(IMainWindowServices& services, std::function<std::string()> notice) {
  fxdesk::TSysMsgSource source;
  source.notice = std::move(notice);
  // Captured by reference: services must outlive the returned source.
  source.identity = [&services] { return services.Operator().IdentityInfo; };
  source.lastLogin = [&services] {
    const TROperator& op = services.Operator();
    return fxdesk::TLastLogin{op.LastLoginDate, op.LastLoginTime, op.LastLoginIp};
  };
  source.warning = kSysMsgWarning;
  source.pageTabs = true;
  return source;
}

}  // namespace vip
