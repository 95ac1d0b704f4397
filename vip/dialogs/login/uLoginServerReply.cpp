#include "vip/dialogs/login/uLoginServerReply.h"

#include <cstring>

#include "dialogs/login/uLoginServerReply.h"
#include "platform/core/TextUtil.h"

namespace vip {

using fxdesk::ReplyItem;
using fxdesk::ReplyPort;

void StoreLoginServerReply(std::string_view letters, const TSessionRecord& dialogRecord,
                           platform::WindowHandle dialog, TSessionRecord& mainRecord, TROperator& op,
                           TLoginSiteInfo& site, platform::IniFile& ini) {
  if (platform::trimView(letters).empty()) return;
  const fxdesk::TReplyFields f(letters);

  ClearSession(mainRecord);
  mainRecord.Window = dialog;
  std::memcpy(mainRecord.FundAccount, dialogRecord.FundAccount, sizeof mainRecord.FundAccount);
  std::memcpy(mainRecord.Password, dialogRecord.Password, sizeof mainRecord.Password);

  const std::string links = f[0];
  site.FTradeSiteName = ReplyItem(links, 0);
  SetSessionServerAddress(mainRecord, ReplyItem(links, 1));
  // The link dials the whole host name; the record's 16-byte field may hold
  // only its start.
  op.TradeServer = ReplyItem(links, 1);
  mainRecord.ServerPort = ReplyPort(ReplyItem(links, 2));
  op.TradePort = mainRecord.ServerPort;
  const fxdesk::TReplyLinkSecurity trade = fxdesk::ReplyLinkSecurity(links, 4);
  op.TradeSafeLevel = trade.SafeLevel;
  op.TradeCommPassword = trade.CommPassword;
  op.TradeCertFile = trade.CertFile;
  op.TradeCertPassword = trade.CertPassword;
  site.FPushSiteName = ReplyItem(links, 10);
  site.FPushServer = ReplyItem(links, 11);
  op.PushServer = platform::trimBlanks(site.FPushServer);
  site.FPushPort = ReplyPort(ReplyItem(links, 12));
  op.PushPort = site.FPushPort;
  const fxdesk::TReplyLinkSecurity push = fxdesk::ReplyLinkSecurity(links, 14);
  op.PushSafeLevel = push.SafeLevel;
  op.PushCommPassword = push.CommPassword;
  op.PushCertFile = push.CertFile;
  op.PushCertPassword = push.CertPassword;

  op.StationPrefix = f[2];
  op.VersionText = f[11];
  op.UpgradeMode = ReplyItem(op.VersionText, 0);
  op.PreServiceMenu = f[13] == "1" ? 1 : 0;
  op.HisQueryMenu = f[14] == "1" ? 1 : 0;

  fxdesk::StoreReplySettings(f, ini, SessionServerAddress(dialogRecord));
}

}  // namespace vip
