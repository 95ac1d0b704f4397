// TfrmMain of the VIP edition: one-click orders, the pre-orders, the mini
// order window, the quick tables of the picker library and the order-entry
// settings dialog, wired to the entry, the price pages, the trade pages and
// the main menu.

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

#include "mainwindow/settings/uFormPlacement.h"
#include "mainwindow/settings/uHelperLibrary.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/window/actions/uOrderActions.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/entry/uPreEntrustPage.h"
#include "vip/window/entry/uQuickEntrust.h"
#include "vip/window/entry/uQuoteEntry.h"
#include "vip/window/mini/uMiniWindow.h"
#include "vip/window/mini/ufrmMiniEntrust.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/ufrmMain.h"

namespace vip {

namespace {

// FF4AccountList's "code=shown text" lines as the settings dialog takes them.
std::vector<std::pair<std::string, std::string>> NameValues(const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : lines) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

}  // namespace

void TfrmMain::BuildQuick() {
  TQuickEntrust::TContext c;
  c.main = this;
  c.window = this;
  c.entry = orderEntry_.get();
  c.chkQuickEntrust = entry_->chkQuickEntrust;
  c.lblRealQuickEntrust = entry_->lblRealQuickEntrust;
  c.selectedPriceRow = [this]() -> std::optional<fxdesk::TQuickPriceRow> {
    const int page = prices_->ActivePricePage();
    if (page < 0) return std::nullopt;
    const platform::ui::StringGrid& grid = prices_->Grid(page);
    const int row = grid.row();
    fxdesk::TQuickPriceRow r;
    if (row < grid.fixedRows() || row >= grid.rowCount()) return r;
    auto cell = [&](int tag) { return grid.cell(grid.columnByTag(tag), row); };
    r.Code = cell(ptCode);
    r.ExchType = cell(ptExchType);
    r.BuyPrice1 = cell(ptBuyPrice1);
    r.SellPrice1 = cell(ptSellPrice1);
    r.CurrentPrice = cell(ptCurrentPrice);
    r.UpLimitPrice = cell(ptUpLimitPrice);
    r.DownLimitPrice = cell(ptDownLimitPrice);
    return r;
  };
  c.tradePageIndex = [this] { return tables_->ActiveTradePage(); };
  quick_ = std::make_unique<TQuickEntrust>(std::move(c));
  // The settings' cancel-all key lies on a hidden item of pmMain
  // (ApplyWithdrawAllKey when they are read).
  QObject::connect(NewWithdrawAllKey(*quick_->pmMain, *this), &QAction::triggered, this,
                   [this] { actions_->mniNWithDrawAllClick(); });
  // pmMain is the price grids' context menu.
  for (int page = 0; page < kPricePages; ++page) {
    prices_->Grid(page).withView([this](QTableView& view) {
      view.setContextMenuPolicy(Qt::CustomContextMenu);
      connect(&view, &QWidget::customContextMenuRequested, this,
              [this, &view](const QPoint& at) { quick_->pmMain->popup(view.viewport()->mapToGlobal(at)); });
    });
  }

  TMainPreEntrust::THooks pre;
  pre.RefillGrid = [this] { tables_->FillPreEntrustGrid(); };
  pre.ShowPage = [this] { tables_->SetActivePage(tpPreEntrust); };
  pre.SwitchOneClickOff = [this] { entry_->chkQuickEntrust->setChecked(false); };
  preEntrust_ = std::make_unique<TMainPreEntrust>(*this, *orderEntry_, *tables_->Page("tsPreEntrust"),
                                                  *tables_->Grid("AdvGridPreEntrust"), *entry_->btnPreEntrust,
                                                  std::move(pre));

  auto& items = shell_->MainMenu().Actions();
  items["mniMiniEntrust"] = [this] { mniMiniEntrustClick(); };
  items["NEntrustConfig"] = [this] { NEntrustConfigClick(); };
  items["NQuickCode"] = [this] { NQuickCodeClick(); };
  items["NQuickModel"] = [this] { NQuickModelClick(); };
  items["NPriceLink"] = [this] { quoteEntry_->NPriceLinkClick(); };
  // The lock screen ended while the mini order window shows: the main
  // window and its short cuts stay away until the mini window closes.
  shell_->Hooks().MiniWindowOpen = [this] { return mini_ != nullptr && mini_->isVisible(); };
}

void TfrmMain::InitQuick() {
  const std::filesystem::path& dir = steps_->UserDir();
  quick_->ApplySettings(settings_);
  quick_->LoadRules(dir);
  preEntrust_->SetUserDir(dir);
  tables_->pgcTrade()->setTabPosition(settings_.TabShowInBottom ? QTabWidget::South : QTabWidget::North);
}

IMiniEntrust* TfrmMain::MiniEntrust() { return mini_; }

// ---------------------------------------------------------------------------
// The order-entry settings

void TfrmMain::NEntrustConfigClick() {
  if (!isVisible()) return;
  entry_->chkQuickEntrust->setChecked(false);
  const std::filesystem::path& dir = steps_->UserDir();
  if (dir.empty()) return;
  TfrmEntrustConfig dialog(this);
  dialog.SetConfigDir((dir / kTradeIniFile).string());
  dialog.FMainMenu = menuBar();
  dialog.SetTradingCodes(NameValues(lists_.FF4AccountList));
  if (platform::ui::showModal(dialog) == QDialog::Accepted) ReloadTradeSettings();
}

void TfrmMain::ReloadTradeSettings() {
  LoadTradeSettings();
  ApplyApplicationTitle();
  ApplyEntryOptions();
  InitQuick();
  // The new layout first: the page shown then gives the entry its room (or
  // takes it), and the window grows for the new layout within the screen.
  entry_->SetEntryLayout(settings_.EntrustStyle == 0);
  tables_->RefreshActiveTab();
  fxdesk::FitToContent(Placement(), true);
  entry_->ApplyEntryOrder(steps_->UserDir());
  entry_->FocusFirstEntryControl();
}

// ---------------------------------------------------------------------------
// The quick tables of the picker library

void TfrmMain::RunPickerLibrary(std::string_view name, const std::string& argument) {
  fxdesk::RunHelperLibrary(*this, handle(), fxdesk::HelperLibraryPath(programFolder_, name), argument);
}

void TfrmMain::NQuickCodeClick() { CallPicker("%Code"); }
void TfrmMain::NQuickModelClick() { CallPicker("%Mode"); }

// The picker edits [QuickCode] or [QuickMode] of ZiZizuv.ini; the entry's
// code box takes the tables read again.
void TfrmMain::CallPicker(const char* suffix) {
  const std::filesystem::path& dir = steps_->UserDir();
  if (!isVisible() || dir.empty()) return;
  entry_->chkQuickEntrust->setChecked(false);
  RunPickerLibrary("pickerlib", (dir / kTradeIniFile).string() + suffix);
  LoadTradeSettings();
  ApplyEntryOptions();
}

// ---------------------------------------------------------------------------
// The mini order window

void TfrmMain::mniMiniEntrustClick() {
  TMiniWindowHooks hooks;
  hooks.SwitchOneClickOff = [this] { entry_->chkQuickEntrust->setChecked(false); };
  hooks.ClearMenuShortCuts = [this] { shell_->MainMenu().ClearShortCuts(); };
  hooks.LoadMenuShortCuts = [this] { ApplyMenuShortCuts(); };
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  hooks.RunMiniWindow = [this, screen](std::optional<QPoint> place) {
    TfrmMiniEntrust mini(*this, orderEntry_->Hooks(), orderEntry_->Options(), steps_->UserDir(), this);
    mini.SetMainTopMost = [this](bool topMost) {
      const bool shown = isVisible();
      setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
      if (shown) show();
    };
    mini.move(place ? *place : screen.center() - QPoint(mini.width() / 2, mini.height() / 2));
    mini_ = &mini;
    platform::ui::showModal(mini);
    mini_ = nullptr;
    return mini.pos();
  };
  OpenMiniWindow(*this, steps_->UserDir(), screen.size(), hooks);
}

}  // namespace vip
