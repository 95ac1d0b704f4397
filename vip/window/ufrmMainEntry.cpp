// TfrmMain of the VIP edition: the order entry and the quotes into it as its
// components, wired to the trade link, the price pages and the trade pages.

#include <QCheckBox>

#include "dialogs/orders/uEntryRules.h"
#include "mainwindow/settings/uFormPlacement.h"
#include "mainwindow/settings/uPricePanel.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignSplitter.h"
#include "platform/ui/StringGrid.h"
#include "vip/dialogs/views/uViewDialogs.h"
#include "vip/link/records/uContractList.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/entry/uQuoteEntry.h"
#include "vip/window/mini/ufrmMiniEntrust.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/startup/uTradeCore.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/ufrmMain.h"
#include "vip/window/ufrmMainViews.h"

namespace vip {

namespace {

// Finds the column by its tag rather than by a fixed position, so callers here don't depend on
// where a column stands in the grid.
std::string Cell(const platform::ui::StringGrid& grid, int tag, int row) {
  return grid.cell(grid.columnByTag(tag), row);
}

// The braces fill the result by position: code, buy 1, sell 1, current, upper limit, lower limit.
// Reordering them would put one price in another's place without a compile error, since all are
// strings as the grid shows them.
fxdesk::TPriceRowValues PriceRow(const platform::ui::StringGrid& grid, int row) {
  return {Cell(grid, ptCode, row),         Cell(grid, ptBuyPrice1, row),
          Cell(grid, ptSellPrice1, row),   Cell(grid, ptCurrentPrice, row),
          Cell(grid, ptUpLimitPrice, row), Cell(grid, ptDownLimitPrice, row)};
}

// What the entry takes of ZiZizuv.ini's settings.
fxdesk::TEntryOptions EntryOptions(const TTradeSettings& s) {
  // A field by field copy: a new entry setting has no effect on the entry until it is added here
  // as well as to TTradeSettings.
  fxdesk::TEntryOptions o;
  o.UpDownTab = s.UpDownTab;
  o.LeftRightTab = s.LeftRightTab;
  o.UseQuickCode = s.UseQuickCode;
  o.UseQuickMode = s.UseQuickMode;
  o.QuickCodes = s.QuickCodes;
  o.QuickModes = s.QuickModes;
  o.DonotClearLastEntrustData = s.DonotClearLastEntrustData;
  o.DlClickWithDrawShowMessageBox = s.DlClickWithDrawShowMessageBox;
  o.ConfirmEntrust = s.ConfirmEntrust;
  o.FlashEntrustPrice = s.FlashEntrustPrice;
  return o;
}

}  // namespace

// ---------------------------------------------------------------------------
// The push link for the quote subscriptions

fxdesk::IQuoteSubscriptionLink* TfrmMain::TQuoteLink::Usable() {
  // Null unless the push object exists and its link is up. quoteEntry_ asks through c.pushLink, so
  // the state is tested at each request and not once at start.
  return main_.core_->Push() != nullptr && main_.core_->PushLinkUp() ? this : nullptr;
}

// The push object is fetched anew in each of these three calls. If it is gone by then, the request
// is dropped silently and the caller learns nothing.
void TfrmMain::TQuoteLink::CancelSubscription(std::int32_t cancelType, std::int32_t issueType) {
  if (TFuturesR4Comm* push = main_.core_->Push()) push->CancelSubscription(cancelType, issueType);
}

void TfrmMain::TQuoteLink::SubscribeQuotes(const std::vector<std::string>& codes) {
  if (TFuturesR4Comm* push = main_.core_->Push()) push->SubscribeQuotes(codes);
}

void TfrmMain::TQuoteLink::QueryQuoteSnapshot(const std::vector<std::string>& codes) {
  if (TFuturesR4Comm* push = main_.core_->Push()) push->QueryQuoteSnapshot(codes);
}

// ---------------------------------------------------------------------------

void TfrmMain::BuildEntry() {
  // These are the entry's own hooks, filled in place; the mini order window is later built with
  // the same set, so a change here affects both. Most of the lambdas read tables_, prices_ or
  // core_ when called, but further down prices_ is used at once, so BuildViews must have run
  // before.
  TEntryHooks& hooks = orderEntry_->Hooks();
  // False also when there is no trade link, so the entry can tell that no check is under way.
  hooks.SendCheckContract = [this](const TEntrustRecord& record) {
    TFuturesR4Comm* trade = core_->Trade();
    return trade != nullptr && trade->CheckContract(record);
  };
  // Unlike the contract check this reports nothing back: without a trade link the price check is
  // simply not sent.
  hooks.SendCheckEntrustPrice = [this](const TEntrustRecord& record) {
    if (TFuturesR4Comm* trade = core_->Trade()) trade->CheckEntrustPrice(record);
  };
  hooks.SendEntrust = [this](const TEntrustRecord& record) {
    return fxdesk::SendOrder(core_->Trade(), record, *this);
  };
  hooks.ShowWaitingAnswer = [this](std::int32_t functionNo) { ShowWaitingAnswer(functionNo); };
  hooks.TradePageIndex = [this] { return tables_->ActiveTradePage(); };
  hooks.ShowTradePage = [this](int page) { tables_->SetActivePage(page); };
  hooks.RefreshTradePage = [this] { tables_->RefreshActiveTab(); };
  hooks.StartRefreshTimer = [this] { tables_->StartRefreshTimer(); };
  // A negative page means that no price page is active; the request is then ignored, as Grid(page)
  // needs a real page.
  hooks.GotoPriceCode = [this](const std::string& code) {
    const int page = prices_->ActivePricePage();
    if (page >= 0) prices_->FPriceGrid.GotoCode(page, prices_->Grid(page), code);
  };
  hooks.QuickEntrustChecked = [this] { return entry_->chkQuickEntrust->isChecked(); };
  hooks.FocusFirstEntryControl = [this] { entry_->FocusFirstEntryControl(); };

  // Made before the quote entry, whose pushLink callback dereferences it.
  quoteLink_ = std::make_unique<TQuoteLink>(*this);
  TQuoteEntry::TContext c;
  c.main = this;
  c.entry = orderEntry_.get();
  c.window = this;
  c.pushLink = [this] { return quoteLink_->Usable(); };
  c.activePricePage = [this] { return prices_->ActivePricePage(); };
  c.visibleCodes = [this](int page) { return prices_->VisibleCodes(page); };
  // Gives an empty list while the trade tables don't exist, so a subscription can still be put
  // together from the other codes.
  c.heldCodes = [this] { return tables_ ? tables_->HeldContracts() : std::vector<std::string>(); };
  // Row 0 holds the headings, so the first contract is in row 1. A row count of 1 means an empty
  // grid and gives an empty code.
  c.firstRowCode = [this](int page) {
    const platform::ui::StringGrid& grid = prices_->Grid(page);
    return grid.rowCount() > 1 ? Cell(grid, ptCode, 1) : std::string();
  };
  c.setSelfSelectRows = [this](const std::vector<TSelfSelectRow>& rows) {
    std::vector<std::pair<std::string, std::string>> named;
    named.reserve(rows.size());
    for (const TSelfSelectRow& row : rows) named.emplace_back(row.code, row.name);
    prices_->SetSelfSelectRows(named);
  };
  c.loadExchangePages = [this](const std::filesystem::path& file) { prices_->LoadExchangePages(file); };
  c.showCurrentRowInDepthFrame = [this] {
    const int page = prices_->ActivePricePage();
    if (page >= 0) prices_->ShowRowInDepthFrame(page, prices_->Grid(page).row());
  };
  c.fitDepthFrame = [this] {
    if (isVisible()) fxdesk::FitToContent(Placement(), false);
  };
  c.tradePageIndex = [this] { return tables_->ActiveTradePage(); };
  c.showTradePage = [this](int page) { tables_->SetActivePage(page); };
  // Lays the area out again for the trade page now active, from the current entry style and depth
  // frame check box, instead of restoring remembered sizes.
  c.restoreEntryLayout = [this] { viewsHost_->LayoutEntryArea(tables_->ActiveTradePage()); };
  c.setPanelExtent = [](QWidget* panel, int extent) { SetPanelExtent(panel, extent); };
  c.panelExtent = [](QWidget* panel) { return PanelExtent(panel); };
  c.pnlLevelPrice = panels_.pnlLevelPrice;
  c.pnlPrice = panels_.pnlPrice;
  c.pricePanel = pricePanel_.get();
  c.queryBailInfo = [this] { QueryBailInfo(""); };
  // The request header is filled at the moment of the query, and nothing is sent without a trade
  // link.
  c.queryFund = [this] {
    if (TFuturesR4Comm* trade = core_->Trade()) trade->QueryFund(FillRequestHeader());
  };
  c.quickEntrustChecked = [this] { return entry_->chkQuickEntrust->isChecked(); };
  c.quickEntrustOff = [this] { entry_->chkQuickEntrust->setChecked(false); };
  c.NPriceConfig = prices_->NPriceConfig;
  c.runSelfSelectDialog = [this] {
    return ShowSelfPriceSelect(this, lists_.FContractList, steps_->UserDir());
  };
  // The context is moved away here, so every callback and panel must be set above this line. The
  // connections below need quoteEntry_ to exist.
  quoteEntry_ = std::make_unique<TQuoteEntry>(std::move(c));
  // The splitter under the price panel dragged up to its edge shuts it.
  connect(pricePanel_->Splitter(), &platform::ui::AlignSplitter::moved, quoteEntry_.get(),
          [this](int) { quoteEntry_->pnlPriceResize(); });

  // The price pages' rows in view, their double clicks and the depth
  // frame's clicks reach the entry.
  prices_->OnVisibleRowsChanged = [this](int) { quoteEntry_->SubscribeVisibleQuotes(); };
  // The row is copied out as text and the column passed by name, so the entry needs to know
  // nothing of the grid's layout.
  prices_->OnPriceRowDoubleClick = [this](int, const platform::ui::StringGrid& grid, int row, int col) {
    quoteEntry_->AdvGridPrice_SelectDblClickCell(PriceRow(grid, row), grid.columnName(col));
  };
  prices_->OnLevelClick = [this](TFrameLevelPrice& frame, int row) {
    quoteEntry_->LevelPriceClick(fxdesk::DepthFrameValuesOf(frame), row);
  };
  // "行情盘口" shows or hides the depth frame.
  connect(entry_->chkShowLevelPrice, &QCheckBox::clicked, quoteEntry_.get(),
          [this](bool checked) { quoteEntry_->chkShowLevelPriceClick(checked); });

  // Keeps the handler set so far and wraps it. The copy is needed: calling
  // viewHooks_.BailInfoWritten from inside the new handler would call itself without end. The
  // earlier one runs first, so contractListLoaded_ is already true when the quote entry takes the
  // file.
  auto bailInfoWritten = viewHooks_.BailInfoWritten;
  viewHooks_.BailInfoWritten = [this, bailInfoWritten](const std::filesystem::path& file) {
    if (bailInfoWritten) bailInfoWritten(file);
    quoteEntry_->BailInfoWritten(file);
  };
  // Wrapped in the same way, but here the earlier handler runs last, after the entry has been
  // emptied and focused.
  auto clearEntryInput = viewHooks_.ClearEntryInput;
  // Esc on a trade page: the entry starts afresh at its first field.
  viewHooks_.ClearEntryInput = [this, clearEntryInput] {
    orderEntry_->SetCodeText("");
    orderEntry_->SetAmountText("");
    orderEntry_->SetPriceText("");
    orderEntry_->ShowContractInfo(nullptr);
    entry_->FocusFirstEntryControl();
    if (clearEntryInput) clearEntryInput();
  };
}

// Hands over a fresh copy of settings_, so it must be called again whenever the settings are
// reloaded, as ReloadTradeSettings and CallPicker do.
void TfrmMain::ApplyEntryOptions() { orderEntry_->ApplyOptions(EntryOptions(settings_), steps_->UserDir()); }

// Needs BuildEntry done and settings_ read. The quote entry gets the account's directory before it
// is told to load the self-selected codes.
void TfrmMain::InitEntry() {
  const std::filesystem::path& dir = steps_->UserDir();
  ApplyEntryOptions();
  quoteEntry_->SetAccountDir(dir);
  quoteEntry_->LoadSelfSelectedCodes();
}

// The order matters: the record of earlier subscriptions is dropped first, so the codes in view
// are asked for afresh rather than compared with what was subscribed before.
void TfrmMain::ResubscribeQuotes() {
  quoteEntry_->ForgetSubscriptions();
  quoteEntry_->SubscribeVisibleQuotes();
}

// ---------------------------------------------------------------------------
// IMainWindowServices: the order entry and the quotes into it

void TfrmMain::FollowEntrustPrice(const TQuoteRecord& quote) {
  // The main entry follows each quote passed in; the mini window's entry follows too, but only
  // while it shows. mini_ points to a local object of the mini window's modal run and is null
  // outside it, hence the test.
  quoteEntry_->FollowEntrustPrice(quote);
  if (mini_ != nullptr && mini_->isVisible()) quoteEntry_->FollowEntrustPrice(mini_->Entry(), quote);
}

IEntryPanel* TfrmMain::EntryPanel() { return orderEntry_.get(); }

// Visibility alone is not enough, because the panel can be shut by shrinking it to extent 0 while
// it still counts as visible.
bool TfrmMain::PricePanelShown() const {
  return panels_.pnlPrice->isVisible() && PanelExtent(panels_.pnlPrice) > 0;
}

std::string TfrmMain::DepthFrameContract() const { return prices_->FLevelPrice->Code(); }

// Derives the price page from a two-character exchange type: "F2" gives '2' - '0' = page 2. An
// empty type, as well as one of another length or first letter, gives page 0.
void TfrmMain::SetLevelCode(std::string_view code) {
  const std::string exchange = GetContractExchType(lists_.FContractList, code);
  const int page = exchange.size() == 2 && exchange[0] == 'F' ? exchange[1] - '0' : 0;
  prices_->LocateContractInPriceGrids(platform::trimBlanks(code), page);
}

std::string TfrmMain::SubscribedCodes() const { return quoteEntry_->SubscribedCodes(); }

void TfrmMain::SubscribeVisibleQuotes(std::string_view codes) { quoteEntry_->SubscribeVisibleQuotes(codes); }

void TfrmMain::CheckContract(std::string_view code, TCheckAsker asker) {
  orderEntry_->CheckContract(code, asker);
}

// Goes through the trade pages rather than straight to the trade link.
void TfrmMain::QueryEntrusts(std::string_view positionStr) { tables_->QueryEntrusts(positionStr); }

}  // namespace vip
