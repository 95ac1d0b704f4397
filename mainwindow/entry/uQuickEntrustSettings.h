#pragma once
// The main window's side of the order-entry settings: reading what one-click
// mode needs from the account folder, and the path after "委托参数" (the
// dialog, then on OK the quick-entry module and the one-click keys reloaded,
// so a changed key works at once).

#include <filesystem>
#include <functional>

#include "mainwindow/entry/uQuickEntrust.h"

class QMenuBar;
class QWidget;

namespace fxdesk {

// [Param], [HotKey], [Radio] of ZiZizuv.ini and QuickEntrustSet.csv of the
// account folder. Returns the error text of a file that cannot be read.
std::string ReadQuickEntrustSettings(const std::filesystem::path& accountDir,
                                     TQuickEntrustSettings& settings);

// Reloads the module's rules and default quantities and the component's
// settings (its keys are bound again when one-click mode is on).
std::string ReloadQuickEntry(const std::filesystem::path& accountDir, TRCQuickMoudleOne& module,
                             TQuickEntrust& quick);

// Shows TfrmEntrustConfig for the account; after OK runs ReloadQuickEntry
// and then afterOk (the rest of the main window's settings). alarmBeep takes
// the reminder page's PC-speaker test (1 the open sound, 2 the close sound).
// True on OK.
bool RunEntrustConfig(QWidget* owner, const std::filesystem::path& accountDir, QMenuBar* mainMenu,
                      TRCQuickMoudleOne& module, TQuickEntrust& quick,
                      const std::function<void()>& afterOk = {},
                      const std::function<void(int)>& alarmBeep = {});

}  // namespace fxdesk
