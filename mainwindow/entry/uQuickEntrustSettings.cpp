/*
 * Carries the order-entry settings from the account folder into the running quick-entry module and
 * one-click component. A reload fills the module first and the component second, and it runs after
 * the dialog is accepted. Multiplier rows take a shorter path: the dialog hands them over through
 * a callback that applies them directly. Read errors come back as text, and an empty text means
 * success.
 */
#include "mainwindow/entry/uQuickEntrustSettings.h"

#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/ModalDialogs.h"

namespace fxdesk {

std::string ReadQuickEntrustSettings(const std::filesystem::path& accountDir,
                                     TQuickEntrustSettings& settings) {
  platform::IniFile ini(accountDir / "ZiZizuv.ini");
  TTradeSettings trade;
  std::string error = ReadTradeSettings(ini, platform::programFolder(), trade);
  // Starts from defaults so that nothing from the caller's earlier settings survives.
  settings = TQuickEntrustSettings{};
  settings.QuickEntrustType = trade.QuickEntrustType;
  settings.SB = trade.HotKeySB;
  settings.BB = trade.HotKeyBB;
  settings.BS = trade.HotKeyBS;
  settings.SS = trade.HotKeySS;
  settings.QEntrustNeedConfirm = trade.QEntrustNeedConfirm;
  settings.UseRealAmount = trade.UseRealAmount;
  for (const TRadioPair& pair : UsedRadioPairs(trade)) settings.Radio.emplace_back(pair.Key, pair.Value);
  settings.RadioPoint = RadioPointValue(trade);
  const std::string csvError = ReadQuickEntrustSets(accountDir / kQuickEntrustSetFile, settings.Sets);
  // Both files are read even when the first fails; the ini error then hides the csv error.
  return error.empty() ? csvError : error;
}

std::string ReloadQuickEntry(const std::filesystem::path& accountDir, TRCQuickMoudleOne& module,
                             TQuickEntrust& quick) {
  // Rules must be in place before ApplySettings, which may bind one hot key per rule of this
  // module. An error here does not stop the later steps.
  std::string error = module.LoadQuickRules(accountDir / kQuickEntrustOptionFile);
  module.LoadDefaultAmounts(accountDir);
  TQuickEntrustSettings settings;
  const std::string settingsError = ReadQuickEntrustSettings(accountDir, settings);
  quick.ApplySettings(settings);
  return error.empty() ? settingsError : error;
}

bool RunEntrustConfig(QWidget* owner, const std::filesystem::path& accountDir, QMenuBar* mainMenu,
                      TRCQuickMoudleOne& module, TQuickEntrust& quick, const std::function<void()>& afterOk,
                      const std::function<void(int)>& alarmBeep) {
  TfrmEntrustConfig dialog(owner);
  dialog.SetConfigDir((accountDir / "ZiZizuv.ini").string());
  dialog.FMainMenu = mainMenu;
  dialog.OnAlarmBeep = alarmBeep;
  for (const auto& [key, value] : quick.Settings().Radio) dialog.FRadioKeys.push_back(key);
  dialog.OnRadioSaved = [&quick](const std::vector<std::pair<std::string, std::string>>& rows, double point) {
    // Works on a copy of the current settings so the hot keys, flags and sets stay as they are.
    // Rows applied here remain in force if the dialog is cancelled afterwards, since that path
    // reloads nothing.
    TQuickEntrustSettings settings = quick.Settings();
    settings.Radio.clear();
    // A row needs both halves: a key without a value, or a value without a key, is dropped.
    for (const auto& row : rows)
      if (!row.first.empty() && !row.second.empty()) settings.Radio.push_back(row);
    settings.RadioPoint = point;
    quick.ApplySettings(settings);
  };
  if (platform::ui::showModal(dialog) != QDialog::Accepted) return false;
  ReloadQuickEntry(accountDir, module, quick);
  // Runs after the reload, so the callback already sees the new rules and keys.
  if (afterOk) afterOk();
  return true;
}

}  // namespace fxdesk
