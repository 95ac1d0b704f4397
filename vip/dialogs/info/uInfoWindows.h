#pragma once
// The VIP edition's message window: fxdesk's window with this edition's
// warning, page tabs and the previous log-in (time and address) of the 1060
// answer.

#include <functional>
#include <string>
#include <string_view>

#include "dialogs/info/ufrmSysMsg.h"

namespace vip {

class IMainWindowServices;

inline constexpr std::string_view kSysMsgWarning =
    "  如果该回显信息与您预留的不一致，或者上次登陆信息不正确时，请立即停止交易，并尽快与期货经纪公司联系。";

// notice: the system-message text of the 1016 answer. The window's close is
// its owner's to set.
fxdesk::TSysMsgSource SysMsgSource(IMainWindowServices& services, std::function<std::string()> notice);

}  // namespace vip
