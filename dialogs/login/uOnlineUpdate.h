#pragma once
// The online update the log-in server can ask for: the updater "patchwing" is
// started by its full path in the program folder, without a shell, with the
// update address of Client.ini ([在线升级] URL) as its one argument, unless
// that updater (the same full path) already runs. The main window's NUpdateClick calls it.

#include <filesystem>

namespace fxdesk {

inline constexpr char kUpdaterName[] = "patchwing";

// False when the updater already runs or cannot be started.
bool StartOnlineUpdater(const std::filesystem::path& programFolder, const std::filesystem::path& clientIni);

}  // namespace fxdesk
