// Push link names against fxsim, as a stranger on the trader's machine acts:
// he reads the card address and guesses or copies the name of the trader's
// push link. Whatever he names, and whenever he asks, the trader's own push
// link keeps every report of his account, and the answers to a stranger's
// subscriptions (their code, their time, the link's life) are those of the
// trader's own: the name is tested by nothing but what is pushed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/FxSim.h"
#include "sim/answers/Orders.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/SourceLink.h"
#include "tests/sim/vip/VipRequests.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/Eventually.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCheck.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/requests/uRCTradeProc.h"

namespace {

using namespace simtest;
using fxsim::FxSim;
using vip::TPreParePack;
using vipsim::Build;
using vipsim::kVip;
using Clock = std::chrono::steady_clock;

// fxdesk's demo trader and his links' names.
const std::string kTrader = "80001234";
const std::string kTraderLink = kTrader + "_T_AABBCCDDEEFF_7";
const std::string kTraderPush = kTrader + "_H_AABBCCDDEEFF_7";
// The VIP's push links: the trader's own, and a stranger's with the card of
// the trader's requests (VipRequests' op_station) and another thread number.
const std::string kVipOwnPush = std::string(kVip) + "_H_AABBCCDDEEFF_7";
const std::string kVipStrangerPush = std::string(kVip) + "_H_AABBCCDDEEFF_4242";

const Build kVipLogIn = [](auto& p, auto& in) { TPreParePack::PackVerifyClient(p, in.Session()); };
const Build kVipOrder = [](auto& p, auto& in) {
  TPreParePack::PackSendEntrust(p, in.Order("IF2612", "4500", 1), in.checkField);
};

class FxSimPushNamesTest : public ::testing::Test {
 protected:
  void Start(int guessDelayMs = 20, int unprovedLinkMs = 30000, int pushLinksPerTradeLink = 2) {
    fxsim::Scenario scenario = fxtest::DemoScenario();
    scenario.guessDelayMs = guessDelayMs;
    scenario.unprovedLinkMs = unprovedLinkMs;
    scenario.pushLinksPerTradeLink = pushLinksPerTradeLink;
    scenario.newLinksPerSecond = 0;
    sim = std::make_unique<FxSim>(scenario);
    ASSERT_EQ(sim->Start(), 0) << sim->LastError();
  }

  // A new connection under the name: to the push port for a push link's.
  Client& Connect(const std::string& name) {
    links.push_back(std::make_unique<Client>());
    Client& c = *links.back();
    c.recorder->heartbeatLoginName = name;
    const bool push = name.find("_H_") != std::string::npos;
    EXPECT_EQ(c.Connect(push ? sim->PushPort() : sim->TradePort(), name), 0) << name;
    return c;
  }

  // The VIP trader's trade link, logged in.
  Client& VipTrader() {
    Client& trade = Connect(kVip);
    const auto in = vipsim::Body(TBizFormat::Biz1, kVipLogIn);
    const auto answer = trade.Call(vip::FN_VERIFY_CLIENT, in);
    EXPECT_TRUE(answer && answer->returnCode == 0);
    return trade;
  }

  // A subscription of the account's own pushes on the push link named: the
  // VIP's order and fill reports (17) or fxdesk's system messages (19); its
  // return code and text, and how long it took.
  struct Asked {
    int returnCode = -999;
    std::string text;
    Clock::duration took{};
  };
  static Asked Subscribe(Client& c, const std::string& name, int issue, const std::string& account) {
    const std::string body =
        issue == fxsim::kIssueSystemMessage
            ? ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::SubscribeSystemMessages), {""},
                        {{"branch_no", "1"}, {"fund_account", account}})
            : vipsim::Body(TBizFormat::Biz2,
                           [&](auto& p, auto&) { TPreParePack::PackSubscribeOrderReports(p, account, "1"); });
    const auto sent = Clock::now();
    const auto answer =
        c.Call(fxsim::kFnSubscribe, body, r4sdk::TAG_SUBSCRIBE_KEYS, [&](r4sdk::IESBMessage& m) {
          m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(name);
          m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
        });
    Asked asked;
    asked.took = Clock::now() - sent;
    EXPECT_TRUE(answer) << name;
    if (answer) {
      asked.returnCode = answer->returnCode;
      asked.text = answer->errorInfo;
    }
    return asked;
  }
  // The same on a link from another machine's address.
  static int SubscribeFrom(simtest::SourceLink& link, const std::string& name, int issue,
                           const std::string& account) {
    const std::string body =
        issue == fxsim::kIssueSystemMessage
            ? ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::SubscribeSystemMessages), {""},
                        {{"branch_no", "1"}, {"fund_account", account}})
        : issue == fxsim::kIssueOrderReport
            ? vipsim::Body(TBizFormat::Biz2,
                           [&](auto& p, auto&) { TPreParePack::PackSubscribeOrderReports(p, account, "1"); })
            : vipsim::Body(TBizFormat::Biz2,
                           [](auto& p, auto&) { TPreParePack::PackSubscribeQuotes(p, {"IF2612"}); });
    const auto answer =
        link.Call(fxsim::kFnSubscribe, body, r4sdk::TAG_SUBSCRIBE_KEYS, [&](r4sdk::IESBMessage& m) {
          m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(name);
          m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
        });
    return answer ? answer->returnCode : -999;
  }
  static std::size_t PushesTo(const simtest::SourceLink& link, int issue) {
    return static_cast<std::size_t>(std::count_if(
        link.Pushes().begin(), link.Pushes().end(),
        [&](const Received& m) { return m.functionNo == fxsim::kFnPushData && m.issueType == issue; }));
  }
  static bool SubscribeQuote(Client& c, const std::string& name) {
    const auto answer =
        c.Call(fxsim::kFnSubscribe,
               vipsim::Body(TBizFormat::Biz2,
                            [](auto& p, auto&) { TPreParePack::PackSubscribeQuotes(p, {"IF2612"}); }),
               r4sdk::TAG_SUBSCRIBE_KEYS, [&](r4sdk::IESBMessage& m) {
                 m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(name);
                 m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueQuote);
               });
    return answer && answer->returnCode == 0;
  }
  static std::size_t PushesTo(const Client& c, int issue) {
    std::size_t n = 0;
    for (const Received& m : c.recorder->Messages())
      n += m.functionNo == fxsim::kFnPushData && m.issueType == issue;
    return n;
  }
  // An order of the VIP on its trade link, taken (and filled where the
  // market meets it) by the exchange: how many reports that made.
  int VipOrderReported(Client& trade) {
    const auto answer = trade.Call(vip::FN_SEND_ENTRUST, vipsim::Body(TBizFormat::Biz1, kVipOrder));
    EXPECT_TRUE(answer && answer->returnCode == 0) << (answer ? answer->errorInfo : std::string());
    const int reports = fxsim::MatchSimOrders(*sim);
    EXPECT_GT(reports, 0);
    return reports;
  }

  std::unique_ptr<FxSim> sim;
  std::vector<std::unique_ptr<Client>> links;
};

// A stranger's push link with the VIP's card asks for the reports first:
// before the trader has logged in, or after his log-in but before his own
// push link asks. The trader's push link still takes every report, from the
// first order on, while the stranger's link is open and after it has left,
// and once more after the trader's push link comes back on a new
// connection under its name.
TEST_F(FxSimPushNamesTest, APushLinkThatAsksFirstTakesNoReportFromTheTrader) {
  enum class Asks { BeforeTheLogIn, BeforeTheTradersPushLink };
  const struct {
    const char* what;
    Asks asks;
  } cases[] = {{"the stranger asks before the trader logs in", Asks::BeforeTheLogIn},
               {"the stranger asks before the trader's push link", Asks::BeforeTheTradersPushLink}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    auto stranger = std::make_unique<Client>();
    stranger->recorder->heartbeatLoginName = kVipStrangerPush;
    ASSERT_EQ(stranger->Connect(sim->PushPort(), kVipStrangerPush), 0);
    if (c.asks == Asks::BeforeTheLogIn) {
      for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Subscribe(*stranger, kVipStrangerPush, fxsim::kIssueOrderReport, kVip).returnCode, 0);
    }
    Client& trade = VipTrader();
    if (c.asks == Asks::BeforeTheTradersPushLink) {
      EXPECT_EQ(Subscribe(*stranger, kVipStrangerPush, fxsim::kIssueOrderReport, kVip).returnCode, 0);
    }
    Client* own = &Connect(kVipOwnPush);
    // The VIP asks four subscriptions at each (re)connection of its push
    // link; the reports' comes first.
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(Subscribe(*own, kVipOwnPush, fxsim::kIssueOrderReport, kVip).returnCode, 0);

    std::size_t expected = static_cast<std::size_t>(VipOrderReported(trade));
    ASSERT_TRUE(fxdesk::testing::eventually([&] {
      return PushesTo(*own, fxsim::kIssueOrderReport) == expected;
    })) << PushesTo(*own, fxsim::kIssueOrderReport)
        << " of " << expected;

    // The stranger leaves; the trader's next order.
    stranger.reset();
    ASSERT_TRUE(fxdesk::testing::eventually([&] { return sim->Sessions(fxsim::Link::Push).size() == 1; }));
    expected += static_cast<std::size_t>(VipOrderReported(trade));
    ASSERT_TRUE(fxdesk::testing::eventually([&] {
      return PushesTo(*own, fxsim::kIssueOrderReport) == expected;
    })) << PushesTo(*own, fxsim::kIssueOrderReport)
        << " of " << expected;

    // The trader's push link drops and comes back under its name.
    links.erase(std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.get() == own; }));
    ASSERT_TRUE(fxdesk::testing::eventually([&] { return sim->Sessions(fxsim::Link::Push).empty(); }));
    own = &Connect(kVipOwnPush);
    ASSERT_EQ(Subscribe(*own, kVipOwnPush, fxsim::kIssueOrderReport, kVip).returnCode, 0);
    const std::size_t again = static_cast<std::size_t>(VipOrderReported(trade));
    ASSERT_TRUE(fxdesk::testing::eventually([&] {
      return PushesTo(*own, fxsim::kIssueOrderReport) == again;
    })) << PushesTo(*own, fxsim::kIssueOrderReport)
        << " of " << again;

    links.clear();
    sim.reset();
  }
}

// Two push links with the card's name, whichever asked first, each take
// every report; a card the trade link's requests never named, or another
// account's name, takes none. fxdesk's push link is served only under its
// trade link's name with "_H_", every part of it.
TEST_F(FxSimPushNamesTest, EveryPushLinkOfTheTradersNameTakesTheReportsAndNoOtherDoes) {
  Start();
  // fxdesk.
  Client& trader = Connect(kTraderLink);
  ASSERT_TRUE(OpenTokenSession(trader, kTrader, "123456"));
  const std::string deskNames[] = {
      kTraderPush,
      kTrader + "_H_AABBCCDDEEFF_8",    // the thread number guessed wrong
      kTrader + "_H_AABBCCDDEEF0_7",    // the card
      kTrader + "_H_AABBCCDDEEFF_7_1",  // more than the name
      kTrader + "_H_AABBCCDDEEFF",      // less
  };
  std::vector<Client*> deskPush;
  for (const std::string& name : deskNames) {
    SCOPED_TRACE(name);
    deskPush.push_back(&Connect(name));
    const Asked asked = Subscribe(*deskPush.back(), name, fxsim::kIssueSystemMessage, kTrader);
    EXPECT_EQ(std::make_pair(asked.returnCode, asked.text), std::make_pair(0, std::string()));
  }
  // The trader's exact push name from another machine.
  simtest::SourceLink deskElsewhere;
  ASSERT_TRUE(deskElsewhere.Open(sim->PushPort(), kTraderPush, "127.0.0.99"));
  EXPECT_EQ(SubscribeFrom(deskElsewhere, kTraderPush, fxsim::kIssueSystemMessage, kTrader), 0);
  EXPECT_EQ(sim->PushSystemMessage(2, "只给本人", "1", kTrader), 1);
  ASSERT_TRUE(
      fxdesk::testing::eventually([&] { return PushesTo(*deskPush[0], fxsim::kIssueSystemMessage) == 1; }));

  // VIP: the stranger's link asks first, then the trader's; a third names a
  // card the trade link never named.
  Client& trade = VipTrader();
  const std::string otherCard = std::string(kVip) + "_H_AABBCCDDEEF0_7";
  Client& stranger = Connect(kVipStrangerPush);
  Client& own = Connect(kVipOwnPush);
  Client& elsewhere = Connect(otherCard);
  for (auto [link, name] : {std::pair{&stranger, kVipStrangerPush}, std::pair{&own, kVipOwnPush},
                            std::pair{&elsewhere, otherCard}}) {
    const Asked asked = Subscribe(*link, name, fxsim::kIssueOrderReport, kVip);
    EXPECT_EQ(std::make_pair(asked.returnCode, asked.text), std::make_pair(0, std::string())) << name;
  }
  // The card's name from another machine, asking first and last.
  simtest::SourceLink vipElsewhere;
  ASSERT_TRUE(vipElsewhere.Open(sim->PushPort(), kVipStrangerPush, "127.0.0.99"));
  EXPECT_EQ(SubscribeFrom(vipElsewhere, kVipStrangerPush, fxsim::kIssueOrderReport, kVip), 0);
  const std::size_t reports = static_cast<std::size_t>(VipOrderReported(trade));
  ASSERT_TRUE(fxdesk::testing::eventually([&] {
    return PushesTo(own, fxsim::kIssueOrderReport) == reports &&
           PushesTo(stranger, fxsim::kIssueOrderReport) == reports;
  })) << PushesTo(own, fxsim::kIssueOrderReport)
      << " and " << PushesTo(stranger, fxsim::kIssueOrderReport) << " of " << reports;
  // A quote to the third after the reports: once it has the quote, a report
  // pushed to it before would have arrived first.
  ASSERT_TRUE(SubscribeQuote(elsewhere, otherCard));
  EXPECT_EQ(SubscribeFrom(vipElsewhere, kVipStrangerPush, fxsim::kIssueQuote, kVip), 0);
  EXPECT_EQ(SubscribeFrom(deskElsewhere, kTraderPush, fxsim::kIssueQuote, kVip), 0);
  sim->PushQuoteStep();
  ASSERT_TRUE(fxdesk::testing::eventually([&] { return PushesTo(elsewhere, fxsim::kIssueQuote) >= 1; }));
  for (simtest::SourceLink* link : {&vipElsewhere, &deskElsewhere})
    ASSERT_TRUE(fxdesk::testing::eventually([&] {
      link->Next(std::chrono::milliseconds(10));
      return PushesTo(*link, fxsim::kIssueQuote) >= 1;
    }));
  EXPECT_EQ(PushesTo(elsewhere, fxsim::kIssueOrderReport), 0u);
  EXPECT_EQ(PushesTo(vipElsewhere, fxsim::kIssueOrderReport), 0u);
  EXPECT_EQ(PushesTo(deskElsewhere, fxsim::kIssueSystemMessage), 0u);
  EXPECT_EQ(PushesTo(*deskPush[1], fxsim::kIssueSystemMessage), 0u);
}

// A stranger who tells a right name from a wrong one by the time a second
// subscription takes, or by the link ending after a few: every name, right or
// wrong in any part, is answered alike four times over on its link (as the
// VIP subscribes at each connection) well within the guess delay, and the
// link stays open to take quotes.
TEST_F(FxSimPushNamesTest, SubscriptionsAfterAWrongNameTakeNoLongerThanAfterARightOne) {
  constexpr int kGuessDelayMs = 3000;
  Start(kGuessDelayMs);
  Client& deskTrade = Connect(kTraderLink);
  ASSERT_TRUE(OpenTokenSession(deskTrade, kTrader, "123456"));
  VipTrader();
  const struct {
    std::string name;
    int issue;
    std::string account;
  } names[] = {
      {kTraderPush, fxsim::kIssueSystemMessage, kTrader},
      {kTrader + "_H_AABBCCDDEEFF_8", fxsim::kIssueSystemMessage, kTrader},
      {kTrader + "_H_AABBCCDDEEF0_7", fxsim::kIssueSystemMessage, kTrader},
      {kVipOwnPush, fxsim::kIssueOrderReport, kVip},
      {std::string(kVip) + "_H_AABBCCDDEEF0_7", fxsim::kIssueOrderReport, kVip},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    Client& link = Connect(n.name);
    for (int i = 0; i < 4; ++i) {
      const Asked asked = Subscribe(link, n.name, n.issue, n.account);
      EXPECT_EQ(std::make_pair(asked.returnCode, asked.text), std::make_pair(0, std::string())) << i + 1;
      EXPECT_LT(asked.took, std::chrono::milliseconds(kGuessDelayMs / 2)) << "subscription " << i + 1;
    }
    EXPECT_TRUE(SubscribeQuote(link, n.name));
    EXPECT_FALSE(link.recorder->WaitClosed(std::chrono::milliseconds(0)));
  }
}

// Another user of the trader's machine copies his program's push link name
// (he can read it there), before the trader's push link opens or after it,
// subscribing his pushes or nothing, while his program holds one push place:
// the trader's own push link, as his program opens it (again, when it
// dropped), holds the place and is never closed, the copies are closed as
// links that proved nothing, and his pushes reach his link throughout.
TEST_F(FxSimPushNamesTest, TheTradersOwnPushLinkHoldsItsPlaceWhicheverOrderCopiesOfItsNameCame) {
  enum class Copies {
    SubscribedBeforeHisLink,
    SubscribedBeforeHisLogIn,
    IdleAfterHisLink,
    SubscribedThenHisLinkCameBack
  };
  const struct {
    const char* what;
    Copies copies;
  } cases[] = {
      {"two copies subscribed before his push link opened", Copies::SubscribedBeforeHisLink},
      {"two copies subscribed before he logged in", Copies::SubscribedBeforeHisLogIn},
      {"two copies opened after his push link, subscribing nothing", Copies::IdleAfterHisLink},
      {"two copies subscribed after his push link, which then dropped and came back",
       Copies::SubscribedThenHisLinkCameBack},
  };
  constexpr int kUnprovedMs = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start(20, kUnprovedMs, 1);
    std::vector<Client*> copies;
    const auto copy = [&](bool subscribe) {
      copies.push_back(&Connect(kTraderPush));
      if (subscribe) {
        EXPECT_EQ(Subscribe(*copies.back(), kTraderPush, fxsim::kIssueSystemMessage, kTrader).returnCode, 0);
      }
    };
    if (c.copies == Copies::SubscribedBeforeHisLogIn)
      for (int i = 0; i < 2; ++i) copy(true);
    Client& trade = Connect(kTraderLink);
    ASSERT_TRUE(OpenTokenSession(trade, kTrader, "123456"));
    if (c.copies == Copies::SubscribedBeforeHisLink)
      for (int i = 0; i < 2; ++i) copy(true);
    Client* own = &Connect(kTraderPush);
    EXPECT_EQ(Subscribe(*own, kTraderPush, fxsim::kIssueSystemMessage, kTrader).returnCode, 0);
    if (c.copies == Copies::IdleAfterHisLink || c.copies == Copies::SubscribedThenHisLinkCameBack)
      for (int i = 0; i < 2; ++i) copy(c.copies == Copies::SubscribedThenHisLinkCameBack);
    if (c.copies == Copies::SubscribedThenHisLinkCameBack) {
      links.erase(std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.get() == own; }));
      own = &Connect(kTraderPush);
      EXPECT_EQ(Subscribe(*own, kTraderPush, fxsim::kIssueSystemMessage, kTrader).returnCode, 0);
    }

    for (Client* link : copies)
      EXPECT_TRUE(link->recorder->WaitClosed(std::chrono::milliseconds(4 * kUnprovedMs)));
    EXPECT_FALSE(own->recorder->WaitClosed(std::chrono::milliseconds(0)));
    EXPECT_GE(sim->PushSystemMessage(2, "只给本人", "1", kTrader), 1);
    ASSERT_TRUE(fxdesk::testing::eventually([&] { return PushesTo(*own, fxsim::kIssueSystemMessage) == 1; }));
    links.clear();
    sim.reset();
  }
}

}  // namespace
