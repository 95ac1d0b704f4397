/*
 * Gives the trade tables their access to the rest of the main window through one interface, so
 * that they need not know the window itself. Calls are passed on to the part that owns the data or
 * does the work: the session, the trade link, the account pages, the plug-in host, the entry
 * panel. The adapter keeps no state besides its reference to the window, so each answer reflects
 * the moment of the call.
 */
#include "mainwindow/uWireTables.h"

#include <QCheckBox>
#include <QLineEdit>

#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/entry/uEntryArea.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/tables/uTradeTablesHost.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/TextCodec.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

namespace {

// Declared and defined in this unnamed namespace; callers get it only as an ITradeTablesHost from
// NewTradeTablesHost.
class TMainTablesHost : public ITradeTablesHost {
 public:
  explicit TMainTablesHost(TfrmMain& main) : main_(main) {}

  TRequestHeader NewRequestHeader() override;
  void SendQuery(std::int32_t functionNo, const TRequestHeader& header) override;
  void SendBankTransferQuery(std::string_view position) override;
  void ShowWaitingAnswer(std::int32_t functionNo) override;
  void RefreshHolds() override;
  const THoldList& HoldList() override;
  int PriceDecimals(std::string_view code) override;
  const TMemDB* Dictionary() override;
  std::filesystem::path UserDir() override;
  bool FundBarShown() override;
  bool BankTransferAllowed() override;
  void ReportProblem(const std::string& text) override;
  bool LockHoldShowing() override;
  bool BankFundPassCheckShown() override;
  void FocusBankFundPassCheck() override;
  void LoadTransferAccounts() override;
  bool GroupPluginActive() override;
  void SendPluginHotKey(std::string_view key) override;
  void SendPluginRefresh() override;
  void RefreshEntryInfo() override;
  void LayoutEntryArea(int page) override;
  void ClearEntryInput() override;

 private:
  TfrmMain& main_;
};

// The record is zeroed first, so fields not set here go out as zero. The account and station are
// cut to the size of their fields by the sizeof passed along, while password and token go through
// their own scrambling setters. The session is read anew for each header, so one made after a new
// log-in carries the new values.
TRequestHeader TMainTablesHost::NewRequestHeader() {
  const TSessionRecord& s = main_.Session();
  TRequestHeader h{};
  platform::writeFixed(h.fund_account, sizeof h.fund_account, SessionFundAccount(s));
  SetScrambledPassword(h, SessionPassword(s));
  platform::writeFixed(h.op_station, sizeof h.op_station, SessionOpStation(s));
  SetScrambledToken(h, SessionToken(s));
  return h;
}

// Maps a function number to the trade link's matching query, for example 634101 to QueryFund.
// Without a trade link, or with a number not listed, nothing is sent and the caller is not told; a
// query added to the tables needs its case here.
void TMainTablesHost::SendQuery(std::int32_t functionNo, const TRequestHeader& h) {
  TFuturesR4Comm* trade = main_.Core().Trade();
  if (trade == nullptr) return;
  switch (functionNo) {
    case 634103:
      trade->QueryEntrusts(h);
      break;
    case 634109:
      trade->QueryBusiness(h);
      break;
    case 1506:
      trade->QueryBusinessByCode(h);
      break;
    case 634101:
      trade->QueryFund(h);
      break;
    case 404:
      trade->QueryCurrents(h);
      break;
    default:
      break;
  }
}

void TMainTablesHost::SendBankTransferQuery(std::string_view position) {
  // The transfer-request query pages from the position kept in the grid's hint.
  main_.Core().SetBankReqPosition(std::string(position));
  // The query is handed only the session, not the position, which is why the position has to be
  // stored in the core before this call. It is stored even when there is no trade link to send on.
  if (TFuturesR4Comm* trade = main_.Core().Trade()) trade->QueryTransferRequests(main_.Session());
}

void TMainTablesHost::ShowWaitingAnswer(std::int32_t functionNo) { main_.ShowWaitingAnswer(functionNo); }
void TMainTablesHost::RefreshHolds() { main_.RefreshHolds(); }
const THoldList& TMainTablesHost::HoldList() { return main_.Lists().FHoldList; }
int TMainTablesHost::PriceDecimals(std::string_view code) { return main_.GetPriceDecimals(code); }
const TMemDB* TMainTablesHost::Dictionary() { return &main_.Core().Dictionary(); }
std::filesystem::path TMainTablesHost::UserDir() { return main_.Steps().UserDir(); }
bool TMainTablesHost::FundBarShown() { return main_.Operator().ShowFundOnTop != 0; }
bool TMainTablesHost::BankTransferAllowed() { return main_.Operator().BankTransferAllowed != 0; }
// Said twice on purpose: a later text can replace the one on the status line, while the log keeps
// its entry.
void TMainTablesHost::ReportProblem(const std::string& text) {
  main_.ShowStatusMessage(kStatusError, text);
  main_.WriteLog(lkApp, text);
}
bool TMainTablesHost::LockHoldShowing() {
  IEntryDialog* lock = main_.LockHoldWindow();
  return lock != nullptr && lock->IsShowing();
}
// Qt's isVisible is true only if the panel and its parents up to the window are shown, so a panel
// on a hidden page counts as not shown.
bool TMainTablesHost::BankFundPassCheckShown() {
  return main_.Account().BankPanel().pnlBankReqCheckFundPass->isVisible();
}
void TMainTablesHost::FocusBankFundPassCheck() { main_.Account().BankPanel().FCheckFundPassEdit->setFocus(); }
void TMainTablesHost::LoadTransferAccounts() { main_.Account().RefreshTransferAccounts(); }
bool TMainTablesHost::GroupPluginActive() { return main_.GroupPluginActive(); }
void TMainTablesHost::SendPluginHotKey(std::string_view key) {
  main_.PluginHost().PageHotKey(std::string(key));
}
void TMainTablesHost::SendPluginRefresh() { main_.PluginHost().RefreshPlugin(); }
// Does nothing while the window has no entry panel.
void TMainTablesHost::RefreshEntryInfo() {
  if (TEntryPanel* entry = main_.Entry()) entry->RefreshEntryInfo();
}

// Computes the whole layout from the page, the entry direction, the order plug-in and the depth
// check box, then applies it: panel extents first, then the tabs' place, then one-click, and the
// window's fit last, once the extents it depends on are set.
void TMainTablesHost::LayoutEntryArea(int page) {
  TPricePages& prices = main_.PricePages();
  TPluginHost& host = main_.PluginHost();
  const TEntryAreaLayout layout =
      EntryAreaLayout({page, main_.Operator().HorizontalEntry != 0,
                       host.IsPluginLoaded(PLUGIN_FILE_ORDERPLUG), prices.chkShowLevelPrice->isChecked()});
  const TfrmMain::TMainPanels& panels = main_.Panels();
  bool changed = false;
  const auto set = [&](QWidget* panel, const std::optional<int>& extent) {
    // An extent without a value means the panel is left alone. One equal to the present extent is
    // skipped as well: a panel at 120 asked for 120 does not set `changed`, so switching between
    // pages with the same layout does not refit the window.
    if (!extent || main_.PanelExtent(panel) == *extent) return;
    main_.SetPanelExtent(panel, *extent);
    changed = true;
  };
  set(panels.pnlLevelPrice, layout.levelPrice);
  set(panels.pnlEntrust, layout.entrust);
  set(panels.pnlEntrustHorizontal, layout.strip);
  PlaceTradeTabs(main_.Tables().pgcTrade(), panels.pnlTrade, layout.tabsLeft, layout.tabsTop);
  // The hook may be empty, and calling an empty std::function throws, hence the test before the
  // call.
  if (layout.switchOffOneClick && prices.UncheckQuickEntrust) prices.UncheckQuickEntrust();
  // The entry and the depth frame back in view may want a larger window.
  if (changed && main_.isVisible()) main_.FitToContent(false);
}

void TMainTablesHost::ClearEntryInput() {
  // The order plug-in empties its own entry.
  if (main_.PluginHost().IsPluginLoaded(PLUGIN_FILE_ORDERPLUG)) {
    main_.PluginHost().RefreshPlugin();
    return;
  }
  // The fxdesk:: prefix is needed: inside this method the plain name finds the member, which takes
  // no argument, and hides the free function that clears the panel.
  if (TEntryPanel* entry = main_.Entry()) fxdesk::ClearEntryInput(*entry);
}

}  // namespace

// The caller owns the host, which keeps a reference to form; form must therefore outlive it.
std::unique_ptr<ITradeTablesHost> NewTradeTablesHost(TfrmMain& form) {
  return std::make_unique<TMainTablesHost>(form);
}

}  // namespace fxdesk
