// What fxsim answers without any proof, against strangers who ask much of
// it: quote snapshots and quote subscriptions. A request asks at most
// RequestRowsAtMost rows on any link; the snapshots of links whose client
// program proved nothing are answered within their rows a second per link,
// per address and in all, whatever they ask; the trader's own programs are
// answered every time meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/answers/AnswerSupport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/SourceLink.h"
#include "tests/support/DemoScenario.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/requests/uRequestCheck.h"

namespace {

using namespace simtest;
using fxsim::FxSim;
using Clock = std::chrono::steady_clock;

const std::string kTrader = "80001234";
const std::string kTraderLink = kTrader + "_T_AABBCCDDEEFF_7";
const std::string kTraderPush = kTrader + "_H_AABBCCDDEEFF_7";
constexpr char kTooOften[] = "行情快照请求过于频繁，请稍后再试";

// `rows` codes of the demo's market, repeated as needed.
std::vector<std::string> Codes(std::size_t rows) {
  static const char* const kKnown[] = {"SR701", "SR705", "SR709", "CF701", "CF705", "TA701"};
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < rows; ++i) codes.emplace_back(kKnown[i % std::size(kKnown)]);
  return codes;
}
// The quote records of an answer.
std::size_t QuoteRows(const std::string& body) {
  std::size_t rows = 0;
  TBizPacketReader reader;
  TBizUnpacker& u = reader.Open(body);
  for (u.First(); !u.IsEOF(); u.Next()) {
    fxdesk::TQuoteRecord q{};
    rows += fxdesk::TakeQuoteRecord(u, q);
  }
  return rows;
}
std::string SnapshotBody(std::size_t rows) {
  return ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::QueryQuoteSnapshot), Codes(rows));
}
std::string QuoteKeysBody(std::size_t rows, std::size_t from = 0) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < rows; ++i) keys.push_back("k" + std::to_string(from + i));
  return SubscribeBody(fxdesk::TBuilderId::SubscribeQuotes, keys);
}
const auto kQuoteIssue = [](r4sdk::IESBMessage& m) {
  m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueQuote);
};

class FxSimUnprovedRowsTest : public ::testing::Test {
 protected:
  static constexpr int kRowsAtMost = 40;
  static constexpr int kPerLink = 30;
  static constexpr int kPerAddress = 45;
  static constexpr int kInAll = 80;

  void SetUp() override {
    fxsim::Scenario scenario = fxtest::DemoScenario();
    scenario.guessDelayMs = 20;
    scenario.newLinksPerSecond = 0;
    scenario.requestRowsAtMost = kRowsAtMost;
    scenario.unprovedRowsPerSecond = kPerLink;
    scenario.unprovedRowsPerAddress = kPerAddress;
    scenario.unprovedRowsInAll = kInAll;
    sim = std::make_unique<FxSim>(scenario);
    ASSERT_EQ(sim->Start(), 0) << sim->LastError();
    // The trader's program from his machine: its trade link logged in, its
    // push link.
    trade.recorder->heartbeatLoginName = kTraderLink;
    ASSERT_EQ(trade.Connect(sim->TradePort(), kTraderLink), 0);
    ASSERT_TRUE(OpenTokenSession(trade, kTrader, "123456"));
    push.recorder->heartbeatLoginName = kTraderPush;
    ASSERT_EQ(push.Connect(sim->PushPort(), kTraderPush), 0);
  }

  // A stranger's link that proves nothing, from the address given.
  SourceLink& Stranger(const std::string& from, bool pushPort) {
    strangers.push_back(std::make_unique<SourceLink>());
    const std::string name = (pushPort ? "EVIL_H_" : "EVIL_T_") + std::to_string(strangers.size());
    EXPECT_TRUE(strangers.back()->Open(pushPort ? sim->PushPort() : sim->TradePort(), name, from));
    return *strangers.back();
  }

  std::unique_ptr<FxSim> sim;
  Client trade;
  Client push;
  std::vector<std::unique_ptr<SourceLink>> strangers;
};

// One request asks at most RequestRowsAtMost rows, a push link holds at most
// that many quote keys: on a stranger's link and on the trader's own alike,
// refused with the figure; within it, the trader's links are answered.
TEST_F(FxSimUnprovedRowsTest, NoSnapshotOrSubscriptionAsksMoreThanItsRowsOnAnyLink) {
  SourceLink& strangerTrade = Stranger("127.0.5.1", false);
  SourceLink& strangerPush = Stranger("127.0.5.2", true);
  const std::string most = "一次最多查询或订阅" + std::to_string(kRowsAtMost) + "个合约";
  const std::string full = "订阅的合约已达" + std::to_string(kRowsAtMost) + "个，请先取消订阅";
  const std::string unread = "请求过长，请登录后再试";
  const auto call = [&](const std::string& link, std::int32_t no, const std::string& body) -> Received {
    std::optional<Received> answer;
    const int tag = no == fxsim::kFnSubscribe ? r4sdk::TAG_SUBSCRIBE_KEYS : r4sdk::TAG_BODY;
    const auto extra = no == fxsim::kFnSubscribe ? std::function<void(r4sdk::IESBMessage&)>(kQuoteIssue)
                                                 : std::function<void(r4sdk::IESBMessage&)>();
    if (link == "trader's trade link") answer = trade.Call(no, body, tag, extra);
    if (link == "trader's push link") answer = push.Call(no, body, tag, extra);
    if (link == "stranger's trade link") answer = strangerTrade.Call(no, body, tag, extra);
    if (link == "stranger's push link") answer = strangerPush.Call(no, body, tag, extra);
    EXPECT_TRUE(answer) << link << " " << no;
    return answer.value_or(Received{});
  };
  const struct {
    const char* link;
    std::int32_t functionNo;
    std::string body;
    int returnCode;
    std::string text;
  } cases[] = {
      {"trader's trade link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(kRowsAtMost + 1), fxsim::kRefused,
       most},
      {"trader's push link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(kRowsAtMost + 1), fxsim::kRefused,
       most},
      // A body longer than any a link that proved nothing may have answered
      // is refused before it is decoded; the trader's is read and refused by
      // its rows.
      {"stranger's trade link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(5000), fxsim::kRefused, unread},
      {"stranger's push link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(5000), fxsim::kRefused, unread},
      {"trader's trade link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(5000), fxsim::kRefused, most},
      {"trader's push link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(5000), fxsim::kRefused, most},
      {"stranger's push link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(kRowsAtMost + 1),
       fxsim::kRefused, most},
      {"trader's trade link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(kRowsAtMost), 0, ""},
      {"trader's push link", fxdesk::FN_QUERY_QUOTE_SNAPSHOT, SnapshotBody(kRowsAtMost), 0, ""},
      {"trader's push link", fxsim::kFnSubscribe, QuoteKeysBody(kRowsAtMost + 1), fxsim::kRefused, most},
      {"stranger's push link", fxsim::kFnSubscribe, QuoteKeysBody(kRowsAtMost + 1), fxsim::kRefused, most},
      {"trader's push link", fxsim::kFnSubscribe, QuoteKeysBody(kRowsAtMost - 1), 0, ""},
      {"trader's push link", fxsim::kFnSubscribe, QuoteKeysBody(2, kRowsAtMost), fxsim::kRefused, full},
      {"stranger's push link", fxsim::kFnSubscribe, QuoteKeysBody(kRowsAtMost), 0, ""},
      {"stranger's push link", fxsim::kFnSubscribe, QuoteKeysBody(1, kRowsAtMost), fxsim::kRefused, full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " " + std::to_string(c.functionNo));
    const Received answer = call(c.link, c.functionNo, c.body);
    EXPECT_EQ(answer.returnCode, c.returnCode) << answer.errorInfo;
    EXPECT_EQ(answer.errorInfo, c.text);
  }
  // What was refused unread is kept without its rows and with no more of its
  // body than a long-running simulator keeps.
  std::size_t unreadKept = 0;
  for (const auto& r : sim->Requests(fxdesk::FN_QUERY_QUOTE_SNAPSHOT)) {
    if (r.session.source.rfind("127.0.5.", 0) != 0 || r.body.size() < fxsim::kLoggedBodyLimit) continue;
    ++unreadKept;
    EXPECT_EQ(r.body.size(), fxsim::kLoggedBodyLimit);
    EXPECT_EQ(r.RowCount(), 0u);
  }
  EXPECT_EQ(unreadKept, 2u);
  // A refused subscription kept nothing: the trader's link holds its keys.
  const auto held = sim->Sessions(fxsim::Link::Push);
  for (const auto& s : held)
    EXPECT_LE(sim->Subscriptions(s.id, fxsim::kIssueQuote).size(), static_cast<std::size_t>(kRowsAtMost));
}

// Strangers' links that proved nothing, two from one address and one each
// from three more, ask snapshots back to back on both ports: each is answered
// no more rows than its own allowance, those of the shared address no more
// than the address's, all of them no more than the allowance of all, over the
// time they asked, and the others are refused, saying why. Meanwhile every
// snapshot of the trader's program, on its push link and on its trade link,
// is answered.
TEST_F(FxSimUnprovedRowsTest, StrangersSnapshotsAreAnsweredWithinTheirAllowancesAndTheTradersEveryTime) {
  constexpr std::size_t kAsked = 10;
  struct Asking {
    SourceLink* link;
    std::string address;
    std::size_t rows = 0;
  };
  std::vector<Asking> asking = {{&Stranger("127.0.5.1", false), "127.0.5.1"},
                                {&Stranger("127.0.5.1", true), "127.0.5.1"},
                                {&Stranger("127.0.5.2", true), "127.0.5.2"},
                                {&Stranger("127.0.5.3", false), "127.0.5.3"},
                                {&Stranger("127.0.5.4", true), "127.0.5.4"}};
  const std::string body = SnapshotBody(kAsked);
  const std::string traders = SnapshotBody(kRowsAtMost);
  const auto started = Clock::now();
  int traderAsked = 0;
  int traderAnswered = 0;
  while (Clock::now() - started < std::chrono::milliseconds(1500)) {
    for (Asking& a : asking) {
      const auto answer = a.link->Call(fxdesk::FN_QUERY_QUOTE_SNAPSHOT, body);
      ASSERT_TRUE(answer);
      if (answer->returnCode == 0) {
        a.rows += kAsked;
      } else {
        EXPECT_EQ(answer->returnCode, fxsim::kRefused);
        EXPECT_EQ(answer->errorInfo, kTooOften);
      }
    }
    for (Client* own : {&push, &trade}) {
      ++traderAsked;
      const auto answer = own->Call(fxdesk::FN_QUERY_QUOTE_SNAPSHOT, traders);
      traderAnswered += answer && answer->returnCode == 0 && QuoteRows(answer->body) == kRowsAtMost;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const auto bound = [&](int perSecond) { return perSecond * (1 + seconds); };
  std::map<std::string, std::size_t> perAddress;
  std::size_t inAll = 0;
  for (const Asking& a : asking) {
    EXPECT_LE(static_cast<double>(a.rows), bound(kPerLink)) << a.address;
    perAddress[a.address] += a.rows;
    inAll += a.rows;
  }
  EXPECT_LE(static_cast<double>(perAddress["127.0.5.1"]), bound(kPerAddress));
  EXPECT_LE(static_cast<double>(inAll), bound(kInAll));
  EXPECT_GE(inAll, kAsked) << "a stranger's first snapshot is answered";
  EXPECT_EQ(traderAnswered, traderAsked);
}

}  // namespace
