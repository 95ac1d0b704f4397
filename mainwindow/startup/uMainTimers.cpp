/*
 * Adds the fxdesk-specific work to the shared timer base: a token heartbeat, a periodic fund
 * query, the client-version check and the hand-over to the VIP edition. The base calls back
 * through two routes: THost, which forwards status, log, hint and time-out requests to the main
 * window services, and hooks_, which holds the optional widget actions. Start and Stop wrap the
 * base versions, so both sets of timers switch together. The fund query has no timer of its own;
 * it runs at the end of each housekeeping tick. The version check first settles on an action from
 * text alone, then shows the boxes and calls the hooks.
 */
#include "mainwindow/startup/uMainTimers.h"

#include <algorithm>
#include <array>
#include <utility>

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

// Splits a dotted version into four numbers; a missing, blank or non-numeric part stays 0.
// "1.0.x.12" gives 1, 0, 0, 12.
std::array<long, 4> VersionNumbers(std::string_view text) {
  std::array<long, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string part = platform::trimBlanks(::TToolKit::GetField(text, static_cast<int>(i), '.'));
    long value = 0;
    // At most nine digits, so std::stol cannot overflow even where long has 32 bits (999999999
    // fits).
    bool digits = !part.empty() && part.size() < 10;
    for (char c : part) digits = digits && c >= '0' && c <= '9';
    if (digits) value = std::stol(part);
    numbers[i] = value;
  }
  return numbers;
}

}  // namespace

bool ClientVersionOutOfDate(std::string_view client, std::string_view announced) {
  // Only the third and fourth numbers count; the first two are not compared.
  const auto mine = VersionNumbers(client);
  const auto newest = VersionNumbers(announced);
  return std::pair(mine[2], mine[3]) < std::pair(newest[2], newest[3]);
}

TVersionAction ClientVersionAction(std::string_view versionNotice, std::string_view upgradeMode,
                                   std::string_view clientVersion) {
  // Field numbers start at 0, so field 1 is the text after the first semicolon.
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
  // A numeric mode other than the three above, such as "3" or "-1", asks for nothing, while an
  // empty or non-numeric mode still shows the notice.
  return number ? TVersionAction::None : TVersionAction::Notice;
}

// Turns a function number into the shared request form; only FN_SEND_ENTRUST is marked as an order
// and so gets the sentence about its uncertain fate.
std::string RequestTimeoutText(std::int32_t functionNo) {
  return RequestTimeoutText(
      TLateRequest{TBusinessToolKit::FunctionName(functionNo), functionNo == FN_SEND_ENTRUST});
}

// What the shared timers reach of fxdesk's main window.
class TMainTimers::THost : public IShellTimerHost {
 public:
  explicit THost(IMainWindowServices& main) : main_(main) {}
  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override {
    main_.ShowStatusMessage(kind, text);
  }
  void WriteLog(int kind, std::string_view text) override { main_.WriteLog(kind, text); }
  void SetLinkIconState(TLinkSide side, int state) override { main_.SetLinkIconState(side, state); }
  std::vector<TLateRequest> TimedOutRequests(std::uint32_t now, std::uint32_t timeoutMs) override {
    // The wait list is passed by reference because LateRequests ends the waits it reports; on a
    // copy, the same request would be reported again at each tick.
    return LateRequests(main_.FormState().FAnswerWaits, now, timeoutMs, FN_SEND_ENTRUST,
                        &TBusinessToolKit::FunctionName);
  }
  void ShowOrderHint(std::string_view text) override { main_.ShowEntrustHint(kHintError, text); }
  std::int32_t AutoLockSeconds() override {
    const TROperator& op = main_.Operator();
    // Read anew at each tick, so a changed operator setting takes effect without restarting the
    // timers. 0 tells the base not to lock.
    return op.UseAutoLock != 0 ? op.AutoLockSeconds : 0;
  }

 private:
  IMainWindowServices& main_;
};

// The base needs a host reference before any member of this class exists, so THost is created in
// the base's argument list and host_ takes ownership of it afterwards through Host(). The
// TradeReconnected hook is set here; code that fills Hooks() must set single fields, as assigning
// a whole new struct would drop it.
TMainTimers::TMainTimers(IMainWindowServices& main, std::vector<std::string>& messageList,
                         std::vector<std::string>& reconnectQueue, QObject* parent)
    : TShellTimers(*new THost(main), messageList, reconnectQueue, {kReconnectPolls, kReconnectPollMs},
                   parent),
      main_(main),
      host_(static_cast<THost*>(&Host())) {
  setObjectName(QStringLiteral("MainTimers"));
  tmrQRTHeart_.setObjectName(QStringLiteral("tmrQRTHeart"));
  tmrQRTHeart_.setInterval(kHeartIntervalMs);
  connect(&tmrQRTHeart_, &QTimer::timeout, this, &TMainTimers::tmrQRTHeartTimer);
  // What changed while the trade link was down (an order whose answer went
  // with it) shows at once.
  hooks_.TradeReconnected = [&main] { main.RefreshTradeTables(); };
}

// Defined here because unique_ptr needs the complete THost to delete it, and the header only
// declares that class.
TMainTimers::~TMainTimers() = default;

void TMainTimers::Start() {
  fundStart_ = platform::tickCount();
  heart_.Reset();
  TShellTimers::Start();
  tmrQRTHeart_.start();
}

void TMainTimers::Stop() {
  // The base goes first: it also sets the stopped flag, which keeps a tick in progress from
  // switching its timer on again.
  TShellTimers::Stop();
  tmrQRTHeart_.stop();
}

// Queries the funds every 10200 ms while the fund bar is visible. Hiding the bar drops the count,
// so showing it again starts a new period instead of querying at once.
void TMainTimers::AfterSysJobs() {
  const bool fundVisible = hooks_.FundBarVisible && hooks_.FundBarVisible();
  const std::uint32_t now = platform::tickCount();
  if (!fundVisible) {
    fundCounting_ = false;
  } else if (!fundCounting_) {
    // The first visible tick counts as the first of the 51.
    fundCounting_ = true;
    // Backdated by one tick: if the bar appears at 1000, the start is 800 and the query is due at
    // 11000, the 51st visible tick. Later periods run from the query itself.
    fundStart_ = now - kSysIntervalMs;
  } else if (platform::ticksSince(fundStart_, now) >= kFundRefreshMs) {
    fundStart_ = now;
    main_.QueryFund();
  }
}

// ---- tmrQRTHeart

void TMainTimers::tmrQRTHeartTimer() {
  // Leaves before Tick, so a beat that cannot be sent does not advance the count.
  if (links_ == nullptr) return;
  if (heart_.Tick(!main_.UserSubsystem().empty()) == THeartbeatCounter::TAction::QuerySubsystemStatus)
    links_->QuerySubsystemStatus(main_.UserSubsystem());
  else
    links_->SendTokenHeartbeat();
}

// ---- hand-over and version

void TMainTimers::HandOverToVip() {
  // No heartbeat may go out while the question below is open.
  tmrQRTHeart_.stop();
  bool start = true;
  // With asking switched on, an unset hook counts as a no; with it off, the VIP edition starts
  // without a question.
  if (vipAsk_) start = hooks_.AskVipHandOver && hooks_.AskVipHandOver(vipOfferText_);
  if (start) {
    // A missing launcher is handled like a failed start: it is logged and reported through the
    // hook, and the window closes all the same.
    if (launcher_ == nullptr ||
        !StartVipEdition(*launcher_, main_.Session(), programFolder_, platform::localNow())) {
      main_.WriteLog(lkApp, "启动" + std::string(kVipProgramName) + "失败");
      if (hooks_.VipStartFailed) hooks_.VipStartFailed();
    }
    if (hooks_.CloseMainWindow) hooks_.CloseMainWindow();
  }
  // Outside the branch, so a refused hand-over ends the program too.
  if (hooks_.EndApplication) hooks_.EndApplication();
}

}  // namespace fxdesk

namespace fxdesk {

// Shows the box that fits the action. Only the two update actions can call StartUpdate, and only
// the forced one closes the main window.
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
      // Reached on yes and on no: the answer decides only whether the update starts before the
      // window closes.
      if (hooks_.CloseMainWindow) hooks_.CloseMainWindow();
      return;
  }
}

}  // namespace fxdesk
