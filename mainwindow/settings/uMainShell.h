#pragma once
// The main window's shell: the main menu mmMain with the handlers it owns
// (lock screen, password change, identity text, personal links, short-cut
// editor, panel toggles, help, online update, about, exit), the link images,
// the system-message image, the scrolling notice, the site switch and the
// exchange clock bar in the status bar, the splitter below the price panel,
// the timers
// (tmrSys, tmrReconn, tmrQRTHeart, tmrQuatation), the hand-over to the VIP
// edition and the call into the helper libraries.
//
// What the shell reads and changes in the main window comes in TWindow; work
// that belongs to other components is reached through the hooks below and
// through the menu's action table (TMainMenu::Actions), which the main
// window fills for the items that open other components' windows.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/settings/uHelperLibrary.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uShellCommon.h"
#include "mainwindow/startup/uExchangeClocks.h"
#include "mainwindow/startup/uMainTimers.h"
#include "tradelink/seam/IMainWindowServices.h"

class QLabel;

namespace platform::ui {
class AlignLayout;
class AlignSplitter;
class MessageForm;
}  // namespace platform::ui

namespace fxdesk {

class TFuturesR4Comm;
class TPricePanel;
class TfrmSysMsg;
struct TLoginSiteInfo;
struct TTradeSettings;

// The trade page (index of pgcTrade) a key text names: "F3" 0 (委托挂单),
// "F4" 1, "F6" 2, "F7" 3, "F8" 4, "F9" 6 (流水查询), "F10" 7 (bank
// transfer); -1 for any other text.
int TradePageOfKey(std::string_view key);
inline constexpr int kBankTradePage = 7;

class TMainShell : public TShellCommon {
  Q_OBJECT

 public:
  // The main window as the shell reaches it.
  struct TWindow {
    IMainWindowServices* services = nullptr;
    // Receives WM_ALARM_BEEP.
    platform::ui::MessageForm* messages = nullptr;
    const TLoginSiteInfo* site = nullptr;
    // The lists the timers empty (main thread).
    std::vector<std::string>* pendingMessages = nullptr;
    std::vector<std::string>* reconnectQueue = nullptr;
    // The client area's layout, where the splitter below pnlPrice docks.
    platform::ui::AlignLayout* clientLayout = nullptr;
    QWidget* pnlPrice = nullptr;
    QWidget* pnlFrontFund = nullptr;
    std::function<int(QWidget*)> panelExtent;
    std::function<void(QWidget*, int)> setPanelExtent;
    // The trading core's links (null while there is none).
    std::function<TFuturesR4Comm*()> trade;
    std::function<TFuturesR4Comm*()> push;
    // The combination prices page shown or hidden.
    std::function<void(bool visible)> showArbitPage;
  };

  TMainShell(TContext context, TWindow window);
  ~TMainShell() override;

  TMainTimers& Timers() { return *timers_; }
  TExchangeClocks& Clocks() { return *clocks_; }

  // Post-login step 100: the user's short-cuts, the items the user's rights
  // allow, the timers on.
  void Start();
  void Stop();
  // The settings of ZiZizuv.ini that the shell uses (alarms, the price menu).
  void ApplySettings(const TTradeSettings& settings);
  // Post-login step 104.
  void CheckClientVersion();
  // The back end keeps the account on the VIP edition's subsystem: asked as
  // the log-in server's reply says, handed over, this program ended.
  void HandOverToVip();

  // ---- menu handlers
  void NChangePassClick();
  void NShowPriceClick();
  void NQuickCodeClick();
  void NQuickModelClick();
  // The mini order window in place of the main window, at its stored place
  // (centred when none fits the screen), the menu keys off meanwhile.
  void mniMiniEntrustClick();
  // 普通委托: the plug-ins unloaded, the entry code emptied, 委托挂单 shown
  // and refreshed.
  void NNormalEntrustClick();
  // 系统消息: the system-message window on its system page.
  void NShowSysMsgClick();
  // The system-message window on a page (0 system notices, 1 personal
  // messages) with today's message log; the image stops flashing.
  void ShowSysMsgWindow(int kind);
  // The price panel's extent changed: at 0 显示行情 goes off.
  void pnlPriceResize();
  // ---- status bar
  void imgSysMsgDblClick() override;
  // Post-login step 100: the notice of Client.ini [Param] MoveHint.
  void StartMoveHint();
  using TShellCommon::StartMoveHint;
  // The clock bar's text now.
  void UpdateClockBar();

  // Loads the helper library from the program folder, calls its entry and
  // releases it; the failures are shown as error boxes. 0 on success.
  int CallHelperLibrary(const std::filesystem::path& library, const std::string& argument);
  // Shows the trade page of a key text ("F3".."F10") and refreshes it.
  void SwitchTradePage(std::string_view key);
  // The look dialog of a grid, by the grid's name.
  void ShowGridStyleDialog(std::string_view gridName);

  platform::ui::AlignSplitter* PriceSplitter() const;

  // Hooks to other components, set by the main window after the merge.
  struct THooks : TShellCommon::THooks {
    std::function<void()> ReloadPluginSettings;   // PLUGIN_CMD_RELOAD_SETTINGS to the plug-in
    std::function<void()> ResizePlugin;           // PLUGIN_CMD_RESIZE to the plug-in
    std::function<void()> ReloadTradeSettings;    // re-read ZiZizuv.ini
    std::function<void(int page)> ShowTradePage;  // show and refresh a trade page
    std::function<void(int gridIndex)> GridStyleDialog;
    std::function<void(int kind, const std::string& oldPassword, const std::string& newPassword)>
        ChangePassword;
    std::function<void()> ResubscribeQuotes;  // visible price rows and holds
    std::function<void()> CheckFollowUps;     // CheckFollowUpTimeouts
    std::function<void()> UnloadPlugins;      // every plug-in ("ClearAllMoudle")
    // Shows TfrmMiniEntrust modally with the user folder, at the place given
    // (centred when none); returns where its top-left was when it closed.
    std::function<QPoint(std::optional<QPoint> place)> RunMiniWindow;
    std::function<void()> RefreshTradePages;
    std::function<TfrmSysMsg*()> SysMsgWindow;  // created on first use
    std::function<void()> ClearEntryCode;       // empties the entry code box
  };
  THooks& Hooks() { return hooks_; }

 protected:
  TShellCommon::THooks& CommonHooks() override { return hooks_; }

 private:
  void CallPicker(const char* suffix);

  QMainWindow& Window() const { return *Context().window; }

  TWindow window_;
  IMainWindowServices& main_;
  THooks hooks_;
  std::unique_ptr<TMainTimers> timers_;
  std::unique_ptr<TExchangeClocks> clocks_;
  std::unique_ptr<IReconnectLinks> links_;
  std::unique_ptr<IVipLauncher> launcher_;
  std::unique_ptr<TPricePanel> pricePanel_;
};

}  // namespace fxdesk
