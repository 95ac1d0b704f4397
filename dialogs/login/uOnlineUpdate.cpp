#include "dialogs/login/uOnlineUpdate.h"

#include "platform/core/IniFile.h"
#include "platform/core/System.h"

namespace fxdesk {

bool StartOnlineUpdater(const std::filesystem::path& programFolder, const std::filesystem::path& clientIni) {
  if (platform::isProcessRunning(kUpdaterName)) return false;
  const std::string url = platform::IniFile(clientIni).readString("在线升级", "URL");
  return platform::startProgram(std::filesystem::absolute(programFolder) / kUpdaterName, url);
}

}  // namespace fxdesk
