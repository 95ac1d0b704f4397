#include "mainwindow/startup/uMainFormStart.h"

#include <cstdio>
#include <exception>
#include <fstream>

#include "mainwindow/settings/uClientParams.h"
#include "mainwindow/startup/uTradeCoreBase.h"
#include "platform/core/FileIo.h"
#include "platform/ui/MessageBoxes.h"

namespace fxdesk {

std::string StartMainForm(const TMainFormStart& start) {
  std::string error;
  try {
    start.startCore();
    // What a write cut short by a crash left behind goes before anything is read.
    platform::removeInterruptedWrites(start.programFolder);
    const std::filesystem::path ini = start.programFolder / kClientIniFile;
    if (!std::filesystem::exists(ini)) std::ofstream(ini, std::ios::binary).flush();
    start.loadLoginServers();
    if (start.initState) start.initState();
    MakeProgramFolder(start.programFolder / "res");
    return error;
  } catch (const EFolderNotWritable& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = std::string(kUnknownErrorText) + e.what();
  }
  start.writeLog(error);
  start.showError(error);
  // Said where the starter of the program sees it, before the box waits.
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(start.programName.size()), start.programName.data(),
               error.c_str());
  std::fflush(stderr);
  platform::ui::messageBox(nullptr, error, std::string(kStartErrorCaption), platform::ui::MsgIcon::Error);
  return error;
}

}  // namespace fxdesk
