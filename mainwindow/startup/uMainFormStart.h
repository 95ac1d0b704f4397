#pragma once
// The start-up both main windows run before the log-in (InitMainForm): the
// trading core started (the Log folder, the threads, the application log),
// what writes cut short by a crash left in the program folder removed,
// Client.ini made when missing, the log-in servers read, the edition's own
// start state set and the res folder made. A start that fails is written to
// the application log (when there is one), the status line, standard error
// under the program's name and a box: no window shows without a start, and
// the trader learns why.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

inline constexpr std::string_view kStartErrorCaption = "错误信息";

struct TMainFormStart {
  // "fxdesk", "fxdeskvip": the lead of the standard-error line.
  std::string_view programName;
  std::filesystem::path programFolder;
  // The trading core's start; throws EFolderNotWritable for its Log folder.
  std::function<void()> startCore;
  std::function<void()> loadLoginServers;
  // The edition's own state before the log-in.
  std::function<void()> initState;
  std::function<void(std::string_view text)> writeLog;
  std::function<void(std::string_view text)> showError;
};

// Runs the start; empty when it succeeded, else why it failed (said as above).
std::string StartMainForm(const TMainFormStart& start);

// The start of a main window whose core, log-in servers, log and status line
// carry the same names (and kinds) in both editions.
template <class TForm>
TMainFormStart MainFormStartOf(TForm& form, std::string_view programName) {
  TMainFormStart s;
  s.programName = programName;
  s.programFolder = form.ProgramFolder();
  s.startCore = [&form] { form.Core().Start(form.ProgramFolder()); };
  s.loadLoginServers = [&form] { form.LoadLoginServers(); };
  s.writeLog = [&form](std::string_view text) { form.WriteLog(lkApp, text); };
  s.showError = [&form](std::string_view text) { form.ShowStatusMessage(kStatusError, text); };
  return s;
}

}  // namespace fxdesk
