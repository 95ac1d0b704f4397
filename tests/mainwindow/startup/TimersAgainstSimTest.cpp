// The main window's timers in the logged-in window against fxsim: dropped
// links come back, quotes flow again after the push link's return, the
// unanswered heart-beats of a session fxsim let expire lead to the subsystem
// query, and the hand-over starts a stand-in VIP edition with the password on
// its standard input only. The test drives the timers itself: it shortens the
// reconnect wait, ticks the heart-beat timer by hand and sets the account's
// subsystem and the window's hooks.

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <set>

#include "mainwindow/settings/uMainShell.h"
#include "sim/answers/Answers.h"
#include "tests/e2e/mainwindow/MainWindowFixture.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uQuoteRecords.h"

namespace fxdesk {
namespace {

class MainTimersAgainstSim : public MainWindowE2E {
 protected:
  void LogIn() {
    LogInToMainWindow();
    TMainTimers& timers = form_->Shell().Timers();
    timers.ReconnTimer().setInterval(50);
    // The heart-beat is driven by hand below.
    timers.HeartTimer().stop();
  }
  // The newest session of the link other than `old`; 0 when none.
  std::uint64_t SessionBesides(fxsim::Link link, std::uint64_t old = 0) {
    std::uint64_t found = 0;
    for (const auto& s : sim_->Sessions(link))
      if (s.id != old) found = std::max(found, s.id);
    return found;
  }
};

TEST_F(MainTimersAgainstSim, ADroppedTradeLinkComesBackAndCarriesRequestsAgain) {
  LogIn();
  const std::uint64_t first = SessionBesides(fxsim::Link::Trade);
  ASSERT_NE(first, 0u);
  sim_->CloseSession(first);
  // The link's loss is read in the log: under load the 50 ms reconnect may
  // bring the icon back before a poll sees it grey.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return AppLog().find(std::string(kTradeLinkDownText)) != std::string::npos; }, 5000));
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->ReconnectQueue().empty() && form_->Shell().LinkIconState(TLinkSide::Trade) == 0; },
      10000));
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return AppLog().find(std::string(kTradeReconnectedText)) != std::string::npos; }, 5000));
  // fxsim records the new session on its own thread: the client may see the
  // link up first.
  std::uint64_t second = 0;
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return (second = SessionBesides(fxsim::Link::Trade, first)) != 0; }, 5000));
  // What changed while the link was down shows at once: the orders, fills,
  // positions and fund are asked on the new session.
  std::set<std::int32_t> asked;
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        for (const auto& r : sim_->Requests())
          if (r.session.id == second) asked.insert(r.functionNo);
        return asked.count(634103) && asked.count(634109) && asked.count(634102) && asked.count(634101);
      },
      5000));
  sim_->ClearRequests();
  form_->Shell().Timers().HeartbeatAnswered();  // the count below 2: a beat goes out
  form_->Shell().Timers().tmrQRTHeartTimer();
  const auto beat = sim_->WaitForRequest(634004, 5s);
  ASSERT_TRUE(beat.has_value());
  EXPECT_EQ(beat->session.id, second);
}

TEST_F(MainTimersAgainstSim, ADroppedPushLinkComesBackSubscribesAgainAndQuotesFlow) {
  LogIn();
  form_->Shell().Hooks().ResubscribeQuotes = [this] { form_->PushComm()->SubscribeQuotes({"ag2412"}); };
  form_->PushComm()->SubscribeQuotes({"ag2412"});
  ASSERT_TRUE(sim_->WaitForSubscription(ISSUE_QUOTE, "ag2412", 5s));
  const std::uint64_t first = SessionBesides(fxsim::Link::Push);
  ASSERT_NE(first, 0u);
  sim_->CloseSession(first);
  // The link's loss is read in the log: under load the 50 ms reconnect may
  // bring the icon back before a poll sees it grey.
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return AppLog().find(std::string(kPushLinkDownText)) != std::string::npos; }, 5000));
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->ReconnectQueue().empty() && form_->Shell().LinkIconState(TLinkSide::Push) == 0; },
      10000));
  EXPECT_EQ(form_->StatusText().toStdString(), kPushReconnectedText);
  std::uint64_t second = 0;
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return (second = SessionBesides(fxsim::Link::Push, first)) != 0; }, 5000));
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        const auto keys = sim_->Subscriptions(second, ISSUE_QUOTE);
        return std::find(keys.begin(), keys.end(), "ag2412") != keys.end();
      },
      5000));
  TQuoteRecord quote{};
  std::memcpy(quote.ContractCode, "ag2412", 6);
  quote.CurrentPrice = 5123.0;
  EXPECT_EQ(sim_->PushQuote(quote), 1);
}

// fxsim expires a token session left silent beyond its age limit and then
// leaves its heart-beats unanswered: two of them in a row make the next tick
// ask for the subsystem's status, which keeps the window or hands over.
struct AgedSessionCase {
  const char* name;
  const char* userSubsystem;
  bool handedOver;
};

class AgedSessionAgainstSim : public MainTimersAgainstSim,
                              public ::testing::WithParamInterface<AgedSessionCase> {};

TEST_P(AgedSessionAgainstSim, UnansweredBeatsOfAnAgedSessionLeadToTheSubsystemQuery) {
  const AgedSessionCase& c = GetParam();
  {
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().subsystems = {1, 2};
    sim_->GetScenario().sessionAgeMs = 60000;
  }
  // A stand-in for the VIP edition beside the program, for the hand-over.
  const auto vip = dir_ / "fxdeskvip";
  std::ofstream(vip) << "#!/bin/sh\ncat > /dev/null\n";
  ::chmod(vip.c_str(), 0755);
  LogIn();
  bool ended = false;
  form_->Shell().Timers().Hooks().EndApplication = [&] { ended = true; };
  TMainTimers& timers = form_->Shell().Timers();
  // The post-login step's answer with the account's subsystem is in.
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->UserSubsystem() == "1"; }, 5000));
  sim_->ClearRequests();
  timers.tmrQRTHeartTimer();  // the first tick after the log-in asks at once
  ASSERT_TRUE(sim_->WaitForRequest(250503, 5s).has_value());
  // The account's subsystem as the back end will report it.
  form_->SetUserSubsystem(c.userSubsystem);
  fxsim::AgeSimSessions(*sim_, 61s);
  // Each beat is followed by a request answered after it on the same link;
  // once that answer is in, the beat's would be in too.
  auto settle = [&] {
    form_->SetUserSubsystem("");
    form_->Core().Trade()->QueryUserSubsystem(kAccount);
    EXPECT_TRUE(fxtest::waitUntil([&] { return form_->UserSubsystem() == "1"; }, 5000));
    form_->SetUserSubsystem(c.userSubsystem);
  };
  for (int beat = 1; beat <= 2; ++beat) {
    timers.tmrQRTHeartTimer();
    settle();
    EXPECT_EQ(timers.HeartbeatCount(), beat);
  }
  timers.tmrQRTHeartTimer();
  const auto status = sim_->WaitForRequest(250503, 5s, 2);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->ValueOr("system_no"), c.userSubsystem);
  EXPECT_EQ(sim_->Requests(634004).size(), 2u);
  if (c.handedOver) {
    EXPECT_TRUE(fxtest::waitUntil([&] { return ended; }, 5000));
  } else {
    settle();  // the status answer is in
    EXPECT_FALSE(ended);
    EXPECT_TRUE(form_->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Subsystems, AgedSessionAgainstSim,
                         ::testing::Values(AgedSessionCase{"ThisSubsystemStays", "1", false},
                                           AgedSessionCase{"OtherSubsystemHandsOver", "2", true}),
                         [](const ::testing::TestParamInfo<AgedSessionCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(MainTimersAgainstSim, HandOverStartsTheVipEditionWithThePasswordOnStandardInputOnly) {
  {
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().subsystems = {1, 2};
  }
  // A stand-in for the VIP edition that records what it was given.
  const auto vip = dir_ / "fxdeskvip";
  {
    std::ofstream script(vip);
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\ncat > input.txt\n";
  }
  ::chmod(vip.c_str(), 0755);
  LogIn();
  bool ended = false;
  form_->Shell().Timers().Hooks().EndApplication = [&] { ended = true; };
  form_->SetUserSubsystem("2");
  const platform::LocalTime before = platform::localNow();
  form_->Shell().Timers().tmrQRTHeartTimer();
  ASSERT_TRUE(fxtest::waitUntil([&] { return ended; }, 5000));
  const platform::LocalTime after = platform::localNow();
  EXPECT_FALSE(form_->isVisible());
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        const std::string input = testing::readBytes(dir_ / "input.txt");
        return !input.empty() && input.back() == '\n';
      },
      5000));
  const std::string args = testing::readBytes(dir_ / "args.txt");
  const std::string input = testing::readBytes(dir_ / "input.txt");
  EXPECT_EQ(args, std::string(kHandOverStdinArgument) + "\n");
  EXPECT_EQ(args.find(kPassword), std::string::npos);
  // The day of the hand-over: a midnight may pass while it runs.
  auto line = [](const platform::LocalTime& day) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.year, day.month, day.day);
    return std::string(kAccount) + "|" + kPassword + "|" + date + "\n";
  };
  EXPECT_TRUE(input == line(before) || input == line(after)) << input;
}

}  // namespace
}  // namespace fxdesk
