#pragma once
// The VIP main window's shell: fxdesk's shared shell (the menu, the status
// bar's pieces, the lock screen, identity text, links, short-cut editor,
// strip toggles, update, help, about, exit, the link-state boxes and the
// site switch; mainwindow/settings/uShellCommon.h) built with this edition's
// menu, its timers (vip/window/startup/uMainTimers.h) with the reconnection
// of both links, the rotating exchange clocks, the order-log viewer, the
// system-message entries, and the show-prices right of the settings.
//
// The site switch starts the standard client, whose log-in dialog lets the
// user choose the site; an account of this subsystem comes back through its
// hand-over. (Starting this program again would only meet the refusal of a
// start without hand-over.)

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/info/ufrmLogView.h"
#include "mainwindow/settings/uShellCommon.h"
#include "vip/window/startup/uMainTimers.h"

namespace vip {

class IMainWindowServices;
struct TTradeSettings;

class TMainShell : public fxdesk::TShellCommon {
  Q_OBJECT

 public:
  // The links as the reconnect timer drives them, and the window's state the
  // timers read.
  TMainShell(TContext context, IMainWindowServices& services, fxdesk::ILinkReconnect& links,
             fxdesk::IShellTimerHost& timerHost, std::vector<std::string>& reconnectQueue, int linkWaitMs);
  ~TMainShell() override;

  TMainTimers& Timers() { return *timers_; }

  // Post-login step 100: the site's menus, tmrSys on.
  void Start();
  // The shared shell's scrolling notice, its panel wide enough to show the
  // whole text where it starts.
  void StartMoveHint(const std::string& notice);
  void Stop();
  // The settings of ZiZizuv.ini the shell applies: the show-prices right
  // and check mark.
  void ApplySettings(const TTradeSettings& settings);

  // ---- menu handlers
  void mniNEntrustLogClick();
  void NShowSysMsgClick();
  void imgSysMsgDblClick() override;
  // The clock panel's text now (one tmrSys tick).
  void ShowExchangeClocks();

  fxdesk::TfrmLogView* LogView() const { return logView_; }

  struct THooks : fxdesk::TShellCommon::THooks {
    // The system-message window of a kind (0 the menu, 1 the image).
    std::function<void(int kind)> ShowSysMsgWindow;
    // The price panel shown or hidden (pnlPrice), with its height.
    std::function<void(bool show)> ShowPricePanel;
  };
  THooks& Hooks() { return hooks_; }

 protected:
  fxdesk::TShellCommon::THooks& CommonHooks() override { return hooks_; }

 private:
  IMainWindowServices& services_;
  THooks hooks_;
  std::unique_ptr<TMainTimers> timers_;
  TExchangeClockRotation clockRotation_;
  QPointer<fxdesk::TfrmLogView> logView_;
};

}  // namespace vip
