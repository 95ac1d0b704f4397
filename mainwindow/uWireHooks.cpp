#include "mainwindow/uWireHooks.h"

#include <QCheckBox>
#include <QComboBox>

#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/ufrmPreService.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/account/uHistoryPaging.h"
#include "mainwindow/entry/uEntryArea.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

namespace {

void SwitchOffOneClick(TfrmMain& form) {
  if (form.PricePages().UncheckQuickEntrust) form.PricePages().UncheckQuickEntrust();
}

// TfrmMain.ReadEntryStyle: [EntrustOrder] Style of the account's
// ZiZizuv.ini into the horizontal-entry flag (vertical without the file).
void ReadEntryStyle(TfrmMain& form) {
  int style = 1;
  if (const auto ini = TradeIniPath(platform::trimBlanks(SessionFundAccount(form.Session())));
      ini && std::filesystem::exists(*ini))
    style = platform::IniFile(*ini).readInteger("EntrustOrder", "Style", 1);
  form.Operator().HorizontalEntry = style == 0 ? 1 : 0;
}

void LayOutEntry(TEntryPanel& entry, bool horizontal) {
  entry.SetEntryPanelLayout(horizontal);
  entry.ApplyEntryOrder();
}

// PLUGIN_CMD_SHOW_CONTRACT: the contract located in the price grids; with
// the order plug-in the depth frame follows it; a visible depth frame is
// filled from the row now selected (the focus stays in the plug-in).
void ShowContract(TfrmMain& form, const std::string& code) {
  TPricePages& prices = form.PricePages();
  prices.LocateContractInPriceGrids(code);
  if (form.PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG)) {
    std::string exchange, stored;
    form.FindContract(code, exchange, stored);
    prices.FLevelPrice->SetLevelCode(platform::trimBlanks(stored));
  }
  const int page = prices.ActivePricePage();
  if (prices.DepthFrameVisible() && page >= ppSelect && page <= ppZJ) prices.RetargetDepthFrame();
}

void WirePluginHost(TfrmMain& form) {
  TPluginHostHooks& hooks = form.PluginHost().Hooks();
  TEntryPanel& entry = *form.Entry();
  TPricePages& prices = form.PricePages();
  hooks.switchOffOneClick = [&form] { SwitchOffOneClick(form); };
  hooks.clearEntryPrice = [&entry] {
    entry.SetPriceText("");
    entry.Box().SetAmountText("");
  };
  hooks.layoutEntryVertical = [&form, &entry](bool clearFlag) {
    if (clearFlag) form.Operator().HorizontalEntry = 0;
    LayOutEntry(entry, false);
  };
  hooks.restoreEntryPanel = [&form, &entry] {
    ReadEntryStyle(form);
    LayOutEntry(entry, form.Operator().HorizontalEntry != 0);
  };
  hooks.refreshTradePage = [&form] { form.Tables().RefreshActiveTab(); };
  hooks.refreshTradePages = [&form] { form.Tables().RefreshPages(); };
  hooks.showContract = [&form](const std::string& code) { ShowContract(form, code); };
  hooks.levelPriceChecked = [&prices] { return prices.chkShowLevelPrice->isChecked(); };
  hooks.setLevelPriceChecked = [&prices](bool checked) {
    prices.chkShowLevelPrice->setChecked(checked);
    prices.chkShowLevelPriceClick();
  };
  // The plug-in's codes join the price pages' subscription, so a later
  // change of the visible rows or a reconnection keeps them.
  hooks.subscribeQuotes = [&prices](const std::string& codes) { prices.SubscribeVisibleQuotes(codes, true); };
  hooks.withdrawAll = [&form] {
    if (form.Actions()) form.Actions()->mniNWithDrawAllClick();
  };
  hooks.switchTradePage = [&form](const std::string& key) { form.Shell().SwitchTradePage(key); };
}

void WireShell(TfrmMain& form) {
  TMainShell::THooks& hooks = form.Shell().Hooks();
  TEntryPanel& entry = *form.Entry();
  TPluginHost& host = form.PluginHost();
  hooks.UncheckQuickEntry = [&form] { SwitchOffOneClick(form); };
  hooks.MiniWindowOpen = [&entry] {
    return entry.MiniEntrust() != nullptr && entry.MiniEntrust()->IsShowing();
  };
  hooks.RunMiniWindow = [&entry](std::optional<QPoint> place) { return entry.RunMiniEntrust(place); };
  hooks.UnloadPlugins = [&host] { host.UnloadPluginModules(kClearAllModules); };
  hooks.ReloadPluginSettings = [&host] { host.ReloadSettings(); };
  hooks.ResizePlugin = [&host] { host.Resize(); };
  hooks.InfoStrip = [&form] { return form.Panels().pnlEntrustBackInfo; };
  hooks.FiguresInView = [&form] { return std::vector<QWidget*>{form.Panels().pnlFrontFund}; };
  hooks.ResubscribeQuotes = [&form] { form.PricePages().Resubscribe(); };
  hooks.ClearEntryCode = [&entry] { entry.SetCodeText(""); };
  // 普通委托 goes through the shell: plug-ins off, code box empty, 委托挂单.
  form.Shell().MainMenu().Actions()["NNormalEntrust"] = [&form] { form.Shell().NNormalEntrustClick(); };
}

void WireAccount(TfrmMain& form) {
  TAccountPages& account = form.Account();
  TTradeTables& tables = form.Tables();
  TPricePages& prices = form.PricePages();
  // The contract list is complete (step 1510 and every margin query outside
  // the margin window): the exchange pages are built again from it.
  account.onBailFileWritten = [&prices](const std::filesystem::path&) {
    prices.LoadExchangePages();
    prices.SubscribeVisibleQuotes("");
  };
  account.onPreServiceWindow = [&tables](TfrmPreService* window) {
    tables.RegisterGrid(TTradeGrid::AdvGridPreService, window ? window->AdvGridPreService : nullptr);
  };
  auto registerHistory = account.onHistoryWindow;
  account.onHistoryWindow = [registerHistory, &tables](TfrmQueryHisdata* window) {
    if (registerHistory) registerHistory(window);
    if (window) new THistoryPaging(*window, [&tables] { return tables.CheckQueryFrequency(); });
  };
  // The history window exports through the trade tables' grid export and
  // shows the fills' fee column as the common-field option says.
  auto withPaging = account.onHistoryWindow;
  account.onHistoryWindow = [withPaging, &tables](TfrmQueryHisdata* window) {
    if (withPaging) withPaging(window);
    if (!window) return;
    window->SetCommFieldOn(tables.CommnGrid().Flags[0] != 0);
    window->exportGrid = [&tables](StringGrid& grid, const TfrmQueryHisdata::SaveDialog& askFile,
                                   std::string& error) {
      return tables.CommnGrid().ExportGridToCsv(grid, askFile, error);
    };
  };
}

}  // namespace

void WireHooks(TfrmMain& form) {
  if (form.Entry() == nullptr) return;
  WirePluginHost(form);
  WireShell(form);
  WireAccount(form);
  // The window grows with what its content shows at run time (the size
  // after the log-in is the placement's own): a new entry layout with room
  // for a few order rows, the depth frame as it comes into view.
  form.Entry()->Hooks().MoveDepthPanel = [&form](bool horizontal) {
    const TfrmMain::TMainPanels& panels = form.Panels();
    DockDepthPanel(panels.pnlLevelPrice, panels.pnlPrice, panels.pnlCenter, horizontal);
    if (form.isVisible()) form.FitToContent(true);
  };
  form.PricePages().OnDepthFrameShown = [&form] {
    if (form.isVisible()) form.FitToContent(false);
  };
}

}  // namespace fxdesk
