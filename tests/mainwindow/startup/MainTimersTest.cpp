#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "mainwindow/settings/uTradeSettings.h"
#include "mainwindow/startup/uExchangeClocks.h"
#include "mainwindow/startup/uMainTimers.h"
#include "platform/core/TickClock.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Sound.h"
#include "tests/support/QtTestApp.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/FakeVipLauncher.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/window/startup/uMainTimers.h"

namespace fxdesk {
namespace {

using platform::ui::MsgResult;

// Links that come up after a set number of polls, recording every call.
class FakeLinks : public IReconnectLinks {
 public:
  int tradeConnectResult = 0, pushConnectResult = 0;
  int tradeUpAfterPolls = 0, pushUpAfterPolls = 0;
  std::vector<std::string> calls;
  int polls = 0;
  int ConnectTrade() override {
    calls.push_back("connect:trade");
    polls = 0;
    return tradeConnectResult;
  }
  bool IsTradeConnected() override { return tradeUpAfterPolls >= 0 && polls >= tradeUpAfterPolls; }
  int ConnectPush() override {
    calls.push_back("connect:push");
    polls = 0;
    return pushConnectResult;
  }
  bool IsPushConnected() override { return pushUpAfterPolls >= 0 && polls >= pushUpAfterPolls; }
  void Pause(int) override { ++polls; }
  void SendTokenHeartbeat() override { calls.push_back("634004"); }
  void QuerySubsystemStatus(std::string_view systemNo) override {
    calls.push_back("250503:" + std::string(systemNo));
  }
};

class MainTimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setTickClock(&clock);
    timers.SetLinks(&links);
    timers.Hooks().LockScreen = [this] { ++locks; };
    timers.Hooks().ShowToast = [this](const std::string& line) { toasts.push_back(line); };
    timers.Hooks().ClearHint = [this] {
      ++hintClears;
      if (hintKept == 0) return true;
      --hintKept;
      return false;
    };
    timers.Hooks().ResubscribeQuotes = [this] { ++resubscribes; };
  }
  void TearDown() override { platform::setTickClock(nullptr); }
  // One tmrSys tick after ms more milliseconds.
  void TickAfter(std::uint32_t ms) {
    clock.advance(ms);
    timers.tmrSysTimer();
  }

  platform::ManualTickClock clock{0xFFFFF000u};  // wraps during the tests
  testing::FakeMainWindowServices main;
  std::vector<std::string> messages;
  std::vector<std::string> queue;
  TMainTimers timers{main, messages, queue};
  FakeLinks links;
  int locks = 0, hintClears = 0, resubscribes = 0;
  // Times the hint keeps what it shows when its time is over (a failure the
  // trader has not acted on).
  int hintKept = 0;
  std::vector<std::string> toasts;
};

TEST_F(MainTimersTest, ALateAnswerIsReportedOnceAfterEightSecondsOnTheTickClock) {
  main.ShowWaitingAnswer(1532);
  TickAfter(7999);
  EXPECT_TRUE(main.statusLines.empty());
  TickAfter(1);  // the tick counter wraps in between: still 8 s
  ASSERT_EQ(main.statusLines.size(), 1u);
  EXPECT_EQ(main.statusLines[0].kind, kStatusError);
  EXPECT_EQ(main.statusLines[0].text, "『" + TBusinessToolKit::FunctionName(1532) + "』请求等待应答超时！");
  TickAfter(60000);
  EXPECT_EQ(main.statusLines.size(), 1u);
}

// Each request waits on its own: an answer ends the wait of its own kind
// only, a refusal as much as a success, and a time-out names the request it
// belongs to; an order's says that its fate is unknown.
TEST_F(MainTimersTest, EachWaitEndsByItsOwnAnswerOrItsOwnTimeOut) {
  const std::string order = "『委托确认』请求等待应答超时！委托结果未知，将显示在委托表中。";
  const std::string orders =
      "『" + TBusinessToolKit::FunctionName(FN_QUERY_ENTRUSTS) + "』请求等待应答超时！";
  struct Step {
    std::int32_t wait;    // a request starts waiting (0: none)
    std::int32_t answer;  // an answer arrives (0: none)
    std::uint32_t after;  // then a tick this much later
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> status;  // time-out texts, in order
    std::vector<std::string> hints;
  };
  const Case cases[] = {
      {"answered in time", {{FN_SEND_ENTRUST, 0, 3000}, {0, FN_SEND_ENTRUST, 10000}}, {}, {}},
      {"another request's answer ends nothing",
       {{FN_SEND_ENTRUST, 0, 1000}, {FN_QUERY_ENTRUSTS, FN_QUERY_ENTRUSTS, 7000}},
       {order},
       {order}},
      // The query of a refresh waits after the order: the order's time-out is
      // said last, where it stays.
      {"silent back end",
       {{FN_SEND_ENTRUST, 0, 100}, {FN_QUERY_ENTRUSTS, 0, 8000}},
       {orders, order},
       {order}},
      {"two orders, one answer",
       {{FN_SEND_ENTRUST, 0, 0}, {FN_SEND_ENTRUST, FN_SEND_ENTRUST, 8000}},
       {order},
       {order}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main.statusLines.clear();
    main.entrustHints.clear();
    for (const Step& s : c.steps) {
      if (s.wait != 0) main.ShowWaitingAnswer(s.wait);
      if (s.answer != 0) main.FormState().FAnswerWaits.Answered(s.answer);
      TickAfter(s.after);
    }
    TickAfter(60000);
    std::vector<std::string> status, hints;
    for (const auto& l : main.statusLines) status.push_back(l.text);
    for (const auto& h : main.entrustHints) hints.push_back(h.text);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(hints, c.hints);
    EXPECT_TRUE(main.FormState().FAnswerWaits.Empty());
  }
}

TEST_F(MainTimersTest, AutoLockAfterTheIdleTimeAndInputRestartsTheCount) {
  main.Operator().UseAutoLock = 0;
  main.Operator().AutoLockSeconds = 300;
  TickAfter(400000);
  EXPECT_EQ(locks, 0);  // off: nothing
  main.Operator().UseAutoLock = 1;
  TickAfter(299000);
  timers.UserInput();  // a click
  TickAfter(299000);
  EXPECT_EQ(locks, 0);
  TickAfter(1000);
  EXPECT_EQ(locks, 1);
  TickAfter(299800);
  EXPECT_EQ(locks, 1);
  TickAfter(200);
  EXPECT_EQ(locks, 2);
  // An idle time of 0 minutes (or less) never locks.
  for (int seconds : {0, -60}) {
    main.Operator().AutoLockSeconds = seconds;
    for (int i = 0; i < 50; ++i) TickAfter(200);
    TickAfter(3600000);
    EXPECT_EQ(locks, 2) << seconds;
  }
}

TEST_F(MainTimersTest, SixtyMessagesGiveFiftyOneToastsThenNine) {
  for (int i = 0; i < 60; ++i)
    messages.push_back((i % 2 ? "1" : "2") + std::string("消息") + std::to_string(i));
  TickAfter(200);
  EXPECT_EQ(toasts.size(), 51u);
  EXPECT_EQ(messages.size(), 9u);
  TickAfter(200);
  ASSERT_EQ(toasts.size(), 60u);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(toasts.front(), "2消息0");  // the toast gets the whole line
  ASSERT_EQ(main.logs.size(), 60u);
  EXPECT_EQ(main.logs.front(), (testing::FakeMainWindowServices::Line{lkMessage, "消息0"}));
}

TEST_F(MainTimersTest, ALockEndedByAShutdownLeavesTheSystemTimerOff) {
  main.Operator().UseAutoLock = 1;
  main.Operator().AutoLockSeconds = 60;
  timers.Hooks().LockScreen = [this] { timers.Stop(); };  // the lock's cancel ends the program
  timers.Start();
  TickAfter(60000);
  EXPECT_FALSE(timers.SysTimer().isActive());
  timers.Hooks().LockScreen = [this] { ++locks; };
  timers.Start();
  TickAfter(60000);
  EXPECT_EQ(locks, 1);
  EXPECT_TRUE(timers.SysTimer().isActive());  // unlocked: the ticks go on
  timers.Stop();
}

TEST_F(MainTimersTest, TheHintIsClearedTenSecondsAfterItWasWritten) {
  TickAfter(20000);
  EXPECT_EQ(hintClears, 0);
  timers.HintShown();
  TickAfter(9800);
  EXPECT_EQ(hintClears, 0);
  TickAfter(200);
  EXPECT_EQ(hintClears, 1);
  TickAfter(20000);
  EXPECT_EQ(hintClears, 1);
}

TEST_F(MainTimersTest, AHintThatKeepsAFailureIsAskedAgainAtEachTickUntilItGoes) {
  hintKept = 2;
  timers.HintShown();
  TickAfter(10000);
  EXPECT_EQ(hintClears, 1);
  TickAfter(200);
  EXPECT_EQ(hintClears, 2);
  TickAfter(200);
  EXPECT_EQ(hintClears, 3);
  TickAfter(20000);
  EXPECT_EQ(hintClears, 3);
}

TEST_F(MainTimersTest, FundBarRefreshesEveryFiftyFirstTickWhileVisible) {
  bool visible = false;
  timers.Hooks().FundBarVisible = [&] { return visible; };
  for (int i = 0; i < 100; ++i) TickAfter(200);
  EXPECT_EQ(main.fundQueries, 0);
  visible = true;
  for (int i = 0; i < 51; ++i) TickAfter(200);
  EXPECT_EQ(main.fundQueries, 1);
  for (int i = 0; i < 51; ++i) TickAfter(200);
  EXPECT_EQ(main.fundQueries, 2);
}

// What restarts the idle count of the auto lock, as the application sees
// the trader's input: a key let go, a mouse button, text from the input
// method; a key going down, the pointer moving or the wheel turning do not.
TEST_F(MainTimersTest, OnlyKeyReleasesButtonsAndTextRestartTheIdleCount) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QEvent>()> event;
    bool restarts;
  };
  const QPointF at(5, 5);
  const Case cases[] = {
      {"key down", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier); },
       false},
      {"key up", [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier); },
       true},
      {"pointer moved",
       [at] {
         return std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton,
                                              Qt::NoModifier);
       },
       false},
      {"wheel",
       [at] {
         return std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                              Qt::NoScrollPhase, false);
       },
       false},
      {"button down",
       [at] {
         return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                              Qt::LeftButton, Qt::NoModifier);
       },
       true},
      {"input method text",
       [] {
         auto e = std::make_unique<QInputMethodEvent>();
         e->setCommitString(QStringLiteral("买"));
         return e;
       },
       true},
  };
  main.Operator().UseAutoLock = 1;
  main.Operator().AutoLockSeconds = 300;
  QWidget window;
  const auto send = [&](const Case& c) {
    std::unique_ptr<QEvent> e = c.event();
    QCoreApplication::sendEvent(&window, e.get());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    send(cases[4]);  // a click: the count starts here
    TickAfter(299000);
    send(c);
    const int before = locks;
    TickAfter(1000);
    EXPECT_EQ(locks - before, c.restarts ? 0 : 1);
  }
}

TEST_F(MainTimersTest, HeartbeatFallsBackToTheStatusQueryAfterTwoUnansweredBeats) {
  main.SetUserSubsystem("1");
  timers.Start();
  timers.Stop();
  timers.tmrQRTHeartTimer();  // starts at 2: the status first
  timers.tmrQRTHeartTimer();
  timers.HeartbeatAnswered();
  timers.tmrQRTHeartTimer();
  timers.HeartbeatAnswered();
  timers.tmrQRTHeartTimer();
  timers.tmrQRTHeartTimer();  // two in a row unanswered
  timers.tmrQRTHeartTimer();
  EXPECT_EQ(links.calls,
            (std::vector<std::string>{"250503:1", "634004", "634004", "634004", "634004", "250503:1"}));
}

// The trader reads the bill or the messages of the post-login steps longer
// than a heart-beat period: the timer ticks before the step that asks for the
// account's subsystem. The status of no subsystem is never asked (the back end
// would refuse it with a red hint); the beats keep the session alive, and the
// first tick after the number came asks for its status.
TEST_F(MainTimersTest, TheSubsystemStatusWaitsForTheAccountsSubsystemNumber) {
  timers.Start();
  timers.Stop();
  timers.tmrQRTHeartTimer();
  timers.HeartbeatAnswered();
  timers.tmrQRTHeartTimer();  // one beat left unanswered
  main.SetUserSubsystem("1");
  timers.tmrQRTHeartTimer();
  timers.tmrQRTHeartTimer();
  EXPECT_EQ(links.calls, (std::vector<std::string>{"634004", "634004", "250503:1", "634004"}));
}

TEST_F(MainTimersTest, ReconnectQueueTriesTheLinksInTurnUntilEachIsBack) {
  queue = {"1", "2"};
  links.tradeConnectResult = -1;
  timers.tmrReconnTimer();
  EXPECT_EQ(queue, (std::vector<std::string>{"2", "1"}));  // the push link is next
  EXPECT_TRUE(timers.ReconnTimer().isActive());            // retried in 5 s
  EXPECT_EQ(main.CallCount("RefreshTradeTables"), 0u);
  timers.tmrReconnTimer();
  EXPECT_EQ(queue, (std::vector<std::string>{"1"}));
  EXPECT_EQ(main.StatusText(), kPushReconnectedText);
  EXPECT_EQ(resubscribes, 1);
  EXPECT_TRUE(timers.ReconnTimer().isActive());
  links.tradeConnectResult = 0;
  links.tradeUpAfterPolls = 150;  // slower than 21 polls of 1 ms
  timers.tmrReconnTimer();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(main.StatusText(), kTradeReconnectedText);
  // The trade link back: the tables are asked at once.
  EXPECT_EQ(main.CallCount("RefreshTradeTables"), 1u);
  EXPECT_FALSE(timers.ReconnTimer().isActive());
  EXPECT_EQ(links.calls, (std::vector<std::string>{"connect:trade", "connect:push", "connect:trade"}));
  EXPECT_EQ(main.linkIcons, (std::vector<std::string>{"push:0", "trade:0"}));
}

// Both editions' timers: while one server stays unreachable the other link
// is still tried, and comes back, on the next tick.
template <class TTimers>
class BothEditionsReconnect : public ::testing::Test {};

class ShellHost : public IShellTimerHost {
 public:
  void ShowStatusMessage(std::uint8_t, std::string_view text) override { status.emplace_back(text); }
  void WriteLog(int, std::string_view) override {}
  void SetLinkIconState(TLinkSide side, int state) override {
    icons.push_back((side == TLinkSide::Trade ? "trade:" : "push:") + std::to_string(state));
  }
  std::vector<TLateRequest> TimedOutRequests(std::uint32_t, std::uint32_t) override { return {}; }
  std::int32_t AutoLockSeconds() override { return 0; }
  std::vector<std::string> status, icons;
};

struct Desk {
  struct Timers {
    testing::FakeMainWindowServices main;
    std::vector<std::string> messages;
    TMainTimers timers;
    explicit Timers(std::vector<std::string>& queue) : timers(main, messages, queue) {}
    std::vector<std::string> Icons() const { return main.linkIcons; }
  };
};

struct Vip {
  struct Timers {
    ShellHost host;
    std::vector<std::string> messages;
    vip::TMainTimers timers;
    explicit Timers(std::vector<std::string>& queue) : timers(host, messages, queue, 1000) {}
    std::vector<std::string> Icons() const { return host.icons; }
  };
};

using Editions = ::testing::Types<Desk, Vip>;
TYPED_TEST_SUITE(BothEditionsReconnect, Editions);

TYPED_TEST(BothEditionsReconnect, AnUnreachableQuoteServerDoesNotKeepTheTradeLinkDown) {
  std::vector<std::string> queue{"2", "1"};
  typename TypeParam::Timers t(queue);
  FakeLinks links;
  links.pushConnectResult = -1;
  t.timers.SetLinks(&links);
  for (int tick = 0; tick < 4; ++tick) t.timers.tmrReconnTimer();
  EXPECT_EQ(links.calls,
            (std::vector<std::string>{"connect:push", "connect:trade", "connect:push", "connect:push"}));
  EXPECT_EQ(queue, (std::vector<std::string>{"2"}));
  EXPECT_EQ(t.Icons(), (std::vector<std::string>{"trade:0"}));
  EXPECT_TRUE(t.timers.ReconnTimer().isActive());
  t.timers.Stop();
}

TEST(ClientVersion, OnlyTheThirdAndFourthNumbersAreCompared) {
  const struct {
    const char* client;
    const char* notice;
    const char* mode;
    TVersionAction action;
  } cases[] = {
      {"6.1.3.29", "0;6.2.3.28", "0", TVersionAction::None},  // the first two numbers do not count
      {"6.1.3.29", "1;5.0.4.1", "1", TVersionAction::AskUpdate},
      {"5.0.4.1", "1;6.1.3.29", "1", TVersionAction::None},
      {"6.1.3.29", "2;6.1.3.30", "2", TVersionAction::ForcedUpdate},
      {"6.1.3.29", "2;6.1.3.29", "2", TVersionAction::None},
      {"6.1.3", "0;6.1.3.1", "0", TVersionAction::Notice},   // a missing number counts as 0
      {"6.1.3.29", "0;", "0", TVersionAction::None},         // nothing announced
      {"6.1.3.29", "7;6.1.4.0", "7", TVersionAction::None},  // unknown mode
      {"6.1.3.29", "x;6.1.4.0", "x", TVersionAction::Notice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.client) + " / " + c.notice);
    EXPECT_EQ(ClientVersionAction(c.notice, c.mode, c.client), c.action);
  }
}

TEST_F(MainTimersTest, UpdatesStartOnlyOnYes) {
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scoped{boxes};
  int updates = 0, closes = 0;
  timers.Hooks().StartUpdate = [&] { ++updates; };
  timers.Hooks().CloseMainWindow = [&] { ++closes; };
  for (MsgResult answer : {MsgResult::No, MsgResult::None, MsgResult::Yes}) {
    boxes.answer(answer);
    timers.CheckClientVersion("1;6.1.4.0", "1", "6.1.3.29");
  }
  EXPECT_EQ(updates, 1);
  boxes.answer({MsgResult::No, MsgResult::Yes});
  timers.CheckClientVersion("2;6.1.4.0", "2", "6.1.3.29");
  timers.CheckClientVersion("2;6.1.4.0", "2", "6.1.3.29");
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(closes, 2);  // too old: the program ends either way
}

TEST_F(MainTimersTest, HandOverPutsThePasswordOnStandardInputAndAlwaysEnds) {
  testing::FakeVipLauncher launcher;
  timers.SetLauncher(&launcher);
  timers.SetProgramFolder("/opt/fx");
  SetSessionFundAccount(main.Session(), "80005678");
  SetSessionPassword(main.Session(), EncryptText("654321"));
  int ends = 0, closes = 0, asked = 0;
  bool yes = false;
  timers.Hooks().EndApplication = [&] { ++ends; };
  timers.Hooks().CloseMainWindow = [&] { ++closes; };
  timers.Hooks().AskVipHandOver = [&](const std::string& text) {
    ++asked;
    EXPECT_EQ(text, "转到VIP版吗？");
    return yes;
  };
  timers.SetVipOffer(true, "转到VIP版吗？");
  timers.HeartTimer().start();
  timers.HandOverToVip();
  EXPECT_FALSE(timers.HeartTimer().isActive());
  EXPECT_TRUE(launcher.starts.empty());  // "no": nothing started
  EXPECT_EQ(ends, 1);
  yes = true;
  timers.HandOverToVip();
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].program, std::filesystem::path("/opt/fx/fxdeskvip"));
  for (const auto& a : launcher.starts[0].arguments) EXPECT_EQ(a.find("654321"), std::string::npos);
  EXPECT_EQ(launcher.starts[0].input.substr(0, 16), "80005678|654321|");
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(asked, 2);

  // A VIP edition that cannot be started is said; only a started one is
  // left without a word.
  int failures = 0;
  timers.Hooks().VipStartFailed = [&] { ++failures; };
  timers.HandOverToVip();
  EXPECT_EQ(failures, 0);
  launcher.result = false;
  timers.HandOverToVip();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(ends, 4);
}

// ---- clocks and alarms

constexpr std::int64_t At(int h, int m, int s, int ms = 0) { return ((h * 60LL + m) * 60 + s) * 1000 + ms; }

TEST(ExchangeClocks, TextShowsTheLocalTimeUntilOffsetsArrive) {
  EXPECT_EQ(ExchangeClockText({0, 0, 0, 0}, At(9, 5, 7)), std::string(15, ' ') + "09:05:07");
  EXPECT_EQ(ExchangeClockText({1000, -2000, 0, 60000}, At(23, 59, 59, 500)),
            "          郑州: 00:00:00  大连: 23:59:57  上海: 23:59:59  中金: 00:00:59");
}

TEST(MarketAlarms, EachTimeSoundsWhenItsMinuteIsFirstSeenOncePerDay) {
  TMarketAlarms alarms;
  alarms.SetTimes({"09:00", "", "09:00", "10:30"}, {"15:00"});
  EXPECT_EQ(alarms.PendingOpen(), (std::vector<std::string>{"09:00", "10:30"}));
  const std::array<std::int32_t, 4> offsets{0, 2000, 0, -61000};
  // 08:59:59 locally: Dalian (+2 s) is at 09:00:01 already. A late tick (second 1) still sounds.
  EXPECT_EQ(alarms.Check(1, At(8, 59, 59), offsets), TAlarmKind::Open);
  EXPECT_EQ(alarms.Check(1, At(9, 0, 0), offsets), TAlarmKind::None);  // the same minute elsewhere
  EXPECT_EQ(alarms.Check(1, At(10, 30, 40), offsets), TAlarmKind::Open);
  EXPECT_EQ(alarms.Check(1, At(15, 0, 30), offsets), TAlarmKind::Close);
  EXPECT_EQ(alarms.Check(1, At(15, 0, 31), offsets), TAlarmKind::None);
  // The next day every time is back.
  EXPECT_EQ(alarms.Check(2, At(9, 0, 0), offsets), TAlarmKind::Open);
  EXPECT_EQ(alarms.PendingClose(), (std::vector<std::string>{"15:00"}));
}

TEST(MarketAlarms, AnOpenAndACloseInTheSameMinuteSoundOnConsecutiveRounds) {
  TMarketAlarms alarms;
  alarms.SetTimes({"11:30"}, {"11:30"});
  const std::array<std::int32_t, 4> none{};
  EXPECT_EQ(alarms.Check(1, At(11, 30, 0), none), TAlarmKind::Open);
  EXPECT_EQ(alarms.Check(1, At(11, 30, 0, 500), none), TAlarmKind::Close);
}

TEST(ExchangeClocks, AlarmsBeepOrPlayTheirFileAndTheTimerFollowsTheSwitch) {
  platform::ui::RecordingSound sound;
  platform::ui::ScopedSoundService scoped{sound};
  TExchangeClocks clocks;
  std::int64_t now = At(9, 0, 0);
  clocks.Now = [&] { return TExchangeClocks::TNow{100, now}; };
  TTradeSettings settings;
  settings.UseQuoSound = true;
  settings.OpenTimes = {2, {"09:00", "09:01"}};
  settings.CSIndex = 1;
  settings.CloseSound = "/no/such/file.wav";
  settings.CloseTimes = {1, {"09:02"}};
  clocks.ApplySettings(settings);
  EXPECT_TRUE(clocks.AlarmTimer().isActive());
  clocks.tmrQuatationTimer();
  ASSERT_EQ(sound.requests().size(), 1u);
  EXPECT_EQ(sound.requests()[0].tones, AlarmBeepTones(1));
  EXPECT_EQ(AlarmBeepTones(1), (std::vector<platform::ui::Tone>{{1000, 600, 0}}));
  EXPECT_EQ(AlarmBeepTones(2).size(), 3u);
  now = At(9, 2, 0);
  clocks.tmrQuatationTimer();  // a missing close file: no sound, no beep
  EXPECT_EQ(sound.requests().size(), 1u);
  settings.UseQuoSound = false;
  clocks.ApplySettings(settings);
  EXPECT_FALSE(clocks.AlarmTimer().isActive());
}

}  // namespace
}  // namespace fxdesk
