/*
 * Joins the menu, the timers, the exchange clocks and the price panel of one main window. The
 * constructor creates these parts and puts functions into their hooks and into the menu's action
 * map; from then on control comes in through clicks, timer ticks and posted messages and goes out
 * through hooks_, whose empty entries are skipped. Start fits the menu to the operator's rights
 * and then sets the timers going; Stop and the destructor halt them. Choices made by a click, such
 * as hiding the prices, are written to the account's ini file at once.
 */
#include "mainwindow/settings/uMainShell.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <exception>

#include "dialogs/ModalResults.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmAbout.h"
#include "dialogs/info/ufrmCommonLink.h"
#include "dialogs/info/ufrmSetMenuHotKey.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "dialogs/login/uLoginServices.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "mainwindow/settings/uPricePanel.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/uStatusLine.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/AlignSplitter.h"
#include "platform/ui/Md5.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageForm.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

// The key's name has to match exactly, capital F included: "F8" gives 4, "F9" gives 6, and "f8"
// gives -1 like any name not in the table.
int TradePageOfKey(std::string_view key) {
  // The pre-order page (5) has no key.
  static constexpr std::pair<std::string_view, int> pages[] = {{"F3", 0}, {"F4", 1}, {"F6", 2}, {"F7", 3},
                                                               {"F8", 4}, {"F9", 6}, {"F10", 7}};
  for (const auto& [k, page] : pages)
    if (k == key) return page;
  return -1;
}

namespace {

// The links of the trading core as the timers drive them.
class TCoreLinks : public IReconnectLinks {
 public:
  // Keeps the two functions and not the links themselves, so each call works on the link that
  // exists at that moment. With no function, or a null link from it, connecting gives -1, the
  // connected tests give false and the sends do nothing.
  TCoreLinks(IMainWindowServices& main, std::function<TFuturesR4Comm*()> trade,
             std::function<TFuturesR4Comm*()> push)
      : main_(main), trade_(std::move(trade)), push_(std::move(push)) {}
  int ConnectTrade() override { return Trade() ? Trade()->ConnectTrade() : -1; }
  bool IsTradeConnected() override { return Trade() && Trade()->IsTradeConnected(); }
  int ConnectPush() override { return Push() ? Push()->ConnectPush() : -1; }
  bool IsPushConnected() override { return Push() && Push()->IsPushConnected(); }
  // Keeps the window alive while a reconnect waits. Events are handled for up to ms and the thread
  // then sleeps the full ms, so Pause(100) lasts at least 100 ms and can reach about 200 or more.
  // Handlers run inside this call, so the caller's state may have changed when it returns; ms must
  // not be negative, as the cast would make it a huge wait.
  void Pause(int ms) override {
    platform::dispatcher().processPending();
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(static_cast<unsigned long>(ms));
  }
  void SendTokenHeartbeat() override {
    if (Trade()) Trade()->SendTokenHeartbeat(main_.Session());
  }
  void QuerySubsystemStatus(std::string_view systemNo) override {
    if (Trade()) Trade()->QuerySubsystemStatus(systemNo);
  }

 private:
  TFuturesR4Comm* Trade() { return trade_ ? trade_() : nullptr; }
  TFuturesR4Comm* Push() { return push_ ? push_() : nullptr; }
  IMainWindowServices& main_;
  std::function<TFuturesR4Comm*()> trade_;
  std::function<TFuturesR4Comm*()> push_;
};

}  // namespace

// main_ is bound through window_, so window_ has to be declared before it in the class. The
// services, pendingMessages, reconnectQueue and messages pointers are used here without a test and
// must be set.
TMainShell::TMainShell(TContext context, TWindow window)
    : TShellCommon(std::move(context)), window_(std::move(window)), main_(*window_.services) {
  setObjectName(QStringLiteral("MainShell"));
  timers_ = std::make_unique<TMainTimers>(main_, *window_.pendingMessages, *window_.reconnectQueue);
  clocks_ = std::make_unique<TExchangeClocks>();
  links_ = std::make_unique<TCoreLinks>(main_, window_.trade, window_.push);
  launcher_ = std::make_unique<TProcessVipLauncher>();
  // The timers get plain pointers; the shell stays the owner of both objects and has to keep them
  // while the timers run.
  timers_->SetLinks(links_.get());
  timers_->SetLauncher(launcher_.get());
  timers_->SetProgramFolder(Context().programFolder);

  hooks_.OpenDocument = [](std::string_view target) { return platform::shellOpen(target); };
  hooks_.StartProgram = [](const std::filesystem::path& program, std::string_view argument) {
    return platform::startProgram(program, argument);
  };
  hooks_.Unlocked = [this] { timers_->UserInput(); };
  // ResizePlugin is tested when the panels change, not now, so the main window can fill it in
  // after the shell is built.
  hooks_.PanelsChanged = [this] {
    if (hooks_.ResizePlugin) hooks_.ResizePlugin();
  };
  UpdateClockBar();

  // The price panel with the 2-pixel splitter directly below it.
  pricePanel_ = std::make_unique<TPricePanel>(TPricePanel::TContext{
      &Window(), window_.pnlPrice, window_.clientLayout, window_.panelExtent, window_.setPanelExtent});
  if (platform::ui::AlignSplitter* spl1 = pricePanel_->Splitter())
    connect(spl1, &platform::ui::AlignSplitter::moved, this, [this](int) { pnlPriceResize(); });

  // The menu items of fxdesk's shell.
  auto& actions = MainMenu().Actions();
  actions["NChangePass"] = [this] { NChangePassClick(); };
  actions["NShowPrice"] = [this] { NShowPriceClick(); };
  actions["NQuickCode"] = [this] { NQuickCodeClick(); };
  actions["NQuickModel"] = [this] { NQuickModelClick(); };
  actions["mniMiniEntrust"] = [this] { mniMiniEntrustClick(); };
  actions["NNormalEntrust"] = [this] { NNormalEntrustClick(); };
  actions["NShowSysMsg"] = [this] { NShowSysMsgClick(); };

  // The timers' work.
  auto& t = timers_->Hooks();
  t.UpdateClocks = [this] { UpdateClockBar(); };
  t.CheckFollowUps = [this] {
    if (hooks_.CheckFollowUps) hooks_.CheckFollowUps();
  };
  t.LockScreen = [this] { NLockScreenClick(); };
  // Reports true even when the window has no such label; there is then nothing to clear.
  t.ClearHint = [this] {
    if (auto* hint = Window().findChild<QLabel*>(QStringLiteral("lblEntrustHint"))) ClearHintLine(*hint);
    return true;
  };
  // isVisible() is also false while a window around the bar is hidden, so the answer is no for the
  // whole time the main window is away.
  t.FundBarVisible = [this] { return window_.pnlFrontFund && window_.pnlFrontFund->isVisible(); };
  t.ShowToast = [this](const std::string& line) {
    Toasts().FlashImg = SysMsgImage();
    Toasts().Text = line;
    Toasts().ShowMsgHint();
  };
  t.ResubscribeQuotes = [this] {
    if (hooks_.ResubscribeQuotes) hooks_.ResubscribeQuotes();
  };
  t.StartUpdate = [this] { NUpdateClick(); };
  t.CloseMainWindow = [this] { Window().close(); };
  t.EndApplication = [] { QCoreApplication::quit(); };
  // Only Yes hands over; any other way of leaving the box counts as a refusal.
  t.AskVipHandOver = [this](const std::string& text) {
    return platform::ui::messageBox(&Window(), text, "提示", MsgIcon::Question, MsgButtons::YesNo) ==
           MsgResult::Yes;
  };
  t.VipStartFailed = [this] {
    platform::ui::messageBox(nullptr, std::string(kVipStartFailedText), "错误信息", MsgIcon::Error);
    StartStandardLogin();
  };

  clocks_->Offsets = [this] { return main_.FormState().FExchTimeDiff; };
  // The beep goes round through the main window's messages: the clocks post its kind as the
  // message's last value, and the handler below gives that number back to WMAlarmBeep. The sound
  // is thus made when the message is handled, not inside the clock's own check.
  clocks_->PostAlarmBeep = [this](int kind) { main_.PostMainMessage(WM_ALARM_BEEP, 0, kind); };
  window_.messages->onMessage(WM_ALARM_BEEP,
                              [this](platform::WParam, platform::LParam kind) -> std::intptr_t {
                                clocks_->WMAlarmBeep(static_cast<int>(kind));
                                return 0;
                              });
}

TMainShell::~TMainShell() {
  // The timers' hooks capture this shell, so they are halted before its members go.
  timers_->Stop();
  clocks_->AlarmTimer().stop();
}

platform::ui::AlignSplitter* TMainShell::PriceSplitter() const { return pricePanel_->Splitter(); }

// Needs the operator's record of the log-in: a right of 0 hides its item, any other value shows
// it. Short-cuts are read only when there is a user folder; a missing file is the normal case for
// a new user and stays out of the log, while other failures are written there. The timers start
// last, when the menu is settled.
void TMainShell::Start() {
  const TROperator& op = main_.Operator();
  if (QAction* a = MainMenu().Item("mniNPreService")) a->setVisible(op.PreServiceMenu != 0);
  if (QAction* a = MainMenu().Item("mniNQueryHisData")) a->setVisible(op.HisQueryMenu != 0);
  if (QAction* a = MainMenu().Item("mniNBasketPlug")) a->setVisible(op.BasketPlugAllowed != 0);
  // 通用委托, the combination prices and their self-select list follow the
  // order plug-in's right.
  const bool orderPlugin = op.CommPlugAllowed != 0;
  if (QAction* a = MainMenu().Item("mniNCommEntrust")) a->setVisible(orderPlugin);
  if (QAction* a = MainMenu().Item("mniNSelfArbiPriceSelect")) a->setVisible(orderPlugin);
  if (window_.showArbitPage) window_.showArbitPage(orderPlugin);
  if (!UserDir().empty()) {
    const XmlFileResult loaded = MainMenu().LoadShortCuts(UserDir());
    if (!loaded && loaded.status != XmlFileStatus::Missing) main_.WriteLog(lkApp, loaded.message);
  }
  timers_->Start();
}

// Without a site the timers go by the offer they already have.
void TMainShell::HandOverToVip() {
  // The account's subsystem is learnt during the log-in as well as later:
  // the question is the one of this log-in's reply.
  if (window_.site != nullptr) timers_->SetVipOffer(window_.site->FVipAsk, window_.site->FVipOfferText);
  timers_->HandOverToVip();
}

void TMainShell::Stop() {
  timers_->Stop();
  clocks_->AlarmTimer().stop();
}

void TMainShell::ApplySettings(const TTradeSettings& settings) {
  // Done first, so the clocks take their settings even when the item or the panel is absent and
  // the method leaves early.
  clocks_->ApplySettings(settings);
  QAction* item = MainMenu().Item("NShowPrice");
  QWidget* panel = window_.pnlPrice;
  if (item == nullptr || panel == nullptr) return;
  // Prices are shown to a user with the right to see them who did not hide
  // them; otherwise the panel goes and the window loses its height.
  const bool allowed = main_.Operator().PriceViewAllowed != 0;
  const bool show = allowed && settings.ShowPrice;
  item->setEnabled(allowed);
  // setChecked does not emit triggered, so NShowPriceClick does not run and the stored ShowPrice
  // stays the trader's own choice, even where the missing right forces the mark off.
  item->setChecked(show);
  // Only hiding is done here; a panel that may be shown is left as it stands.
  if (!show) pricePanel_->SetShown(false);
}

// Needs window_.site to be set, unlike HandOverToVip, which can do without it.
void TMainShell::CheckClientVersion() {
  timers_->CheckClientVersion(window_.site->FVersionNotice, window_.site->FUpgradeMode,
                              platform::fileVersion(platform::programFolder() / "fxdesk"));
}

void TMainShell::UpdateClockBar() {
  QLabel* bar = ClockBar();
  const QString text = QString::fromStdString(clocks_->ShowExchangeClocks());
  bar->setText(text);
  // The bar is as wide as its text: the local time alone leaves the status
  // line its room, the four exchange clocks show whole.
  bar->setMinimumWidth(bar->fontMetrics().horizontalAdvance(text) + 2 * bar->margin() + 8);
}

// ---- lock screen

// ---- password and identity text

void TMainShell::NChangePassClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  TfrmChangePass dialog(&Window());
  // The stored password stays scrambled; it is unscrambled only to compare.
  dialog.VerifyOldPassword =
      [stored = platform::trimBlanks(SessionPassword(main_.Session()))](const std::string& typed) {
        // A stored password that cannot be unscrambled leaves plain unset, and then no typed text
        // matches, not even an empty one.
        std::optional<std::string> plain = TryDecryptText(stored);
        const bool same = plain && typed == *plain;
        // The readable copy is wiped on a match and on a mismatch alike, before the answer goes
        // back to the dialog.
        if (plain) platform::wipeText(*plain);
        return same;
      };
  dialog.Account = SessionFundAccount(main_.Session());
  if (platform::ui::showModal(dialog) == mrOk && hooks_.ChangePassword)
    hooks_.ChangePassword(dialog.Kind, dialog.OldPassword, dialog.NewPassword);
}

// ---- links, short-cuts, about

// ---- mini order window

void TMainShell::mniMiniEntrustClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  if (hooks_.UnloadPlugins) hooks_.UnloadPlugins();
  // Leaves before the keys are cleared and the window is hidden; otherwise nothing would bring
  // them back.
  if (!hooks_.RunMiniWindow) return;
  MainMenu().ClearShortCuts();
  Window().hide();
  const std::string account = platform::trimBlanks(SessionFundAccount(main_.Session()));
  // The defaults come first and the ini file is read over them, so an account without a file still
  // has a full set.
  TTradeSettings settings = DefaultTradeSettings(Context().programFolder);
  if (const auto ini = TradeIniPath(account)) {
    platform::IniFile file(*ini);
    ReadTradeSettings(file, Context().programFolder, settings);
  }
  const QRect screen = Window().screen() ? Window().screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  std::optional<QPoint> place;
  if (auto stored =
          StoredWindowPlace(settings.Layout.MiniX, settings.Layout.MiniY, screen.width(), screen.height()))
    place = QPoint(stored->Left, stored->Top);
  // Returns when the mini window is closed; until then the main window stays hidden and its menu
  // without keys.
  const QPoint closedAt = hooks_.RunMiniWindow(place);
  // MiniX holds the top and MiniY the left: closed at x 300, y 120, the file gets MiniX=120 and
  // MiniY=300. StoredWindowPlace above takes them in the same order, so a change here has to be
  // made there too.
  SaveTradeIniInt(account, "Position", "MiniX", closedAt.y());
  SaveTradeIniInt(account, "Position", "MiniY", closedAt.x());
  if (!UserDir().empty()) MainMenu().LoadShortCuts(UserDir());
  Window().show();
  if (hooks_.RefreshTradePages) hooks_.RefreshTradePages();
}

// ---- panels

void TMainShell::NShowPriceClick() {
  QAction* item = MainMenu().Item("NShowPrice");
  QWidget* panel = window_.pnlPrice;
  if (item == nullptr || panel == nullptr) return;
  // The click has already flipped the mark, so this is the state the trader wants, not the one
  // being left.
  const bool show = item->isChecked();
  const std::string account = platform::trimBlanks(SessionFundAccount(main_.Session()));
  SaveTradeIniString(account, "Param", "ShowPrice", show ? "1" : "0");
  pricePanel_->SetShown(show);
  if (hooks_.ResizePlugin) hooks_.ResizePlugin();
}

// Follows the splitter: a panel dragged down to nothing takes the menu's mark off. The mark is not
// set again here when the panel is drawn open, and the ini file is not touched, since setChecked
// does not run the item's action.
void TMainShell::pnlPriceResize() {
  QWidget* panel = window_.pnlPrice;
  QAction* item = MainMenu().Item("NShowPrice");
  if (panel != nullptr && item != nullptr && window_.panelExtent(panel) <= 0) item->setChecked(false);
}

// ---- helper libraries, update, help

int TMainShell::CallHelperLibrary(const std::filesystem::path& library, const std::string& argument) {
  return RunHelperLibrary(Window(), main_.Handle(), library, argument);
}

void TMainShell::CallPicker(const char* suffix) {
  if (!Showing()) return;
  UncheckQuickEntry();
  // The helper gets one string, the ini path with the suffix directly behind it, as in
  // ".../ZiZizuv.ini%Code". Its result is not looked at: a failure has shown its box by then, and
  // the settings are read again in either case.
  CallHelperLibrary(HelperLibraryPath(Context().programFolder, "pickerlib"),
                    (UserDir() / "ZiZizuv.ini").string() + suffix);
  if (hooks_.ReloadTradeSettings) hooks_.ReloadTradeSettings();
  if (hooks_.ReloadPluginSettings) hooks_.ReloadPluginSettings();
}

void TMainShell::NQuickCodeClick() { CallPicker("%Code"); }
void TMainShell::NQuickModelClick() { CallPicker("%Mode"); }

void TMainShell::SwitchTradePage(std::string_view key) {
  int page = TradePageOfKey(key);
  if (page < 0) return;
  // F10 shows the bank page only to a user who may transfer; the refresh
  // follows in any case.
  if (page == kBankTradePage && main_.Operator().BankTransferAllowed == 0) page = -1;
  // F10 without the transfer right arrives here as -1; an unknown key does not, as it has returned
  // above.
  if (hooks_.ShowTradePage) hooks_.ShowTradePage(page);
}

void TMainShell::ShowGridStyleDialog(std::string_view gridName) {
  // The place in this table is the number the dialog gets: "AdvGridQueryHold" gives 4 and
  // "AdvGridPrice_SH" gives 10. Moving or inserting a name shifts the numbers behind it; a name
  // not listed opens nothing.
  static constexpr std::string_view grids[] = {
      "AdvGridPrice_Select", "AdvGridEntrust",      "AdvGridQueryEntrust", "AdvGridQueryBusin",
      "AdvGridQueryHold",    "AdvGridQueryCurrent", "AdvGridBankReq",      "AdvGridPreEntrust",
      "AdvGridPrice_ZZ",     "AdvGridPrice_DL",     "AdvGridPrice_SH",     "AdvGridPrice_ZJ",
      "AdvGridPrice_Arbit",  "AdvGridQueryBusinF",  "AdvGridQueryHoldF"};
  for (std::size_t i = 0; i < std::size(grids); ++i)
    if (grids[i] == gridName) {
      if (hooks_.GridStyleDialog) hooks_.GridStyleDialog(static_cast<int>(i));
      return;
    }
}

// ---- status bar

// ---- order entry, system messages, order hint, notice

void TMainShell::NNormalEntrustClick() {
  if (!Showing()) return;
  if (hooks_.UnloadPlugins) hooks_.UnloadPlugins();
  if (hooks_.ClearEntryCode) hooks_.ClearEntryCode();
  // Page 0, taken from the key table so that the menu item and F3 lead to the same page.
  if (hooks_.ShowTradePage) hooks_.ShowTradePage(TradePageOfKey("F3"));
}

void TMainShell::NShowSysMsgClick() {
  if (Showing()) ShowSysMsgWindow(0);
}

// Opens page 1, where the menu item opens page 0, and does so without the Showing() test.
void TMainShell::imgSysMsgDblClick() { ShowSysMsgWindow(1); }

// The window comes from the hook and is not owned here. Its log file depends on the account and
// the present local time, so it is set anew at each opening; when no name can be made the window
// keeps the file it had. Opening it also ends the toast's flashing.
void TMainShell::ShowSysMsgWindow(int kind) {
  TfrmSysMsg* window = hooks_.SysMsgWindow ? hooks_.SysMsgWindow() : nullptr;
  if (window == nullptr) return;
  if (auto file =
          MessageLogFileName(platform::trimBlanks(SessionFundAccount(main_.Session())), platform::localNow()))
    window->SetMessageLogFile(*file);
  Toasts().StopFlash();
  window->SetPage(kind);
  window->show();
  window->raise();
}

// The argument selects the overload that takes the hint, so this does not call itself.
void TMainShell::StartMoveHint() { StartMoveHint(main_.Operator().MoveHint); }

}  // namespace fxdesk
