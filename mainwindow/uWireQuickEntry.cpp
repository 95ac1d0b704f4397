/*
 * Puts two settings dialogs behind their main menu items and builds the pre-order page's object.
 * Each click handler turns one-click entry off, finds the account's folder and runs its dialog;
 * when the dialog is accepted, the plug-in host rereads its settings before the main window's
 * parts take theirs. Most of what is set passes through the operator record, the flags that the
 * entry panel, tables and fund bar are then arranged from.
 */
#include "mainwindow/uWireQuickEntry.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>

#include "dialogs/quickentry/ufrmPriceLink.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uPreEntrustWiring.h"
#include "mainwindow/entry/uQuickEntrustSettings.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/uWireTrading.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {

namespace {

// An item the menu does not have counts as not checked, so callers need no null test of their own.
bool ItemChecked(TfrmMain& form, const char* name) {
  QAction* item = form.Shell().MainMenu().Item(name);
  return item != nullptr && item->isChecked();
}

// The rest of OK in the settings dialog: what the main window takes from the
// settings just written.
void AfterEntrustConfig(TfrmMain& form, const std::filesystem::path& userDir) {
  form.PluginHost().ReloadSettings();
  // The record starts from the defaults, and a read error is only shown: whatever the record then
  // holds is still applied to every part below.
  TTradeSettings settings = DefaultTradeSettings(form.ProgramFolder());
  platform::IniFile ini(userDir / kTradeIniFile);
  const std::string error = ReadTradeSettings(ini, form.ProgramFolder(), settings);
  if (!error.empty()) form.ShowStatusMessage(kStatusError, error);
  ApplyTradeSettings(settings, form.Operator());
  form.ApplyTableSettings(settings);
  form.Shell().ApplySettings(settings);
  // The depth frame's reference for rising and falling (行情盘口涨跌参照).
  form.PricePages().FLevelPrice->SetUDRefer(settings.UDRefer == 1);
  TEntryPanel& entry = *form.Entry();
  entry.ApplyOptions(settings, userDir);
  // Example: with mniNCommEntrust checked and a horizontal layout set, the panel is not laid out
  // here and the flag is 0 by the time ApplyEntryOrder runs. With only mniNBasketPlug checked, the
  // layout is skipped too, but the flag stays as it is.
  const bool commEntrust = ItemChecked(form, "mniNCommEntrust");
  // A plug-in that shows keeps the entry area as it laid it out.
  if (!commEntrust && !ItemChecked(form, "mniNBasketPlug"))
    entry.SetEntryPanelLayout(form.Operator().HorizontalEntry != 0);
  form.Tables().FundBar().Panel()->setHidden(form.Operator().ShowFundOnTop == 0);
  // The depth frame's up/down reference follows the setting at once.
  form.PricePages().FLevelPrice->SetUDRefer(settings.UDRefer == 1);
  form.Tables().RefreshPages();
  if (commEntrust) form.Operator().HorizontalEntry = 0;
  entry.ApplyEntryOrder();
  entry.FocusFirstEntryField();
}

}  // namespace

// One-click entry goes off before the folder is looked up, so it stays off even when an empty
// folder keeps the dialog from opening. The apply callback holds its own copy of userDir, while
// form is held by reference.
void NEntrustConfigClick(TfrmMain& form, TTradingWiring& wiring) {
  if (!form.isVisible()) return;
  form.PricePages().UncheckQuickEntrust();
  const std::filesystem::path userDir = form.Steps().UserDir();
  if (userDir.empty()) return;
  RunEntrustConfig(
      &form, userDir, form.menuBar(), wiring.QuickModule(), wiring.QuickEntrust(),
      [&form, userDir] { AfterEntrustConfig(form, userDir); },
      [&form](int beep) { form.PostMainMessage(WM_ALARM_BEEP, 0, beep); });
}

// Anything but Accepted leaves the settings in use untouched.
void NPriceLinkClick(TfrmMain& form) {
  if (!form.isVisible()) return;
  form.PricePages().UncheckQuickEntrust();
  const std::filesystem::path userDir = form.Steps().UserDir();
  if (userDir.empty()) return;
  TfrmPriceLink dialog(&form);
  dialog.SetConfigDir(userDir.string());
  if (platform::ui::showModal(dialog) != QDialog::Accepted) return;
  form.PluginHost().ReloadSettings();
  TEntryPanel& entry = *form.Entry();
  const std::string error = entry.LoadPriceLinkSettings();
  if (!error.empty()) form.ShowStatusMessage(kStatusError, error);
  // Copied after the load, because the panel's options hold the new value only then; it is copied
  // even if the load reported an error.
  form.Operator().UsePriceLink = entry.Options().UsePriceLink ? 1 : 0;
}

// The menu actions keep references to form and wiring, so both must outlive the menu's use of
// them. The grid and page are dereferenced at once, so the trade tables must have them before this
// is called.
std::unique_ptr<TMainPreEntrust> WireQuickEntry(TfrmMain& form, TTradingWiring& wiring) {
  TMainMenu& menu = form.Shell().MainMenu();
  menu.Actions()["NEntrustConfig"] = [&form, &wiring] { NEntrustConfigClick(form, wiring); };
  menu.Actions()["NPriceLink"] = [&form] { NPriceLinkClick(form); };

  TTradeTables& tables = form.Tables();
  platform::ui::StringGrid& grid = *tables.Grid("AdvGridPreEntrust");
  TPreEntrustPageHooks hooks;
  hooks.RefillGrid = [&tables, &grid] { tables.CommnGrid().FillPreEntrustGrid(grid); };
  hooks.ShowPage = [&tables] { tables.SetActivePage(tpPreEntrust); };
  return std::make_unique<TMainPreEntrust>(form, *form.Entry(), *tables.Page("tsPreEntrust"), grid,
                                           std::move(hooks));
}

}  // namespace fxdesk
