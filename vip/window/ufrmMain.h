#pragma once
// Twin of mainwindow/ufrmMain.h: this edition's components over its own link, records and settings files.
// The VIP main window TfrmMain: the composition root of fxdeskvip. It owns
// the session record, the operator block, the window's plain state and
// lists, the settings read from Client.ini and ZiZizuv.ini, and the trading
// core (threads, logs, dictionary, answer dispatcher, links); implements the
// services the VIP trading link and the log-in dialog need; and hands each
// other concern to a component of its own subfolder: the post-login steps
// (startup/), the shell with its menus, status bar and timers (settings/),
// the order entry, its layout and the quotes into it, the one-click orders
// and the pre-orders (entry/), the mini order window (mini/), the price
// pages (prices/), the trade pages (tables/) and the account services
// (account/), the order actions (actions/).
//
// The window is never started by the user: the program entry hands it the
// values fxdesk handed over, it logs in hidden through the log-in dialog and
// stays transparent until post-login step 103.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/login/uLoginServices.h"
#include "mainwindow/startup/uShellTimers.h"
#include "mainwindow/uLoginState.h"
#include "mainwindow/uMainPanels.h"
#include "platform/ui/MessageForm.h"
#include "tradelink/links/uProxyInfo.h"
#include "vip/dialogs/login/uLoginServices.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uMemTable.h"
#include "vip/window/settings/uTradeSettings.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/startup/uLoginSteps.h"

class QLabel;

namespace platform::ui {
class AlignLayout;
class StringGrid;
}  // namespace platform::ui

namespace fxdesk {
class TSettingsNotices;
class TTradeSounds;
class TSettingsNotices;
struct TFormPlacement;
class TCfmmcSite;
class TPricePanel;
class TStatusLine;
class TOrderHint;
}  // namespace fxdesk

namespace vip {

using fxdesk::TProxyInfo;

class TTradeCore;
class TMainShell;
class TEntryPanel;
class TOrderEntry;
class TQuoteEntry;
class TAccountPages;
class TOrderActions;
class TPositionActions;
class TFollowUpEngine;
class TPricePages;
class TTradeTables;
class TViewSettings;
class TQuickEntrust;
class TMainPreEntrust;
class TfrmMiniEntrust;

// The product edition in the window caption.
inline constexpr std::string_view kCaptionEdition = "V5.0(QRT)";
// The application title when the account's name is not shown on the task bar.
inline constexpr std::string_view kPlainApplicationTitle = "Ostrela";
// BailInfo.csv of the user folder: the contract margins' lines.
inline constexpr char kBailFileName[] = "BailInfo.csv";

class TfrmMain : public QMainWindow,
                 public platform::ui::MessageForm,
                 public IMainWindowServices,
                 public fxdesk::TLoginState<ILoginServices, TLoginSiteInfo>,
                 public ILoginStepWindow,
                 public fxdesk::TPanelHost<fxdesk::TDockedPanels> {
  Q_OBJECT

 public:
  // programFolder: where Client.ini, Log/ and res/ live (the executable's
  // folder unless a test gives another).
  explicit TfrmMain(QWidget* parent = nullptr, std::filesystem::path programFolder = {});
  ~TfrmMain() override;

  // The docked panels (mainwindow/uMainPanels.h).
  using TMainPanels = fxdesk::TDockedPanels;

  // TfrmMain.FormCreate's hand-over: the values kept for the hidden log-in.
  void SetHandOver(THandOver handOver);
  // TfrmMain.InitMainForm (mainwindow/startup/uMainFormStart.h). An error is
  // written to the application log and shown in a box; false then, and the
  // window does no more.
  bool InitMainForm();
  bool InitDone() const { return initDone_; }
  // Why InitMainForm failed; empty after a start.
  const std::string& StartError() const { return startError_; }
  // Runs the hidden log-in dialog while not logged in: OK posts the first
  // WM_NEXT_STEP, any other end closes the window.
  void FormShow();
  // Shutdown in order; the destructor runs it when nobody did.
  void FormDestroy();
  void CloseMainForm();
  void SaveFormLayout();
  // The application's exception handler: "未知系统错误:" and the text to the
  // application log; nothing is shown.
  void AppException(std::string_view what);

  bool LoggedIn() const { return loggedIn_; }
  TTradeCore& Core() override { return *core_; }
  TLoginSteps& Steps() { return *steps_; }
  TMainShell& Shell() { return *shell_; }
  TEntryPanel& Entry() { return *entry_; }
  TOrderEntry& OrderEntry() { return *orderEntry_; }
  TQuoteEntry& QuoteEntry() { return *quoteEntry_; }
  TAccountPages& Account() { return *account_; }
  TOrderActions& Actions() { return *actions_; }
  TPositionActions& PositionActions() { return *positionActions_; }
  TFollowUpEngine& FollowUps() { return *followUps_; }
  TPricePages& Prices() { return *prices_; }
  TTradeTables& Tables() { return *tables_; }
  const std::filesystem::path& ProgramFolder() const override { return programFolder_; }
  const TTradeSettings& Settings() const { return settings_; }
  const TClientOptions& ClientOptions() const { return clientOptions_; }
  std::vector<std::string>& ReconnectQueue() { return reconnectQueue_; }
  QString StatusText() const;
  QString EntrustHintText() const;
  const std::string& ApplicationTitle() const { return applicationTitle_; }
  // dtpBillDayDate as yyyymmdd (yesterday until the system messages say).
  std::int32_t BillDayDate() const { return billDayDate_; }

  // ---- settings (settings/)
  void LoadLoginServers() override;
  // TfrmMain.LoadClientParams: Client.ini's options, before every log-in.
  void LoadClientParams();
  // TfrmMain.LoadTradeSettings: ZiZizuv.ini read and applied.
  void LoadTradeSettings();
  std::filesystem::path TradeIniPath() const;

  // ---- the links
  void OpenTradeConnection() override;
  void SendLogin();
  // After the trade link came back: the log-in's word on the bill asked again.
  void AskBillWordAgain();
  void CloseTradeConnection() override;
  // TfrmMain.OpenPushLink: a failed connection is retried by the reconnect
  // timer.
  void OpenPushLink();
  void SubscribeAccountPushes() override;
  bool PushLinkUp() override;
  // The margin-monitoring centre's bill site (by button: always; else once a
  // day when Client.ini [CFMMC] AutoLogin is on).
  void OpenCfmmcBillSite(bool byButton) override;
  void ShowWaitingAnswer(std::int32_t functionNo);
  // TfrmMain.FillRequestHeader: a zero-filled query header with the
  // session's fund account, password and station text.
  TRequestHeader FillRequestHeader() const override;
  // Decimals of a contract's price format; -1 when it has none.
  int PriceDecimals(std::string_view code) const;
  // Identity text 622106.
  void SendIdentityInfo(const std::string& text);

  // The margin centre's site (mainwindow/account/uCfmmcSite.h).
  fxdesk::TCfmmcSite& CfmmcSite() { return *cfmmc_; }
  // The components of later windows, each reached when its part runs.
  struct TViewHooks {
    // The contract margins' last page: BailInfo.csv written.
    std::function<void(const std::filesystem::path& file)> BailInfoWritten;
    // The trade grids and price grids of step 100.
    std::function<void()> InitTradeViews;
    // The dictionary for the grids.
    std::function<void(const TMemDB& dictionary)> DictionaryLoaded;
    // What the trade pages ask of other components: the order cancel of a
    // double click or Delete on an order row, Esc's clearing of the entry,
    // the bank page's refresh and whether the bank tab is enabled.
    std::function<void(platform::ui::StringGrid& grid, int row)> CancelEntrustRow;
    std::function<void()> ClearEntryInput;
    std::function<void(bool fromTimer)> RefreshBankPage;
    std::function<bool()> BankTabEnabled;
  };
  TViewHooks& ViewHooks() { return viewHooks_; }

  // ---- IMainWindowServices
  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override;
  void ShowEntrustHint(int kind, std::string_view text) override;
  void WriteLog(int kind, std::string_view text) override;
  void SetMainCaption(std::string_view clientName) override;
  TSessionRecord& Session() override { return session_; }
  TROperator& Operator() override { return operator_; }
  TMainFormState& FormState() override { return state_; }
  TSharedLists& Lists() override { return lists_; }
  platform::WindowHandle Handle() const override { return handle(); }
  bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;
  platform::WindowHandle WaitWindow() const override;
  int TradeLinkState() const override;
  void SetLinkIconState(TLinkSide side, int state) override;
  void AddToReconnectQueue(std::string_view link) override;
  void EnableReconnectTimer() override;
  // The waits end; an order that waited is said to have an unknown fate.
  void TradeLinkLost() override;
  fxdesk::TTradeAnswerThreadProc* TradeAnswerQueue() override;
  ::TBaseProessThread* MarketPriceQueue() override;
  ::TBaseProessThread* RealBackQueue() override;
  TFuturesR4Comm* PushComm() override;
  void QueryBailInfo(std::string_view positionStr) override;
  // The price and trade views (ufrmMainViews.cpp).
  ITradeGridFillers& Grids() override;
  int ActivePricePage() const override;
  void UpdatePriceRow(int page, const TQuoteRecord& quote) override;
  void CalculateHoldProfits(const TQuoteRecord& quote) override;
  bool DepthFrameVisible() const override;
  void ShowLevelQuote(const TQuoteRecord& quote) override;
  int ActiveTradePage() const override;
  void RemoveEntrustRow(TTradeGrid grid, std::int32_t entrustNo) override;
  void UpdateEntrustByPush(TTradeGrid grid, std::int32_t entrustNo, const std::optional<TPushedFill>& fill,
                           std::string_view status) override;
  void AddBusinessByPush(TTradeGrid grid, const TBusinessReportRecord& report) override;
  void FollowReportedOrder(TTradeGrid grid, std::int32_t entrustNo) override;
  void RequestDelayedRefresh() override;
  bool ShowBusinessDetail() const override;
  // The order entry and the quotes into it (ufrmMainEntry.cpp).
  void FollowEntrustPrice(const TQuoteRecord& quote) override;
  IEntryPanel* EntryPanel() override;
  bool PricePanelShown() const override;
  std::string DepthFrameContract() const override;
  void SetLevelCode(std::string_view code) override;
  std::string SubscribedCodes() const override;
  void SubscribeVisibleQuotes(std::string_view codes) override;
  void CheckContract(std::string_view code, TCheckAsker asker) override;
  void QueryEntrusts(std::string_view positionStr) override;
  // The account services (ufrmMainAccount.cpp).
  bool BankTabVisible() const override;
  void SetCanDrawMoney(std::string_view text) override;
  // The order actions' dialogs, the follow-ups and the trade sounds
  // (ufrmMainActions.cpp).
  IEntryDialog* ModiPriceWindow() override;
  IEntryDialog* HoldDoneWindow() override;
  IEntryDialog* LockHoldWindow() override;
  void MatchReverseOpenEntrust(TBizUnpacker& unpacker) override;
  void RunFollowUpActions(TBizUnpacker& unpacker) override;
  void SendAfterWithdraw(const TEntrustReportRecord& report) override;
  void SendReverseOpenOrder(const TBusinessReportRecord& report) override;
  void PlayTradeSound(char status) override;
  // One-click orders, the pre-orders, the mini order window, the quick
  // tables and the order-entry settings (ufrmMainQuick.cpp).
  IMiniEntrust* MiniEntrust() override;
  TQuickEntrust& Quick() { return *quick_; }
  TMainPreEntrust& PreEntrust() { return *preEntrust_; }
  TfrmMiniEntrust* MiniWindow() const { return mini_; }
  void mniMiniEntrustClick();
  void NEntrustConfigClick();
  void NQuickCodeClick();
  void NQuickModelClick();
  void RunPickerLibrary(std::string_view name, const std::string& argument);

  // ---- ILoginServices
  std::string LastError() const override { return state_.FLastError; }
  void SetProductTitle(std::string_view title) override { operator_.Caption = title; }
  std::string ClientCode() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class TTimerHost;
  class TReconnectLinks;
  class TViewsHost;
  class TQuoteLink;
  class TFollowUpHost;

  // ---- ILoginStepWindow
  IMainWindowServices& Services() override { return *this; }
  QWidget* Window() override { return this; }
  void CreateMsgHint() override;
  void InitTradeWindow() override;
  bool AskCertificatePin() override;
  void MakeWindowVisible() override;
  void ApplyMenuShortCuts() override;
  void CheckClientVersion() override;

  void BuildPanels();
  // The price pages, the depth frame and the trade pages in their panels.
  void BuildViews();
  // Step 100's part of the views: the grids' styles, the pre-orders, the
  // first refresh; and the layout's part at shutdown.
  void InitTradeViews();
  void SaveTradeViews(TFormLayout& layout);
  // The order entry's hooks and the quotes into it; after log-in their
  // options and account folder.
  void BuildEntry();
  void InitEntry();
  // The account services in their pages, menus and post-login steps.
  void BuildAccount();
  // The order cancels, the amend and the position actions on the trade
  // pages and in the menus, the follow-ups and the trade sounds.
  void BuildActions();
  // The grid looks and the self-selected contracts in the menus; the main
  // menu's items of the price and trade areas.
  void BuildViewSettings();
  // One-click orders, the pre-orders and their menus; after log-in their
  // settings and account folder; after the settings dialog everything the
  // window takes of ZiZizuv.ini again.
  void BuildQuick();
  void InitQuick();
  void ReloadTradeSettings();
  void ApplyEntryOptions();
  void CallPicker(const char* suffix);
  // The push link (re)connected: the rows in view are subscribed afresh.
  void ResubscribeQuotes();
  void ApplyFormLayout();
  // The window and panels whose size and place ZiZizuv.ini keeps.
  fxdesk::TFormPlacement Placement();
  // The task bar's title: the account and its name, or the plain title.
  void ApplyApplicationTitle();
  // The caption with the account and the client's name while ShowNameOnTask
  // is on: the window's name is what task bars and window lists show.
  void ShowMainCaption();
  void FormClose();

  // Declared first so that they are freed last, after the core and its
  // threads that use them.
  TSessionRecord session_{};
  TROperator operator_;
  TMainFormState state_;
  TSharedLists lists_;
  std::vector<std::string> reconnectQueue_;
  TTradeSettings settings_;
  TClientOptions clientOptions_;
  THandOver handOver_;
  std::string applicationTitle_;
  std::string captionClientName_;
  std::int32_t billDayDate_ = 0;
  TViewHooks viewHooks_;

  std::filesystem::path programFolder_;
  std::unique_ptr<TTradeCore> core_;
  std::unique_ptr<TLoginSteps> steps_;
  std::unique_ptr<TTimerHost> timerHost_;
  std::unique_ptr<TReconnectLinks> links_;
  std::unique_ptr<fxdesk::TCfmmcSite> cfmmc_;
  bool initDone_ = false;
  std::string startError_;
  bool loggedIn_ = false;
  bool closing_ = false;
  bool destroyed_ = false;

  QWidget* clientArea_ = nullptr;
  platform::ui::AlignLayout* clientLayout_ = nullptr;
  QLabel* pnlReturnMsg_ = nullptr;
  QLabel* pnlLastingNotice_ = nullptr;  // a log that cannot be written
  QLabel* pnlEntrustHint_ = nullptr;
  std::unique_ptr<fxdesk::TStatusLine> statusLine_;
  std::unique_ptr<fxdesk::TOrderHint> orderHint_;
  std::unique_ptr<TOrderEntry> orderEntry_;
  // The price panel as 显示行情 shows it, with its splitter.
  std::unique_ptr<fxdesk::TPricePanel> pricePanel_;
  std::unique_ptr<TEntryPanel> entry_;
  std::unique_ptr<TMainShell> shell_;
  std::unique_ptr<TViewsHost> viewsHost_;
  std::unique_ptr<TPricePages> prices_;
  std::unique_ptr<TTradeTables> tables_;
  std::unique_ptr<TQuoteLink> quoteLink_;
  std::unique_ptr<TQuoteEntry> quoteEntry_;
  std::unique_ptr<TAccountPages> account_;
  std::unique_ptr<TOrderActions> actions_;
  std::unique_ptr<TViewSettings> viewSettings_;
  std::unique_ptr<TFollowUpHost> followUpHost_;
  std::unique_ptr<TFollowUpEngine> followUps_;
  std::unique_ptr<TPositionActions> positionActions_;
  std::unique_ptr<fxdesk::TTradeSounds> sounds_;
  std::unique_ptr<TQuickEntrust> quick_;
  std::unique_ptr<TMainPreEntrust> preEntrust_;
  TfrmMiniEntrust* mini_ = nullptr;
  bool contractListLoaded_ = false;
  // Last, so that it goes first: no notice reaches a window being destroyed.
  std::unique_ptr<fxdesk::TSettingsNotices> settingsNotices_;
};

}  // namespace vip
