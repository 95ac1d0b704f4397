#pragma once
// ParseLoginServerReply of the VIP edition, without the socket: the log-in
// server's reply (the scrambled letters as inflated from the reply body)
// stored into the main window's session record, operator block, site fields
// and Client.ini. The fields are fxdesk's reply fields, read the VIP way:
// both links' security texts, the client IP, the version information and
// its upgrade mode, the booking and history menus. A reply that refuses the
// client's version is not stored: the dialog checks for it first.

#include <string_view>

#include "platform/core/IniFile.h"
#include "platform/core/WindowMessages.h"
#include "vip/dialogs/login/uLoginServices.h"

namespace vip {

// Clears the main record, points it at the dialog, copies account and
// password from the dialog's record and stores every field. An empty text
// changes nothing.
void StoreLoginServerReply(std::string_view letters, const TSessionRecord& dialogRecord,
                           platform::WindowHandle dialog, TSessionRecord& mainRecord, TROperator& op,
                           TLoginSiteInfo& site, platform::IniFile& clientIni);

}  // namespace vip
