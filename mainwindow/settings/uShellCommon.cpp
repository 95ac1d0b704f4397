/*
 * Builds the main menu, the status bar labels and the pop-ups of a main window, and answers menu
 * clicks and double clicks on those labels. The constructor ties menu item names to handlers and
 * installs eventFilter on the labels; from then on control comes in through one of these two ways.
 * Handlers fetch CommonHooks() when they run, because it is pure virtual and the derived class is
 * not built yet while this constructor runs. The state of a link lives in its label's "Tag"
 * property, which SetLinkIconState writes and the link boxes read. lock_ marks a lock screen that
 * is up.
 */
#include "mainwindow/settings/uShellCommon.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

#include "dialogs/ModalResults.h"
#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmAbout.h"
#include "dialogs/info/ufrmCommonLink.h"
#include "dialogs/info/ufrmSetMenuHotKey.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "platform/core/System.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;

namespace {

// Green when up, else red; SetLinkIconState redraws the picture at each change of state.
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
  // The flap: lines from the body's top corners, x 1 and 1 + 15 = 16, that meet at x 8 and 9 in
  // the middle.
  painter.drawLine(1, 2, 8, 8);
  painter.drawLine(16, 2, 9, 8);
  return p;
}

}  // namespace

// context.window must not be null: it becomes the Qt parent and is dereferenced at once. Base
// classes are built before members, so the pointer is read before the context is moved into
// context_.
TShellCommon::TShellCommon(TContext context) : QObject(context.window), context_(std::move(context)) {
  QMainWindow& window = *context_.window;
  menu_ = std::make_unique<TMainMenu>(window.menuBar(),
                                      context_.menuLayout ? *context_.menuLayout : MainMenuLayout());
  toasts_ = std::make_unique<TKvFuMsgHint>(&window);
  toasts_->Title = kMsgHintTitle;
  // A pop-up at the window's corner rises above the status bar (the link
  // pictures, the clocks) and the window's rows of figures.
  toasts_->InView = [this] {
    // Worked out anew at each call, since the status bar and the rows can be hidden at any time;
    // null and hidden widgets are left out, and the rectangles are in screen coordinates.
    std::vector<QWidget*> shown{context_.window->statusBar()};
    if (const THooks& hooks = CommonHooks(); hooks.FiguresInView)
      for (QWidget* w : hooks.FiguresInView()) shown.push_back(w);
    std::vector<QRect> rects;
    for (const QWidget* w : shown)
      if (w != nullptr && w->isVisible()) rects.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
    return rects;
  };

  // The status bar: the scrolling notice (placed by the main window after
  // its status line), the system-message image, clocks, site switch and the
  // two link images.
  QStatusBar* bar = window.statusBar();
  pnlMoveHint_ = new QWidget(bar);
  pnlMoveHint_->setObjectName(QStringLiteral("pnlMoveHint"));
  pnlMoveHint_->setFixedHeight(22);
  pnlMoveHint_->setMinimumWidth(160);
  imgSysMsg_ = new QLabel(bar);
  imgSysMsg_->setObjectName(QStringLiteral("imgSysMsg"));
  imgSysMsg_->setPixmap(SysMsgPixmap());
  imgSysMsg_->setToolTip(QStringLiteral("双击查看个人消息"));
  // Permanent widgets stand at the right end of the bar in the order of these calls, clear of
  // temporary messages.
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
  // 1 means down: both links start red until a 0 is reported. The two labels must exist before
  // these calls.
  SetLinkIconState(TLinkSide::Trade, 1);
  SetLinkIconState(TLinkSide::Push, 1);
  // QLabel has no double-click signal, so the clicks are picked up in eventFilter.
  for (QLabel* l : {imgNet_, imgInfoNet_, pnlChangeSite_, imgSysMsg_}) l->installEventFilter(this);

  // The menu items of the shared shell.
  auto& actions = menu_->Actions();
  // The closures capture this; they are kept in menu_, which this object owns.
  actions["NLockScreen"] = [this] { NLockScreenClick(); };
  actions["mniNSetIdentityInfo"] = [this] { mniNSetIdentityInfoClick(); };
  actions["mniNPersonLink"] = [this] { mniNPersonLinkClick(); };
  actions["mniNMenuHotKey"] = [this] { mniNMenuHotKeyClick(); };
  actions["NShowInfoHint"] = [this] { NShowInfoHintClick(); };
  actions["NShowStatus"] = [this] { NShowStatusClick(); };
  actions["NUpdate"] = [this] { NUpdateClick(); };
  actions["NHelp"] = [this] { NHelpClick(); };
  actions["mniNAbout"] = [this] { mniNAboutClick(); };
  actions["mniNExit"] = [this] { mniNExitClick(); };
  // The check marks are what ToggleStrip goes by, so they start on like the strips. A layout may
  // lack an item, hence the null test.
  for (const char* item : {"NShowPrice", "NShowInfoHint", "NShowStatus"})
    if (QAction* a = menu_->Item(item)) a->setChecked(true);
}

// Defined here because the unique_ptr to TKvFuMsgHint needs the full type, which the header just
// declares.
TShellCommon::~TShellCommon() = default;

// An empty path means no user folder; the handlers test for it before they load or save
// short-cuts.
std::filesystem::path TShellCommon::UserDir() const {
  return context_.userDir ? context_.userDir() : std::filesystem::path();
}

// False while the lock screen has the window hidden, which turns off the handlers that ask here
// first.
bool TShellCommon::Showing() const { return context_.window->isVisible(); }

// Visibility is tested when the command runs, not when it is made. The result captures this and
// must not outlive the shell; open must not be empty, as calling an empty std::function throws.
std::function<void()> TShellCommon::WindowCommand(std::function<void()> open) {
  return [this, open = std::move(open)] {
    if (!Showing()) return;
    UncheckQuickEntry();
    open();
  };
}

void TShellCommon::UncheckQuickEntry() {
  THooks& hooks = CommonHooks();
  if (hooks.UncheckQuickEntry) hooks.UncheckQuickEntry();
}

// ---- lock screen

void TShellCommon::NLockScreenClick() {
  // The lock screen is up (the auto lock may fire meanwhile): nothing.
  if (lock_ != nullptr) return;
  UncheckQuickEntry();
  QMainWindow& window = *context_.window;
  // The local pointer owns the dialog; lock_ just points at it, for LockWindow() and for the guard
  // above.
  const std::unique_ptr<TfrmLock> lock =
      context_.newLockDialog ? context_.newLockDialog() : std::make_unique<TfrmLock>();
  lock_ = lock.get();
  // The short-cuts go before the window hides and come back from the user's folder after the
  // unlock.
  menu_->ClearShortCuts();
  window.hide();
  // Asked for at each lock and not kept, so the dialog gets the digest as it stands now.
  lock->SetExpectedDigest(context_.passwordDigest ? context_.passwordDigest() : std::string());
  const int result = platform::ui::showModal(*lock);
  // Cleared before any return: the dialog dies with this call, and a pointer left here would
  // dangle and block the next lock.
  lock_ = nullptr;
  // Any result but mrOk ends the session: the window closes without being shown again, and
  // Unlocked is not called.
  if (result != mrOk) {
    window.close();
    return;
  }
  THooks& hooks = CommonHooks();
  // With the mini window open the main window stays hidden and its short-cuts stay off; Unlocked
  // is called in both cases.
  if (!(hooks.MiniWindowOpen && hooks.MiniWindowOpen())) {
    if (!UserDir().empty()) menu_->LoadShortCuts(UserDir());
    window.show();
  }
  if (hooks.Unlocked) hooks.Unlocked();
}

// ---- identity text, links, short-cuts, about

void TShellCommon::mniNSetIdentityInfoClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  // Built at the first click and reused. The QPointer turns null if the form is deleted, and the
  // next click then builds a new one.
  if (!identity_) {
    identity_ = new TfrmSetIdentityInfo(context_.window);
    identity_->setWindowFlag(Qt::Window);
    // The text is kept before it is sent, so that it is in place when the answer comes.
    identity_->OnSend = [this](const std::string& text) {
      THooks& hooks = CommonHooks();
      if (hooks.KeepNewIdentityInfo) hooks.KeepNewIdentityInfo(text);
      if (hooks.SendIdentityInfo) hooks.SendIdentityInfo(text);
    };
  }
  THooks& hooks = CommonHooks();
  // Filled at each opening, since a reused form would still show the text of the last time.
  identity_->edtOldIdentityInfo->setText(
      QString::fromStdString(hooks.IdentityText ? hooks.IdentityText() : std::string()));
  identity_->show();
  identity_->raise();
}

void TShellCommon::mniNPersonLinkClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  const std::filesystem::path file = context_.programFolder / kCommonLinkFile;
  if (!std::filesystem::exists(file)) return;
  TfrmCommonLink dialog(context_.window);
  dialog.OpenAddress = CommonHooks().OpenDocument;
  dialog.LoadLinkFile(file);
  platform::ui::showModal(dialog);
}

void TShellCommon::mniNMenuHotKeyClick() {
  if (!Showing()) return;
  UncheckQuickEntry();
  THooks& hooks = CommonHooks();
  TfrmSetMenuHotKey dialog(context_.window->menuBar(), UserDir(),
                           hooks.WithdrawAllKey ? hooks.WithdrawAllKey() : "", context_.window);
  // Only the kept edits are written; a dialog closed without "退出" has put
  // the keys back already.
  if (platform::ui::showModal(dialog) == mrOk && !UserDir().empty()) {
    // A failed save goes to the log alone, without a box.
    const XmlFileResult saved = menu_->SaveShortCuts(UserDir());
    if (!saved && context_.writeLog) context_.writeLog(lkApp, saved.message);
  }
}

// Leaves one-click mode as it is, unlike the dialogs above.
void TShellCommon::mniNAboutClick() {
  if (!Showing()) return;
  TfrmAbout about(context_.programFolder / context_.programName, context_.window);
  about.OpenAddress = CommonHooks().OpenDocument;
  platform::ui::showModal(about);
}

void TShellCommon::mniNExitClick() {
  if (Showing()) context_.window->close();
}

// ---- panels

void TShellCommon::ToggleStrip(std::string_view itemName, QWidget* strip) {
  // The check mark decides, not the strip's present state, so the two cannot drift apart. Without
  // item or strip nothing changes and PanelsChanged is not called.
  QAction* item = menu_->Item(itemName);
  if (item == nullptr || strip == nullptr) return;
  strip->setVisible(item->isChecked());
  if (THooks& hooks = CommonHooks(); hooks.PanelsChanged) hooks.PanelsChanged();
}

// An unset InfoStrip hook gives null, which ToggleStrip ignores.
void TShellCommon::NShowInfoHintClick() {
  THooks& hooks = CommonHooks();
  ToggleStrip("NShowInfoHint", hooks.InfoStrip ? hooks.InfoStrip() : nullptr);
}

void TShellCommon::NShowStatusClick() { ToggleStrip("NShowStatus", context_.window->statusBar()); }

// ---- update, help

void TShellCommon::NUpdateClick() {
  // The updater of this program folder, by its full path and without a
  // shell: it gets the program's own file name as its one argument, and is
  // not started again while it runs (one of the same name elsewhere does not
  // hold it back).
  const std::filesystem::path updater = std::filesystem::absolute(context_.programFolder) / kUpdaterProgram;
  if (platform::isProcessRunning(updater.string())) return;
  if (THooks& hooks = CommonHooks(); hooks.StartProgram) hooks.StartProgram(updater, context_.programName);
}

void TShellCommon::NHelpClick() {
  if (THooks& hooks = CommonHooks(); hooks.OpenDocument)
    hooks.OpenDocument((context_.programFolder / kHelpFile).string());
}

// ---- status bar

void TShellCommon::SetLinkIconState(TLinkSide side, int state) {
  // Just 0 counts as up; other numbers draw red but are kept as given for LinkIconState.
  QLabel* image = side == TLinkSide::Trade ? imgNet_ : imgInfoNet_;
  image->setProperty("Tag", state);
  image->setPixmap(LinkPixmap(state == 0));
}

// A property never set would read as 0, that is as up; the constructor rules this out by setting
// both.
int TShellCommon::LinkIconState(TLinkSide side) const {
  return (side == TLinkSide::Trade ? imgNet_ : imgInfoNet_)->property("Tag").toInt();
}

// The site name is asked for at the click; without the callback the brackets stay empty.
void TShellCommon::imgNetDblClick() {
  const std::string site =
      "交易站点[" + (context_.tradeSiteName ? context_.tradeSiteName() : std::string()) + "]";
  if (LinkIconState(TLinkSide::Trade) == 0)
    platform::ui::messageBox(context_.window, site + "通讯正常！", "通讯状态信息", MsgIcon::Information);
  else
    platform::ui::messageBox(context_.window, site + "通讯断开！", "通讯状态信息", MsgIcon::Error);
}

void TShellCommon::imgInfoNetDblClick() {
  const std::string site =
      "主推站点[" + (context_.pushSiteName ? context_.pushSiteName() : std::string()) + "]";
  if (LinkIconState(TLinkSide::Push) == 0)
    platform::ui::messageBox(context_.window, site + "通讯正常！", "通讯状态", MsgIcon::Information);
  else
    platform::ui::messageBox(context_.window, site + "通讯断开！", "通讯状态", MsgIcon::Error);
}

void TShellCommon::pnlChangeSiteDblClick() {
  if (platform::ui::messageBox(context_.window, "是否要切换交易服务器地址？\r\n执行操作后需要重新登录验证！",
                               "操作提示", MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return;
  // close() handles the window's close event before it returns, so that is done when the new
  // program starts.
  context_.window->close();
  // The site is chosen in the standard client's log-in dialog; an account of
  // the other subsystem comes back here through its hand-over.
  StartStandardLogin();
}

// The program gets its own full path as the argument, where the updater gets a bare file name.
void TShellCommon::StartStandardLogin() {
  const std::filesystem::path program = context_.programFolder / "fxdesk";
  if (THooks& hooks = CommonHooks(); hooks.StartProgram) hooks.StartProgram(program, program.string());
}

// Watches without consuming: the base class returns false, so the label still receives the event.
// The null test keeps a null watched from matching entrustHint_ while no hint label is set.
bool TShellCommon::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == imgNet_) imgNetDblClick();
    if (watched == imgInfoNet_) imgInfoNetDblClick();
    if (watched == pnlChangeSite_) pnlChangeSiteDblClick();
    if (watched == imgSysMsg_) imgSysMsgDblClick();
    if (watched != nullptr && watched == entrustHint_) pnlEntrustHintDblClick();
  }
  return QObject::eventFilter(watched, event);
}

// The label is borrowed, and clicks count just for the one handed over last.
void TShellCommon::WatchEntrustHint(QLabel* hint) {
  entrustHint_ = hint;
  if (hint != nullptr) hint->installEventFilter(this);
}

// Runs the menu command itself, so the click and the item share one handler; an absent or empty
// entry does nothing.
void TShellCommon::pnlEntrustHintDblClick() {
  auto& actions = menu_->Actions();
  if (auto it = actions.find("mniNEntrustLog"); it != actions.end() && it->second) it->second();
}

// The label is made at the first notice that is not blank and reused for later ones; it shows the
// text untrimmed.
void TShellCommon::StartMoveHint(const std::string& notice) {
  if (platform::trimBlanks(notice).empty()) return;
  if (FMoveLabel_ == nullptr) FMoveLabel_ = new TMoveLabel(pnlMoveHint_);
  FMoveLabel_->Caption = notice;
  FMoveLabel_->StartMove();
}

}  // namespace fxdesk
