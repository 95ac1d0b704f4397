// TfrmMain of the VIP edition: the price pages and the trade pages as its
// components, what they need of the window, and the services of the link
// that reach them.

#include "vip/window/ufrmMainViews.h"

#include <QCheckBox>

#include "mainwindow/entry/uEntryArea.h"
#include "mainwindow/settings/uFormPlacement.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/StringGrid.h"
#include "vip/link/records/uContractList.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uQuoteEntry.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/settings/uViewSettings.h"
#include "vip/window/startup/uTradeCore.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/tables/uTradeTablesHost.h"
#include "vip/window/ufrmMain.h"

namespace vip {

namespace {

// The entry area while pages 0 to 5 show it: the vertical entry is 178
// wide here (181 as its layout places it).
constexpr fxdesk::TEntryAreaExtents kEntryArea{.entrust = 178, .entrustWithPlugin = 178};

QColor ColorSetting(const std::string& text, const char* fallback) {
  auto c = platform::ui::colorFromText(text);
  if (!c) c = platform::ui::colorFromText(fallback);
  return platform::ui::toQColor(*c.color);
}

}  // namespace

TfrmMain::TViewsHost::TViewsHost(TfrmMain& main) : main_(main) {}

TRequestHeader TfrmMain::TViewsHost::FillRequestHeader() { return main_.FillRequestHeader(); }

void TfrmMain::TViewsHost::SendQuery(std::int32_t functionNo, const TRequestHeader& header) {
  TFuturesR4Comm* trade = main_.core_->Trade();
  if (trade == nullptr) return;
  switch (functionNo) {
    case FN_QUERY_ENTRUSTS:
      trade->QueryEntrusts(header);
      break;
    case FN_QUERY_BUSINESS_BY_MODE:
      trade->QueryBusiness(header);
      break;
    case FN_QUERY_FUND:
      trade->QueryFund(header);
      break;
    case FN_QUERY_HOLD:
      trade->QueryHold(header);
      break;
    case FN_QUERY_CURRENTS:
      trade->QueryCurrents(header);
      break;
    default:
      break;
  }
}

void TfrmMain::TViewsHost::ShowWaitingAnswer(std::int32_t functionNo) { main_.ShowWaitingAnswer(functionNo); }
int TfrmMain::TViewsHost::PriceDecimals(std::string_view code) { return main_.PriceDecimals(code); }
const fxdesk::TMemDB* TfrmMain::TViewsHost::Dictionary() { return &main_.core_->Dictionary(); }
std::filesystem::path TfrmMain::TViewsHost::UserDir() { return main_.steps_->UserDir(); }
bool TfrmMain::TViewsHost::ContractListLoaded() { return main_.contractListLoaded_; }

bool TfrmMain::TViewsHost::BankTabEnabled() {
  return main_.viewHooks_.BankTabEnabled && main_.viewHooks_.BankTabEnabled();
}

void TfrmMain::TViewsHost::RefreshBankPage(bool fromTimer) {
  if (main_.viewHooks_.RefreshBankPage) main_.viewHooks_.RefreshBankPage(fromTimer);
}

// Pages 0 to 5 show the entry and the depth panel as chosen; the account
// pages give their room to the tables below the tab bar, which keeps its
// place; the window grows for what comes back into view.
void TfrmMain::TViewsHost::LayoutEntryArea(int page) {
  const TMainPanels& p = main_.panels_;
  const fxdesk::TEntryAreaLayout layout = fxdesk::EntryAreaLayout(
      {page, main_.settings_.EntrustStyle == 0, false, main_.entry_->chkShowLevelPrice->isChecked()},
      kEntryArea);
  bool changed = false;
  const auto set = [&](QWidget* panel, const std::optional<int>& extent) {
    if (!extent || PanelExtent(panel) == *extent) return;
    SetPanelExtent(panel, *extent);
    changed = true;
  };
  set(p.pnlLevelPrice, layout.levelPrice);
  set(p.pnlEntrust, layout.entrust);
  set(p.pnlEntrustHorizontal, layout.strip);
  fxdesk::PlaceTradeTabs(main_.tables_->pgcTrade(), p.pnlTrade, layout.tabsLeft, layout.tabsTop);
  if (layout.switchOffOneClick) main_.entry_->chkQuickEntrust->setChecked(false);
  if (changed && main_.isVisible()) fxdesk::FitToContent(main_.Placement(), false);
}

void TfrmMain::TViewsHost::ClearEntryInput() {
  if (main_.viewHooks_.ClearEntryInput) main_.viewHooks_.ClearEntryInput();
}

void TfrmMain::TViewsHost::CancelEntrustRow(platform::ui::StringGrid& grid, int row) {
  if (main_.viewHooks_.CancelEntrustRow) main_.viewHooks_.CancelEntrustRow(grid, row);
}

void TfrmMain::TViewsHost::SaveTradeIniInt(std::string_view key, int value) {
  // A failed write is logged and shown through the settings notices.
  if (const std::filesystem::path ini = main_.TradeIniPath(); !ini.empty())
    fxdesk::SaveTradeIniValue(ini, "Param", key, std::to_string(value));
}

void TfrmMain::TViewsHost::ReportProblem(const std::string& text) {
  main_.ShowStatusMessage(kStatusError, text);
  main_.WriteLog(kLogApp, text);
}

int TfrmMain::TViewsHost::ContractMultiplier(std::string_view code) {
  return GetContractUnits(main_.lists_.FContractList, code);
}

void TfrmMain::TViewsHost::HeldContractsChanged() {
  if (main_.quoteEntry_) main_.quoteEntry_->SubscribeVisibleQuotes();
}

void TfrmMain::BuildViews() {
  TPricePages::TContext context;
  context.pnlPrice = panels_.pnlPrice;
  context.pnlLevelPrice = panels_.pnlLevelPrice;
  context.priceDecimals = [this](std::string_view code) { return PriceDecimals(code); };
  prices_ = std::make_unique<TPricePages>(std::move(context));
  viewsHost_ = std::make_unique<TViewsHost>(*this);
  tables_ = std::make_unique<TTradeTables>(panels_.pnlTrade, *viewsHost_);

  // The contract list's last page: the pending orders may be asked (the
  // quotes into the entry fill the exchange pages from BailInfo.csv).
  auto bailInfoWritten = viewHooks_.BailInfoWritten;
  viewHooks_.BailInfoWritten = [this, bailInfoWritten](const std::filesystem::path& file) {
    contractListLoaded_ = true;
    if (bailInfoWritten) bailInfoWritten(file);
  };
  auto dictionaryLoaded = viewHooks_.DictionaryLoaded;
  viewHooks_.DictionaryLoaded = [this, dictionaryLoaded](const TMemDB& dictionary) {
    tables_->CommnGrid().FDictionary = &dictionary;
    if (dictionaryLoaded) dictionaryLoaded(dictionary);
  };
}

void TfrmMain::BuildViewSettings() {
  TViewSettings::TContext c;
  c.window = this;
  c.prices = prices_.get();
  c.tables = tables_.get();
  c.userDir = [this] { return steps_->UserDir(); };
  c.commonFieldFlags = [this] { return clientOptions_.CommFiled; };
  c.reportProblem = [this](const std::string& text) { viewsHost_->ReportProblem(text); };
  viewSettings_ = std::make_unique<TViewSettings>(std::move(c));

  // 自选普通行情 and 行情设置 of the main menu and 行情设置 of the price
  // grids' menu (hidden while an exchange grid has the focus) choose the
  // self-selected contracts.
  auto selfSelect = [this] { quoteEntry_->NSelfPriceSelectClick(); };
  auto& items = shell_->MainMenu().Actions();
  items["NSelfPriceSelect"] = selfSelect;
  items["NPriceConfig"] = selfSelect;
  prices_->OnPriceConfig = selfSelect;
  prices_->OnExchangeGridFocus = [this](bool entered) {
    entered ? quoteEntry_->AdvGridPrice_ZZEnter() : quoteEntry_->AdvGridPrice_ZZExit();
  };

  // The main menu's items of the price and trade areas: the margin window,
  // the price panel shown or hidden, and the pending orders' page.
  items["NShowCodeBailInfo"] = [this] { quoteEntry_->NShowCodeBailInfoClick(); };
  items["NShowPrice"] = [this] { quoteEntry_->NShowPriceClick(); };
  quoteEntry_->SetShowPriceItem(shell_->MainMenu().Item("NShowPrice"));
  items["NNormalEntrust"] = [this] { tables_->NNormalEntrustClick(); };
}

void TfrmMain::InitTradeViews() {
  prices_->FPriceGrid.SetPriceColors(ColorSetting(settings_.PriceUpColor, "clRed"),
                                     ColorSetting(settings_.PriceDownColor, "clLime"));
  tables_->ShowQryHoldByAction(settings_.QryHoldByAction);
  tables_->InitTradeWindow(clientOptions_.CommFiled, prices_->Grids, prices_->TopLines);
  tables_->SetEntrustBusinWidth(settings_.Layout.EntrustBusinWidth);
  tables_->RefreshActiveTab();
}

void TfrmMain::SaveTradeViews(TFormLayout& layout) {
  tables_->SaveStyles(prices_->Grids);
  layout.EntrustBusinWidth = tables_->EntrustBusinWidth();
}

int TfrmMain::PriceDecimals(std::string_view code) const {
  return PriceFormatDecimals(GetPriceFormat(lists_.FContractList, code));
}

// ---------------------------------------------------------------------------
// IMainWindowServices: the views

ITradeGridFillers& TfrmMain::Grids() { return *tables_; }

int TfrmMain::ActivePricePage() const { return prices_->ActivePricePage(); }

void TfrmMain::UpdatePriceRow(int page, const TQuoteRecord& quote) { prices_->UpdatePriceRow(page, quote); }
void TfrmMain::CalculateHoldProfits(const TQuoteRecord& quote) { tables_->HoldQuote(quote); }

bool TfrmMain::DepthFrameVisible() const { return prices_->DepthFrameVisible(); }

void TfrmMain::ShowLevelQuote(const TQuoteRecord& quote) { prices_->ShowLevelQuote(quote); }

int TfrmMain::ActiveTradePage() const { return tables_->ActiveTradePage(); }

void TfrmMain::RemoveEntrustRow(TTradeGrid grid, std::int32_t entrustNo) {
  tables_->RemoveEntrustRow(grid, entrustNo);
}

void TfrmMain::UpdateEntrustByPush(TTradeGrid grid, std::int32_t entrustNo,
                                   const std::optional<TPushedFill>& fill, std::string_view status) {
  tables_->UpdateEntrustByPush(grid, entrustNo, fill, status);
}

void TfrmMain::AddBusinessByPush(TTradeGrid grid, const TBusinessReportRecord& report) {
  tables_->AddBusinessByPush(grid, report);
}

void TfrmMain::FollowReportedOrder(TTradeGrid grid, std::int32_t entrustNo) {
  tables_->FollowReportedOrder(grid, entrustNo);
}

void TfrmMain::RequestDelayedRefresh() { tables_->RequestDelayedRefresh(); }

bool TfrmMain::ShowBusinessDetail() const { return tables_->FillsBesideShown(); }

}  // namespace vip
