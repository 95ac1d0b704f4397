#include "dialogs/login/uOnlineUpdate.h"

#include "platform/core/IniFile.h"
#include "platform/core/System.h"

namespace fxdesk {

bool StartOnlineUpdater(const std::filesystem::path& programFolder, const std::filesystem::path& clientIni) {
  // The updater of this program folder, by its full path: one of another
  // installation, or a program of the same name elsewhere, is no reason to wait.
  const std::filesystem::path updater = std::filesystem::absolute(programFolder) / kUpdaterName;
  if (platform::isProcessRunning(updater.string())) return false;
  const std::string url = platform::IniFile(clientIni).readString("在线升级", "URL");
  return platform::startProgram(updater, url);
}

}  // namespace fxdesk
