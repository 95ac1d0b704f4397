#pragma once
// The main trading window: the composition root. It owns the session record,
// the operator block, the shared lists and the trading core (threads, logs,
// dictionary, answer dispatcher, links), implements the services the trading
// link and the log-in dialog need, and hands each other concern to a
// component of its own subfolder.

#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/login/uLoginServices.h"
#include "mainwindow/actions/uOrderActions.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/pluginhost/uPluginHost.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/uLoginState.h"
#include "mainwindow/uMainPanels.h"
#include "mainwindow/uWireTrading.h"
#include "platform/ui/MessageForm.h"
#include "tradelink/links/uOrderSent.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uSharedLists.h"

class QLabel;
class QStatusBar;

namespace platform::ui {
class AlignLayout;
}

namespace fxdesk {

class TTradeCore;
class TPricePages;
class TMainShell;
class TOrderHint;
class TStatusLine;
class TTradeTables;
class ITradeTablesHost;
class TAccountPages;
class TSettingsNotices;
struct TTradeSettings;
struct TFormPlacement;

// The docked panels (mainwindow/uMainPanels.h) and pnlFrontFund (bottom: the
// fund bar).
struct TDeskPanels : TDockedPanels {
  QWidget* pnlFrontFund = nullptr;
};

class TfrmMain : public QMainWindow,
                 public platform::ui::MessageForm,
                 public IMainWindowServices,
                 public TLoginState<ILoginServices, TLoginSiteInfo>,
                 public ILoginStepWindow,
                 public TPanelHost<TDeskPanels> {
  Q_OBJECT

 public:
  // When the panels, status bar and components are built: at once, or
  // after the log-in dialog's first frame (BuildWindow), as the program
  // starts so that the trader sees the dialog without waiting for a window
  // he cannot see yet.
  enum class TWindowBuild { Now, AfterLogInShown };

  // programFolder: where Client.ini, Log/ and res/ live (the executable's
  // folder unless a test gives another).
  explicit TfrmMain(QWidget* parent = nullptr, std::filesystem::path programFolder = {},
                    TWindowBuild build = TWindowBuild::Now);
  ~TfrmMain() override;

  // The panels, status bar and components, built once. Built after the
  // log-in dialog's first frame, they are there before the log-in opens the
  // trade link or the dialog ends, and asking for any of them builds them.
  void BuildWindow();
  bool WindowBuilt() const { return windowBuilt_; }

  // The area between menu and status bar where the panels dock.
  QWidget* clientArea() {
    BuildWindow();
    return clientArea_;
  }
  platform::ui::AlignLayout* clientLayout() {
    BuildWindow();
    return clientLayout_;
  }
  const TDeskPanels& Panels() {
    BuildWindow();
    return panels_;
  }

  using TMainPanels = TDeskPanels;

  // Start-up before the log-in (threads, logs, lists, Client.ini). An error
  // is written to the application log (when there is one), shown on the
  // status line and in a box; false then, and the window does no more.
  bool InitMainForm();
  bool InitDone() const { return initDone_; }
  // Why InitMainForm failed (also shown in a box); empty after a start.
  const std::string& StartError() const { return startError_; }
  // Shutdown in order; the destructor runs it when nobody did.
  void FormDestroy();
  // The user folder's clean-up at shutdown: the layout saved, the bill and
  // combination-code caches deleted.
  void CloseMainForm();
  void SaveFormLayout();
  // The application's exception handler: logged and shown.
  void AppException(std::string_view what);
  // Shows the log-in dialog while not logged in: OK posts WM_NEXT_STEP, any
  // other end closes the window.
  void FormShow();

  bool LoggedIn() const { return loggedIn_; }
  void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }
  // Connects the push link once (post-login step 100).
  bool ConnectPush();
  TTradeCore& Core() override { return *core_; }
  TLoginSteps& Steps() { return *steps_; }
  // The settings of ZiZizuv.ini that the components apply, whenever the file
  // is read again.
  void ApplyTradeSettings(const TTradeSettings& settings);
  // Window size and place and the price panel's height from ZiZizuv.ini,
  // once after the log-in: a later read of the file leaves the window where
  // the user put it. The stored size grows to what shows every control and
  // stays within the screen (a low screen takes height from the price panel).
  void ApplyFormLayout(const TTradeSettings& settings);
  void FitToScreen(int storedWidth, int storedHeight);
  // The window grows to what its content shows now, within the screen
  // (uFormPlacement.h).
  void FitToContent(bool roomForRows);
  // dtpBillDayDate as yyyymmdd (yesterday until the system messages say).
  std::int32_t BillDayDate() const { return billDayDate_; }
  const std::filesystem::path& ProgramFolder() const override { return programFolder_; }
  QString StatusText() const;
  QString EntrustHintText() const;
  // The application's title (the task bar's text), set after the log-in.
  void SetApplicationTitle(std::string title) override;
  const std::string& ApplicationTitle() const { return applicationTitle_; }

  // ---- IMainWindowServices
  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override;
  void ShowEntrustHint(int kind, std::string_view text) override;
  void WriteLog(int kind, std::string_view text) override;
  void ShowWaitingAnswer(std::int32_t functionNo) override;
  void SetMainCaption(std::string_view clientName) override;
  void FindContract(std::string_view code, std::string& exchange, std::string& storedCode) override;
  int GetPriceDecimals(std::string_view code) override;
  TSessionRecord& Session() override { return session_; }
  TROperator& Operator() override { return operator_; }
  TSharedLists& Lists() override { return lists_; }
  ITradeGridFillers& Grids() override;
  platform::WindowHandle Handle() const override { return handle(); }
  bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
  int ActiveTradePage() const override;
  void QueryFund() override;
  void QueryHold(std::string_view /*positionKey*/) override {}
  int TradeLinkState() const override;
  void AddToReconnectQueue(std::string_view link) override;
  void AddPendingMessage(std::string_view line) override;
  TTradeAnswerThreadProc* TradeAnswerQueue() override;
  ::TBaseProessThread* MarketPriceQueue() override;
  ::TBaseProessThread* CalculateQueue() override;
  TFuturesR4Comm* PushComm() override;
  void TokenHeartbeatAnswered() override;
  std::string UserSubsystem() const override { return userSubsystem_; }
  void SetUserSubsystem(std::string_view systemNo) override { userSubsystem_ = systemNo; }
  void ShowNoticeAndClose(std::string_view text, std::string_view caption) override;
  void RefreshHolds() override;
  platform::WindowHandle WaitWindow() const override;
  void SetBillDayDate(std::string_view date) override;
  void AppendBillText(std::string_view text) override;
  void QueryBill(std::string_view key) override;
  void QueryBailInfo(std::string_view positionStr) override;
  // The order entry (mainwindow/entry/).
  void FillEntrustHeader(TEntrustRecord& record) override;
  std::string GetContractExchType(std::string_view code) override;
  std::string GetFuturesAccount(std::string_view exchType, std::string_view hedge) override;
  bool SendEntrust(const TEntrustRecord& record) override;
  bool ConfirmAndSendEntrust(const TEntrustRecord& record) override;
  IEntryPanel* EntryPanel() override { return entryPanel_.get(); }
  IMiniEntrust* MiniEntrust() override { return entryPanel_ ? entryPanel_->MiniEntrust() : nullptr; }
  void ShowContractInfo(TBizUnpacker& unpacker) override;
  void CheckContract(std::string_view code, std::string_view exchange) override;
  void FollowEntrustPrice(const TQuoteRecord& quote) override;
  TEntryPanel* Entry() {
    BuildWindow();
    return entryPanel_.get();
  }
  TPluginDispatchGate* PluginGate() override { return pluginHost_ ? &pluginHost_->Gate() : nullptr; }
  bool GroupPluginActive() const override { return pluginHost_ && pluginHost_->Gate().GroupPluginActive(); }
  void RecheckPluginContract() override {
    if (pluginHost_) pluginHost_->RecheckContract();
  }
  // The plug-in host (通用委托, 代理委托).
  TPluginHost& PluginHost() {
    BuildWindow();
    return *pluginHost_;
  }
  void BillQueryFailed(std::string_view reason) override;
  void ConfirmBill() override;
  void AddTransferAccount(std::string_view bankLine) override;
  void AddFuturesBankAccount(std::string_view bankLine) override;
  void SetCanDrawMoney(std::string_view text) override;
  void BankQueryFund() override { QueryFund(); }
  void QueryBankTransfers() override;
  void ShowChangePassResult(int result, std::string_view text) override;
  void ShowFundPassCheck(int result) override;
  IPreServiceWindow* PreServiceWindow() override;
  bool HistoryWindowShowing() const override;
  bool BailQueryByDialog() const override;
  // The account pages (bill page, bank panel, margins, passwords, bookings,
  // history); their pages go into the trade pages.
  TAccountPages& Account() {
    BuildWindow();
    return *account_;
  }
  // The order actions (mainwindow/actions/).
  IEntryDialog* ModiPriceWindow() override { return actions_ ? actions_->ModiPriceWindow() : nullptr; }
  IEntryDialog* HoldDoneWindow() override { return actions_ ? actions_->HoldDoneWindow() : nullptr; }
  IEntryDialog* LockHoldWindow() override { return actions_ ? actions_->LockHoldWindow() : nullptr; }
  void MatchReverseOpenEntrust(TBizUnpacker& unpacker) override;
  void RunFollowUpActions(TBizUnpacker& unpacker) override;
  TOrderActions* Actions() {
    BuildWindow();
    return actions_.get();
  }

  // ---- ILoginStepWindow
  IMainWindowServices& Services() override { return *this; }
  QWidget* Window() override { return this; }
  bool AskCertificatePin() override;
  void InitTradeView(const TTradeSettings& settings) override;
  void StopMessageFlash() override;
  void OpenCfmmcBillSite() override;
  void CheckClientVersion() override;

  // ---- ILoginServices
  std::string ClientCode() const override;
  std::string LastError() const override;
  // The product title opens the main caption.
  void SetProductTitle(std::string_view title) override { operator_.Caption = title; }
  void OpenTradeConnection() override;
  void CloseTradeConnection() override;
  void LoadLoginServers() override;
  void NUpdateClick() override;
  void TerminateProgram() override;

  // ---- Price pages (mainwindow/prices)
  TPricePages& PricePages() {
    BuildWindow();
    return *prices_;
  }
  int ActivePricePage() const override;
  bool ArbitPageActive() const override;
  void UpdatePriceRow(int page, const TQuoteRecord& quote) override;
  void UpdateArbitLegs(const TQuoteRecord& quote) override;
  void UpdateArbitQuote(const TArbitQuoteRecord& quote) override;
  bool DepthFrameVisible() const override;
  void ShowLevelQuote(const TQuoteRecord& quote) override;
  void ShowArbitLevelQuote(const TArbitQuoteRecord& quote) override;
  std::string DepthFrameContract() const override;
  std::string SubscribedCodes() const override;
  void SubscribeVisibleQuotes(std::string_view codes) override;
  void SubscribeHoldQuotes() override;
  void QueryArbitCodes(std::int32_t kind) override;
  void RetargetDepthFrame() override;
  // The price pages filled after the log-in (post-login step 100): the
  // style files and the self-select lists, subscribed when the push link is
  // up. The exchange pages follow the contract margins (step 1510).
  void LoadPricePages();
  // ---- Trade tables, fund bar and trade sounds (mainwindow/tables)
  TTradeTables& Tables() {
    BuildWindow();
    return *tables_;
  }
  bool OnlyCancellableShown() const override;
  bool ShowBusinessChecked() const override;
  bool BusinessDetailsChecked() const override;
  void PlayTradeSound(char entrustStatus) override;
  void RequestDelayedRefresh() override;
  void UpdateEntrustByPush(int page, std::int32_t entrustNo, bool onlyCancellable, int kind,
                           const void* record, std::string_view businessTotal,
                           std::string_view status) override;
  void AddBusinessByPush(int page, const TBusinessReportRecord& record) override;
  void FillHoldGrids() override;
  void UpdateHoldRows(const std::vector<std::string>& rows) override;
  void FillFundGrid(const std::vector<std::string>& values) override;
  void SetEntrustStatusCell(int page, std::string_view entrustNo, std::string_view statusText) override;
  bool FrontFundVisible() const override;
  bool BankTabVisible() const override;
  void ShowFrontFund(TBizUnpacker& unpacker) override;
  void btnRefreshClick() override;
  void QueryEntrusts() override;
  // Post-login steps 103 and 105.
  void RestoreTradeViewOptions() override;
  void CountFundBarRefresh() override;
  // The sounds, fund bar and trade window set-up from ZiZizuv.ini (step 100).
  void ApplyTableSettings(const TTradeSettings& settings);

  // Messages still queued for other windows (pending system messages).
  std::vector<std::string> PendingMessages() const { return pendingMessages_; }
  std::vector<std::string> ReconnectQueue() const { return reconnectQueue_; }
  // The lists themselves, for the timers that empty them (main thread).
  std::vector<std::string>& PendingMessageList() { return pendingMessages_; }
  std::vector<std::string>& ReconnectQueueList() { return reconnectQueue_; }
  // Menus, timers, lock screen, clocks and hand-over.
  TMainShell& Shell() {
    BuildWindow();
    return *shell_;
  }
  // One-click orders and the other connections of the trading components.
  TTradingWiring* TradingWiring() {
    BuildWindow();
    return wiredTrading_.get();
  }
  void SetLinkIconState(TLinkSide side, int state) override;
  void EnableReconnectTimer() override;
  void TradeLinkLost() override;
  void RefreshTradeTables() override;
  void HandOverToVip() override;
  // A helper library of the program folder by its name ("Printer.dll").
  int CallHelperLibrary(std::string_view name, const std::string& argument) override;

 private:
  void SendLogin();
  // After the trade link came back: the log-in's word on the bill asked again.
  void AskBillWordAgain();
  void BuildPanels();
  // The window and panels whose size and place ZiZizuv.ini keeps.
  TFormPlacement Placement();
  TPluginHostHooks PluginHostHooks();

  // Declared first so that they are freed last, after the core and its
  // threads that use them.
  TSessionRecord session_{};
  TROperator operator_;
  TSharedLists lists_;
  ITradeGridFillers grids_;
  std::vector<std::string> pendingMessages_;
  std::vector<std::string> reconnectQueue_;
  std::string applicationTitle_;
  std::string userSubsystem_;

  std::filesystem::path programFolder_;
  std::unique_ptr<TTradeCore> core_;
  std::unique_ptr<TLoginSteps> steps_;
  // After the core, whose log it writes to, so that it goes first.
  std::unique_ptr<TSettingsNotices> settingsNotices_;
  std::unique_ptr<TAccountPages> account_;
  TNoOrderActionTables noActionTables_;
  std::unique_ptr<TOrderActions> actions_;
  std::int32_t billDayDate_ = 0;
  bool initDone_ = false;
  std::string startError_;
  bool loggedIn_ = false;
  bool destroyed_ = false;
  bool windowBuilt_ = false;

  QWidget* clientArea_ = nullptr;
  platform::ui::AlignLayout* clientLayout_ = nullptr;
  std::unique_ptr<TPricePages> prices_;
  bool pricePagesLoaded_ = false;
  QLabel* pnlReturnMsg_ = nullptr;
  QLabel* pnlLastingNotice_ = nullptr;  // a log that cannot be written
  QLabel* lblEntrustHint_ = nullptr;
  std::unique_ptr<TStatusLine> statusLine_;
  std::unique_ptr<TOrderHint> orderHint_;
  std::unique_ptr<TEntryPanel> entryPanel_;
  std::unique_ptr<TMainShell> shell_;
  std::unique_ptr<TPluginHost> pluginHost_;
  std::unique_ptr<ITradeTablesHost> tablesHost_;
  std::unique_ptr<TTradeTables> tables_;
  // Last, so that the connections go before the components they connect.
  std::unique_ptr<TTradingWiring> wiredTrading_;
};

// The single main window while it exists, else null.
extern TfrmMain* frmMain;

}  // namespace fxdesk
