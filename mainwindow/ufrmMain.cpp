/*
 * Builds the main window out of its components and then stands between them, passing calls from
 * the links, the log-in steps and the dialogs to whichever part does the work. The constructor
 * makes the trade core and the log-in steps; BuildWindow makes the panels, tables and menus once,
 * either at once or when first needed. FormShow runs the log-in dialog and posts the first
 * post-login step, and InitTradeView later applies the settings, opens the push link and loads the
 * price pages. Links are asked of the core at each use because they may be absent. FormDestroy
 * takes things down in a fixed order and saves the account's files on the way.
 */
#include "mainwindow/ufrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <system_error>

#include "dialogs/ModalResults.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmQueryHisdata.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/login/ufrmWaitting.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/account/uCfmmcSite.h"
#include "mainwindow/entry/uEntrustFill.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uClientParams.h"
#include "mainwindow/settings/uFormPlacement.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/settings/uSettingsNotices.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/startup/uMainFormStart.h"
#include "mainwindow/startup/uMainTimers.h"
#include "mainwindow/startup/uStepRequests.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uStaleFigures.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/tables/uTradeTablesHost.h"
#include "mainwindow/uStatusLine.h"
#include "mainwindow/uWireHooks.h"
#include "mainwindow/uWireTables.h"
#include "mainwindow/uWireTrading.h"
#include "mainwindow/uWireViews.h"
#include "platform/core/FileIo.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/SettingsNotices.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/ButtonEnterKey.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/Md5.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uContractPriceText.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/reports/uReportThreads.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

// Points to the window constructed last; the destructor clears it only if it still points to that
// window.
TfrmMain* frmMain = nullptr;

namespace {
constexpr char kCaptionEdition[] = "V5.0(QRT)";

// Runs `then` from the event loop once `widget` has painted its first frame
// (the frame is out by then), unless `context` has gone.
class TAfterFirstFrame : public QObject {
 public:
  // The widget is the parent, so the filter goes with it. If the widget is destroyed before it
  // paints, `then` does not run.
  TAfterFirstFrame(QWidget& widget, QObject* context, std::function<void()> then)
      : QObject(&widget), context_(context), then_(std::move(then)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !posted_) {
      // The flag keeps later paint events from posting again, which matters because `then_` has
      // been moved away by then.
      posted_ = true;
      watched->removeEventFilter(this);
      // The filter sees the paint event before the widget handles it, so the work is put behind it
      // with a zero timer. The context also cancels the timer if it is destroyed before the timer
      // fires.
      if (context_) QTimer::singleShot(0, context_, std::move(then_));
    }
    // False lets the paint event go on to the widget; true would swallow the frame being waited
    // for.
    return false;
  }

 private:
  QPointer<QObject> context_;
  std::function<void()> then_;
  bool posted_ = false;
};

void AfterFirstFrame(QWidget& widget, QObject* context, std::function<void()> then) {
  new TAfterFirstFrame(widget, context, std::move(then));
}
}  // namespace

// An empty folder argument means the program's own folder. The bill date starts at yesterday as a
// yyyyMMdd number: on 1 January 2024 it is 20231231. Going through QDate takes care of month and
// year ends.
TfrmMain::TfrmMain(QWidget* parent, std::filesystem::path programFolder, TWindowBuild build)
    : QMainWindow(parent),
      programFolder_(programFolder.empty() ? platform::programFolder() : std::move(programFolder)),
      core_(std::make_unique<TTradeCore>(*this)),
      steps_(std::make_unique<TLoginSteps>(*this)),
      billDayDate_(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")).toInt()) {
  setObjectName(QStringLiteral("frmMain"));
  setFont(platform::ui::defaultUiFont());
  setWindowTitle(QString());
  resize(1024, 720);

  // The log-in result goes to the log-in dialog; here it is only accepted.
  onMessage(WM_LOGIN_RESULT, [](platform::WParam, platform::LParam) -> std::intptr_t { return 0; });
  // Each post-login step arrives as a posted message, so a step begins from the event loop and not
  // inside the code that asked for it.
  onMessage(WM_NEXT_STEP, [this](platform::WParam w, platform::LParam) -> std::intptr_t {
    steps_->WMNextStep(w);
    return 0;
  });

  settingsNotices_ = WindowSettingsNotices(
      this, [this](const std::string& line) { WriteLog(lkApp, line); },
      [self = QPointer<TfrmMain>(this)](const std::string& text) {
        if (self) self->ShowStatusMessage(kStatusError, text);
      });

  frmMain = this;
  // With any other value the build waits for the first call that needs the window, such as
  // FormShow or OpenTradeConnection.
  if (build == TWindowBuild::Now) BuildWindow();
}

// May be called any number of times and from many places; only the first call builds. Methods that
// need the components call it first instead of relying on the start order.
void TfrmMain::BuildWindow() {
  if (windowBuilt_) return;
  // Set before the work starts, because a component that reports an error during the build comes
  // back here through ShowStatusMessage and must not start a second build.
  windowBuilt_ = true;
  clientArea_ = new QWidget(this);
  clientArea_->setObjectName(QStringLiteral("clientArea"));
  clientLayout_ = new platform::ui::AlignLayout(clientArea_);
  setCentralWidget(clientArea_);
  // Comes before the status bar and the wiring, since both use the shell and the panels made in
  // it.
  BuildPanels();
  // The entry moves the focus to 下单 with Enter; Enter there places the order.
  platform::ui::pressButtonsOnEnter(*this);

  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->setSizeGripEnabled(true);
  // The status line gives way on a narrow window (its tooltip repeats the
  // whole text) rather than push the clocks under the site switch.
  pnlReturnMsg_ = NewStatusLineLabel(*statusBar(), QStringLiteral("pnlReturnMsg"), 3);
  pnlLastingNotice_ = NewLastingNotice(*statusBar());
  statusLine_ = std::make_unique<TStatusLine>(*pnlReturnMsg_, pnlLastingNotice_);
  // The scrolling notice beside the status line.
  statusBar()->addWidget(shell_->MoveHintPanel(), 2);
  // The order hint in the information strip above the trade pages.
  lblEntrustHint_ = new THintLabel(panels_.pnlEntrustBackInfo, QStringLiteral("lblEntrustHint"));
  shell_->WatchEntrustHint(lblEntrustHint_);
  orderHint_ = std::make_unique<TOrderHint>(*lblEntrustHint_);
  // The hint's clearing is left to the shell's timers; ShowEntrustHint tells them when a new hint
  // has been shown.
  shell_->Timers().Hooks().ClearHint = [this] { return orderHint_->Clear(); };

  // The three wirings reach into the entry, tables, shell, account pages and order actions without
  // making them, so they run after BuildPanels.
  WireViews(*this);
  wiredTrading_ = WireTrading(*this);
  WireHooks(*this);
}

namespace {
// What the shell reads of the window.
TShellCommon::TContext ShellContext(TfrmMain& main) {
  TShellCommon::TContext c;
  c.window = &main;
  c.programFolder = main.ProgramFolder();
  c.programName = "fxdesk";
  // The folder known to the log-in steps comes first; while that is empty, the one in the form
  // state is used. Asking through a function gives the shell the folder of the moment.
  c.userDir = [&main] {
    const std::filesystem::path& dir = main.Steps().UserDir();
    return dir.empty() ? main.FormState().FUserDir : dir;
  };
  // The password is decrypted and trimmed before it is hashed, so surrounding blanks do not change
  // the digest. A password that does not decrypt is treated as empty text.
  c.passwordDigest = [&main] {
    const std::string password =
        platform::trimBlanks(TryDecryptText(SessionPassword(main.Session())).value_or(std::string()));
    return platform::ui::md5Hex(password);
  };
  c.tradeSiteName = [&main] { return main.SiteInfo().FTradeSiteName; };
  c.pushSiteName = [&main] { return main.SiteInfo().FPushSiteName; };
  c.writeLog = [&main](int kind, std::string_view text) { main.WriteLog(kind, text); };
  return c;
}

// The panel and layout pointers are copied out here, so the docked panels must exist before this
// is called.
TMainShell::TWindow ShellWindow(TfrmMain& main) {
  TMainShell::TWindow w;
  w.services = &main;
  w.messages = &main;
  w.site = &main.SiteInfo();
  w.pendingMessages = &main.PendingMessageList();
  w.reconnectQueue = &main.ReconnectQueueList();
  w.clientLayout = main.clientLayout();
  w.pnlPrice = main.Panels().pnlPrice;
  w.pnlFrontFund = main.Panels().pnlFrontFund;
  w.panelExtent = [&main](QWidget* panel) { return main.PanelExtent(panel); };
  w.setPanelExtent = [&main](QWidget* panel, int extent) { main.SetPanelExtent(panel, extent); };
  // The links are handed over as functions, because the core can close one and open another while
  // the shell lives.
  w.trade = [&main] { return main.Core().Trade(); };
  w.push = [&main] { return main.Core().Push(); };
  w.showArbitPage = [&main](bool visible) { main.PricePages().SetPageVisible(ppArbit, visible); };
  return w;
}

}  // namespace

void TfrmMain::BuildPanels() {
  // The fund strip is made inside a callback, at the point BuildDockedPanels chooses, and docks at
  // the bottom with a height of 24.
  BuildDockedPanels(clientArea_, panels_, {300, 175}, [this] {
    panels_.pnlFrontFund =
        platform::ui::newPanel(clientArea_, "pnlFrontFund", platform::ui::Align::Bottom, 24);
  });
  TEntryHooks entryHooks;
  // Only the contract check and the price check are passed on; another function number, or a
  // missing trade link, sends nothing.
  entryHooks.SendCheck = [this](std::int32_t functionNo, const TEntrustRecord& record) {
    if (TFuturesR4Comm* trade = core_->Trade()) {
      if (functionNo == FN_CHECK_CONTRACT) trade->CheckContract(record);
      if (functionNo == FN_CHECK_ENTRUST_PRICE) trade->CheckEntrustPrice(record);
    }
  };
  // A check of the contract in 合约 that the lost session refused is asked
  // again once the session is open again: the limits and the depth frame
  // come with its answer.
  core_->Dispatcher().SetReask(FN_CHECK_CONTRACT, [this] {
    if (entryPanel_) entryPanel_->CheckContractAgain();
  });
  // False covers both a missing link and a refused request, so the caller cannot tell the two
  // apart.
  entryHooks.WithdrawThenEntrust = [this](const TEntrustRecord& record) {
    TFuturesR4Comm* trade = core_->Trade();
    return trade != nullptr && trade->WithdrawThenEntrust(record, 1);
  };
  entryHooks.FetchContractInfo = [this](std::string_view code, std::string_view exch,
                                        TContractPriceText& out) {
    TFuturesR4Comm* trade = core_->Trade();
    return trade != nullptr && trade->FetchContractInfo(code, exch, out);
  };
  // A panel's extent is set through one static helper, which the entry panel, the price pages and
  // the plug-in host share.
  entryHooks.SetPanelExtent = [](QWidget* panel, int extent) { SetPanelExtent(panel, extent); };
  // The reverse-open dialog has confirmed its orders already.
  entryHooks.ReverseOpenRunning = [this] { return FormState().FReverseOpenRequest; };
  // The hooks are moved into the panel, so the local structure is finished after this line;
  // WireTrading adds the rest through the panel's Hooks().
  entryPanel_ = std::make_unique<TEntryPanel>(*this, panels_.pnlEntrust, panels_.pnlEntrustHorizontal,
                                              std::move(entryHooks));

  TPricePages::TContext prices;
  prices.pnlPrice = panels_.pnlPrice;
  prices.pnlLevelPrice = panels_.pnlLevelPrice;
  prices.services = this;
  prices.setPanelExtent = [](QWidget* panel, int extent) { SetPanelExtent(panel, extent); };
  prices.panelExtent = [](QWidget* panel) { return PanelExtent(panel); };
  prices.userDir = [this] { return steps_->UserDir(); };
  prices.pushLinkUp = [this] { return core_->PushLinkUp(); };
  prices_ = std::make_unique<TPricePages>(std::move(prices));
  // A style error is written to the log as well as shown, because the next message replaces the
  // status line's text.
  prices_->OnStyleError = [this](const std::string& error) {
    WriteLog(lkApp, error);
    ShowStatusMessage(kStatusError, error);
  };
  // The shell is built after the docked panels because its window description copies their
  // pointers.
  shell_ = std::make_unique<TMainShell>(ShellContext(*this), ShellWindow(*this));
  // A trade link back during the post-login steps: the step waiting on it
  // asks again, after the tables have asked what changed meanwhile.
  TMainTimers::THooks& timers = shell_->Timers().Hooks();
  // The hook already in place is captured before the assignment and called in the middle of the
  // new one. Assigning without it would drop the shell's own refresh.
  timers.TradeReconnected = [this, refresh = timers.TradeReconnected] {
    if (tables_) tables_->TradeLinkBack();
    if (refresh) refresh();
    steps_->TradeLinkBack();
    AskBillWordAgain();
  };
  pluginHost_ = std::make_unique<TPluginHost>(*this, programFolder_, PluginHostHooks());
  pluginHost_->SetPanels(panels_.pnlEntrust, panels_.pnlCenter);
  // The host comes before the tables, which take it by reference.
  tablesHost_ = NewTradeTablesHost(*this);
  tables_ = std::make_unique<TTradeTables>(panels_.pnlTrade, panels_.pnlFrontFund, *tablesHost_);
  // The account pages get a way to ask for the trade link, so they follow the core when a link is
  // replaced.
  account_ = std::make_unique<TAccountPages>(*this, NewAccountTradeLink([this] { return core_->Trade(); }));
  account_->SetUserDirSource([this] { return steps_->UserDir(); });
  // The post-login steps' bill is theirs until they go on without it.
  steps_->BillSeams().QueryBill = [this](std::string_view) { account_->BillPage().QueryBillForStep(); };
  steps_->BillSeams().LeaveBill = [this] { account_->BillPage().EndStepWait(); };
  TOrderActionLink actionLink;
  actionLink.withdrawEntrust = [this](const TEntrustRecord& record) {
    if (TFuturesR4Comm* trade = core_->Trade()) trade->WithdrawEntrust(record);
  };
  actionLink.withdrawThenEntrust = [this](const TEntrustRecord& record, int mode) {
    TFuturesR4Comm* trade = core_->Trade();
    return trade != nullptr && trade->WithdrawThenEntrust(record, mode);
  };
  actionLink.checkContractSync = [this](const TEntrustRecord& record) {
    if (TFuturesR4Comm* trade = core_->Trade()) trade->CheckContractSync(record);
  };
  // The account fields are filled first and the exchange and contract written over them. action_in
  // is 1 when the positions are wanted by hedge type, otherwise 0.
  actionLink.queryContractHold = [this](std::string_view exch, std::string_view code, bool byHedge) {
    TRequestHeader header;
    fxdesk::FillRequestHeader(header, session_, operator_);
    platform::writeFixed(header.futu_exch_type, exch);
    platform::writeFixed(header.contract_code, code);
    header.action_in = byHedge ? 1 : 0;
    if (TFuturesR4Comm* trade = core_->Trade()) trade->QueryHold(header);
  };
  // A missing link gives -1 and no rows; otherwise the result is the one the trade link returns.
  actionLink.queryHoldsForQuickDrop = [this](int requestNum, const auto& fill) -> std::int32_t {
    TFuturesR4Comm* trade = core_->Trade();
    if (trade == nullptr) return -1;
    TRequestHeader header;
    fxdesk::FillRequestHeader(header, session_, operator_);
    header.action_in = 1;
    header.request_num = requestNum;
    // `fill` is captured by reference, so this callback may run only while queryHoldsForQuickDrop
    // is still on the stack. Each call gathers the rows of one answer and passes `append` along,
    // which leaves the joining of several answers to the receiver.
    return trade->QueryHoldsForQuickClose(header, 1, [&fill](TBizUnpacker& u, bool append) {
      std::vector<TQuickHoldRow> rows;
      auto text = [&u](const char* name) { return platform::trimBlanks(u.FieldByName(name)->AsText()); };
      // The values go into TQuickHoldRow by position, so this list and the record's fields must
      // keep the same order.
      for (u.First(); !u.IsEOF(); u.Next())
        rows.push_back({text("contract_code"), text("entrust_bs"), text("hedge_type"),
                        text("futures_account"), text("enable_amount"), text("futu_exch_type"),
                        text("today_enable_amount")});
      fill(rows, append);
    });
  };
  // `out` is written only after the fetch has succeeded; on false the caller's earlier contents
  // are still there.
  actionLink.fetchPrices = [this](std::string_view code, std::string_view exch, TQuickPrices& out) {
    TFuturesR4Comm* trade = core_->Trade();
    TContractPriceText t{};
    if (trade == nullptr || !trade->FetchContractInfo(code, exch, t)) return false;
    // atof reads the leading number and gives 0 for text without one: "3520.5" becomes 3520.5 and
    // a blank field becomes 0. A price of 0 can therefore mean that there was none.
    auto v = [](const auto& field) { return std::atof(platform::readFixed(field).c_str()); };
    out = {true,
           v(t.buy_high_price),
           v(t.sale_low_price),
           v(t.futu_last_price),
           v(t.pre_square_price),
           v(t.uplimited_price),
           v(t.downlimited_price),
           v(t.futu_price_step)};
    return true;
  };
  // Cancelled orders are added to the end of `rows`, which is not cleared first. The result
  // separates the cases: kNoAnswerResult without a link, another non-zero value for a failed
  // request, 0 for success.
  actionLink.withdrawByContract = [this](std::string_view code, int scope,
                                         std::vector<TCancelledOrder>& rows) {
    TFuturesR4Comm* trade = core_->Trade();
    if (trade == nullptr) return TFuturesR4Comm::kNoAnswerResult;
    TEntrustRecord record;
    FillEntrustHeader(record);
    platform::writeFixed(record.contract_code, code);
    record.withdraw_direction = scope;
    record.withdraw_bs = 0;
    std::unique_ptr<TBizUnpacker> u;
    const std::int32_t result = trade->WithdrawByContract(record, u);
    // A result of 0 without an unpacker is returned as success with no rows added.
    if (result != 0 || !u) return result;
    auto text = [&u](const char* name) { return platform::trimBlanks(u->FieldByName(name)->AsText()); };
    for (u->First(); !u->IsEOF(); u->Next())
      rows.push_back({u->FieldByName("entrust_no")->AsInteger(), text("entrust_bs"),
                      text("futures_direction"), text("entrust_status"),
                      u->FieldByName("withdraw_num")->AsInteger(), text("futures_account"),
                      text("hedge_type"), text("futu_exch_type")});
    return result;
  };
  // The actions start on a placeholder set of tables; WireViews gives them the real view through
  // SetTables later in the build.
  actions_ = std::make_unique<TOrderActions>(*this, noActionTables_, std::move(actionLink),
                                             core_->FollowUps(), this);
  // Turns a double-clicked position into a closing order in the entry, ready for the trader to
  // check. Nothing is sent from here except the contract check.
  actions_->fillEntryToClose = [this](const THoldPick& pick) {
    // The normal entry comes back first when the order-entry plug-in shows.
    if (pluginHost_->IsPluginLoaded(PLUGIN_FILE_ORDERPLUG))
      pluginHost_->UnloadPluginModules(kClearAllModules);
    TEntryPanel& p = *entryPanel_;
    p.cbbEntrustCode->setEditText(QString::fromStdString(pick.code));
    p.SetCodeHint(pick.exchType);
    // The check is asked with the code and exchange of the row, not with what the boxes hold.
    CheckContract(pick.code, pick.exchType);
    p.cbbEntrustBS->setCurrentIndex(pick.sell ? 1 : 0);
    p.chkHedge->setChecked(pick.hedge);
    const QString today = QString::fromUtf8(kCloseTodayItem);
    // The close-today item is in the list only while the pick needs it: it is inserted as the
    // third entry (index 2) when missing and removed for other picks. Testing the index first
    // prevents a second copy.
    const int todayIndex = p.cbbEntrustKP->findText(today);
    if (pick.closeToday && todayIndex < 0) p.cbbEntrustKP->insertItem(2, today);
    if (!pick.closeToday && todayIndex >= 0) p.cbbEntrustKP->removeItem(todayIndex);
    // A disabled open/close box keeps its selection. The item is found by its text because the
    // insertion or removal above shifts the positions.
    if (p.cbbEntrustKP->isEnabled())
      p.cbbEntrustKP->setCurrentIndex(
          p.cbbEntrustKP->findText(pick.closeToday ? today : QString::fromUtf8(kCloseItem)));
    p.edtEntrustAmount->setText(QString::fromStdString(pick.amount));
    // The price is the one order field not filled here, so the focus ends there.
    p.edtEntrustPrice->setFocus();
  };
  actions_->cancelBeforeEntrustChecked = [this] { return entryPanel_->chkCancelBeforEntrust->isChecked(); };
}

TPluginHostHooks TfrmMain::PluginHostHooks() {
  TPluginHostHooks hooks;
  // Raw plug-in requests go out on the trade link and are dropped when there is none.
  hooks.sendRawRequest = [this](const void* data, std::int32_t length, std::int32_t code, std::int32_t flag) {
    if (TFuturesR4Comm* trade = core_->Trade()) trade->SendRawRequest(data, length, code, flag);
  };
  hooks.isShowing = [this] { return isVisible(); };
  hooks.setEntrustPanelWidth = [this](int width) { SetPanelExtent(panels_.pnlEntrust, width); };
  // Both the reported state and the link object are tested, so a plug-in is not told that it can
  // use a link that no longer exists.
  hooks.pushLinkUsable = [this] { return core_->PushLinkUp() && core_->Push() != nullptr; };
  // The client settings are read from the file each time the context is filled, so a changed file
  // takes effect without a restart.
  hooks.fillHostContext = [this](TPluginHost& host) {
    TClientParams params;
    ReadClientParams(programFolder_ / kClientIniFile, params);
    const TCommFiledFlags flags = CommFiledFlags(params);
    // The flags live in this function, so their pointer is good only during the call. A date that
    // does not parse as a number is passed as 0.
    host.FillHostContext(operator_.BranchNo, operator_.MonthBillQueryType, FormState().FCheckField,
                         flags.data(), platform::parseInt32(operator_.LastDate).value_or(0),
                         platform::parseInt32(operator_.InitDate).value_or(0));
  };
  return hooks;
}

void TfrmMain::MatchReverseOpenEntrust(TBizUnpacker& unpacker) {
  core_->FollowUps().MatchReverseOpenEntrust(unpacker);
}
void TfrmMain::RunFollowUpActions(TBizUnpacker& unpacker) { core_->FollowUps().RunFollowUpActions(unpacker); }

TfrmMain::~TfrmMain() {
  // Hidden while the components still live: a focused entry box leaves its
  // focus now and reports through this window's services while they work.
  hide();
  // Does nothing if it has already run, so an earlier call during the closing is allowed.
  FormDestroy();
  releaseHandle();
  // Another window may have taken over the global pointer in the meantime; it is then left alone.
  if (frmMain == this) frmMain = nullptr;
}

// True at once after a successful start. After a failure initDone_ stays false and startError_
// keeps the reason, so a later call tries again.
bool TfrmMain::InitMainForm() {
  if (initDone_) return true;
  TMainFormStart start = MainFormStartOf(*this, "fxdesk");
  start.initState = [this] {
    userSubsystem_.clear();
    operator_.MacAddress = TToolKit::GetMacAddress("");
  };
  // An empty text means success, and initDone_ is derived from it.
  startError_ = StartMainForm(start);
  initDone_ = startError_.empty();
  return initDone_;
}

void TfrmMain::AppException(std::string_view what) {
  const std::string text = std::string(kUnknownErrorText) + std::string(what);
  WriteLog(lkApp, text);
  ShowStatusMessage(kStatusError, text);
}

void TfrmMain::FormShow() {
  // Showing the window again after the log-in must not open the dialog a second time, and a failed
  // start must not open it at all.
  if (loggedIn_ || !initDone_) return;
  // Only the log-in dialog is seen until the trade window is ready: the
  // main window stays unmapped until post-login step 103 shows it.
  hide();
  // Cancel is the starting value, so only a dialog that ended with mrOk counts as a log-in.
  int result = mrCancel;
  {
    // The inner block destroys the log-in dialog before the first step is posted or the window
    // closed.
    TfrmLogin login(*this);
    login.FillServerList();
    login.SetConfigFile(programFolder_ / kClientIniFile);
    login.LoadBackground(programFolder_ / "res" / "Login.jpg");
    // The window the trader cannot see yet is built once the dialog's first
    // frame is out, while he types; a log-in sent before that builds it
    // first (OpenTradeConnection).
    AfterFirstFrame(login, this, [this] { BuildWindow(); });
    // The modal loop keeps handling events, which is what lets the delayed build run while the
    // dialog is open.
    result = platform::ui::showModal(login);
  }
  // Covers a dialog that ended before its first frame started the build; otherwise the call
  // returns at once.
  BuildWindow();
  loggedIn_ = result == mrOk;
  // Success posts the fixed first-step number to the WM_NEXT_STEP handler. After a cancel the
  // close is queued, so the window does not close while it is still inside its own show handling.
  if (loggedIn_)
    PostMainMessage(WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
  else
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// Runs once. The order matters: timers stop first, plug-ins go while their links still exist, the
// log-out uses the session, the files are saved, and only then does the core stop.
void TfrmMain::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (shell_) shell_->Stop();
  // The plug-in goes before the links it sends through.
  if (pluginHost_) pluginHost_->UnloadPluginModules(kClearAllModules);
  // The log-out flag is true only if both the start and the log-in succeeded; it is worked out
  // before loggedIn_ is cleared on the next line.
  core_->LogOut(initDone_ && loggedIn_, session_);
  loggedIn_ = false;
  // Without a finished start there is nothing of this run to save.
  if (initDone_) {
    // The files saved at the close that cannot be written: one box a folder.
    const TSettingsNotices::TBatch batch(*settingsNotices_);
    core_->Guarded([this] { CloseMainForm(); });
  }
  core_->Stop();
  initDone_ = false;
}

// The table styles and the window layout are saved, and the working files of the run are removed
// from the account's folder. An empty folder means that no account's folder was set, and then
// nothing is written or removed.
void TfrmMain::CloseMainForm() {
  const std::filesystem::path& userDir = steps_->UserDir();
  if (userDir.empty()) return;
  // Price styles are written back only if LoadPricePages has read them; otherwise this run's
  // unread state would replace the stored one.
  if (pricePagesLoaded_) prices_->SaveStyles();
  tables_->SaveStyles();
  SaveFormLayout();
  for (const char* name : {"bill.prn", "F1AC.dat", "F2AC.dat", "F3AC.dat", "F4AC.dat"}) {
    std::error_code ec;
    // The error_code form does not throw, so a file that is missing or still open does not stop
    // the loop or the closing.
    std::filesystem::remove(userDir / name, ec);
  }
}

void TfrmMain::SaveFormLayout() {
  const auto ini = TradeIniPath(platform::trimBlanks(SessionFundAccount(session_)));
  // The settings file belongs to a fund account, so a session for which TradeIniPath gives no path
  // leaves nothing to save.
  if (!ini) return;
  platform::IniFile file(*ini);
  // The stored layout first, so that the mini window's place (and what no
  // window of this run changed) is written back as it was.
  TTradeSettings settings = DefaultTradeSettings(programFolder_);
  ReadTradeSettings(file, programFolder_, settings);
  TFormLayout layout = settings.Layout;
  // Only the layout part of the stored settings is taken over and brought up to date; the other
  // settings read above are not written.
  TakeFormLayout(Placement(), layout);
  // A failed write is logged and shown through the settings notices.
  WriteFormLayout(file, layout);
}

QString TfrmMain::StatusText() const {
  // Reading the text may be the first use of the window, so it is built here; the cast is needed
  // because building changes members of a const object.
  const_cast<TfrmMain*>(this)->BuildWindow();
  return pnlReturnMsg_->text();
}
QString TfrmMain::EntrustHintText() const {
  const_cast<TfrmMain*>(this)->BuildWindow();
  return lblEntrustHint_->text();
}

// Building is allowed only on the window's own thread, since widgets may not be made elsewhere. A
// message from another thread before the build finds no status line and is not shown.
void TfrmMain::ShowStatusMessage(std::uint8_t kind, std::string_view text) {
  // A start that failed or a log that cannot be written before the window
  // was built is said on its status line all the same.
  if (QThread::currentThread() == thread()) BuildWindow();
  // State 1 is the one SetLinkIconState treats as a lost trade link, so the status line learns
  // whether the link is down when the message arrives.
  if (statusLine_) statusLine_->Show(kind, text, shell_ && shell_->LinkIconState(TLinkSide::Trade) == 1);
}

// Blank text is ignored. Other text is logged whatever its kind, but only the error and success
// kinds appear on the label.
void TfrmMain::ShowEntrustHint(int kind, std::string_view text) {
  if (platform::trimBlanks(text).empty()) return;
  WriteLog(lkEntrust, text);
  if (kind != kHintError && kind != kHintOk) return;
  // The timers hear of the hint only when the label has really shown it, so a refused hint does
  // not restart its time.
  if (orderHint_ && orderHint_->Show(kind == kHintError, text) && shell_) shell_->Timers().HintShown();
}

void TfrmMain::WriteLog(int kind, std::string_view text) { core_->WriteLog(kind, text); }

void TfrmMain::ShowWaitingAnswer(std::int32_t functionNo) {
  // The wait is recorded by function number with its starting tick, and TradeLinkLost gives up
  // such waits when the link goes.
  FormState().FAnswerWaits.Started(functionNo, platform::tickCount());
  ShowStatusMessage(kStatusInfo, "正在等待『" + TBusinessToolKit::FunctionName(functionNo) + "』应答...");
}

void TfrmMain::SetMainCaption(std::string_view clientName) {
  // For account 80012 and client name ABC the title ends in "V5.0(QRT)--『80012:ABC』", behind the
  // caption from the operator record.
  const std::string caption = operator_.Caption + kCaptionEdition + "--『" + SessionFundAccount(session_) +
                              ":" + std::string(clientName) + "』";
  setWindowTitle(QString::fromStdString(caption));
}

// The results come back through the two reference arguments. The namespace is needed because the
// member hides the free function of the same name; the other helpers written this way follow the
// same rule.
void TfrmMain::FindContract(std::string_view code, std::string& exchange, std::string& storedCode) {
  fxdesk::FindContract(lists_, code, exchange, storedCode);
}

int TfrmMain::GetPriceDecimals(std::string_view code) { return fxdesk::GetPriceDecimals(lists_, code); }

bool TfrmMain::PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) {
  // The message is queued on the window's handle and handled later; the result tells only whether
  // it could be posted.
  return platform::postMessage(handle(), msg, wParam, lParam);
}

int TfrmMain::TradeLinkState() const { return core_->TradeLinkState(); }

void TfrmMain::AddToReconnectQueue(std::string_view link) {
  // A link already waiting is not added again, so each name stands in the queue at most once.
  for (const auto& l : reconnectQueue_)
    if (l == link) return;
  reconnectQueue_.emplace_back(link);
}

// Unlike the reconnect queue, repeated lines are kept, in the order they came.
void TfrmMain::AddPendingMessage(std::string_view line) { pendingMessages_.emplace_back(line); }

TTradeAnswerThreadProc* TfrmMain::TradeAnswerQueue() { return core_->Threads().TradeAnswerThread(); }
::TBaseProessThread* TfrmMain::MarketPriceQueue() { return core_->Threads().MarketPriceThread(); }
::TBaseProessThread* TfrmMain::CalculateQueue() { return core_->Threads().CalculateThread(); }
TFuturesR4Comm* TfrmMain::PushComm() { return core_->Push(); }

void TfrmMain::ShowNoticeAndClose(std::string_view text, std::string_view caption) {
  // Logged before the box opens, because the box blocks until it is dismissed and the window
  // closes straight after.
  WriteLog(lkApp, text);
  // Without an owner: this window may still be transparent.
  platform::ui::messageBox(nullptr, std::string(text), std::string(caption));
  close();
}

void TfrmMain::RefreshHolds() {
  // Without an update thread the request is simply dropped.
  if (auto* update = core_->UpdateThread()) update->RefreshHolds();
}

std::string TfrmMain::ClientCode() const {
  // The version is read from the running program's own folder, not from programFolder_, which the
  // constructor's caller may have set to another place.
  return platform::fileVersion(platform::programFolder() / "fxdesk");
}

std::string TfrmMain::LastError() const { return const_cast<TfrmMain*>(this)->FormState().FLastError; }

void TfrmMain::OpenTradeConnection() {
  // What the link's answers reach is built before the link opens.
  BuildWindow();
  // A failed connection ends here, so SendLogin can count on a trade link.
  if (!core_->ConnectTrade(operator_, proxy_)) return;
  SendLogin();
}

// Call it only with an open trade link, because the last line uses the link without a null test.
void TfrmMain::SendLogin() {
  TClientParams params;
  const std::string error = ReadClientParams(programFolder_ / kClientIniFile, params);
  // An unreadable settings file is reported but does not stop the log-in, which goes on with the
  // parameters as they stand.
  if (!error.empty()) ShowStatusMessage(kStatusError, error);
  TCommFiledFlags flags{};
  ApplyClientParams(params, operator_, flags);
  // A remark of the broker's replaces the bank page's own.
  if (const std::string remark = TransferRemarkText(params); !remark.empty())
    account_->BankPanel().SetTransferRemark(remark);
  // The station text is made from the operator record, so it comes after ApplyClientParams has put
  // the file's values there.
  SetSessionOpStation(session_, StationText(operator_));
  core_->Trade()->VerifyClient(session_);
}

void TfrmMain::AskBillWordAgain() {
  // The back end that came back may be another one (a new book): whether
  // the bill waits for the trader's confirmation is its word, not the one
  // the log-in got from the back end before.
  // During the log-in steps the bill's own step asks on the new link.
  TFuturesR4Comm* trade = core_->Trade();
  // Asked only for a logged-in window with a link and no step remaining or running; in other cases
  // the call returns silently.
  if (!loggedIn_ || trade == nullptr || steps_->Remaining() != 0 || steps_->CurrentStep() != 0) return;
  // Set before the request goes out, so the mark is there when the answer comes.
  FormState().FBillWordAsked = true;
  trade->VerifyClient(session_);
}

void TfrmMain::CloseTradeConnection() {
  BuildWindow();
  // Cleared here so that FormDestroy does not ask for a log-out on a link that has been closed.
  loggedIn_ = false;
  core_->CloseTrade();
}

void TfrmMain::LoadLoginServers() {
  // One read of the file fills both the server list and the proxy settings that the connections
  // use later.
  fxdesk::LoadLoginServers(platform::IniFile(programFolder_ / kClientIniFile), loginServers_, proxy_);
}

void TfrmMain::TerminateProgram() {
  BuildWindow();
  close();
}

platform::WindowHandle TfrmMain::WaitWindow() const {
  TfrmWaitting2* w = steps_->WaitWindow();
  // 0 stands for no usable wait window: either there is none or it is hidden.
  return w != nullptr && w->isVisible() ? w->handle() : 0;
}

void TfrmMain::SetBillDayDate(std::string_view date) {
  // The date can arrive before the account pages exist; a null page is passed then, and
  // billDayDate_ is still handed over for updating.
  ApplyBillDayDate(date, billDayDate_, account_ ? &account_->BillPage() : nullptr);
}

// From here to BailQueryByDialog the account pages are used without a null test.
// OpenTradeConnection builds the window before the link opens, so the answers that come here find
// them.
void TfrmMain::AppendBillText(std::string_view text) { account_->BillPage().AppendBillText(text); }
void TfrmMain::QueryBill(std::string_view key) { account_->BillPage().QueryBill(key); }
void TfrmMain::QueryBailInfo(std::string_view positionStr) { account_->QueryBailInfo(positionStr); }
void TfrmMain::BillQueryFailed(std::string_view reason) { account_->BillPage().BillQueryFailed(reason); }
void TfrmMain::ConfirmBill() { account_->BillPage().ConfirmBill(); }
void TfrmMain::AddTransferAccount(std::string_view bankLine) {
  account_->BankPanel().AddTransferAccount(bankLine);
}
void TfrmMain::AddFuturesBankAccount(std::string_view bankLine) { account_->AddFuturesBankAccount(bankLine); }
void TfrmMain::SetCanDrawMoney(std::string_view text) { account_->BankPanel().SetCanDrawMoney(text); }
void TfrmMain::ShowChangePassResult(int result, std::string_view text) {
  account_->ShowChangePassResult(result, text);
}
void TfrmMain::ShowFundPassCheck(int result) { account_->BankPanel().ShowFundPassCheck(result != 0); }
IPreServiceWindow* TfrmMain::PreServiceWindow() { return account_->PreServiceWindow(); }
bool TfrmMain::HistoryWindowShowing() const {
  // The history window may not exist, so the pointer is tested before its visibility.
  return account_->HistoryForm() != nullptr && account_->HistoryForm()->isVisible();
}
bool TfrmMain::BailQueryByDialog() const { return account_->BailQueryByDialog(); }

// Put together afresh on each call. The sizes are given as functions, so the layout code gets the
// room needed at the moment it asks, and the settings file follows the current account.
TFormPlacement TfrmMain::Placement() {
  TFormPlacement p;
  p.window = this;
  p.clientArea = clientArea_;
  p.panels = panels_;
  p.moreStrips = {panels_.pnlFrontFund};
  p.entryStripWidth = [this] { return entryPanel_->StripWidthNeeded(); };
  p.entryVerticalHeight = [this] { return entryPanel_->VerticalHeightNeeded(); };
  p.depthHeight = [this] { return prices_->FLevelPrice->HeightNeeded(); };
  p.tradeGrid = tables_->Grid("AdvGridEntrust");
  // Lists the parts that need width: the fund bar, the trade tabs, the fund grid's page and the
  // price tabs.
  p.stretchNeeds = [this] {
    TFundBar& bar = tables_->FundBar();
    return std::vector<TStretchNeed>{{bar.Panel(), bar.WidthNeeded(), bar.LeastWidth()},
                                     TabsNeed(*tables_->pgcTrade()),
                                     GridPageNeed(*tables_->pgcTrade(), *tables_->Grid("AdvGridQueryFund")),
                                     TabsNeed(*prices_->pgcPrice)};
  };
  p.ini = TradeIniPath(platform::trimBlanks(SessionFundAccount(session_)));
  return p;
}

void TfrmMain::ApplyFormLayout(const TTradeSettings& settings) {
  fxdesk::ApplyFormLayout(Placement(), settings.Layout);
}

// Settings reach the tables first, then the entry, one-click mode, the shell and the depth frame.
// The entry and one-click parts also need the account's folder, so they are skipped when the
// account has no settings file path.
void TfrmMain::ApplyTradeSettings(const TTradeSettings& settings) {
  ApplyTableSettings(settings);
  if (const auto ini = TradeIniPath(platform::trimBlanks(SessionFundAccount(session_))); ini && entryPanel_)
    entryPanel_->ApplySettings(settings, ini->parent_path());
  if (const auto ini = TradeIniPath(platform::trimBlanks(SessionFundAccount(session_))); ini && wiredTrading_)
    wiredTrading_->SettingsRead(ini->parent_path());
  if (shell_) shell_->ApplySettings(settings);
  // Only the value 1 turns this on; any other number turns it off.
  prices_->FLevelPrice->SetUDRefer(settings.UDRefer == 1);
}

void TfrmMain::FitToScreen(int storedWidth, int storedHeight) {
  fxdesk::FitToScreen(Placement(), storedWidth, storedHeight);
}

void TfrmMain::FitToContent(bool roomForRows) { fxdesk::FitToContent(Placement(), roomForRows); }

bool TfrmMain::ConnectPush() { return core_->ConnectPush(operator_, proxy_); }

bool TfrmMain::AskCertificatePin() { return account_->AskCertificatePin(this); }

// The settings go in before the layout, because the layout asks the entry panel and the grids how
// much room they need.
void TfrmMain::InitTradeView(const TTradeSettings& settings) {
  ApplyTradeSettings(settings);
  ApplyFormLayout(settings);
  ConnectPush();
  // With the push link up the lists' visible rows are subscribed at once.
  LoadPricePages();
  // Started after the pages are loaded, so the shell begins its work on a filled window.
  shell_->Start();
  shell_->StartMoveHint();
}

void TfrmMain::StopMessageFlash() { shell_->Toasts().StopFlash(); }
void TfrmMain::SetApplicationTitle(std::string title) {
  applicationTitle_ = std::move(title);
  // The application's title is the window's text on the task bar (its icon
  // text); the caption keeps its own.
  setWindowIconText(QString::fromStdString(applicationTitle_));
}

void TfrmMain::OpenCfmmcBillSite() { account_->CfmmcSite().OpenCfmmcBillSite(0); }
void TfrmMain::CheckClientVersion() { shell_->CheckClientVersion(); }

void TfrmMain::FillEntrustHeader(TEntrustRecord& record) {
  fxdesk::FillEntrustHeader(record, session_, operator_);
}

std::string TfrmMain::GetContractExchType(std::string_view code) {
  return fxdesk::GetContractExchType(lists_, code);
}

std::string TfrmMain::GetFuturesAccount(std::string_view exchType, std::string_view hedge) {
  return fxdesk::GetFuturesAccount(lists_, exchType, hedge);
}

bool TfrmMain::SendEntrust(const TEntrustRecord& record) {
  // An order that was not sent starts no refreshing and is reported as false to the caller.
  if (!SendOrder(core_->Trade(), record, *this)) return false;
  // From the first order on the trade pages refresh themselves.
  tables_->StartRefreshTimer();
  return true;
}

// The tables hear of the loss first. The open answer waits are then given up, and a hint is shown
// only if AbandonAnswerWaits returns a text.
void TfrmMain::TradeLinkLost() {
  if (tables_) tables_->TradeLinkLost();
  if (const std::string hint = AbandonAnswerWaits(FormState().FAnswerWaits, FN_SEND_ENTRUST); !hint.empty())
    ShowEntrustHint(kHintError, hint);
}

void TfrmMain::RefreshTradeTables() {
  if (tables_) tables_->RefreshAllTables();
}

bool TfrmMain::ConfirmAndSendEntrust(const TEntrustRecord& record) {
  // Without an entry panel there is no way to confirm, so the order counts as not sent.
  return entryPanel_ && entryPanel_->ConfirmAndSendEntrust(record);
}

void TfrmMain::ShowContractInfo(TBizUnpacker& unpacker) {
  if (entryPanel_) entryPanel_->ShowContractInfo(&unpacker);
}

void TfrmMain::CheckContract(std::string_view code, std::string_view exchange) {
  if (entryPanel_) entryPanel_->CheckContract(code, exchange);
}

void TfrmMain::FollowEntrustPrice(const TQuoteRecord& quote) {
  if (entryPanel_) entryPanel_->FollowEntrustPrice(quote);
}

// ------------------------------------------------------------ price pages

int TfrmMain::ActivePricePage() const { return prices_->ActivePricePage(); }
// The literal 5 has to name the same page as ppArbit, which the other code uses for the arbitrage
// page; reordering the pages means changing both.
bool TfrmMain::ArbitPageActive() const { return prices_->ActivePricePage() == 5; }
void TfrmMain::UpdatePriceRow(int page, const TQuoteRecord& quote) { prices_->UpdatePriceRow(page, quote); }
void TfrmMain::UpdateArbitLegs(const TQuoteRecord& quote) { prices_->UpdateArbitLegs(quote); }
void TfrmMain::UpdateArbitQuote(const TArbitQuoteRecord& quote) { prices_->UpdateArbitQuote(quote); }
bool TfrmMain::DepthFrameVisible() const { return prices_->DepthFrameVisible(); }
void TfrmMain::ShowLevelQuote(const TQuoteRecord& quote) { prices_->ShowLevelQuote(quote); }
void TfrmMain::ShowArbitLevelQuote(const TArbitQuoteRecord& quote) { prices_->ShowArbitLevelQuote(quote); }
std::string TfrmMain::DepthFrameContract() const { return prices_->DepthFrameContract(); }
std::string TfrmMain::SubscribedCodes() const { return prices_->Subscriptions.SubscribedCodes(); }
void TfrmMain::SubscribeVisibleQuotes(std::string_view codes) { prices_->SubscribeVisibleQuotes(codes); }

void TfrmMain::SubscribeHoldQuotes() { prices_->SubscribeHoldQuotes(); }

void TfrmMain::QueryArbitCodes(std::int32_t kind) {
  // The kind -1 refreshes the open self-select lists; other numbers go to the hook set by
  // WireTrading, where 3 becomes a query for "F3". Before that wiring the hook is empty and the
  // call does nothing.
  if (kind == -1)
    prices_->RefreshSelfSelectDialog();
  else if (prices_->QueryCombinationCodes)
    prices_->QueryCombinationCodes(kind);
}

void TfrmMain::RetargetDepthFrame() { prices_->RetargetDepthFrame(); }

void TfrmMain::LoadPricePages() {
  // This mark is what later allows CloseMainForm to save the price styles.
  pricePagesLoaded_ = true;
  prices_->ReloadStyles();
  prices_->LoadSelfSelectCodes(1);
  prices_->LoadSelfSelectCodes(0);
}
void TfrmMain::SetLinkIconState(TLinkSide side, int state) {
  shell_->SetLinkIconState(side, state);
  // The icon changes for either link and any state, but the steps below are only for a trade link
  // in state 1.
  if (side != TLinkSide::Trade || state != 1) return;
  // A post-login step waiting on the trade link says that it is down.
  if (steps_) steps_->TradeLinkDown();
  // The fund figures on the screen are from before the loss until the next
  // fund answer.
  if (tables_) tables_->FundBar().SetStale(true);
  // The entry's available money comes from the same answers, so it is marked stale together with
  // the fund bar.
  if (entryPanel_) ShowFigureStale(*entryPanel_->lbledtEnableMoney, true);
}
void TfrmMain::EnableReconnectTimer() { shell_->Timers().EnableReconnectTimer(); }
void TfrmMain::HandOverToVip() { shell_->HandOverToVip(); }
void TfrmMain::TokenHeartbeatAnswered() { shell_->Timers().HeartbeatAnswered(); }
void TfrmMain::NUpdateClick() { Shell().NUpdateClick(); }

// ---- Trade tables (mainwindow/tables)

ITradeGridFillers& TfrmMain::Grids() { return tables_ ? static_cast<ITradeGridFillers&>(*tables_) : grids_; }
// From here to CountFundBarRefresh the tables are used without a null test, so BuildWindow must
// have run. Grids() above is different: it falls back to a substitute while there are no tables.
int TfrmMain::ActiveTradePage() const { return tables_->ActiveTradePage(); }
void TfrmMain::QueryFund() { tables_->QueryFund(); }
bool TfrmMain::OnlyCancellableShown() const { return tables_->OnlyCancellableShown(); }
bool TfrmMain::ShowBusinessChecked() const { return tables_->ShowBusinessChecked(); }
bool TfrmMain::BusinessDetailsChecked() const { return tables_->BusinessDetailsChecked(); }
void TfrmMain::PlayTradeSound(char entrustStatus) { tables_->PlayTradeSound(entrustStatus); }
void TfrmMain::RequestDelayedRefresh() { tables_->RequestDelayedRefresh(); }
void TfrmMain::QueryBankTransfers() { tables_->QueryBankTransfers(); }
void TfrmMain::UpdateEntrustByPush(int page, std::int32_t entrustNo, bool onlyCancellable, int kind,
                                   const void* record, std::string_view businessTotal,
                                   std::string_view status) {
  tables_->UpdateEntrustByPush(page, entrustNo, onlyCancellable, kind, record, businessTotal, status);
}
void TfrmMain::AddBusinessByPush(int page, const TBusinessReportRecord& record) {
  tables_->AddBusinessByPush(page, record);
}
void TfrmMain::FillHoldGrids() {
  // The grids are filled before the entry is refreshed, so the entry's new questions follow the
  // updated positions.
  tables_->FillHoldGrids();
  // The positions changed: the entry's holds and money are asked afresh.
  if (entryPanel_) entryPanel_->RefreshEntryInfo();
}
void TfrmMain::UpdateHoldRows(const std::vector<std::string>& rows) { tables_->UpdateHoldRows(rows); }
void TfrmMain::FillFundGrid(const std::vector<std::string>& values) {
  // The second value feeds the entry's available money: "12345.678" is shown there as 12345.68. A
  // shorter list or a text that is not a number leaves the entry's old figure.
  tables_->FillFundGrid(values);
  // The entry's 可用金 moves with the fund bar's 可用资金.
  if (entryPanel_ && values.size() > 1)
    if (const auto enable = ParseNumber(values[1])) entryPanel_->SetFundMoney(FormatNumber("%.2f", *enable));
}
void TfrmMain::SetEntrustStatusCell(int page, std::string_view entrustNo, std::string_view statusText) {
  tables_->SetEntrustStatusCell(page, entrustNo, statusText);
}
bool TfrmMain::FrontFundVisible() const { return tables_->FrontFundVisible(); }
bool TfrmMain::BankTabVisible() const { return tables_->BankTabVisible(); }
void TfrmMain::ShowFrontFund(TBizUnpacker& unpacker) { tables_->ShowFrontFund(unpacker); }
void TfrmMain::btnRefreshClick() { tables_->btnRefreshClick(); }
void TfrmMain::QueryEntrusts() { tables_->QueryEntrusts(""); }
void TfrmMain::RestoreTradeViewOptions() { tables_->RestoreTradeViewOptions(); }
void TfrmMain::CountFundBarRefresh() { tables_->CountFundBarRefresh(); }

void TfrmMain::ApplyTableSettings(const TTradeSettings& settings) {
  tables_->ApplyTradeSettings(settings);
  ApplyOrderActionKeys(*this, settings);
  // Without an account folder only the grid settings and the hot keys are applied; the rest of the
  // window's set-up waits for a later call with the folder known.
  if (steps_->UserDir().empty()) return;
  TClientParams params;
  ReadClientParams(programFolder_ / kClientIniFile, params);
  tables_->InitTradeWindow(CommFiledFlags(params));
}

int TfrmMain::CallHelperLibrary(std::string_view name, const std::string& argument) {
  // The name is turned into a path under the program folder first, so callers pass only the
  // library's name.
  return shell_->CallHelperLibrary(HelperLibraryPath(programFolder_, name), argument);
}

}  // namespace fxdesk
