// The simulated broker in-process: requests round-trip through scripted
// handlers, answers of every kind, the request checks, subscriptions and
// pushes, the heart-beat, snapshots and reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/Eventually.h"
#include "tests/support/LoopbackFlood.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/requests/uRequestCheck.h"

namespace {

using namespace simtest;
using fxsim::FxSim;
using fxsim::Link;
using fxsim::SimAnswer;
using fxsim::SimRequest;

constexpr std::int32_t kScripted = 990001;  // a number the catalogue does not know

// Options with the built-in catalogue answers switched off, so a function number is answered only
// by the handler a test installs. The body check against the catalogue, the subscriptions and the
// heart-beat still work with these options.
fxsim::FxSimOptions NoCatalogue() {
  fxsim::FxSimOptions o;
  o.catalogueAnswers = false;
  return o;
}

// Rows of the raw field futu_hq_raw in a pushed or answered body, as records.
std::vector<fxdesk::TQuoteRecord> QuoteRows(const std::string& body) {
  // The reader is a local that outlives the loop, because the unpacker is only a reference
  // obtained from it.
  std::vector<fxdesk::TQuoteRecord> out;
  TBizPacketReader reader;
  TBizUnpacker& u = reader.Open(body);
  for (u.First(); !u.IsEOF(); u.Next()) {
    fxdesk::TQuoteRecord q{};
    // A row that does not yield a record is skipped, so the result can be shorter than the packet.
    // Tests that compare the number of rows or the codes notice the gap.
    if (fxdesk::TakeQuoteRecord(u, q)) out.push_back(q);
  }
  return out;
}

// Returns a set so that tests can compare codes without relying on row order; two rows of one code
// count once.
std::set<std::string> QuoteCodes(const std::string& body) {
  std::set<std::string> codes;
  for (const auto& q : QuoteRows(body)) codes.insert(fxdesk::QuoteText(q.ContractCode));
  return codes;
}

// Every test gets its own running simulator and two clients that are not connected yet. A test
// connects only the links it needs, which also lets it check that an unused link stays quiet.
class FxSimTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs against a simulator that
  // has no ports.
  void SetUp() override { ASSERT_EQ(sim.Start(), 0) << sim.LastError(); }

  // An ASSERT inside a helper only leaves the helper: the failure is recorded, but the calling
  // test goes on.
  void ConnectTrade() { ASSERT_EQ(trade.Connect(sim.TradePort(), "80001234_T_AABBCCDDEEFF_7"), 0); }
  void ConnectPush() {
    // Set before connecting, so that even a beat arriving right after the log-in is answered with
    // this name. The heart-beat test reads it back from loginNameItem.
    push.recorder->heartbeatLoginName = "80001234_H_AABBCCDDEEFF_7";
    ASSERT_EQ(push.Connect(sim.PushPort(), "80001234_H_AABBCCDDEEFF_7"), 0);
    // The client can finish connecting before the simulator lists the session. Tests call
    // Sessions(Link::Push).front() after this helper, which needs a list that is not empty.
    ASSERT_TRUE(sim.WaitForSessions(Link::Push, 1, kWait));
  }

  // Posts a subscription without waiting for its acknowledgement. The result is that of Post,
  // positive on success. A caller that pushes next has to wait with WaitForSubscription first, or
  // the push may run before the key is registered.
  int Subscribe(int issue, fxdesk::TBuilderId builder, const std::vector<std::string>& keys) {
    return push.Post(fxsim::kFnSubscribe, SubscribeBody(builder, keys), r4sdk::TAG_SUBSCRIBE_KEYS,
                     [&](r4sdk::IESBMessage& m) {
                       m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString("80001234_H_AABBCCDDEEFF_7");
                       m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
                     });
  }

  // Declared before the clients, so it is destroyed after them: members go in reverse order, and
  // both clients are gone while the simulator still exists.
  FxSim sim{fxsim::Scenario::BuiltinDefault(), NoCatalogue()};
  Client trade;
  Client push;
};

TEST_F(FxSimTest, ScriptedHandlerSeesDecodedRequestAndItsAnswerRoundTrips) {
  ConnectTrade();
  sim.SetHandler(kScripted, [](const SimRequest& r, SimAnswer& a) {
    fxsim::SimTable t(
        {{"echo", kBizTypeString, 32, 0}, {"rows", kBizTypeInt, 20, 0}, {"link", kBizTypeInt, 20, 0}});
    // Sends back what the handler saw, as one row: the text, the number of request rows and the
    // link coded as 1 for trade. One row sent on the trade link therefore gives rows "1" and link
    // "1" below.
    t.AddRow({r.ValueOr("text"), static_cast<int>(r.RowCount()), r.session.link == Link::Trade ? 1 : 2});
    a.Ok(t.Pack(TBizFormat::Biz2));
  });
  fxsim::SimTable request({{"text", kBizTypeString, 32, 0}});
  request.AddRow({"白糖"});
  auto answer = trade.Call(kScripted, request.Pack(TBizFormat::Biz2));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->packetType, r4sdk::PACKET_ANSWER);
  EXPECT_EQ(answer->functionNo, kScripted);
  EXPECT_EQ(answer->returnCode, 0);
  // The request decoder reads the answer too, since both are packed tables. It hands values back
  // as text, which is why the integer columns are compared with "1".
  auto decoded = fxdesk::DecodeRequestBody(answer->body);
  EXPECT_EQ(decoded.Value("echo"), "白糖");
  EXPECT_EQ(decoded.Value("rows"), "1");
  EXPECT_EQ(decoded.Value("link"), "1");

  auto seen = sim.WaitForRequest(kScripted, kWait);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->session.loginName, "80001234_T_AABBCCDDEEFF_7");
  EXPECT_EQ(seen->Value("text"), "白糖");
}

TEST_F(FxSimTest, FailureAndNotForwardedAnswers) {
  ConnectTrade();
  struct Case {
    std::function<void(SimAnswer&)> script;
    int returnCode;
    std::string errorInfo;
  };
  // The four ways an answer can carry a failure: a refusal with its text gives -1, a request not
  // forwarded gives 1 without text, a code set by hand passes through unchanged, and an exception
  // from the handler becomes -1 with the function number and the exception's text.
  const std::vector<Case> cases = {
      {[](SimAnswer& a) { a.Fail("资金账号不存在"); }, -1, "资金账号不存在"},
      {[](SimAnswer& a) { a.NotForwarded(); }, 1, ""},
      {[](SimAnswer& a) { a.returnCode = 7; }, 7, ""},
      {[](SimAnswer&) { throw std::runtime_error("boom"); }, -1, "answer to 990001 failed: boom"},
  };
  for (const auto& c : cases) {
    // Replaces the handler of the previous round. The captured c refers to an element of cases,
    // which outlives the calls, and Call has its answer before the next round swaps the script.
    sim.SetHandler(kScripted, [&](const SimRequest&, SimAnswer& a) { c.script(a); });
    auto answer = trade.Call(kScripted, {});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, c.returnCode);
    EXPECT_EQ(answer->errorInfo, c.errorInfo);
  }
}

TEST_F(FxSimTest, DroppedAnswerLetsTheCallersWaitRunOut) {
  ConnectTrade();
  sim.SetHandler(kScripted, [](const SimRequest&, SimAnswer& a) { a.Drop(); });
  auto m = r4sdk::NewESBMessage(0);
  m->Prepare(r4sdk::PACKET_REQUEST, kScripted);
  auto b = m->GetBuffer();
  // Sent on the connection itself instead of through Call, because the test needs the handle to
  // wait on with a time limit of its own.
  const int handle = trade.connection->Send(b.data(), b.size(), r4sdk::kSendReceive);
  ASSERT_GT(handle, 0);
  // Makes sure the request was handled before the wait below begins; otherwise a timeout could
  // just mean that the request was still on its way.
  ASSERT_TRUE(sim.WaitForRequest(kScripted, kWait));
  std::string out;
  EXPECT_EQ(trade.connection->Receive(handle, out, 50), r4sdk::kErrTimeout);
}

// Whoever sees a request kept may act on what its handler did (confirm the
// cancel it marked, fill the order it booked): while the handler is still at
// work the request is not kept yet, and once it is, the handler's effect is
// there. Its answer comes after.
TEST_F(FxSimTest, ARequestIsKeptOnlyOnceItsHandlerHasDoneItsWork) {
  ConnectTrade();
  // Shared by the handler and the test thread, with the flags guarded by m. The handler sets
  // entered, waits for the test to set open, and sets done as its last piece of work before
  // answering.
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;
    bool done = false;
  };
  // Held by shared pointer because the handler stays installed in the simulator. If an ASSERT ends
  // the test early, the handler can still be waiting on the gate after the test's locals are gone.
  auto gate = std::make_shared<Gate>();
  sim.SetHandler(kScripted, [gate](const SimRequest&, SimAnswer& a) {
    std::unique_lock lock(gate->m);
    gate->entered = true;
    gate->cv.notify_all();
    // Bounded by kWait, so a test that fails before opening the gate does not leave the handler
    // blocked for good.
    gate->cv.wait_for(lock, kWait, [&] { return gate->open; });
    gate->done = true;
    a.Ok({});
  });
  auto openGate = [gate] {
    std::lock_guard lock(gate->m);
    gate->open = true;
    gate->cv.notify_all();
  };
  // Post and not Call: Call would wait for an answer that cannot come while the gate is shut.
  ASSERT_GT(trade.Post(kScripted, {}), 0);
  {
    std::unique_lock lock(gate->m);
    // Once entered is set, the handler is known to be inside its work and, with open still false,
    // to stay there. That makes the two negative checks below independent of timing.
    ASSERT_TRUE(gate->cv.wait_for(lock, kWait, [&] { return gate->entered; }));
  }
  EXPECT_TRUE(sim.Requests(kScripted).empty()) << "kept while its handler is at work";
  // A limit of zero only looks at what is kept now; it does not give the handler time to finish.
  EXPECT_FALSE(sim.WaitForRequest(kScripted, std::chrono::milliseconds(0)));

  openGate();
  ASSERT_TRUE(sim.WaitForRequest(kScripted, kWait));
  {
    std::lock_guard lock(gate->m);
    // The point of the test: the wait above has returned, so the handler's last effect must
    // already be visible. Were the request kept on arrival, done could still be false here.
    EXPECT_TRUE(gate->done);
  }
  ASSERT_TRUE(trade.recorder->WaitFor([](const Received& m) { return m.functionNo == kScripted; }));
  // Still a single entry after the answer went out, so a request is not kept a second time when it
  // is answered.
  EXPECT_EQ(sim.Requests(kScripted).size(), 1u);
}

TEST_F(FxSimTest, NumbersWithoutHandlerAnswerMinusOneWithTheNumber) {
  ConnectTrade();
  auto answer = trade.Call(123456, {});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, -1);
  EXPECT_EQ(answer->errorInfo, "unknown function number 123456");
  // A number of the catalogue that nobody answers yet says so.
  answer =
      trade.Call(fxdesk::FN_QUERY_FUND, ValidBody(*fxdesk::RequestLayoutsOf(fxdesk::FN_QUERY_FUND).front()));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, -1);
  // Both cases return -1, so only the text separates a number the catalogue lacks from one it
  // knows but nobody answers. 634101 is the value of FN_QUERY_FUND.
  EXPECT_EQ(answer->errorInfo, "no answer for function number 634101");
  // A removed handler makes the number unknown again.
  sim.SetHandler(kScripted, [](const SimRequest&, SimAnswer&) {});
  sim.RemoveHandler(kScripted);
  EXPECT_EQ(trade.Call(kScripted, {})->returnCode, -1);
}

TEST_F(FxSimTest, BodyFailingTheCatalogueCheckIsRefusedBeforeTheHandler) {
  ConnectTrade();
  // Written by the handler and read only after Call has returned, so a handler that did run would
  // have set it before the check.
  bool called = false;
  sim.SetHandler(fxdesk::FN_QUERY_FUND, [&](const SimRequest&, SimAnswer&) { called = true; });
  const auto& layout = *fxdesk::RequestLayoutsOf(fxdesk::FN_QUERY_FUND).front();
  // The same body without its last field.
  fxsim::SimTable t;
  // Stops one short of the end: with three fields it adds those at 0 and 1. Writing the bound as i
  // + 1 < size also keeps an empty layout from wrapping the unsigned size to a huge number.
  for (std::size_t i = 0; i + 1 < layout.Fields.size(); ++i)
    t.AddColumn({std::string(layout.Fields[i].Name), layout.Fields[i].Type, layout.Fields[i].Width,
                 layout.Fields[i].Scale});
  t.AddRow({});
  auto answer = trade.Call(fxdesk::FN_QUERY_FUND, t.Pack(layout.Format));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, -1);
  // Matched in parts, since the text goes on with details of the check; the name of the field left
  // out must be among them.
  EXPECT_NE(answer->errorInfo.find("request 634101 refused: "), std::string::npos) << answer->errorInfo;
  EXPECT_NE(answer->errorInfo.find("missing field " + std::string(layout.Fields.back().Name)),
            std::string::npos)
      << answer->errorInfo;
  EXPECT_FALSE(called);

  // A body in the wrong format is refused as well.
  answer = trade.Call(fxdesk::FN_QUERY_FUND, "garbage");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, -1);
  EXPECT_FALSE(called);
}

TEST_F(FxSimTest, EveryCatalogueBodyPassesTheCheckAndReachesItsHandler) {
  ConnectTrade();
  for (const auto& layout : fxdesk::RequestLayouts()) {
    SCOPED_TRACE(std::string(layout.Builder));
    // The simulator handles these two numbers itself, even with the catalogue answers off, so they
    // need no handler here.
    if (layout.FunctionNo == fxsim::kFnSubscribe || layout.FunctionNo == fxsim::kFnCancelSubscription)
      continue;
    // Installed anew for each layout, because one function number can have several layouts and the
    // numbers differ between rounds.
    sim.SetHandler(layout.FunctionNo, [](const SimRequest& r, SimAnswer& a) {
      a.Ok(fxsim::PackReturn(TBizFormat::Biz1, static_cast<int>(r.RowCount()), "ok"));
    });
    auto answer = trade.Call(layout.FunctionNo, ValidBody(layout));
    ASSERT_TRUE(answer);
    // Code 0 covers both halves of the test: a body refused by the check and a number without a
    // handler would each answer -1.
    EXPECT_EQ(answer->returnCode, 0) << answer->errorInfo;
  }
}

TEST_F(FxSimTest, QuotesGoOnlyToSubscribedCodesAndStopAfterCancel) {
  ConnectPush();
  ASSERT_GT(Subscribe(fxsim::kIssueQuote, fxdesk::TBuilderId::SubscribeQuotes, {"cu2601", "m2605"}), 0);
  // Waits for the second key; the check that follows then requires both keys, in the order in
  // which they were given.
  ASSERT_TRUE(sim.WaitForSubscription(fxsim::kIssueQuote, "m2605", kWait));
  const auto sessionId = sim.Sessions(Link::Push).front().id;
  EXPECT_EQ(sim.Subscriptions(sessionId, fxsim::kIssueQuote), (std::vector<std::string>{"cu2601", "m2605"}));

  std::vector<fxdesk::TQuoteRecord> all;
  {
    // The records are copied under the state mutex, and the scope ends before the pushes, so none
    // of them runs while the test holds the lock.
    std::lock_guard lock(sim.StateMutex());
    all = sim.Quotes().Quotes();
  }
  ASSERT_EQ(all.size(), 8u);
  // All eight quotes are offered and two are sent: the simulator filters by the session's keys, so
  // the other six codes never leave it.
  EXPECT_EQ(sim.PushQuotes(all), 2);
  auto pushed = push.recorder->WaitFor([](const Received& r) { return r.functionNo == fxsim::kFnPushData; });
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->issueType, fxsim::kIssueQuote);
  EXPECT_EQ(QuoteCodes(pushed->body), (std::set<std::string>{"cu2601", "m2605"}));
  // The record arrives byte for byte.
  auto cu = sim.Quotes().Quote("cu2601");
  ASSERT_TRUE(cu);
  bool same = false;
  // Compares the whole record as raw bytes instead of field by field, so a change in any field or
  // in the layout shows. The result is gathered over all rows because the order of rows is not
  // assumed.
  for (const auto& row : QuoteRows(pushed->body)) same |= std::memcmp(&row, &*cu, sizeof row) == 0;
  EXPECT_TRUE(same);
  // The subscription's acknowledgement came back with return code 0.
  EXPECT_TRUE(push.recorder->WaitFor(
      [](const Received& r) { return r.functionNo == fxsim::kFnSubscribe && r.returnCode == 0; }));

  // Cancel, then a system message as a marker: no quote may arrive before it.
  fxsim::SimTable cancel({{"issue_type", kBizTypeInt, 20, 0}, {"cancel_type", kBizTypeInt, 20, 0}});
  cancel.AddRow({fxsim::kIssueQuote, 2});
  // The issue type travels twice, in the body and as an item of the message. After this cancel the
  // session has no quote keys left.
  ASSERT_GT(
      push.Post(fxsim::kFnCancelSubscription, cancel.Pack(TBizFormat::Biz2), r4sdk::TAG_SUBSCRIBE_KEYS,
                [](r4sdk::IESBMessage& m) { m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueQuote); }),
      0);
  ASSERT_TRUE(sim.WaitForRequest(fxsim::kFnCancelSubscription, kWait));
  EXPECT_TRUE(sim.Subscriptions(sessionId, fxsim::kIssueQuote).empty());
  // Taken after the cancel has been handled, so messages from this index on are those the cancel
  // must already govern. The quotes pushed earlier were awaited above and lie before it.
  const std::size_t before = push.recorder->Count();
  EXPECT_EQ(sim.PushQuotes(all), 0);
  // A step of the generator respects the cancel as well: the prices move on, but nobody is left to
  // receive them.
  EXPECT_EQ(sim.PushQuoteStep(), 0);
  ASSERT_GT(Subscribe(fxsim::kIssueSystemMessage, fxdesk::TBuilderId::SubscribeSystemMessages, {"0"}), 0);
  // System message keys have the form branch/account, so branch 1 with account 0 is registered as
  // "1/0".
  ASSERT_TRUE(sim.WaitForSubscription(fxsim::kIssueSystemMessage, "1/0", kWait));
  EXPECT_EQ(sim.PushSystemMessage(1, "marker", "1", "0"), 1);
  ASSERT_TRUE(push.recorder->WaitFor(
      [](const Received& r) { return r.issueType == fxsim::kIssueSystemMessage; }, before));
  // The marker was pushed after both quote attempts on the same link, so a quote that slipped
  // through would be in this list by now. Without the marker, an empty list could just mean that
  // the quote had not arrived yet.
  const auto messages = push.recorder->Messages();
  for (std::size_t i = before; i < messages.size(); ++i) {
    const Received& r = messages[i];
    if (r.functionNo == fxsim::kFnPushData) {
      EXPECT_NE(r.issueType, fxsim::kIssueQuote) << "after the cancel";
    }
  }
}

TEST_F(FxSimTest, QuoteStepPushesEverySubscribedQuoteAndCombination) {
  ConnectPush();
  ASSERT_GT(Subscribe(fxsim::kIssueQuote, fxdesk::TBuilderId::SubscribeQuotes, {"IF2601"}), 0);
  ASSERT_GT(Subscribe(fxsim::kIssueCombinationQuote, fxdesk::TBuilderId::SubscribeArbitrageQuotes,
                      {"SP cu2601&cu2602"}),
            0);
  // Waiting for the second subscription is enough: both went over the same link, and this one was
  // sent last.
  ASSERT_TRUE(sim.WaitForSubscription(fxsim::kIssueCombinationQuote, "SP cu2601&cu2602", kWait));
  // One plain quote and one combination make two. The step serves both issue types in a single
  // call.
  EXPECT_EQ(sim.PushQuoteStep(), 2);
  auto arbit =
      push.recorder->WaitFor([](const Received& r) { return r.issueType == fxsim::kIssueCombinationQuote; });
  ASSERT_TRUE(arbit);
  TBizPacketReader reader;
  TBizUnpacker& u = reader.Open(arbit->body);
  fxdesk::TArbitQuoteRecord a{};
  // Read without First(), since Open leaves the unpacker on the first row; IdentityText and
  // FieldOf rely on the same thing.
  ASSERT_TRUE(fxdesk::TakeArbitQuoteRecord(u, a));
  EXPECT_EQ(fxdesk::QuoteText(a.ArbitCode), "SP cu2601&cu2602");
  EXPECT_EQ(fxdesk::QuoteText(a.FirstLeg), "cu2601");
  EXPECT_EQ(fxdesk::QuoteText(a.ExchType), "F3");
}

TEST_F(FxSimTest, SystemMessagesReachOnlyTheSubscribedAddress) {
  ConnectPush();
  // The three subscriptions of an account: itself, its branch, everyone.
  auto subscribe = [&](int branch, const std::string& account) {
    fxsim::SimTable t({{"issue_type", kBizTypeInt, 20, 0},
                       {"branch_no", kBizTypeInt, 20, 0},
                       {"fund_account", kBizTypeString, 64, 0}});
    // 19 is the system message issue type; the wait below finds these subscriptions under
    // kIssueSystemMessage.
    t.AddRow({19, branch, account});
    return push.Post(fxsim::kFnSubscribe, t.Pack(TBizFormat::Biz2), r4sdk::TAG_SUBSCRIBE_KEYS,
                     [](r4sdk::IESBMessage& m) { m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(19); });
  };
  subscribe(1, "80001234");
  subscribe(1, "0");
  subscribe(0, "0");
  // The last of the three to be sent, so the earlier two are registered as well when it is.
  ASSERT_TRUE(sim.WaitForSubscription(fxsim::kIssueSystemMessage, "0/0", kWait));
  struct Case {
    std::string branch, account;
    int reached;
  };
  // Addresses match exactly, and 0 is no wildcard when sending: a message to 1/80009999 reaches
  // nobody, although the client also holds 1/0. The address 2/0 fails on the branch.
  const std::vector<Case> cases = {
      {"1", "80001234", 1}, {"1", "0", 1}, {"0", "0", 1}, {"1", "80009999", 0}, {"2", "0", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(sim.PushSystemMessage(2, "abc", c.branch, c.account), c.reached)
        << c.branch << "/" << c.account;
  auto msg =
      push.recorder->WaitFor([](const Received& r) { return r.issueType == fxsim::kIssueSystemMessage; });
  ASSERT_TRUE(msg);
  auto decoded = fxdesk::DecodeRequestBody(msg->body);
  // Level and content are the same in all the cases, so it does not matter which of the delivered
  // messages is found first.
  EXPECT_EQ(decoded.Value("msglevel"), "2");
  EXPECT_EQ(decoded.Value("content"), "abc");
}

TEST_F(FxSimTest, HeartbeatRequestArrivesOnThePushLinkAndItsAnswerIsRecorded) {
  ConnectPush();
  ConnectTrade();
  // The trade session must exist before the beat goes out; otherwise its silence at the end would
  // prove nothing.
  ASSERT_TRUE(sim.WaitForSessions(Link::Trade, 1, kWait));
  // Two sessions are connected but only one is counted, because beats go to the push link alone.
  EXPECT_EQ(sim.SendHeartbeat(), 1);
  auto beat =
      push.recorder->WaitFor([](const Received& r) { return r.functionNo == fxsim::kFnPushHeartbeat; });
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->packetType, r4sdk::PACKET_REQUEST);
  // The beat and its answer share one function number, so the packet type tells them apart. The
  // client's answer is kept in the same log as requests, with type 1, which is PACKET_ANSWER.
  auto answered = sim.WaitForRequestWhere(
      [](const SimRequest& r) { return r.functionNo == fxsim::kFnPushHeartbeat && r.packetType == 1; },
      kWait);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->packetType, r4sdk::PACKET_ANSWER);
  EXPECT_EQ(answered->session.link, Link::Push);
  EXPECT_EQ(answered->loginNameItem, "80001234_H_AABBCCDDEEFF_7");
  // The trade link never sees a heart-beat.
  EXPECT_EQ(trade.recorder->Count(), 0u);
}

TEST(FxSimTimers, HeartbeatIntervalSendsBeatsOnItsOwn) {
  fxsim::FxSimOptions o = NoCatalogue();
  // With an interval set, beats come from the simulator's own timer; the test never calls
  // SendHeartbeat.
  o.heartbeatIntervalMs = 20;
  FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  ASSERT_EQ(sim.Start(), 0);
  Client push;
  ASSERT_EQ(push.Connect(sim.PushPort(), "x_H_y_1"), 0);
  EXPECT_TRUE(
      push.recorder->WaitFor([](const Received& r) { return r.functionNo == fxsim::kFnPushHeartbeat; }));
}

TEST(FxSimTimers, QuoteIntervalPushesSubscribedQuotes) {
  fxsim::FxSimOptions o = NoCatalogue();
  o.quoteIntervalMs = 10;
  FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  ASSERT_EQ(sim.Start(), 0);
  Client push;
  ASSERT_EQ(push.Connect(sim.PushPort(), "x_H_y_1"), 0);
  // No wait for the subscription is needed here: the timer keeps pushing, so the first step after
  // the key is registered delivers the quote. 16 is the quote issue type that the wait below looks
  // for.
  push.Post(fxsim::kFnSubscribe, SubscribeBody(fxdesk::TBuilderId::SubscribeQuotes, {"SR601"}),
            r4sdk::TAG_SUBSCRIBE_KEYS,
            [](r4sdk::IESBMessage& m) { m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(16); });
  auto first = push.recorder->WaitFor([](const Received& r) { return r.issueType == fxsim::kIssueQuote; });
  ASSERT_TRUE(first);
  // The timer steps all the contracts, yet the packet holds just the subscribed one, so the timer
  // uses the same filter as a push by hand.
  EXPECT_EQ(QuoteCodes(first->body), (std::set<std::string>{"SR601"}));
}

TEST(FxSimCatalogue, SnapshotsAnswerTheGeneratorsRecordsForKnownCodes) {
  FxSim sim;  // with the catalogue answers
  ASSERT_EQ(sim.Start(), 0);
  Client push;
  ASSERT_EQ(push.Connect(sim.PushPort(), "x_H_y_1"), 0);
  auto answer = push.Call(fxdesk::FN_QUERY_QUOTE_SNAPSHOT,
                          ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::QueryQuoteSnapshot),
                                    {"cu2601", "nosuch", "SR605"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, 0) << answer->errorInfo;
  auto rows = QuoteRows(answer->body);
  // Three codes asked, two rows answered: an unknown code is left out without failing the request,
  // and the rows keep the order of the request.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(fxdesk::QuoteText(rows[0].ContractCode), "cu2601");
  EXPECT_EQ(fxdesk::QuoteText(rows[1].ContractCode), "SR605");

  answer =
      push.Call(fxdesk::FN_QUERY_ARBITRAGE_SNAPSHOT,
                ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::QueryArbitrageSnapshot), {"nosuch"}));
  ASSERT_TRUE(answer);
  // When none of the codes is known the answer is a refusal with a text, not an empty table.
  EXPECT_EQ(answer->returnCode, fxsim::kRefused);
  EXPECT_EQ(answer->errorInfo, "没有所查组合合约的行情");
}

TEST(FxSimLog, RequestLogLimitKeepsTheLatest) {
  fxsim::FxSimOptions o = NoCatalogue();
  o.requestLogLimit = 2;
  FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  ASSERT_EQ(sim.Start(), 0);
  sim.SetHandler(kScripted, [](const SimRequest&, SimAnswer&) {});
  Client trade;
  ASSERT_EQ(trade.Connect(sim.TradePort(), "a_T_b_1"), 0);
  for (int i = 0; i < 3; ++i) {
    fxsim::SimTable t({{"n", kBizTypeInt, 20, 0}});
    t.AddRow({i});
    // Call waits for each answer before the next request goes out, so the log receives 0, 1 and 2
    // in that order.
    ASSERT_TRUE(trade.Call(kScripted, t.Pack(TBizFormat::Biz2)));
  }
  auto kept = sim.Requests(kScripted);
  // The limit of 2 pushes out the oldest entry: after the third request 0 is gone, and 1 and 2
  // remain, oldest first.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Value("n"), "1");
  EXPECT_EQ(kept[1].Value("n"), "2");
  sim.ClearRequests();
  // The wait looks at kept requests as well as new ones, so it would succeed at once if the log
  // had not been emptied.
  EXPECT_FALSE(sim.WaitForRequest(kScripted, std::chrono::milliseconds(1)));
}

// A session that sends most of a large request and falls silent holds its
// request's memory only briefly (not for the three heart-beats of its
// silence limit), and a large request that the memory cannot take yet waits
// for it instead of being closed.
TEST(FxSimLimits, ASilentLargeRequestGivesItsMemoryUpToOneThatWaits) {
  using namespace r4sdk;
  fxsim::FxSimOptions o = NoCatalogue();
  o.partialFrameBudget = 24u << 20;  // one 16 MiB request at a time
  // The silent request must be given up after 300 ms, long before the deadlines of the waits
  // below.
  o.partialFrameSilenceMs = 300;
  FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  ASSERT_EQ(sim.Start(), 0);
  // Chosen so that the rest of the header and the body make exactly 16 MiB, the figure the length
  // field will carry. Two such requests need 32 MiB and do not fit into the budget of 24.
  constexpr std::size_t kBody = (16u << 20) - wire::kHeaderRest;
  // 12 of its 16 MiB, more than the socket buffers hold, so fxsim has read
  // into the request before the other one comes.
  std::string most(wire::kHeaderSize + (12u << 20), 'p');
  // The length announces the full 16 MiB while the string holds only 12 MiB after its header, so
  // the frame stays about 4 MiB short and the simulator keeps waiting for the rest. Version and
  // kind follow the four bytes of the length.
  wire::putU32(most.data(), static_cast<std::uint32_t>(wire::kHeaderRest + kBody));
  most[4] = static_cast<char>(wire::kFrameVersion);
  most[5] = static_cast<char>(wire::FrameKind::Request);
  auto silent = fxtest::LoggedInSession(sim.TradePort(), 30, "80001234_T_AABBCCDDEEFF_1");
  ASSERT_NE(silent, nullptr);
  ASSERT_TRUE(net::writeAll(*silent, most, net::Clock::now() + std::chrono::seconds(10)).ok());

  // Sent while the first request still occupies its 16 MiB, so it can only go through once that
  // memory is released.
  EXPECT_TRUE(fxtest::SendRequestFrame(sim.TradePort(), kBody)) << "the waiting request was closed";
  // The test never closes this socket itself, so an end seen on it comes from the simulator. It is
  // polled because the closing can reach the client a little later.
  EXPECT_TRUE(fxdesk::testing::eventually([&] { return fxtest::ClosedByPeer({silent->fd()}) == 1; }))
      << "the silent request still holds its memory";
}

TEST_F(FxSimTest, ReportsAndLateAnswersReachTheTradeCallback) {
  ConnectTrade();
  ASSERT_TRUE(sim.WaitForSessions(Link::Trade, 1, kWait));
  const auto id = sim.Sessions(Link::Trade).front().id;
  const std::string body = fxsim::PackReturn(TBizFormat::Biz2, 0, "filled");
  // Sent without any request from the client, as a report would be. It must arrive in the callback
  // with its body unchanged.
  EXPECT_EQ(sim.SendToSession(id, 620011, 0, body), 0);
  auto report = trade.recorder->WaitFor([](const Received& r) { return r.functionNo == 620011; });
  ASSERT_TRUE(report);
  EXPECT_EQ(report->body, body);
  // Only one session exists, so this id belongs to nobody; the send reports that in its return
  // value.
  EXPECT_EQ(sim.SendToSession(id + 1000, 620011, 0, body), r4sdk::kErrNotConnected);
}

TEST_F(FxSimTest, ClosingASessionDropsTheClientsLink) {
  ConnectTrade();
  ASSERT_TRUE(sim.WaitForSessions(Link::Trade, 1, kWait));
  sim.CloseSession(sim.Sessions(Link::Trade).front().id);
  EXPECT_TRUE(trade.recorder->WaitClosed());
}

TEST(FxSimSecurity, CommunicationPasswordIsCheckedOnBothLinks) {
  fxsim::FxSimOptions o = NoCatalogue();
  o.safeLevel = "pwd";
  o.commPwd = "通讯密码1";
  FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  ASSERT_EQ(sim.Start(), 0) << sim.LastError();
  // Each link is tried with the right and the wrong password, which makes four log-ins and two
  // refusals, one per link.
  for (std::uint16_t port : {sim.TradePort(), sim.PushPort()}) {
    Client good;
    EXPECT_EQ(good.Connect(port, "a_T_b_1", "pwd", "通讯密码1"), 0);
    Client bad;
    EXPECT_EQ(bad.Connect(port, "a_T_b_1", "pwd", "wrong"), r4sdk::kErrAuthFailed);
  }
  // Each refused client is on record on its own link, and only those.
  auto refusedOn = [&sim](Link link) {
    // Copied once, so that begin and end belong to the same list even while the simulator adds
    // refusals.
    const auto all = sim.LinkRefusals();
    return std::count_if(all.begin(), all.end(), [link](const fxsim::SimLinkRefusal& r) {
      return r.link == link && r.code == r4sdk::kErrAuthFailed;
    });
  };
  // Polled because the client may learn of its refusal before the simulator has put it on record.
  EXPECT_TRUE(
      fxdesk::testing::eventually([&] { return refusedOn(Link::Trade) == 1 && refusedOn(Link::Push) == 1; }));
  // The count per link looks only at failed authentication; the total also rules out any other
  // entry, such as one for the clients that were let in.
  EXPECT_EQ(sim.LinkRefusals().size(), 2u);
}

TEST(FxSimStart, BusyPortIsReportedWithTheServerThatFailed) {
  FxSim first(fxsim::Scenario::BuiltinDefault(), NoCatalogue());
  ASSERT_EQ(first.Start(), 0);
  fxsim::FxSimOptions o = NoCatalogue();
  // Only the push port collides; the trade port is left at its default, so the error has to name
  // the push server.
  o.pushPort = first.PushPort();
  FxSim second(fxsim::Scenario::BuiltinDefault(), o);
  EXPECT_NE(second.Start(), 0);
  EXPECT_NE(second.LastError().find("push server"), std::string::npos) << second.LastError();
  // A failed start leaves no trade port to connect to, although nothing was wrong with that one.
  EXPECT_EQ(second.TradePort(), 0);
}

}  // namespace

namespace {

// A body of the layout with the given values by field name; the other fields
// as ValidBody fills them.
std::string BodyWith(fxdesk::TBuilderId builder, const std::map<std::string, std::string>& values) {
  const fxdesk::TRequestLayout& layout = fxdesk::RequestLayout(builder);
  fxsim::SimTable t;
  std::vector<TBizValue> row;
  for (const auto& f : layout.Fields) {
    t.AddColumn({std::string(f.Name), f.Type, f.Width, f.Scale});
    // A given value wins over the catalogue's constant, which wins over the filler "1" or 1. A
    // name that the layout lacks is silently ignored, so a misspelt key leaves the real field at
    // its filler.
    if (auto it = values.find(std::string(f.Name)); it != values.end())
      row.emplace_back(it->second);
    else if (f.Fixed != nullptr)
      row.emplace_back(std::string(f.Fixed));
    else if (f.Type == kBizTypeString)
      row.emplace_back(std::string("1"));
    else
      row.emplace_back(1);
  }
  t.AddRow(std::move(row));
  return t.Pack(layout.Format);
}

std::string IdentityText(Client& c) {
  auto answer = c.Call(fxdesk::FN_QUERY_IDENTITY_INFO,
                       BodyWith(fxdesk::TBuilderId::QueryIdentityInfo,
                                {{"fund_account", "80001234"}, {"password", "123456"}}));
  // A missing answer and a refusal both turn into this marker, so callers can compare plain
  // strings without handling errors.
  if (!answer || answer->returnCode != 0) return "<no answer>";
  TBizPacketReader reader;
  // The text is copied into a string while the reader that holds the packet is still alive.
  return std::string(reader.Open(answer->body).FieldByName("remark")->AsText());
}

}  // namespace

TEST(FxSimWorlds, ASimulatorAtTheAddressOfAnEndedOneStartsWithFreshState) {
  // An optional builds its value inside itself, so reset and emplace put the second simulator at
  // the address of the first. State filed under the simulator's address and not cleared would then
  // turn up again.
  std::optional<FxSim> sim;  // the same storage for both simulators
  sim.emplace();
  ASSERT_EQ(sim->Start(), 0) << sim->LastError();
  // Kept only to compare addresses; it is not dereferenced once the first simulator is gone.
  const FxSim* first = &*sim;
  {
    Client c;
    ASSERT_EQ(c.Connect(sim->TradePort(), "80001234_T_AABBCCDDEEFF_1"), 0);
    const std::string defaultText = IdentityText(c);
    auto set = c.Call(fxdesk::FN_SET_IDENTITY_INFO,
                      BodyWith(fxdesk::TBuilderId::SetIdentityInfo,
                               {{"fund_account", "80001234"}, {"password", "123456"}, {"remark", "mine"}}));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->returnCode, 0) << set->errorInfo;
    ASSERT_EQ(IdentityText(c), "mine");
    // Guards the last check: if the default text were already "mine", that check could not tell
    // fresh state from old.
    ASSERT_NE(defaultText, "mine");
  }
  sim->Stop();
  sim.reset();
  sim.emplace();
  // Without the same address the test would not exercise the case it is about.
  ASSERT_EQ(&*sim, first);
  ASSERT_EQ(sim->Start(), 0) << sim->LastError();
  Client c;
  ASSERT_EQ(c.Connect(sim->TradePort(), "80001234_T_AABBCCDDEEFF_1"), 0);
  EXPECT_NE(IdentityText(c), "mine");
}

namespace {

// A catalogue body of the function with the given values (the rest as the
// catalogue's constants or empty).
std::string BodyOf(std::int32_t functionNo, const std::map<std::string, std::string>& values) {
  const auto& layout = *fxdesk::RequestLayoutsOf(functionNo).front();
  fxsim::SimTable t;
  std::vector<TBizValue> row;
  for (const auto& f : layout.Fields) {
    t.AddColumn({std::string(f.Name), f.Type, f.Width, f.Scale});
    const auto v = values.find(std::string(f.Name));
    // Values are given as text whatever the column's type. The test on Fixed is needed because
    // building a std::string from a null pointer is undefined. Unlike BodyWith, fields without a
    // value or a constant stay empty here.
    row.emplace_back(v != values.end() ? v->second : std::string(f.Fixed ? f.Fixed : ""));
  }
  t.AddRow(std::move(row));
  return t.Pack(layout.Format);
}

// Returns the field of the first row as a copy, so the result does not depend on the reader, which
// ends with the call.
std::string FieldOf(const std::string& body, std::string_view name) {
  TBizPacketReader reader;
  return std::string(reader.Open(body).FieldByName(name)->AsString());
}

}  // namespace

TEST(FxSimDemo, TheVipAccountIsOnTheOtherSubsystemAndTheDemoAccountTradesHere) {
  FxSim sim(fxtest::DemoScenario());
  ASSERT_EQ(sim.Start(), 0) << sim.LastError();
  struct Case {
    std::string account;
    int registration;       // 634001: -1 sends the client to its subsystem checks
    std::string subsystem;  // 255503
    std::string status;     // 250503 of that subsystem: "0" the other one, the hand-over
  };
  // The calls follow the client's order: token, registration, subsystem, status. For 80009001 they
  // give -1, "2" and "0"; for 80001234 they give 0, "1" and "1".
  for (const Case& c : {Case{"80009001", -1, "2", "0"}, Case{"80001234", 0, "1", "1"}}) {
    SCOPED_TRACE(c.account);
    // Each account on fxdesk's trade link of its own, as the client names it.
    Client trade;
    ASSERT_EQ(trade.Connect(sim.TradePort(), c.account + "_T_AABBCCDDEEFF_7"), 0);
    // The log-in's database token, with the trade password of both accounts.
    const auto dbToken = IssueDbToken(trade, c.account, "123456");
    ASSERT_TRUE(dbToken);
    auto a = trade.Call(fxdesk::FN_OPEN_TOKEN_SESSION, RegistrationBody(c.account, *dbToken));
    ASSERT_TRUE(a);
    // For the first account -1 is the expected answer and not an error, so the round goes on to
    // the subsystem questions.
    EXPECT_EQ(a->returnCode, c.registration) << a->errorInfo;
    a = trade.Call(fxdesk::FN_QUERY_USER_SUBSYSTEM,
                   BodyOf(fxdesk::FN_QUERY_USER_SUBSYSTEM, {{"fund_account", c.account}}));
    ASSERT_TRUE(a);
    EXPECT_EQ(FieldOf(a->body, "system_no"), c.subsystem);
    // Asks about the very subsystem that the previous answer named, so the two answers are checked
    // as a pair.
    a = trade.Call(fxdesk::FN_QUERY_SUBSYSTEM_STATUS,
                   BodyOf(fxdesk::FN_QUERY_SUBSYSTEM_STATUS, {{"system_no", c.subsystem}}));
    ASSERT_TRUE(a);
    EXPECT_EQ(FieldOf(a->body, "system_status"), c.status);
  }
}
