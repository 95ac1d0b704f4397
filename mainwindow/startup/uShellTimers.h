#pragma once
// The timers both main windows share: tmrSys (200 ms housekeeping: clocks,
// request time-out, follow-up ageing, pending system messages, auto lock,
// clearing of the order hint) and tmrReconn (5000 ms, brings a lost link
// back, one queued link at a time). Each edition's timers derive from it and
// add their own (fxdesk's heart-beat and hand-over, either edition's version
// check) and reach their main window through IShellTimerHost.
//
// Every interval is measured on the monotonic tick clock (platform/core
// TickClock), never on the time of day, so nothing misfires across midnight
// and tests move time by hand. The handlers keep their established names and
// can be called directly; the Qt timers only call them.
//
// Main thread only. The pending-message list and the reconnect queue belong to
// the main window; both are filled on the main thread (the link callback
// posts its lines there first).

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/links/uLinkSide.h"
#include "tradelink/seam/uMainFormState.h"

namespace fxdesk {

// The two links as the reconnect timer drives them.
class ILinkReconnect {
 public:
  virtual ~ILinkReconnect() = default;
  // 0 when the connect call succeeded.
  virtual int ConnectTrade() = 0;
  virtual bool IsTradeConnected() = 0;
  virtual int ConnectPush() = 0;
  virtual bool IsPushConnected() = 0;
  // Lets queued window messages run, then waits up to ms for the link.
  virtual void Pause(int ms) = 0;
};

// A request whose answer did not come in time: its name, and whether it is
// an order (which may have reached the back end all the same).
struct TLateRequest {
  std::string Name;
  bool Order = false;
};

// What the shared timers reach of their main window.
class IShellTimerHost {
 public:
  virtual ~IShellTimerHost() = default;
  virtual void ShowStatusMessage(std::uint8_t kind, std::string_view text) = 0;
  virtual void WriteLog(int kind, std::string_view text) = 0;
  virtual void SetLinkIconState(TLinkSide side, int state) = 0;
  // The requests whose answers were awaited since timeoutMs or more before
  // now, in the order to report them; their waits end (an answer that still
  // comes is handled as any answer).
  virtual std::vector<TLateRequest> TimedOutRequests(std::uint32_t now, std::uint32_t timeoutMs) = 0;
  // An order's time-out text goes to the order hint as well.
  virtual void ShowOrderHint(std::string_view /*text*/) {}
  // Idle seconds before the auto lock; 0 (or less) never locks.
  virtual std::int32_t AutoLockSeconds() = 0;
};

// Status texts of the reconnection.
inline constexpr std::string_view kTradeReconnectedText = "与交易服务器重新建立连接成功！";
inline constexpr std::string_view kPushReconnectedText = "与主推服务器重新建立连接成功！";
inline constexpr std::string_view kRequestTimeoutSuffix = "』请求等待应答超时！";
// Added for an order: it may have reached the back end all the same.
inline constexpr std::string_view kEntrustFateUnknownText = "委托结果未知，将显示在委托表中。";
// The time-out text of a request: "『name』请求等待应答超时！", for an order
// with its uncertain fate.
std::string RequestTimeoutText(const TLateRequest& request);

// The waits whose time is up, as a host reports them: each named by name,
// the order's (orderFunction) said last so that the status line keeps its
// uncertain fate. Those waits end.
std::vector<TLateRequest> LateRequests(TAnswerWaits& waits, std::uint32_t now, std::uint32_t timeoutMs,
                                       std::int32_t orderFunction,
                                       const std::function<std::string(std::int32_t)>& name);

// The order hint when the trade link went down while an order waited for its
// answer.
inline constexpr std::string_view kEntrustLostWithLinkText = "与交易服务器的连接已中断，";
// The trade link went down: every wait ends (no answer will come on it).
// The order hint's text when an order waited; empty else.
std::string AbandonAnswerWaits(TAnswerWaits& waits, std::int32_t orderFunction);

// Reconnect queue items.
inline constexpr std::string_view kTradeLinkItem = "1";
inline constexpr std::string_view kPushLinkItem = "2";

class TShellTimers : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSysIntervalMs = 200;
  static constexpr int kReconnIntervalMs = 5000;
  static constexpr std::uint32_t kRequestTimeoutMs = 8000;
  static constexpr std::uint32_t kHintClearMs = 10000;  // 50 ticks
  static constexpr int kToastsPerTick = 51;

  // How long a reconnected link may take to become usable: the polls, each
  // letting messages run and waiting up to PollMs.
  struct TReconnectWait {
    int Polls = 200;
    int PollMs = 10;
  };

  // What the shared jobs do beyond the host: the main window's widgets and
  // the work of other components. Unset hooks do nothing.
  struct THooks {
    std::function<void()> UpdateClocks;                 // ShowExchangeClocks
    std::function<void()> CheckFollowUps;               // CheckFollowUpTimeouts
    std::function<void()> LockScreen;                   // NLockScreenClick
    std::function<bool()> ClearHint;                    // empties the order hint; false: kept
    std::function<void(const std::string&)> ShowToast;  // the whole line, level first
    std::function<void()> TradeReconnected;             // the trade link is usable again
    std::function<void()> ResubscribeQuotes;            // after the push link came back
  };

  TShellTimers(IShellTimerHost& host, std::vector<std::string>& messageList,
               std::vector<std::string>& reconnectQueue, TReconnectWait wait, QObject* parent = nullptr);

  void SetLinks(ILinkReconnect* links) { links_ = links; }

  // tmrSys on (the idle time starts now); every timer off.
  virtual void Start();
  virtual void Stop();

  void tmrSysTimer();
  void tmrReconnTimer();

  void CheckRequestTimeout();
  void CheckAutoLock();
  void ClearEntrustHint();
  void ShowPendingMessages();

  // The order hint was written.
  void HintShown();
  // A key release, character or mouse button: the idle time starts again.
  void UserInput();
  // A lost link was queued.
  void EnableReconnectTimer();

  QTimer& SysTimer() { return tmrSys_; }
  QTimer& ReconnTimer() { return tmrReconn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The edition's hooks (its own struct derives from THooks).
  virtual THooks& ShellHooks() = 0;
  // The edition's jobs of a tick, after the shared ones.
  virtual void AfterSysJobs() {}
  IShellTimerHost& Host() { return host_; }
  bool Stopped() const { return stopped_; }

 private:
  bool Reconnect(bool trade);

  IShellTimerHost& host_;
  std::vector<std::string>& messages_;
  std::vector<std::string>& reconnectQueue_;
  TReconnectWait wait_;
  ILinkReconnect* links_ = nullptr;

  QTimer tmrSys_;
  QTimer tmrReconn_;
  std::uint32_t idleStart_ = 0;
  std::uint32_t hintStart_ = 0;
  bool hintPending_ = false;
  bool stopped_ = false;
};

}  // namespace fxdesk
