// Twin of dialogs/login/uLoginServerReply.cpp: keeps both links' security and its own version fields.
#include "vip/dialogs/login/uLoginServerReply.h"

#include "dialogs/login/uLoginServerReply.h"
#include "platform/core/TextUtil.h"

namespace vip {

void StoreLoginServerReply(std::string_view letters, const TSessionRecord& dialogRecord,
                           platform::WindowHandle dialog, TSessionRecord& mainRecord, TROperator& op,
                           TLoginSiteInfo& site, platform::IniFile& ini) {
  // A reply of blanks alone also counts as empty and leaves the records and the ini file as they
  // were.
  if (platform::trimView(letters).empty()) return;
  const fxdesk::TReplyFields f(letters);

  const std::string links = f[0];
  // Runs before the assignments below because it is handed op as well; the values set here
  // afterwards have the last word.
  fxdesk::StoreReplyLinks(links, dialogRecord, dialog, mainRecord, op, site);
  // Both links' security items sit in the same text: 4 selects those of the trade link, 14 below
  // those of the push link.
  const fxdesk::TReplyLinkSecurity trade = fxdesk::ReplyLinkSecurity(links, 4);
  op.TradeSafeLevel = trade.SafeLevel;
  op.TradeCommPassword = trade.CommPassword;
  op.TradeCertFile = trade.CertFile;
  op.TradeCertPassword = trade.CertPassword;
  const fxdesk::TReplyLinkSecurity push = fxdesk::ReplyLinkSecurity(links, 14);
  op.PushSafeLevel = push.SafeLevel;
  op.PushCommPassword = push.CommPassword;
  op.PushCertFile = push.CertFile;
  op.PushCertPassword = push.CertPassword;

  op.StationPrefix = f[2];
  op.VersionText = f[11];
  // The mode is item 0 of the version text, so VersionText has to be set first.
  op.UpgradeMode = fxdesk::ReplyItem(op.VersionText, 0);
  // Only the exact text "1" turns a menu on; an empty or different value gives 0.
  op.PreServiceMenu = f[13] == "1" ? 1 : 0;
  op.HisQueryMenu = f[14] == "1" ? 1 : 0;

  fxdesk::StoreReplySettings(f, ini, SessionServerAddress(dialogRecord));
}

}  // namespace vip
