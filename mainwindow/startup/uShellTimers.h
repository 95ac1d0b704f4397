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

// What the shared timers reach of their main window.
class IShellTimerHost {
 public:
  virtual ~IShellTimerHost() = default;
  virtual void ShowStatusMessage(std::uint8_t kind, std::string_view text) = 0;
  virtual void WriteLog(int kind, std::string_view text) = 0;
  virtual void SetLinkIconState(TLinkSide side, int state) = 0;
  // FAnswerArrived: the awaited answer came (or its time-out was reported).
  virtual bool& AnswerArrived() = 0;
  // The name of the request that waits for its answer.
  virtual std::string WaitingRequestName() = 0;
  // Idle seconds before the auto lock; 0 (or less) never locks.
  virtual std::int32_t AutoLockSeconds() = 0;
};

// Status texts of the reconnection.
inline constexpr std::string_view kTradeReconnectedText = "与交易服务器重新建立连接成功！";
inline constexpr std::string_view kPushReconnectedText = "与主推服务器重新建立连接成功！";
inline constexpr std::string_view kRequestTimeoutSuffix = "』请求等待应答超时！";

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
    std::function<void()> ClearHint;                    // empties the order hint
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

  // A request now waits for its answer (ShowWaitingAnswer).
  void WaitStarted();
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
  std::uint32_t waitStart_ = 0;
  std::uint32_t idleStart_ = 0;
  std::uint32_t hintStart_ = 0;
  bool hintPending_ = false;
  bool stopped_ = false;
};

}  // namespace fxdesk
