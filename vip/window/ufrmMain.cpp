#include "vip/window/ufrmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <cstring>
#include <exception>
#include <system_error>

#include "dialogs/ModalResults.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmCA.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/ufrmWaitting.h"
#include "mainwindow/account/uAccountRules.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/account/uCfmmcSite.h"
#include "mainwindow/settings/uFormPlacement.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uPricePanel.h"
#include "mainwindow/settings/uSettingsNotices.h"
#include "mainwindow/startup/uMainFormStart.h"
#include "mainwindow/startup/uStepRequests.h"
#include "mainwindow/tables/uStaleFigures.h"
#include "mainwindow/uStatusLine.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/ButtonEnterKey.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/Md5.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uTradeAnswerThread.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/dialogs/lock/uLockDialogs.h"
#include "vip/dialogs/login/ufrmLogin.h"
#include "vip/link/records/uRequestRecords.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/window/account/uAccountPages.h"
#include "vip/window/account/uBankPanel.h"
#include "vip/window/actions/uOrderActions.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/entry/uPreEntrustPage.h"
#include "vip/window/entry/uQuickEntrust.h"
#include "vip/window/entry/uQuoteEntry.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainMenu.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/settings/uViewSettings.h"
#include "vip/window/startup/uTradeCore.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/ufrmMainActions.h"
#include "vip/window/ufrmMainViews.h"

namespace vip {

namespace {
// The order hint's kind of a failure (red).
constexpr int kOrderHintError = -1;
}  // namespace

// ---------------------------------------------------------------------------
// What the shared timers reach of this window.

class TfrmMain::TTimerHost : public fxdesk::IShellTimerHost {
 public:
  explicit TTimerHost(TfrmMain& main) : main_(main) {}
  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override {
    main_.ShowStatusMessage(kind, text);
  }
  void WriteLog(int kind, std::string_view text) override { main_.WriteLog(kind, text); }
  void SetLinkIconState(TLinkSide side, int state) override { main_.SetLinkIconState(side, state); }
  std::vector<fxdesk::TLateRequest> TimedOutRequests(std::uint32_t now, std::uint32_t timeoutMs) override {
    return fxdesk::LateRequests(main_.state_.FAnswerWaits, now, timeoutMs, FN_SEND_ENTRUST,
                                &TBusinessToolKit::FunctionName);
  }
  void ShowOrderHint(std::string_view text) override { main_.ShowEntrustHint(kOrderHintError, text); }
  std::int32_t AutoLockSeconds() override { return main_.settings_.AutoLockSeconds(); }

 private:
  TfrmMain& main_;
};

// The two links as the reconnect timer drives them: one connect call waits
// the connect time-out; the polls let the window's messages run.
class TfrmMain::TReconnectLinks : public fxdesk::ILinkReconnect {
 public:
  explicit TReconnectLinks(TfrmMain& main) : main_(main) {}
  // A lost link is connected again on its existing connection, as it was
  // configured at the log-in.
  int ConnectTrade() override {
    TFuturesR4Comm* trade = main_.core_->Trade();
    return trade ? trade->ConnectTrade() : -1;
  }
  bool IsTradeConnected() override {
    return main_.core_->Trade() && main_.core_->Trade()->IsTradeConnected();
  }
  int ConnectPush() override {
    TFuturesR4Comm* push = main_.core_->Push();
    if (!push) {
      // The first push connection failed: it is made now.
      main_.core_->ConnectPush(main_.operator_, main_.proxy_);
      return main_.core_->Push() && main_.core_->PushLinkUp() ? 0 : -1;
    }
    return push->ConnectPush();
  }
  bool IsPushConnected() override { return main_.core_->PushLinkUp(); }
  void Pause(int ms) override {
    platform::dispatcher().processPending();
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(static_cast<unsigned long>(ms));
  }

 private:
  TfrmMain& main_;
};

// ---------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* parent, std::filesystem::path programFolder)
    : QMainWindow(parent),
      billDayDate_(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")).toInt()),
      programFolder_(programFolder.empty() ? platform::programFolder() : std::move(programFolder)),
      core_(std::make_unique<TTradeCore>(*this)),
      steps_(std::make_unique<TLoginSteps>(*this)),
      timerHost_(std::make_unique<TTimerHost>(*this)),
      links_(std::make_unique<TReconnectLinks>(*this)) {
  setObjectName(QStringLiteral("frmMain"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QString());
  resize(800, 600);
  cfmmc_ = std::make_unique<fxdesk::TCfmmcSite>([this] { return fxdesk::CfmmcAccountOf(*this); },
                                                [this] {
                                                  if (TFuturesR4Comm* trade = core_->Trade()) {
                                                    trade->GetCfmmcKey(session_);
                                                    ShowWaitingAnswer(FN_GET_CFMMC_KEY);
                                                  }
                                                });
  cfmmc_->userDir = [this] { return steps_->UserDir(); };

  clientArea_ = new QWidget(this);
  clientArea_->setObjectName(QStringLiteral("clientArea"));
  clientLayout_ = new platform::ui::AlignLayout(clientArea_);
  setCentralWidget(clientArea_);
  BuildPanels();
  // The entry moves the focus to 下单 with Enter; Enter there places the order.
  platform::ui::pressButtonsOnEnter(*this);
  BuildViews();
  BuildEntry();

  fxdesk::TShellCommon::TContext context;
  context.window = this;
  context.programFolder = programFolder_;
  context.programName = "fxdeskvip";
  context.menuLayout = &MainMenuLayout();
  context.userDir = [this] { return steps_->UserDir(); };
  context.passwordDigest = [this] { return SessionPasswordDigest(session_); };
  context.tradeSiteName = [this] { return siteInfo_.FTradeSiteName; };
  context.pushSiteName = [this] { return siteInfo_.FPushSiteName; };
  context.writeLog = [this](int kind, std::string_view text) { WriteLog(kind, text); };
  shell_ = std::make_unique<TMainShell>(std::move(context), *this, *links_, *timerHost_, reconnectQueue_,
                                        kConnectWaitMs);
  BuildAccount();
  BuildActions();
  BuildViewSettings();
  BuildQuick();
  TMainShell::THooks& hooks = shell_->Hooks();
  hooks.InfoStrip = [this] { return panels_.pnlEntrustBackInfo; };
  hooks.IdentityText = [this] { return platform::trimBlanks(operator_.IdentityInfo); };
  hooks.KeepNewIdentityInfo = [this](const std::string& text) { state_.FNewIdentityInfo = text; };
  hooks.SendIdentityInfo = [this](const std::string& text) { SendIdentityInfo(text); };
  hooks.UncheckQuickEntry = [this] { entry_->chkQuickEntrust->setChecked(false); };
  hooks.ShowPricePanel = [this](bool show) {
    // Hidden once, the window shrinks by the panel's height.
    if (!show) pricePanel_->SetShown(false);
  };
  TMainTimers::THooks& timers = shell_->Timers().Hooks();
  timers.TradeReconnected = [this] {
    core_->SetTradeLinkState(1);
    // What changed while the link was down (an order whose answer went with
    // it, a fill, a position) shows at once, on every page.
    tables_->TradeLinkBack();
    tables_->RefreshAllTables();
    // A post-login step waiting on the link asks again.
    steps_->TradeLinkBack();
    AskBillWordAgain();
  };
  timers.ResubscribeQuotes = [this] {
    // The quotes of the visible rows first, then the account's pushes.
    ResubscribeQuotes();
    SubscribeAccountPushes();
  };

  statusBar()->setObjectName(QStringLiteral("pnlBottom"));
  pnlReturnMsg_ = new QLabel(statusBar());
  pnlReturnMsg_->setObjectName(QStringLiteral("pnlReturnMsg"));
  statusBar()->addWidget(pnlReturnMsg_, 3);
  pnlLastingNotice_ = fxdesk::NewLastingNotice(*statusBar());
  statusLine_ = std::make_unique<fxdesk::TStatusLine>(*pnlReturnMsg_, pnlLastingNotice_);
  statusBar()->addWidget(shell_->MoveHintPanel(), 2);
  pnlEntrustHint_ = new fxdesk::THintLabel(panels_.pnlEntrustBackInfo, QStringLiteral("pnlEntrustHint"));
  shell_->WatchEntrustHint(pnlEntrustHint_);
  orderHint_ = std::make_unique<fxdesk::TOrderHint>(*pnlEntrustHint_);
  timers.ClearHint = [this] { return orderHint_->Clear(); };

  core_->Hooks().DictionaryLoaded = [this](const TMemDB& dictionary) {
    if (viewHooks_.DictionaryLoaded) viewHooks_.DictionaryLoaded(dictionary);
  };
  core_->Hooks().SetBillDayDate = [this](const std::string& date) {
    fxdesk::ApplyBillDayDate(date, billDayDate_, account_ ? &account_->BillPage() : nullptr);
  };

  // The log-in result goes to the log-in dialog; here it is only accepted.
  onMessage(fxdesk::WM_LOGIN_RESULT, [](platform::WParam, platform::LParam) -> std::intptr_t { return 0; });
  onMessage(fxdesk::WM_NEXT_STEP, [this](platform::WParam w, platform::LParam) -> std::intptr_t {
    if (!closing_) steps_->WMNextStep(w);
    return 0;
  });
  settingsNotices_ = fxdesk::WindowSettingsNotices(
      this, [this](const std::string& line) { WriteLog(kLogApp, line); },
      [self = QPointer<TfrmMain>(this)](const std::string& text) {
        if (self) self->ShowStatusMessage(kStatusError, text);
      });
}

void TfrmMain::BuildPanels() {
  fxdesk::BuildDockedPanels(clientArea_, panels_, {180, 0});
  pricePanel_ = std::make_unique<fxdesk::TPricePanel>(fxdesk::TPricePanel::TContext{
      this, panels_.pnlPrice, clientLayout_, [](QWidget* panel) { return PanelExtent(panel); },
      [](QWidget* panel, int extent) { SetPanelExtent(panel, extent); }});

  TEntryPanel::TPanels entry;
  entry.pnlEntrust = panels_.pnlEntrust;
  entry.pnlEntrustHorizontal = panels_.pnlEntrustHorizontal;
  entry.pnlPrice = panels_.pnlPrice;
  entry.pnlCenter = panels_.pnlCenter;
  entry.pnlLevelPrice = panels_.pnlLevelPrice;
  entry.setExtent = [](QWidget* panel, int extent) { SetPanelExtent(panel, extent); };
  orderEntry_ = std::make_unique<TOrderEntry>(*this, panels_.pnlEntrust);
  entry_ = std::make_unique<TEntryPanel>(std::move(entry), *orderEntry_);
}

TfrmMain::~TfrmMain() {
  hide();
  FormDestroy();
  releaseHandle();
}

void TfrmMain::SetHandOver(THandOver handOver) { handOver_ = std::move(handOver); }

// ---------------------------------------------------------------------------
// Start-up

bool TfrmMain::InitMainForm() {
  if (initDone_) return true;
  fxdesk::TMainFormStart start = fxdesk::MainFormStartOf(*this, "fxdeskvip");
  start.initState = [this] {
    core_->SetTradeLinkState(3);
    loggedIn_ = false;
    operator_.MacAddress = ::TToolKit::GetMacAddress("");
  };
  startError_ = fxdesk::StartMainForm(start);
  initDone_ = startError_.empty();
  return initDone_;
}

void TfrmMain::AppException(std::string_view what) {
  WriteLog(kLogApp, std::string(kUnknownErrorText) + std::string(what));
}

void TfrmMain::FormShow() {
  if (loggedIn_ || !initDone_) return;
  // Only a failing log-in dialog is ever seen until the trade window is
  // ready: the main window stays unmapped until post-login step 103.
  hide();
  int result = fxdesk::mrCancel;
  {
    TfrmLogin login(*this);
    login.SetHandOver(handOver_.Account, handOver_.Password);
    handOver_.Wipe();
    login.FillServerList();
    login.SetConfigFile(programFolder_ / kClientIniFile);
    login.LoadBackground(programFolder_ / "res" / "Login.jpg");
    result = platform::ui::showModal(login);
  }
  loggedIn_ = result == fxdesk::mrOk;
  state_.FLoggedIn = loggedIn_;
  if (loggedIn_)
    PostMainMessage(fxdesk::WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 100);
  else
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

std::string TfrmMain::ClientCode() const { return platform::fileVersion(programFolder_ / "fxdesk"); }

// ---------------------------------------------------------------------------
// Settings

void TfrmMain::LoadLoginServers() {
  fxdesk::LoadLoginServers(platform::IniFile(programFolder_ / kClientIniFile), loginServers_, proxy_,
                           kServerNameBytes);
}

void TfrmMain::LoadClientParams() {
  const std::string error = LoadClientOptions(programFolder_ / kClientIniFile, clientOptions_);
  if (!error.empty()) WriteLog(kLogApp, error);
  operator_.MoveHint = clientOptions_.MoveHint;
  operator_.CfmmcAutoLogin = clientOptions_.CfmmcAutoLogin ? 1 : 0;
  operator_.MonthBillQueryType = clientOptions_.MonthBillQueryType;
  // A remark of the broker's replaces the bank page's own.
  if (!clientOptions_.TransferRemark.empty())
    account_->BankPanel().SetTransferRemark(clientOptions_.TransferRemark);
}

std::filesystem::path TfrmMain::TradeIniPath() const {
  const std::filesystem::path& dir = steps_->UserDir();
  return dir.empty() ? std::filesystem::path() : dir / kTradeIniFile;
}

void TfrmMain::LoadTradeSettings() {
  const std::filesystem::path ini = TradeIniPath();
  if (ini.empty()) return;
  const std::string error = ReadTradeSettings(ini, programFolder_, settings_);
  if (!error.empty()) {
    ShowStatusMessage(kStatusError, error);
    WriteLog(kLogApp, error);
  }
  // The trading codes' answer comes before the settings are read after
  // log-in: a default the user chose wins over the first code it offered.
  if (!settings_.DefaultFutuAccount.empty()) operator_.DefaultFutuAccount = settings_.DefaultFutuAccount;
  shell_->ApplySettings(settings_);
  ApplyWithdrawAllKey(*this, settings_.WithDrawAll);
}

// ---------------------------------------------------------------------------
// The links

void TfrmMain::OpenTradeConnection() {
  if (!core_->ConnectTrade(operator_, proxy_)) return;
  SetLinkIconState(TLinkSide::Trade, 0);
  SendLogin();
}

void TfrmMain::SendLogin() {
  LoadClientParams();
  SetSessionOpStation(session_, fxdesk::StationText(operator_));
  core_->Trade()->VerifyClient(session_);
}

void TfrmMain::AskBillWordAgain() {
  // The back end that came back may be another one (a new book): whether
  // the bill waits for the trader's confirmation is its word, not the one
  // the log-in got from the back end before.
  // During the log-in steps the bill's own step asks on the new link.
  TFuturesR4Comm* trade = core_->Trade();
  if (!loggedIn_ || trade == nullptr || steps_->Remaining() != 0 || steps_->CurrentStep() != 0) return;
  state_.FBillWordAsked = true;
  trade->VerifyClient(session_);
}

void TfrmMain::CloseTradeConnection() {
  loggedIn_ = false;
  core_->CloseTrade();
}

void TfrmMain::OpenPushLink() {
  if (core_->ConnectPush(operator_, proxy_)) return;
  // Reports arrive only on the push link: a failed first connection is
  // retried like a lost one.
  AddToReconnectQueue(fxdesk::kPushLinkItem);
  EnableReconnectTimer();
}

bool TfrmMain::PushLinkUp() { return core_->PushLinkUp(); }

void TfrmMain::SubscribeAccountPushes() {
  TFuturesR4Comm* push = core_->Push();
  if (!push || !core_->PushLinkUp()) return;
  const std::string account = platform::trimBlanks(SessionFundAccount(session_));
  const std::string& branch = operator_.BranchNo;
  push->SubscribeEntrustReports(account, branch);
  push->SubscribeSystemMessages(account, branch);
  push->SubscribeSystemMessages("0", branch);
  push->SubscribeSystemMessages("0", "0");
}

void TfrmMain::OpenCfmmcBillSite(bool byButton) { cfmmc_->OpenCfmmcBillSite(byButton ? 1 : 0); }

void TfrmMain::ShowWaitingAnswer(std::int32_t functionNo) {
  // The order's indicator carries the request's older number; its answer
  // comes under the order's own.
  state_.FAnswerWaits.Started(functionNo == kWaitingOrderNo ? FN_SEND_ENTRUST : functionNo,
                              platform::tickCount());
  ShowStatusMessage(kStatusInfo, "正在等待『" + TBusinessToolKit::FunctionName(functionNo) + "』应答...");
}

TRequestHeader TfrmMain::FillRequestHeader() const {
  TRequestHeader h{};
  platform::writeFixed(h.fund_account, SessionFundAccount(session_));
  std::memcpy(h.password, session_.Password, sizeof h.password);
  platform::writeFixed(h.op_station, fxdesk::StationText(operator_));
  return h;
}

void TfrmMain::SendIdentityInfo(const std::string& text) {
  TFuturesR4Comm* trade = core_->Trade();
  if (!trade) return;
  TIdentityInfoRecord r{};
  platform::writeFixed(r.fund_account, SessionFundAccount(session_));
  std::memcpy(r.password, session_.Password, sizeof r.password);
  platform::writeFixed(r.op_station, fxdesk::StationText(operator_));
  platform::writeFixed(r.remark, platform::cutToGbkBytes(text, sizeof r.remark - 1));
  trade->SetIdentityInfo(r);
  WipeRecord(r);
}

void TfrmMain::QueryBailInfo(std::string_view positionStr) {
  if (positionStr != "e") {
    TFuturesR4Comm* trade = core_->Trade();
    if (!trade) {
      PostMainMessage(fxdesk::WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
      return;
    }
    if (positionStr.empty()) {
      lists_.FContractList.clear();
      core_->Dispatcher().ResetMarginPaging();
    }
    TRequestHeader h = FillRequestHeader();
    platform::writeFixed(h.position_str, platform::cutToGbkBytes(positionStr, sizeof h.position_str - 1));
    trade->QueryContractMargins(h);
    WipeRecord(h);
    return;
  }
  // The last page.
  if (!state_.FBailQueryByDialog)
    PostMainMessage(fxdesk::WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
  PostToWindow(WaitWindow(), fxdesk::WM_STEP_PROGRESS, 1, FN_QUERY_CONTRACT_MARGINS);
  const std::filesystem::path& dir = steps_->UserDir();
  // Without the file the orders are still asked for: the trade pages do not
  // depend on it.
  if (dir.empty()) {
    quoteEntry_->QueryFirstOrders();
    return;
  }
  const std::filesystem::path file = dir / kBailFileName;
  if (!SaveBailInfo(file, lists_.FContractList)) {
    // No stale table is left for the windows to show.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    ShowStatusMessage(kStatusError, "合约保证金信息无法写入：" + file.string());
    quoteEntry_->QueryFirstOrders();
    return;
  }
  if (viewHooks_.BailInfoWritten) viewHooks_.BailInfoWritten(file);
}

// ---------------------------------------------------------------------------
// The post-login steps' window parts

void TfrmMain::CreateMsgHint() { shell_->Toasts().Title = std::string(kMsgHintTitle); }

bool TfrmMain::AskCertificatePin() {
  fxdesk::TfrmCA form(this, programFolder_);
  form.FundAccount = operator_.FundAccount.empty() ? SessionFundAccount(session_) : operator_.FundAccount;
  form.ClientName = operator_.ClientName;
  form.AccountFolder = steps_->UserDir();
  if (platform::ui::showModal(form) != QDialog::Accepted) return false;
  operator_.CertPin = form.ScrambledPin();
  return true;
}

void TfrmMain::ApplyApplicationTitle() {
  applicationTitle_ = settings_.ShowNameOnTask ? "『" + operator_.FundAccount + "』--" + operator_.ClientName
                                               : std::string(kPlainApplicationTitle);
  // The application's title is the window's icon text, as in fxdesk. Given
  // to the toolkit as its display name it would be appended to the title of
  // every window and box instead.
  setWindowIconText(QString::fromStdString(applicationTitle_));
  ShowMainCaption();
}

void TfrmMain::InitTradeWindow() {
  LoadTradeSettings();
  ApplyApplicationTitle();
  InitTradeViews();
  if (viewHooks_.InitTradeViews) viewHooks_.InitTradeViews();
  // A broker who wants the fund password checked before any transfer gets
  // the check panel first on the bank page.
  if (clientOptions_.CommFiled[3] != 0) account_->BankPanel().ShowFundPassCheck(true);
  shell_->Start();
  shell_->StartMoveHint(operator_.MoveHint);
  OpenPushLink();
  InitEntry();
  InitQuick();
  // The entry's layout first: the window's size fits what it shows.
  entry_->SetEntryLayout(settings_.EntrustStyle == 0);
  entry_->ApplyEntryOrder(steps_->UserDir());
  ApplyFormLayout();
  entry_->FocusFirstEntryControl();
}

fxdesk::TFormPlacement TfrmMain::Placement() {
  fxdesk::TFormPlacement p;
  p.window = this;
  p.clientArea = clientArea_;
  p.panels = panels_;
  p.depthHeight = [this] { return prices_->FLevelPrice->HeightNeeded(); };
  p.tradeGrid = tables_->Grid("AdvGridEntrust");
  p.stretchNeeds = [this] {
    return std::vector<fxdesk::TStretchNeed>{
        fxdesk::TabsNeed(*tables_->pgcTrade()),
        fxdesk::GridPageNeed(*tables_->pgcTrade(), *tables_->Grid("AdvGridQueryFund")),
        fxdesk::TabsNeed(*prices_->pgcPrice)};
  };
  const std::filesystem::path ini = TradeIniPath();
  if (!ini.empty()) p.ini = ini;
  return p;
}

void TfrmMain::ApplyFormLayout() { fxdesk::ApplyFormLayout(Placement(), settings_.Layout); }

void TfrmMain::MakeWindowVisible() { show(); }

void TfrmMain::ApplyMenuShortCuts() {
  const std::filesystem::path& dir = steps_->UserDir();
  if (dir.empty()) return;
  const fxdesk::XmlFileResult loaded = shell_->MainMenu().LoadShortCuts(dir);
  if (!loaded && loaded.status != fxdesk::XmlFileStatus::Missing) WriteLog(kLogApp, loaded.message);
}

void TfrmMain::CheckClientVersion() {
  shell_->Timers().CheckClientVersion(operator_.VersionText,
                                      platform::fileVersion(programFolder_ / "fxdeskvip"));
}

// ---------------------------------------------------------------------------
// Shutdown

void TfrmMain::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose() {
  if (closing_) return;
  closing_ = true;
  // No step runs once the window closes (the logout posts one more).
  steps_->Close();
  core_->ClosePush();
}

void TfrmMain::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  FormClose();
  if (initDone_) {
    // The files saved at the close that cannot be written: one box a folder.
    const fxdesk::TSettingsNotices::TBatch batch(*settingsNotices_);
    core_->Guarded([this] { CloseMainForm(); });
    core_->Guarded([] { platform::dispatcher().processPending(); });
  }
  core_->Stop();
  WipeSessionPassword(session_);
  initDone_ = false;
}

void TfrmMain::CloseMainForm() {
  core_->LogOut();
  core_->Guarded([this] { account_->LogOut(); });
  core_->Guarded([this] { shell_->Stop(); });
  const std::filesystem::path& dir = steps_->UserDir();
  if (!dir.empty()) {
    core_->Guarded([this] { SaveFormLayout(); });
    core_->Guarded([&dir] {
      std::error_code ec;
      std::filesystem::remove(dir / "bill.prn", ec);
    });
  }
}

void TfrmMain::SaveFormLayout() {
  const std::filesystem::path ini = TradeIniPath();
  if (ini.empty()) return;
  TFormLayout layout = settings_.Layout;
  fxdesk::TakeFormLayout(Placement(), layout);
  SaveTradeViews(layout);
  // A failed write is logged and shown through the settings notices.
  vip::SaveFormLayout(ini, layout);
}

// ---------------------------------------------------------------------------
// IMainWindowServices

QString TfrmMain::StatusText() const { return pnlReturnMsg_->text(); }
QString TfrmMain::EntrustHintText() const { return pnlEntrustHint_->text(); }

void TfrmMain::ShowStatusMessage(std::uint8_t kind, std::string_view text) {
  if (statusLine_) statusLine_->Show(kind, text, shell_ && shell_->LinkIconState(TLinkSide::Trade) == 1);
}

void TfrmMain::ShowEntrustHint(int kind, std::string_view text) {
  if (platform::trimBlanks(text).empty()) return;
  WriteLog(kLogEntrust, text);
  if (orderHint_ && orderHint_->Show(kind < 0, text)) shell_->Timers().HintShown();
}

void TfrmMain::WriteLog(int kind, std::string_view text) { core_->WriteLog(kind, text); }

void TfrmMain::SetMainCaption(std::string_view clientName) {
  captionClientName_ = clientName;
  ShowMainCaption();
}

void TfrmMain::ShowMainCaption() {
  const std::string title = operator_.Caption.empty() ? std::string(kDefaultCaption) : operator_.Caption;
  std::string caption = title + std::string(kCaptionEdition);
  // Task bars and window lists show the window's name, the caption: the
  // account and the client's name are in it only while the trader wants
  // them on the task bar.
  if (settings_.ShowNameOnTask)
    caption += "--『" + SessionFundAccount(session_) + ":" + captionClientName_ + "』";
  setWindowTitle(QString::fromStdString(caption));
}

bool TfrmMain::PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) {
  return platform::postMessage(handle(), msg, wParam, lParam);
}

platform::WindowHandle TfrmMain::WaitWindow() const {
  fxdesk::TfrmWaitting2* w = steps_->WaitWindow();
  return w != nullptr && w->isVisible() ? w->handle() : 0;
}

int TfrmMain::TradeLinkState() const { return core_->TradeLinkState(); }

void TfrmMain::SetLinkIconState(TLinkSide side, int state) {
  shell_->SetLinkIconState(side, state);
  if (side != TLinkSide::Trade || state != 1) return;
  // A post-login step waiting on the trade link says that it is down.
  if (steps_) steps_->TradeLinkDown();
  // The entry's 可用金 is from before the loss until the next fund answer.
  if (orderEntry_) fxdesk::ShowFigureStale(*orderEntry_->lbledtEnableMoney, true);
}

void TfrmMain::AddToReconnectQueue(std::string_view link) {
  for (const auto& l : reconnectQueue_)
    if (l == link) return;
  reconnectQueue_.emplace_back(link);
}

void TfrmMain::EnableReconnectTimer() { shell_->Timers().EnableReconnectTimer(); }

void TfrmMain::TradeLinkLost() {
  if (tables_) tables_->TradeLinkLost();
  if (const std::string hint = fxdesk::AbandonAnswerWaits(state_.FAnswerWaits, FN_SEND_ENTRUST);
      !hint.empty())
    ShowEntrustHint(kOrderHintError, hint);
}

fxdesk::TTradeAnswerThreadProc* TfrmMain::TradeAnswerQueue() { return core_->Threads().TradeAnswerThread(); }
::TBaseProessThread* TfrmMain::MarketPriceQueue() { return core_->Threads().MarketPriceThread(); }
::TBaseProessThread* TfrmMain::RealBackQueue() { return core_->Threads().RealBackThread(); }
TFuturesR4Comm* TfrmMain::PushComm() { return core_->Push(); }

}  // namespace vip
