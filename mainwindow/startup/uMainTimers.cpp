#include "mainwindow/startup/uMainTimers.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <array>

#include "platform/core/LocalTime.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

std::array<long, 4> VersionNumbers(std::string_view text) {
  std::array<long, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string part = platform::trimBlanks(::TToolKit::GetField(text, static_cast<int>(i), '.'));
    long value = 0;
    bool digits = !part.empty() && part.size() < 10;
    for (char c : part) digits = digits && c >= '0' && c <= '9';
    if (digits) value = std::stol(part);
    numbers[i] = value;
  }
  return numbers;
}

}  // namespace

bool ClientVersionOutOfDate(std::string_view client, std::string_view announced) {
  return VersionNumbers(client) < VersionNumbers(announced);
}

TVersionAction ClientVersionAction(std::string_view versionNotice, std::string_view upgradeMode,
                                   std::string_view clientVersion) {
  const std::string announced = platform::trimBlanks(::TToolKit::GetField(versionNotice, 1, ';'));
  if (announced.empty() || !ClientVersionOutOfDate(clientVersion, announced)) return TVersionAction::None;
  const std::string mode = platform::trimBlanks(upgradeMode);
  if (mode == "0") return TVersionAction::Notice;
  if (mode == "1") return TVersionAction::AskUpdate;
  if (mode == "2") return TVersionAction::ForcedUpdate;
  // A mode that is not a number counts as 0.
  const bool number = !mode.empty() && std::all_of(mode.begin(), mode.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+';
  });
  return number ? TVersionAction::None : TVersionAction::Notice;
}

TMainTimers::TMainTimers(IMainWindowServices& main, std::vector<std::string>& messageList,
                         std::vector<std::string>& reconnectQueue, QObject* parent)
    : QObject(parent), main_(main), messages_(messageList), reconnectQueue_(reconnectQueue) {
  setObjectName(QStringLiteral("MainTimers"));
  tmrSys_.setObjectName(QStringLiteral("tmrSys"));
  tmrSys_.setInterval(kSysIntervalMs);
  tmrReconn_.setObjectName(QStringLiteral("tmrReconn"));
  tmrReconn_.setInterval(kReconnIntervalMs);
  tmrQRTHeart_.setObjectName(QStringLiteral("tmrQRTHeart"));
  tmrQRTHeart_.setInterval(kHeartIntervalMs);
  connect(&tmrSys_, &QTimer::timeout, this, &TMainTimers::tmrSysTimer);
  connect(&tmrReconn_, &QTimer::timeout, this, &TMainTimers::tmrReconnTimer);
  connect(&tmrQRTHeart_, &QTimer::timeout, this, &TMainTimers::tmrQRTHeartTimer);
  idleStart_ = platform::tickCount();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
}

void TMainTimers::Start() {
  const std::uint32_t now = platform::tickCount();
  idleStart_ = now;
  fundStart_ = now;
  heart_.Reset();
  stopped_ = false;
  tmrSys_.start();
  tmrQRTHeart_.start();
}

void TMainTimers::Stop() {
  stopped_ = true;
  tmrSys_.stop();
  tmrReconn_.stop();
  tmrQRTHeart_.stop();
}

bool TMainTimers::eventFilter(QObject* watched, QEvent* event) {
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

void TMainTimers::UserInput() { idleStart_ = platform::tickCount(); }

void TMainTimers::HintShown() {
  hintStart_ = platform::tickCount();
  hintPending_ = true;
}

// ---- tmrSys

void TMainTimers::tmrSysTimer() {
  const bool wasActive = tmrSys_.isActive();
  tmrSys_.stop();
  // Ticks never overlap: a lock screen or box shown below holds the timer.
  // A shutdown meanwhile (the lock screen's cancel) keeps it off.
  struct Restart {
    QTimer& timer;
    bool active;
    const bool& stopped;
    ~Restart() {
      if (active && !stopped) timer.start();
    }
  } restart{tmrSys_, wasActive, stopped_};
  if (hooks_.UpdateClocks) hooks_.UpdateClocks();
  CheckRequestTimeout();
  if (hooks_.CheckFollowUps) hooks_.CheckFollowUps();
  ShowPendingMessages();
  CheckAutoLock();
  ClearEntrustHint();
  const bool fundVisible = hooks_.FundBarVisible && hooks_.FundBarVisible();
  const std::uint32_t now = platform::tickCount();
  if (!fundVisible) {
    fundCounting_ = false;
  } else if (!fundCounting_) {
    // The first visible tick counts as the first of the 51.
    fundCounting_ = true;
    fundStart_ = now - kSysIntervalMs;
  } else if (platform::ticksSince(fundStart_, now) >= kFundRefreshMs) {
    fundStart_ = now;
    main_.QueryFund();
  }
}

std::string RequestTimeoutText(std::int32_t functionNo) {
  std::string text = "『" + TBusinessToolKit::FunctionName(functionNo);
  text += kRequestTimeoutSuffix;
  if (functionNo == FN_SEND_ENTRUST) text += kEntrustFateUnknownText;
  return text;
}

void TMainTimers::CheckRequestTimeout() {
  std::vector<std::int32_t> late =
      main_.FormState().FAnswerWaits.TimedOut(platform::tickCount(), kRequestTimeoutMs);
  // Each request is named; an order's uncertain fate is said last, so that
  // the status line keeps it, and it goes to the order hint and log as well.
  std::stable_partition(late.begin(), late.end(), [](std::int32_t fn) { return fn != FN_SEND_ENTRUST; });
  for (std::int32_t functionNo : late) {
    const std::string text = RequestTimeoutText(functionNo);
    main_.ShowStatusMessage(kStatusError, text);
    if (functionNo == FN_SEND_ENTRUST) main_.ShowEntrustHint(kHintError, text);
  }
}

void TMainTimers::CheckAutoLock() {
  const std::uint32_t now = platform::tickCount();
  const TROperator& op = main_.Operator();
  if (op.UseAutoLock == 0) {
    idleStart_ = now;
    return;
  }
  const std::uint32_t limit = static_cast<std::uint32_t>(std::max(op.AutoLockSeconds, 1)) * 1000u;
  if (platform::ticksSince(idleStart_, now) < limit) return;
  idleStart_ = now;
  if (hooks_.LockScreen) hooks_.LockScreen();
}

void TMainTimers::ClearEntrustHint() {
  if (!hintPending_) return;
  if (platform::ticksSince(hintStart_, platform::tickCount()) < kHintClearMs) return;
  hintPending_ = false;
  if (hooks_.ClearHint) hooks_.ClearHint();
}

void TMainTimers::ShowPendingMessages() {
  for (int shown = 0; shown < kToastsPerTick && !messages_.empty(); ++shown) {
    const std::string line = messages_.front();
    messages_.erase(messages_.begin());
    main_.WriteLog(lkMessage, line.empty() ? std::string_view{} : std::string_view(line).substr(1));
    if (hooks_.ShowToast) hooks_.ShowToast(line);
  }
}

// ---- tmrReconn

void TMainTimers::EnableReconnectTimer() {
  if (!tmrReconn_.isActive()) tmrReconn_.start();
}

bool TMainTimers::ReconnectTrade() {
  if (links_->ConnectTrade() != 0) return false;
  for (int poll = 0; poll < kReconnectPolls; ++poll) {
    if (links_->IsTradeConnected()) {
      main_.SetLinkIconState(TLinkSide::Trade, 0);
      main_.ShowStatusMessage(kStatusInfo, kTradeReconnectedText);
      main_.WriteLog(lkApp, kTradeReconnectedText);
      // What changed while the link was down (an order whose answer went
      // with it) shows at once.
      main_.RefreshTradeTables();
      return true;
    }
    links_->Pause(kReconnectPollMs);
  }
  return false;
}

bool TMainTimers::ReconnectPush() {
  if (links_->ConnectPush() != 0) return false;
  for (int poll = 0; poll < kReconnectPolls; ++poll) {
    if (links_->IsPushConnected()) {
      main_.SetLinkIconState(TLinkSide::Push, 0);
      main_.ShowStatusMessage(kStatusInfo, kPushReconnectedText);
      main_.WriteLog(lkApp, kPushReconnectedText);
      if (hooks_.ResubscribeQuotes) hooks_.ResubscribeQuotes();
      return true;
    }
    links_->Pause(kReconnectPollMs);
  }
  return false;
}

void TMainTimers::tmrReconnTimer() {
  tmrReconn_.stop();
  if (reconnectQueue_.empty() || links_ == nullptr) return;
  const std::string item = reconnectQueue_.front();
  bool back = false;
  if (item == kTradeLinkItem)
    back = ReconnectTrade();
  else if (item == kPushLinkItem)
    back = ReconnectPush();
  // The polls let other messages run: take out the item itself, wherever it
  // is now.
  if (back) {
    auto it = std::find(reconnectQueue_.begin(), reconnectQueue_.end(), item);
    if (it != reconnectQueue_.end()) reconnectQueue_.erase(it);
  }
  if (!reconnectQueue_.empty()) tmrReconn_.start();
}

// ---- tmrQRTHeart

void TMainTimers::tmrQRTHeartTimer() {
  if (links_ == nullptr) return;
  if (heart_.Tick() == THeartbeatCounter::TAction::QuerySubsystemStatus)
    links_->QuerySubsystemStatus(main_.UserSubsystem());
  else
    links_->SendTokenHeartbeat();
}

// ---- hand-over and version

void TMainTimers::HandOverToVip() {
  tmrQRTHeart_.stop();
  bool start = true;
  if (vipAsk_) start = hooks_.AskVipHandOver && hooks_.AskVipHandOver(vipOfferText_);
  if (start) {
    if (launcher_ != nullptr) {
      if (!StartVipEdition(*launcher_, main_.Session(), programFolder_, platform::localNow()))
        main_.WriteLog(lkApp, "启动" + std::string(kVipProgramName) + "失败");
    }
    if (hooks_.CloseMainWindow) hooks_.CloseMainWindow();
  }
  if (hooks_.EndApplication) hooks_.EndApplication();
}

}  // namespace fxdesk

namespace fxdesk {

void TMainTimers::CheckClientVersion(std::string_view versionNotice, std::string_view upgradeMode,
                                     std::string_view clientVersion) {
  using platform::ui::MsgButtons;
  using platform::ui::MsgIcon;
  using platform::ui::MsgResult;
  const std::string caption(kVersionCaption);
  switch (ClientVersionAction(versionNotice, upgradeMode, clientVersion)) {
    case TVersionAction::None:
      return;
    case TVersionAction::Notice:
      platform::ui::messageBox(nullptr, std::string(kVersionNoticeText), caption, MsgIcon::Information);
      return;
    case TVersionAction::AskUpdate:
      // The update starts only on an explicit yes.
      if (platform::ui::messageBox(nullptr, std::string(kVersionAskText), caption, MsgIcon::Question,
                                   MsgButtons::YesNo) == MsgResult::Yes &&
          hooks_.StartUpdate)
        hooks_.StartUpdate();
      return;
    case TVersionAction::ForcedUpdate:
      if (platform::ui::messageBox(nullptr, std::string(kVersionForcedText), caption, MsgIcon::Warning,
                                   MsgButtons::YesNo) == MsgResult::Yes &&
          hooks_.StartUpdate)
        hooks_.StartUpdate();
      if (hooks_.CloseMainWindow) hooks_.CloseMainWindow();
      return;
  }
}

}  // namespace fxdesk
