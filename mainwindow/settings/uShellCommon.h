#pragma once
// The part of the main window's shell that both editions share: the main
// menu mmMain built from the edition's layout, the status bar's pieces (the
// scrolling notice, the system-message image, the clock panel, the site
// switch and the two link images), the message-hint pop-ups, and the menu
// handlers that work alike in both (lock screen, identity text, personal
// links, short-cut editor, the information strip and status bar toggles,
// online update, help, about, exit, the link-state boxes, the site switch).
// Each edition's shell derives from it and adds its own; what the shared
// handlers need of the main window comes in TContext and the hooks.

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/settings/uMainMenu.h"
#include "tradelink/links/uLinkSide.h"

class QLabel;
class QMainWindow;

namespace fxdesk {

class TfrmLock;
class TfrmSetIdentityInfo;
class TKvFuMsgHint;
class TMoveLabel;

inline constexpr char kUpdaterProgram[] = "patchwing";
inline constexpr char kHelpFile[] = "help.chm";
inline constexpr char kMsgHintTitle[] = "期货网上交易提示：";

class TShellCommon : public QObject {
  Q_OBJECT

 public:
  // What the shared handlers read of the main window.
  struct TContext {
    QMainWindow* window = nullptr;
    std::filesystem::path programFolder;
    // The program's own file name: the about box's program and the
    // updater's argument.
    std::string programName;
    const std::vector<TMainMenuGroup>* menuLayout = nullptr;
    std::function<std::filesystem::path()> userDir;
    // The lower-case hex MD5 digest of the trimmed trade password.
    std::function<std::string()> passwordDigest;
    // The lock screen as this edition builds it; a plain TfrmLock when unset.
    std::function<std::unique_ptr<TfrmLock>()> newLockDialog;
    std::function<std::string()> tradeSiteName;
    std::function<std::string()> pushSiteName;
    std::function<void(int kind, std::string_view text)> writeLog;
  };

  // Hooks to other components, set by the main window. Unset hooks do
  // nothing.
  struct THooks {
    std::function<void()> UncheckQuickEntry;      // the one-click check box off
    std::function<bool()> MiniWindowOpen;         // the mini order window shows
    std::function<std::string()> WithdrawAllKey;  // short-cut text of 全部撤单
    std::function<QWidget*()> InfoStrip;          // pnlEntrustBackInfo
    // The rows of figures a message's pop-up leaves in view, besides the
    // status bar (the fund bar).
    std::function<std::vector<QWidget*>()> FiguresInView;
    // The identity text: the current one; a new one kept for its answer
    // (FNewIdentityInfo: the answer makes it the current one) and sent.
    std::function<std::string()> IdentityText;
    std::function<void(const std::string& text)> KeepNewIdentityInfo;
    std::function<void(const std::string& text)> SendIdentityInfo;
    std::function<bool(std::string_view)> OpenDocument;  // the system shell
    std::function<bool(const std::filesystem::path&, std::string_view)> StartProgram;
    // The lock screen ended with the right password.
    std::function<void()> Unlocked;
    // A strip or panel was shown or hidden.
    std::function<void()> PanelsChanged;
  };

  explicit TShellCommon(TContext context);
  ~TShellCommon() override;

  TMainMenu& MainMenu() { return *menu_; }

  // ---- menu handlers
  void NLockScreenClick();
  void mniNSetIdentityInfoClick();
  void mniNPersonLinkClick();
  void mniNMenuHotKeyClick();
  void NShowInfoHintClick();
  void NShowStatusClick();
  void NUpdateClick();
  void NHelpClick();
  void mniNAboutClick();
  void mniNExitClick();
  // ---- status bar
  void imgNetDblClick();
  void imgInfoNetDblClick();
  void pnlChangeSiteDblClick();
  // The order hint (a double click opens today's order log). The main window
  // hands its hint label over once it exists.
  void WatchEntrustHint(QLabel* hint);
  void pnlEntrustHintDblClick();
  // Post-login step 100: the notice (Client.ini [Param] MoveHint) scrolls in
  // pnlMoveHint; a notice of blanks only shows nothing.
  void StartMoveHint(const std::string& notice);
  void SetLinkIconState(TLinkSide side, int state);
  int LinkIconState(TLinkSide side) const;
  // The system-message image (a double click opens the personal messages).
  virtual void imgSysMsgDblClick() {}

  QLabel* ClockBar() const { return pnl20_; }
  QLabel* TradeLinkImage() const { return imgNet_; }
  QLabel* PushLinkImage() const { return imgInfoNet_; }
  QLabel* SiteSwitch() const { return pnlChangeSite_; }
  QLabel* SysMsgImage() const { return imgSysMsg_; }
  QWidget* MoveHintPanel() const { return pnlMoveHint_; }
  TMoveLabel* MoveLabel() const { return FMoveLabel_; }
  TKvFuMsgHint& Toasts() { return *toasts_; }
  TfrmLock* LockWindow() const { return lock_; }
  // A menu command that opens a window of its own: it does nothing while
  // the main window does not show and switches one-click mode off first.
  std::function<void()> WindowCommand(std::function<void()> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The edition's hooks (its own struct derives from THooks).
  virtual THooks& CommonHooks() = 0;
  bool Showing() const;
  void UncheckQuickEntry();
  // Starts fxdesk from the program folder: its log-in dialog is where a
  // trader chooses a site or an account again.
  void StartStandardLogin();
  void ToggleStrip(std::string_view item, QWidget* strip);
  std::filesystem::path UserDir() const;
  const TContext& Context() const { return context_; }

 private:
  TContext context_;
  std::unique_ptr<TMainMenu> menu_;
  std::unique_ptr<TKvFuMsgHint> toasts_;
  QLabel* pnl20_ = nullptr;
  QLabel* imgNet_ = nullptr;
  QLabel* imgInfoNet_ = nullptr;
  QLabel* pnlChangeSite_ = nullptr;
  QLabel* imgSysMsg_ = nullptr;
  QLabel* entrustHint_ = nullptr;
  QWidget* pnlMoveHint_ = nullptr;
  TMoveLabel* FMoveLabel_ = nullptr;
  TfrmLock* lock_ = nullptr;
  QPointer<TfrmSetIdentityInfo> identity_;
};

}  // namespace fxdesk
