#include "mainwindow/settings/uMainShell.h"

#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <exception>
#include <type_traits>

#include "dialogs/ModalResults.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmAbout.h"
#include "dialogs/info/ufrmCommonLink.h"
#include "dialogs/info/ufrmSetMenuHotKey.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/startup/uTradeCore.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/AlignSplitter.h"
#include "platform/ui/HelperWindow.h"
#include "platform/ui/Md5.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/FixedConstants.h"

namespace fxdesk {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

std::filesystem::path HelperLibraryPath(const std::filesystem::path& programFolder, std::string_view name) {
  std::string stem(name);
  if (stem.size() > 4 && platform::equalsNoCase(std::string_view(stem).substr(stem.size() - 4), ".dll"))
    stem.resize(stem.size() - 4);
  return programFolder / ("lib" + stem + ".so");
}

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
  explicit TCoreLinks(TfrmMain& main) : main_(main) {}
  int ConnectTrade() override { return Trade() ? Trade()->ConnectTrade() : -1; }
  bool IsTradeConnected() override { return Trade() && Trade()->IsTradeConnected(); }
  int ConnectPush() override { return Push() ? Push()->ConnectPush() : -1; }
  bool IsPushConnected() override { return Push() && Push()->IsPushConnected(); }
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
  TFuturesR4Comm* Trade() { return main_.Core().Trade(); }
  TFuturesR4Comm* Push() { return main_.Core().Push(); }
  TfrmMain& main_;
};

QPixmap LinkPixmap(bool up) {
  QPixmap p(14, 14);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(up ? QColor(0, 170, 0) : QColor(210, 0, 0));
  painter.setPen(Qt::darkGray);
  painter.drawEllipse(1, 1, 12, 12);
  return p;
}

// The system-message image: a small envelope.
QPixmap SysMsgPixmap() {
  QPixmap p(18, 14);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(40, 70, 140));
  painter.setBrush(QColor(255, 236, 150));
  painter.drawRect(1, 2, 15, 10);
  painter.drawLine(1, 2, 8, 8);
  painter.drawLine(16, 2, 9, 8);
  return p;
}

}  // namespace

TMainShell::TMainShell(TfrmMain& main) : QObject(&main), main_(main) {
  setObjectName(QStringLiteral("MainShell"));
  menu_ = std::make_unique<TMainMenu>(main_.menuBar());
  timers_ = std::make_unique<TMainTimers>(main_, main_.PendingMessageList(), main_.ReconnectQueueList());
  clocks_ = std::make_unique<TExchangeClocks>();
  links_ = std::make_unique<TCoreLinks>(main_);
  launcher_ = std::make_unique<TProcessVipLauncher>();
  toasts_ = std::make_unique<TKvFuMsgHint>(&main_);
  timers_->SetLinks(links_.get());
  timers_->SetLauncher(launcher_.get());
  timers_->SetProgramFolder(main_.ProgramFolder());

  hooks_.OpenDocument = [](std::string_view target) { return platform::shellOpen(target); };
  hooks_.StartProgram = [](const std::filesystem::path& program, std::string_view argument) {
    return platform::startProgram(program, argument);
  };

  // The status bar: the scrolling notice (placed by the main window after
  // its status line), the system-message image, clocks, site switch and the
  // two link images.
  QStatusBar* bar = main_.statusBar();
  pnlMoveHint_ = new QWidget(bar);
  pnlMoveHint_->setObjectName(QStringLiteral("pnlMoveHint"));
  pnlMoveHint_->setFixedHeight(22);
  pnlMoveHint_->setMinimumWidth(160);
  imgSysMsg_ = new QLabel(bar);
  imgSysMsg_->setObjectName(QStringLiteral("imgSysMsg"));
  imgSysMsg_->setPixmap(SysMsgPixmap());
  imgSysMsg_->setToolTip(QStringLiteral("双击查看个人消息"));
  bar->addPermanentWidget(imgSysMsg_);
  toasts_->FlashImg = imgSysMsg_;
  pnl20_ = new QLabel(bar);
  pnl20_->setObjectName(QStringLiteral("pnl20"));
  pnl20_->setMinimumWidth(420);
  bar->addPermanentWidget(pnl20_);
  pnlChangeSite_ = new QLabel(QStringLiteral("切换站点"), bar);
  pnlChangeSite_->setObjectName(QStringLiteral("pnlChangeSite"));
  pnlChangeSite_->setToolTip(QStringLiteral("双击切换交易服务器"));
  bar->addPermanentWidget(pnlChangeSite_);
  imgNet_ = new QLabel(bar);
  imgNet_->setObjectName(QStringLiteral("imgNet"));
  imgNet_->setToolTip(QStringLiteral("交易站点"));
  bar->addPermanentWidget(imgNet_);
  imgInfoNet_ = new QLabel(bar);
  imgInfoNet_->setObjectName(QStringLiteral("imgInfoNet"));
  imgInfoNet_->setToolTip(QStringLiteral("主推站点"));
  bar->addPermanentWidget(imgInfoNet_);
  SetLinkIconState(TLinkSide::Trade, 1);
  SetLinkIconState(TLinkSide::Push, 1);
  for (QLabel* l : {imgNet_, imgInfoNet_, pnlChangeSite_, imgSysMsg_}) l->installEventFilter(this);
  UpdateClockBar();

  // The 2-pixel splitter directly below the price panel.
  if (QWidget* price = main_.Panels().pnlPrice) {
    spl1_ = new platform::ui::AlignSplitter(price, main_.clientLayout(), 2);
    spl1_->setObjectName(QStringLiteral("spl1"));
    connect(spl1_, &platform::ui::AlignSplitter::moved, this, [this](int) { pnlPriceResize(); });
  }

  // The menu items of the shell.
  auto& actions = menu_->Actions();
  actions["NLockScreen"] = [this] { NLockScreenClick(); };
  actions["NChangePass"] = [this] { NChangePassClick(); };
  actions["mniNSetIdentityInfo"] = [this] { mniNSetIdentityInfoClick(); };
  actions["mniNPersonLink"] = [this] { mniNPersonLinkClick(); };
  actions["mniNMenuHotKey"] = [this] { mniNMenuHotKeyClick(); };
  actions["NShowPrice"] = [this] { NShowPriceClick(); };
  actions["NShowInfoHint"] = [this] { NShowInfoHintClick(); };
  actions["NShowStatus"] = [this] { NShowStatusClick(); };
  actions["NQuickCode"] = [this] { NQuickCodeClick(); };
  actions["NQuickModel"] = [this] { NQuickModelClick(); };
  actions["NUpdate"] = [this] { NUpdateClick(); };
  actions["NHelp"] = [this] { NHelpClick(); };
  actions["mniNAbout"] = [this] { mniNAboutClick(); };
  actions["mniNExit"] = [this] { mniNExitClick(); };
  actions["mniMiniEntrust"] = [this] { mniMiniEntrustClick(); };
  actions["NNormalEntrust"] = [this] { NNormalEntrustClick(); };
  actions["NShowSysMsg"] = [this] { NShowSysMsgClick(); };
  for (const char* item : {"NShowPrice", "NShowInfoHint", "NShowStatus"})
    if (QAction* a = menu_->Item(item)) a->setChecked(true);

  // The timers' work.
  auto& t = timers_->Hooks();
  t.UpdateClocks = [this] { UpdateClockBar(); };
  t.CheckFollowUps = [this] {
    if (hooks_.CheckFollowUps) hooks_.CheckFollowUps();
  };
  t.LockScreen = [this] { NLockScreenClick(); };
  t.ClearHint = [this] {
    if (auto* hint = main_.findChild<QLabel*>(QStringLiteral("lblEntrustHint"))) {
      hint->clear();
      hint->setToolTip(QString());
    }
  };
  t.FundBarVisible = [this] {
    return main_.Panels().pnlFrontFund && main_.Panels().pnlFrontFund->isVisible();
  };
  t.ShowToast = [this](const std::string& line) {
    toasts_->FlashImg = imgSysMsg_;
    toasts_->Text = line;
    toasts_->Title = "系统消息";
    toasts_->ShowMsgHint();
  };
  t.ResubscribeQuotes = [this] {
    if (hooks_.ResubscribeQuotes) hooks_.ResubscribeQuotes();
  };
  t.StartUpdate = [this] { NUpdateClick(); };
  t.CloseMainWindow = [this] { main_.close(); };
  t.EndApplication = [] { QCoreApplication::quit(); };
  t.AskVipHandOver = [this](const std::string& text) {
    return platform::ui::messageBox(&main_, text, "提示", MsgIcon::Question, MsgButtons::YesNo) ==
           MsgResult::Yes;
  };

  clocks_->Offsets = [this] { return main_.FormState().FExchTimeDiff; };
  clocks_->PostAlarmBeep = [this](int kind) { main_.PostMainMessage(WM_ALARM_BEEP, 0, kind); };
  main_.onMessage(WM_ALARM_BEEP, [this](platform::WParam, platform::LParam kind) -> std::intptr_t {
    clocks_->WMAlarmBeep(static_cast<int>(kind));
    return 0;
  });
}

TMainShell::~TMainShell() {
  timers_->Stop();
  clocks_->AlarmTimer().stop();
}

std::filesystem::path TMainShell::UserDir() const {
  const std::filesystem::path& dir = main_.Steps().UserDir();
  return dir.empty() ? main_.FormState().FUserDir : dir;
}

bool TMainShell::Showing() const { return main_.isVisible(); }

void TMainShell::UncheckQuickEntry() {
  if (hooks_.UncheckQuickEntry) hooks_.UncheckQuickEntry();
}

void TMainShell::Start() {
  const TROperator& op = main_.Operator();
  if (QAction* a = menu_->Item("mniNPreService")) a->setVisible(op.PreServiceMenu != 0);
  if (QAction* a = menu_->Item("mniNQueryHisData")) a->setVisible(op.HisQueryMenu != 0);
  if (QAction* a = menu_->Item("mniNBasketPlug")) a->setVisible(op.BasketPlugAllowed != 0);
  if (QAction* a = menu_->Item("mniNCommEntrust")) a->setVisible(op.CommPlugAllowed != 0);
  if (!UserDir().empty()) {
    const XmlFileResult loaded = menu_->LoadShortCuts(UserDir());
    if (!loaded && loaded.status != XmlFileStatus::Missing) main_.WriteLog(lkApp, loaded.message);
  }
  timers_->SetVipOffer(main_.SiteInfo().FVipAsk, main_.SiteInfo().FVipOfferText);
  timers_->Start();
}

void TMainShell::Stop() {
  timers_->Stop();
  clocks_->AlarmTimer().stop();
}

void TMainShell::ApplySettings(const TTradeSettings& settings) {
  clocks_->ApplySettings(settings);
  if (QAction* a = menu_->Item("NShowPrice")) {
    const bool allowed = main_.Operator().PriceViewAllowed != 0;
    a->setEnabled(allowed);
    a->setChecked(allowed && settings.ShowPrice);
  }
}

void TMainShell::CheckClientVersion() {
  timers_->CheckClientVersion(main_.SiteInfo().FVersionNotice, main_.SiteInfo().FUpgradeMode,
                              platform::fileVersion(platform::programFolder() / "fxdesk"));
}

void TMainShell::UpdateClockBar() { pnl20_->setText(QString::fromStdString(clocks_->ShowExchangeClocks())); }

// ---- lock screen

void TMainShell::NLockScreenClick() {
  // The lock screen is up (the auto lock may fire meanwhile): nothing.
  if (lock_ != nullptr) return;
  UncheckQuickEntry();
  TfrmLock lock;
  lock_ = &lock;
  menu_->ClearShortCuts();
  main_.hide();
  const std::string password =
      platform::trimBlanks(TryDecryptText(SessionPassword(main_.Session())).value_or(std::string()));
  lock.SetExpectedDigest(platform::ui::md5Hex(password));
  const int result = platform::ui::showModal(lock);
  lock_ = nullptr;
  if (result == mrOk) {
    if (!(hooks_.MiniWindowOpen && hooks_.MiniWindowOpen())) {
      if (!UserDir().empty()) menu_->LoadShortCuts(UserDir());
      main_.show();
    }
    timers_->UserInput();
    return;
  }
  main_.close();
}

// ---- password and identity text

void TMainShell::NChangePassClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  TfrmChangePass dialog(&main_);
  dialog.StoredPassword = platform::trimBlanks(SessionPassword(main_.Session()));
  dialog.Account = SessionFundAccount(main_.Session());
  if (platform::ui::showModal(dialog) == mrOk && hooks_.ChangePassword)
    hooks_.ChangePassword(dialog.Kind, dialog.StoredPassword, dialog.NewPassword);
}

void TMainShell::mniNSetIdentityInfoClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  if (!identity_) {
    identity_ = new TfrmSetIdentityInfo(&main_);
    identity_->setWindowFlag(Qt::Window);
    identity_->OnSend = [this](const std::string& text) {
      main_.FormState().FNewIdentityInfo = text;
      if (hooks_.SendIdentityInfo) hooks_.SendIdentityInfo(text);
    };
  }
  identity_->edtOldIdentityInfo->setText(
      QString::fromStdString(hooks_.IdentityText ? hooks_.IdentityText() : std::string()));
  identity_->show();
  identity_->raise();
}

// ---- links, short-cuts, about

void TMainShell::mniNPersonLinkClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  const std::filesystem::path file = main_.ProgramFolder() / kCommonLinkFile;
  if (!std::filesystem::exists(file)) return;
  TfrmCommonLink dialog(&main_);
  dialog.OpenAddress = hooks_.OpenDocument;
  dialog.LoadLinkFile(file);
  platform::ui::showModal(dialog);
}

void TMainShell::mniNMenuHotKeyClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  TfrmSetMenuHotKey dialog(main_.menuBar(), UserDir(), hooks_.WithdrawAllKey ? hooks_.WithdrawAllKey() : "",
                           &main_);
  // Only the kept edits are written; a dialog closed without "退出" has put
  // the keys back already.
  if (platform::ui::showModal(dialog) == mrOk && !UserDir().empty()) {
    const XmlFileResult saved = menu_->SaveShortCuts(UserDir());
    if (!saved) main_.WriteLog(lkApp, saved.message);
  }
}

void TMainShell::mniNAboutClick() {
  if (!Showing()) return;
  TfrmAbout about(platform::programFolder() / "fxdesk", &main_);
  about.OpenAddress = hooks_.OpenDocument;
  platform::ui::showModal(about);
}

void TMainShell::mniNExitClick() {
  if (Showing()) main_.close();
}

// ---- mini order window

void TMainShell::mniMiniEntrustClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  if (hooks_.UnloadPlugins) hooks_.UnloadPlugins();
  if (!hooks_.RunMiniWindow) return;
  menu_->ClearShortCuts();
  main_.hide();
  const std::string account = platform::trimBlanks(SessionFundAccount(main_.Session()));
  TTradeSettings settings = DefaultTradeSettings(main_.ProgramFolder());
  if (const auto ini = TradeIniPath(account)) {
    platform::IniFile file(*ini);
    ReadTradeSettings(file, main_.ProgramFolder(), settings);
  }
  const QRect screen = main_.screen() ? main_.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  std::optional<QPoint> place;
  if (auto stored =
          StoredWindowPlace(settings.Layout.MiniX, settings.Layout.MiniY, screen.width(), screen.height()))
    place = QPoint(stored->Left, stored->Top);
  const QPoint closedAt = hooks_.RunMiniWindow(place);
  SaveTradeIniInt(account, "Position", "MiniX", closedAt.y());
  SaveTradeIniInt(account, "Position", "MiniY", closedAt.x());
  if (!UserDir().empty()) menu_->LoadShortCuts(UserDir());
  main_.show();
  if (hooks_.RefreshTradePages) hooks_.RefreshTradePages();
}

// ---- panels

void TMainShell::NShowPriceClick() {
  QAction* item = menu_->Item("NShowPrice");
  QWidget* panel = main_.Panels().pnlPrice;
  if (item == nullptr || panel == nullptr) return;
  const bool show = item->isChecked();
  const std::string account = platform::trimBlanks(SessionFundAccount(main_.Session()));
  SaveTradeIniString(account, "Param", "ShowPrice", show ? "1" : "0");
  int extent = main_.PanelExtent(panel);
  if (spl1_) spl1_->setVisible(show);
  if (!show) {
    panel->setVisible(false);
    main_.resize(main_.width(), main_.height() - extent);
  } else {
    if (extent <= 0) {
      extent = 220;
      main_.SetPanelExtent(panel, extent);
    }
    panel->setVisible(true);
    const int screenHeight = main_.screen() ? main_.screen()->availableGeometry().height() : 768;
    if (main_.height() + extent < screenHeight) main_.resize(main_.width(), main_.height() + extent);
  }
  if (hooks_.ResizePlugin) hooks_.ResizePlugin();
}

void TMainShell::pnlPriceResize() {
  QWidget* panel = main_.Panels().pnlPrice;
  QAction* item = menu_->Item("NShowPrice");
  if (panel != nullptr && item != nullptr && main_.PanelExtent(panel) <= 0) item->setChecked(false);
}

void TMainShell::ToggleStrip(std::string_view itemName, QWidget* strip) {
  QAction* item = menu_->Item(itemName);
  if (item == nullptr || strip == nullptr) return;
  strip->setVisible(item->isChecked());
  if (hooks_.ResizePlugin) hooks_.ResizePlugin();
}

void TMainShell::NShowInfoHintClick() {
  ToggleStrip("NShowInfoHint", hooks_.InfoStrip ? hooks_.InfoStrip() : nullptr);
}

void TMainShell::NShowStatusClick() { ToggleStrip("NShowStatus", main_.statusBar()); }

// ---- helper libraries, update, help

static_assert(std::is_same_v<THelperEntry, platform::ui::HelperEntry>);

int TMainShell::CallHelperLibrary(const std::filesystem::path& library, const std::string& argument) {
  auto fail = [this](const char* text, int code) {
    platform::ui::messageBox(&main_, text, kHelperErrorCaption, MsgIcon::Error);
    return code;
  };
  // Only a file named by its full path is loaded: never one the loader
  // would look for along its search path.
  if (!library.is_absolute()) return fail(kHelperLoadFailed, 1);
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return fail(kHelperLoadFailed, 1);
  struct Release {
    void* h;
    ~Release() { ::dlclose(h); }
  } release{handle};
  auto entry = reinterpret_cast<THelperEntry>(::dlsym(handle, "DllRegisterServer"));
  if (entry == nullptr) return fail(kHelperEntryMissing, 2);
  try {
    const std::string gbk = platform::utf8ToGbk(argument);
    // The helper finds its owner window by this mark.
    platform::ui::markWindowHandle(main_, main_.handle());
    entry(static_cast<std::uint32_t>(main_.handle()), gbk.c_str(), kFixedTagValue);
  } catch (...) {
    return fail(kHelperCallFailed, 3);
  }
  return 0;
}

void TMainShell::CallPicker(const char* suffix) {
  if (!Showing()) return;
  UncheckQuickEntry();
  CallHelperLibrary(HelperLibraryPath(main_.ProgramFolder(), "pickerlib"),
                    (UserDir() / "ZiZizuv.ini").string() + suffix);
  if (hooks_.ReloadTradeSettings) hooks_.ReloadTradeSettings();
  if (hooks_.ReloadPluginSettings) hooks_.ReloadPluginSettings();
}

void TMainShell::NQuickCodeClick() { CallPicker("%Code"); }
void TMainShell::NQuickModelClick() { CallPicker("%Mode"); }

void TMainShell::NUpdateClick() {
  // The updater of this program folder, by its full path and without a
  // shell: it gets the program's own file name as its one argument, and is
  // not started again while it runs.
  const std::filesystem::path updater = std::filesystem::absolute(main_.ProgramFolder()) / kUpdaterProgram;
  if (platform::isProcessRunning(updater.string())) return;
  hooks_.StartProgram(updater, "fxdesk");
}

void TMainShell::NHelpClick() { hooks_.OpenDocument((main_.ProgramFolder() / kHelpFile).string()); }

void TMainShell::SwitchTradePage(std::string_view key) {
  int page = TradePageOfKey(key);
  if (page < 0) return;
  // F10 shows the bank page only to a user who may transfer; the refresh
  // follows in any case.
  if (page == kBankTradePage && main_.Operator().BankTransferAllowed == 0) page = -1;
  if (hooks_.ShowTradePage) hooks_.ShowTradePage(page);
}

void TMainShell::ShowGridStyleDialog(std::string_view gridName) {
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

void TMainShell::SetLinkIconState(TLinkSide side, int state) {
  QLabel* image = side == TLinkSide::Trade ? imgNet_ : imgInfoNet_;
  image->setProperty("Tag", state);
  image->setPixmap(LinkPixmap(state == 0));
}

int TMainShell::LinkIconState(TLinkSide side) const {
  return (side == TLinkSide::Trade ? imgNet_ : imgInfoNet_)->property("Tag").toInt();
}

void TMainShell::imgNetDblClick() {
  const std::string site = "交易站点[" + main_.SiteInfo().FTradeSiteName + "]";
  if (LinkIconState(TLinkSide::Trade) == 0)
    platform::ui::messageBox(&main_, site + "通讯正常！", "通讯状态信息", MsgIcon::Information);
  else
    platform::ui::messageBox(&main_, site + "通讯断开！", "通讯状态信息", MsgIcon::Error);
}

void TMainShell::imgInfoNetDblClick() {
  const std::string site = "主推站点[" + main_.SiteInfo().FPushSiteName + "]";
  if (LinkIconState(TLinkSide::Push) == 0)
    platform::ui::messageBox(&main_, site + "通讯正常！", "通讯状态", MsgIcon::Information);
  else
    platform::ui::messageBox(&main_, site + "通讯断开！", "通讯状态", MsgIcon::Error);
}

void TMainShell::pnlChangeSiteDblClick() {
  if (platform::ui::messageBox(&main_, "是否要切换交易服务器地址？\r\n执行操作后需要重新登录验证！",
                               "操作提示", MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return;
  main_.close();
  const std::filesystem::path self = platform::programFolder() / "fxdesk";
  hooks_.StartProgram(self, self.string());
}

bool TMainShell::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == imgNet_) imgNetDblClick();
    if (watched == imgInfoNet_) imgInfoNetDblClick();
    if (watched == pnlChangeSite_) pnlChangeSiteDblClick();
    if (watched == imgSysMsg_) imgSysMsgDblClick();
    if (watched != nullptr && watched == entrustHint_) pnlEntrustHintDblClick();
  }
  return QObject::eventFilter(watched, event);
}

// ---- order entry, system messages, order hint, notice

void TMainShell::NNormalEntrustClick() {
  if (!Showing()) return;
  if (hooks_.UnloadPlugins) hooks_.UnloadPlugins();
  if (hooks_.ClearEntryCode) hooks_.ClearEntryCode();
  if (hooks_.ShowTradePage) hooks_.ShowTradePage(TradePageOfKey("F3"));
}

void TMainShell::NShowSysMsgClick() {
  if (Showing()) ShowSysMsgWindow(0);
}

void TMainShell::imgSysMsgDblClick() { ShowSysMsgWindow(1); }

void TMainShell::ShowSysMsgWindow(int kind) {
  TfrmSysMsg* window = hooks_.SysMsgWindow ? hooks_.SysMsgWindow() : nullptr;
  if (window == nullptr) return;
  if (auto file =
          MessageLogFileName(platform::trimBlanks(SessionFundAccount(main_.Session())), platform::localNow()))
    window->SetMessageLogFile(*file);
  toasts_->StopFlash();
  window->SetPage(kind);
  window->show();
  window->raise();
}

void TMainShell::WatchEntrustHint(QLabel* hint) {
  entrustHint_ = hint;
  if (hint != nullptr) hint->installEventFilter(this);
}

void TMainShell::pnlEntrustHintDblClick() {
  auto& actions = menu_->Actions();
  if (auto it = actions.find("mniNEntrustLog"); it != actions.end() && it->second) it->second();
}

void TMainShell::StartMoveHint() {
  const std::string notice = main_.Operator().MoveHint;
  if (platform::trimBlanks(notice).empty()) return;
  if (FMoveLabel_ == nullptr) FMoveLabel_ = new TMoveLabel(pnlMoveHint_);
  FMoveLabel_->Caption = notice;
  FMoveLabel_->StartMove();
}

}  // namespace fxdesk
