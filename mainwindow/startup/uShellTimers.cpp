/*
 * Runs the housekeeping tick and the reconnect timer on the main thread. Each tick updates the
 * clocks, reports late requests, shows queued messages, checks the idle time and clears an old
 * order hint, then hands over to the derived class through AfterSysJobs. Both handlers switch
 * their own timer off while they work, since boxes and link polls can let other events run, and
 * switch it on again at the end unless stopped_ was set meanwhile. An application-wide event
 * filter feeds the idle time that the auto lock measures.
 */
#include "mainwindow/startup/uShellTimers.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

#include "platform/core/TickClock.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

namespace {
constexpr std::uint8_t kStatusRed = 0;
constexpr std::uint8_t kStatusBlack = 1;
}  // namespace

// Sets up both timers without starting them. The host, message list and queue are kept as
// references and must outlive this object. The application object must already exist for the event
// filter to be installed; otherwise only direct UserInput calls reset the idle time.
TShellTimers::TShellTimers(IShellTimerHost& host, std::vector<std::string>& messageList,
                           std::vector<std::string>& reconnectQueue, TReconnectWait wait, QObject* parent)
    : QObject(parent), host_(host), messages_(messageList), reconnectQueue_(reconnectQueue), wait_(wait) {
  tmrSys_.setObjectName(QStringLiteral("tmrSys"));
  tmrSys_.setInterval(kSysIntervalMs);
  tmrReconn_.setObjectName(QStringLiteral("tmrReconn"));
  tmrReconn_.setInterval(kReconnIntervalMs);
  connect(&tmrSys_, &QTimer::timeout, this, &TShellTimers::tmrSysTimer);
  connect(&tmrReconn_, &QTimer::timeout, this, &TShellTimers::tmrReconnTimer);
  idleStart_ = platform::tickCount();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
}

// Clears the stopped flag, without which neither handler would re-arm its timer. The reconnect
// timer stays off until EnableReconnectTimer is called.
void TShellTimers::Start() {
  idleStart_ = platform::tickCount();
  stopped_ = false;
  tmrSys_.start();
}

void TShellTimers::Stop() {
  // The flag matters when Stop is called from inside a handler: that timer is already off, so
  // stopping it again would not prevent the restart at the handler's end.
  stopped_ = true;
  tmrSys_.stop();
  tmrReconn_.stop();
}

// Only watches and never swallows an event. Mouse movement and the wheel do not count as input, so
// they do not hold off the auto lock.
bool TShellTimers::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
      UserInput();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TShellTimers::UserInput() { idleStart_ = platform::tickCount(); }

// Call after each hint that is to disappear: it starts the ten seconds afresh, and without it
// ClearEntrustHint does nothing.
void TShellTimers::HintShown() {
  hintStart_ = platform::tickCount();
  hintPending_ = true;
}

// ---- tmrSys

void TShellTimers::tmrSysTimer() {
  // Remembered so that a direct call with the timer off does not switch it on.
  const bool wasActive = tmrSys_.isActive();
  tmrSys_.stop();
  // Ticks never overlap: a lock screen or box shown below holds the timer.
  // A shutdown meanwhile (the lock screen's cancel) keeps it off.
  struct Restart {
    QTimer& timer;
    bool active;
    // A reference, unlike the copied active, so the destructor sees a Stop made during the tick.
    // Being a destructor, it also runs when a job throws.
    const bool& stopped;
    ~Restart() {
      if (active && !stopped) timer.start();
    }
  } restart{tmrSys_, wasActive, stopped_};
  THooks& hooks = ShellHooks();
  if (hooks.UpdateClocks) hooks.UpdateClocks();
  CheckRequestTimeout();
  if (hooks.CheckFollowUps) hooks.CheckFollowUps();
  ShowPendingMessages();
  CheckAutoLock();
  ClearEntrustHint();
  AfterSysJobs();
}

std::string RequestTimeoutText(const TLateRequest& request) {
  // Only the opening bracket is added here; the suffix brings the closing one.
  std::string text = "『" + request.Name;
  text += kRequestTimeoutSuffix;
  if (request.Order) text += kEntrustFateUnknownText;
  return text;
}

std::vector<TLateRequest> LateRequests(TAnswerWaits& waits, std::uint32_t now, std::uint32_t timeoutMs,
                                       std::int32_t orderFunction,
                                       const std::function<std::string(std::int32_t)>& name) {
  std::vector<std::int32_t> late = waits.TimedOut(now, timeoutMs);
  // Moves the order behind the rest and keeps the others in sequence: if the order function were
  // 7, {7, 3, 5} would become {3, 5, 7}.
  std::stable_partition(late.begin(), late.end(),
                        [orderFunction](std::int32_t fn) { return fn != orderFunction; });
  std::vector<TLateRequest> out;
  for (std::int32_t fn : late) out.push_back({name(fn), fn == orderFunction});
  return out;
}

// Ends the waits whether or not an order is among them; the result only tells the caller if there
// is a hint to show.
std::string AbandonAnswerWaits(TAnswerWaits& waits, std::int32_t orderFunction) {
  const std::vector<std::int32_t> waited = waits.Abandon();
  if (std::find(waited.begin(), waited.end(), orderFunction) == waited.end()) return {};
  return std::string(kEntrustLostWithLinkText) + std::string(kEntrustFateUnknownText);
}

void TShellTimers::CheckRequestTimeout() {
  // Each request is named; the host puts an order last, so that the status
  // line keeps its uncertain fate, which goes to the order hint as well.
  for (const TLateRequest& late : host_.TimedOutRequests(platform::tickCount(), kRequestTimeoutMs)) {
    const std::string text = RequestTimeoutText(late);
    host_.ShowStatusMessage(kStatusRed, text);
    if (late.Order) host_.ShowOrderHint(text);
  }
}

void TShellTimers::CheckAutoLock() {
  const std::uint32_t now = platform::tickCount();
  const std::int32_t seconds = host_.AutoLockSeconds();
  if (seconds <= 0) {
    // While locking is off the idle start moves along, so switching it on later does not lock at
    // once for time already passed.
    idleStart_ = now;
    return;
  }
  const std::uint32_t limit = static_cast<std::uint32_t>(seconds) * 1000u;
  if (platform::ticksSince(idleStart_, now) < limit) return;
  // Reset before the hook runs, so the next attempt is a full limit away even when no hook is set.
  idleStart_ = now;
  if (THooks& hooks = ShellHooks(); hooks.LockScreen) hooks.LockScreen();
}

// A hook that returns false leaves both the flag and the start time alone, so the question comes
// back each tick. With no hook set, the pending flag is simply dropped.
void TShellTimers::ClearEntrustHint() {
  if (!hintPending_) return;
  if (platform::ticksSince(hintStart_, platform::tickCount()) < kHintClearMs) return;
  // A hint that keeps a failure the trader has not acted on yet is asked
  // again at the next tick.
  if (THooks& hooks = ShellHooks(); hooks.ClearHint && !hooks.ClearHint()) return;
  hintPending_ = false;
}

// Shows at most 51 lines a tick and leaves the rest queued: 120 lines take three ticks, with 51,
// 51 and 18.
void TShellTimers::ShowPendingMessages() {
  THooks& hooks = ShellHooks();
  for (int shown = 0; shown < kToastsPerTick && !messages_.empty(); ++shown) {
    // Copied and removed before the calls below, so that lines added to the list during them
    // cannot invalidate it or cause it to be shown twice.
    const std::string line = messages_.front();
    messages_.erase(messages_.begin());
    // The log omits the leading level character, while the toast gets the whole line. The empty
    // check is needed because substr(1) throws on an empty view.
    host_.WriteLog(lkMessage, line.empty() ? std::string_view{} : std::string_view(line).substr(1));
    if (hooks.ShowToast) hooks.ShowToast(line);
  }
}

// ---- tmrReconn

void TShellTimers::EnableReconnectTimer() {
  // A running timer is left alone, since start() would begin its 5000 ms again and a second lost
  // link would delay the first.
  if (!tmrReconn_.isActive() && !stopped_) tmrReconn_.start();
}

// Makes one connect call and then polls until the link is usable; the caller must have checked
// links_. With 200 polls of 10 ms, the waits add up to about two seconds. Status, icon and log are
// updated before the hook that reloads tables or quotes.
bool TShellTimers::Reconnect(bool trade) {
  if ((trade ? links_->ConnectTrade() : links_->ConnectPush()) != 0) return false;
  for (int poll = 0; poll < wait_.Polls; ++poll) {
    // Tested before pausing, so a link that is ready at once costs no wait.
    if (trade ? links_->IsTradeConnected() : links_->IsPushConnected()) {
      const std::string_view text = trade ? kTradeReconnectedText : kPushReconnectedText;
      host_.SetLinkIconState(trade ? TLinkSide::Trade : TLinkSide::Push, 0);
      host_.ShowStatusMessage(kStatusBlack, text);
      host_.WriteLog(lkApp, text);
      THooks& hooks = ShellHooks();
      if (trade && hooks.TradeReconnected) hooks.TradeReconnected();
      if (!trade && hooks.ResubscribeQuotes) hooks.ResubscribeQuotes();
      return true;
    }
    links_->Pause(wait_.PollMs);
  }
  return false;
}

void TShellTimers::tmrReconnTimer() {
  // Off during the attempt, so the 5000 ms to the next one count from the end of this one.
  tmrReconn_.stop();
  if (reconnectQueue_.empty() || links_ == nullptr) return;
  // A copy, because the queue can change while the polls let messages run.
  const std::string item = reconnectQueue_.front();
  bool back = false;
  if (item == kTradeLinkItem)
    back = Reconnect(true);
  else if (item == kPushLinkItem)
    back = Reconnect(false);
  // The polls let other messages run: take out the item itself, wherever it
  // is now. A link still down goes behind the others, so that one dead
  // server cannot keep the other link from being tried on the next tick.
  auto it = std::find(reconnectQueue_.begin(), reconnectQueue_.end(), item);
  // If the item was removed during the polls, it is not queued again. Otherwise, with {"1", "2"}
  // and the trade link still down, the queue becomes {"2", "1"} and the push link is next.
  if (it != reconnectQueue_.end()) {
    reconnectQueue_.erase(it);
    if (!back) reconnectQueue_.push_back(item);
  }
  if (!reconnectQueue_.empty() && !stopped_) tmrReconn_.start();
}

}  // namespace fxdesk
