// Routing of everything the SDK reports to the callback: link errors, pushed
// quotes and system messages, the link heart-beat, acknowledgements, answers
// and reports, connection changes.

#include <gtest/gtest.h>

#include <cstring>

#include "LinkTestSupport.h"
#include "platform/core/Dispatcher.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/FakeMainWindowServices.h"

using namespace fxdesk;
using linktest::CollectingQueue;
using linktest::FakeConnection;
using Fake = fxdesk::testing::FakeMainWindowServices;
using linktest::MakeMessage;

namespace {

// A format 2 body of one dataset: the raw column futu_hq_raw, one row per
// value (nullopt: the row carries no record).
std::string QuoteBody(const std::vector<std::optional<std::string>>& raws) {
  // The packer starts on its first row, so AddRow is called only from the second value on: three
  // values make two AddRow calls and three rows.
  auto p = NewBizPacker(TBizFormat::Biz2);
  p->BeginPack();
  p->AddRawField("futu_hq_raw", 400);
  for (std::size_t i = 0; i < raws.size(); ++i) {
    if (i > 0) p->AddRow();
    // A nullopt still takes up a row of its own, holding a null, so the reader meets a gap between
    // two records and not a shorter list.
    p->FieldByName("futu_hq_raw")
        ->SetValue(raws[i] ? TBizValue::FromBytes(std::string_view(*raws[i])) : TBizValue::Null());
  }
  p->EndPack();
  return std::string(p->GetPack());
}

// Each pair is a level and its text, written as one row. The fields must be declared before the
// first value is set, and EndPack must come before the bytes are copied out.
std::string SystemMessageBody(const std::vector<std::pair<int, std::string>>& rows) {
  auto p = NewBizPacker(TBizFormat::Biz2);
  p->BeginPack();
  p->AddIntField("msglevel");
  p->AddStrField("content", 255);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) p->AddRow();
    p->FieldByName("msglevel")->SetValue(rows[i].first);
    p->FieldByName("content")->SetValue(rows[i].second);
  }
  p->EndPack();
  return std::string(p->GetPack());
}

// A readable one-row body for tests where only the route matters. It has no error_no and no
// fund_account, so nothing in it names an account, and the tests compare its bytes to see that the
// plug-in gets the body unchanged.
std::string AnswerBody() {
  auto p = NewBizPacker(TBizFormat::Biz2);
  p->BeginPack();
  p->AddStrField("error_info", 20);
  p->FieldByName("error_info")->SetValue("ok");
  p->EndPack();
  return std::string(p->GetPack());
}

// A fund answer: the account named (empty: a refusal without rows of
// figures, error_no and error_info only).
std::string FundBody(const std::string& account, int errorNo = 0, const std::string& errorInfo = {}) {
  auto p = NewBizPacker(TBizFormat::Biz2);
  p->BeginPack();
  p->AddIntField("error_no");
  p->AddStrField("error_info", 255);
  // For an empty account the column is missing altogether, not present with an empty value. The
  // check before SetValue below must stay the same as this one, because only a declared field can
  // be filled.
  if (!account.empty()) p->AddStrField("fund_account", 18);
  p->FieldByName("error_no")->SetValue(errorNo);
  p->FieldByName("error_info")->SetValue(errorInfo);
  if (!account.empty()) p->FieldByName("fund_account")->SetValue(account);
  p->EndPack();
  return std::string(p->GetPack());
}

// The pattern repeats every 23 bytes, so a record cut or shifted at a wrong offset no longer
// compares equal. From 'A' it runs to 'W'. From 'k' (107) the cycle ends on 128 and 129, so those
// records also hold bytes outside ASCII. None of the starts used here gives a zero byte, which
// keeps padding distinguishable from data.
std::string Filled(std::size_t n, char first) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 23);
  return s;
}

// One call of the plug-in callback, with the payload copied into a string. The two queue depths
// are read inside the call, which lets a test prove the order of delivery after the fact.
struct PluginCall {
  std::int32_t code;
  std::int32_t errorNo;
  std::string data;
  std::size_t marketQueued;  // items in the market-price queue at the time of the call
  std::size_t calcQueued;
};

// Wires a real link object to two fake connections, fake services and queues the test can read.
// Tests play the SDK by calling the callback of a fake connection, then look at where the message
// ended up: a queue, the plug-in, or the services once the dispatcher has run its posted work.
class CallbackRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDispatcher(&dispatcher);
    services.tradeAnswerQueue = &answers;
    services.marketPriceQueue = &market;
    services.calculateQueue = &calc;
    comm = std::make_unique<TFuturesR4Comm>(&services);
    // The account has to be set before the push half is configured, because the push login name is
    // built from it and written back into services.op, where the heart-beat test reads it.
    services.op.FundAccount = "880001";
    comm->ConfigPushConnection(services.op, TProxyInfo{});
    int made = 0;
    // The factory tells the links apart by counting: the first connection made is the trade one,
    // the next the push one, so the two Create calls below must keep their order. The counter is a
    // local captured by reference, so both connections have to be made before SetUp returns.
    comm->SetConnectionFactory(
        [&](r4sdk::ConfigPtr) -> r4sdk::ConnectionPtr { return made++ == 0 ? tradeConn : pushConn; });
    comm->CreateTradeConnection();
    comm->CreatePushConnection();
    // A fake without scripted results connects with 0. The asserts stop a test early if that
    // fails, since Deliver needs the callback the link object hands to each connection.
    ASSERT_EQ(comm->ConnectTrade(), 0);
    ASSERT_EQ(comm->ConnectPush(), 0);
  }
  void TearDown() override {
    // The link object goes first, while the queues it feeds and the services it uses still exist.
    // The dispatcher is withdrawn last, after the queues have stopped.
    comm.reset();
    answers.Stop();
    market.Stop();
    calc.Stop();
    platform::setDispatcher(nullptr);
  }

  void Deliver(TLinkSide side, const std::string& message) {
    const auto& conn = side == TLinkSide::Trade ? tradeConn : pushConn;
    // This runs on the calling thread and returns when the callback is done. Queue entries and
    // plug-in calls can be checked straight away, while work posted to the main thread shows only
    // after processPending.
    conn->callback->OnReceiveMessage(conn, 0, message.data(), message.size());
  }
  void AttachPlugin(bool group) {
    // The gate is given the account that services.op holds at this moment, so a test that wants
    // another trader's account must set it before attaching.
    services.pluginGate.Attach(
        [this](const void* data, std::int32_t length, std::int32_t code, std::int32_t errorNo) {
          pluginCalls.push_back({code, errorNo, std::string(static_cast<const char*>(data), length),
                                 market.QueuedCount(), calc.QueuedCount()});
        },
        group, services.op.FundAccount);
  }
  // Answers that reached the answer dispatcher, after the queue handed them over.
  bool WaitAnswers(std::size_t n) {
    // This waits for at least n answers, so it does not show that no further one follows. A test
    // that expects an exact list compares dispatched afterwards.
    return dispatcher.pumpUntil([&] { return dispatched.size() >= n; });
  }

  platform::PlainDispatcher dispatcher;
  Fake services;
  std::vector<std::pair<std::int32_t, std::int32_t>> dispatched;  // function number, return code
  // The handler writes to dispatched, which is declared above it and therefore outlives this
  // object when the fixture is destroyed.
  TTradeAnswerThreadProc answers{[this](std::int32_t fn, std::int32_t rc, TBizUnpacker&, const std::string&) {
    dispatched.emplace_back(fn, rc);
  }};
  CollectingQueue market;
  CollectingQueue calc;
  std::vector<PluginCall> pluginCalls;
  // The fixture holds its own references to the fakes, so they stay usable after comm has been
  // reset.
  std::shared_ptr<FakeConnection> tradeConn = std::make_shared<FakeConnection>();
  std::shared_ptr<FakeConnection> pushConn = std::make_shared<FakeConnection>();
  std::unique_ptr<TFuturesR4Comm> comm;
};

// A refusal of the link answers its request: the status line shows it and
// the request no longer waits (no false time-out follows).
TEST_F(CallbackRouting, LinkErrorsReachTheStatusLineAndEndTheirRequestsWait) {
  // The plug-in is attached so that the empty pluginCalls at the end means something: a refusal of
  // the link is not passed on to it.
  AttachPlugin(false);
  struct Case {
    int returnCode;
    std::string errorInfo;
    std::string shown;
  };
  // Return codes -1 and 1 both count as refusals by the link, even though the message carries a
  // readable body. A text that comes with the message is shown as it is, and without one a fixed
  // text takes its place. Code 7 in the plug-in routing test below is an ordinary answer by
  // contrast.
  for (const Case& c : {Case{-1, "资金账号不存在", "资金账号不存在"}, Case{1, "", "请求不能成功转发！"}}) {
    SCOPED_TRACE(c.returnCode);
    services.statusLines.clear();
    // Puts a wait in place for this function number. Without it the later check that no waits are
    // left would hold even if the refusal ended nothing.
    services.ShowWaitingAnswer(FN_QUERY_FUND);
    Deliver(TLinkSide::Trade, MakeMessage(FN_QUERY_FUND, 1, AnswerBody(), c.returnCode, -1, c.errorInfo));
    EXPECT_TRUE(services.statusLines.empty()) << "shown by the main thread, not on the SDK thread";
    dispatcher.processPending();
    ASSERT_EQ(services.statusLines.size(), 1u);
    EXPECT_EQ(services.statusLines[0], (Fake::Line{kStatusError, c.shown}));
    EXPECT_TRUE(services.FormState().FAnswerWaits.Empty());
  }
  EXPECT_TRUE(pluginCalls.empty());
  EXPECT_EQ(answers.QueuedCount(), 0u);
}

TEST_F(CallbackRouting, QuotesGoToMarketPricePluginAndCalculationInThatOrder) {
  AttachPlugin(false);
  // This one has the full record length of 312 bytes, so it must arrive without cutting or
  // padding.
  const std::string first = Filled(312, 'A');
  const std::string third = Filled(300, 'a');  // shorter than a record
  Deliver(TLinkSide::Push,
          MakeMessage(FN_PUSH_DATA, 1, QuoteBody({first, std::nullopt, third}), 0, ISSUE_QUOTE));

  // A short record is filled up with zero bytes to the full length: 312 - 300 = 12.
  std::string thirdRecord = third + std::string(12, '\0');
  const auto marketItems = market.Take();
  const auto calcItems = calc.Take();
  // Three rows went in and two records come out, because the row with the null is skipped without
  // ending the loop over the rows.
  ASSERT_EQ(marketItems.size(), 2u);
  ASSERT_EQ(calcItems.size(), 2u);
  ASSERT_EQ(pluginCalls.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& expected = i == 0 ? first : thirdRecord;
    EXPECT_EQ(marketItems[i].kind, qkQuote);
    EXPECT_EQ(marketItems[i].bytes, expected);
    EXPECT_EQ(calcItems[i].kind, qkQuote);
    EXPECT_EQ(calcItems[i].bytes, expected);
    EXPECT_EQ(pluginCalls[i].code, PLUGIN_CMD_MARKET_DATA);
    EXPECT_EQ(pluginCalls[i].errorNo, 0);
    EXPECT_EQ(pluginCalls[i].data, expected);
    // The plug-in sees each record after the market-price queue and before
    // the calculation queue.
    EXPECT_EQ(pluginCalls[i].marketQueued, i + 1);
    // The depths also show that each record passes through all three stages before the next one
    // starts. The first call sees 1 market item and 0 calculation items, the second sees 2 and 1.
    // Three separate passes would already show 2 market items at the first call.
    EXPECT_EQ(pluginCalls[i].calcQueued, i);
  }
  EXPECT_EQ(answers.QueuedCount(), 0u);
}

TEST_F(CallbackRouting, CombinationQuotesAreCutToTheirRecordAndGoOnlyToTheMarketPriceQueue) {
  AttachPlugin(false);
  // The input is longer than the record of this issue type, so the first 128 of the 200 bytes are
  // kept and the remaining 72 dropped.
  const std::string raw = Filled(200, 'k');
  Deliver(TLinkSide::Push, MakeMessage(FN_PUSH_DATA, 1, QuoteBody({raw}), 0, ISSUE_COMBINATION_QUOTE));
  const auto items = market.Take();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, qkArbitQuote);
  EXPECT_EQ(items[0].bytes, raw.substr(0, 128));
  EXPECT_EQ(calc.QueuedCount(), 0u);
  EXPECT_TRUE(pluginCalls.empty());
}

TEST_F(CallbackRouting, SystemMessagesAreAppendedOnTheMainThread) {
  // Each row becomes one entry with the level number directly in front of the text, so level 2
  // with "abc" gives "2abc". The order of the rows is kept.
  Deliver(TLinkSide::Push, MakeMessage(FN_PUSH_DATA, 1, SystemMessageBody({{2, "abc"}, {3, "今晚系统维护"}}),
                                       0, ISSUE_SYSTEM_MESSAGE));
  EXPECT_TRUE(services.pendingMessages.empty());
  dispatcher.processPending();
  EXPECT_EQ(services.pendingMessages, (std::vector<std::string>{"2abc", "3今晚系统维护"}));
}

TEST_F(CallbackRouting, PushesThatCarryNothingUsableAreDropped) {
  AttachPlugin(false);
  // Every entry fails at a different point. For the empty body MakeMessage leaves the body item
  // out, and the last entry cannot be parsed as a message at all.
  const std::vector<std::string> messages = {
      MakeMessage(FN_PUSH_DATA, 1, QuoteBody({Filled(312, 'A')}), 0, 17),  // unknown issue type
      MakeMessage(FN_PUSH_DATA, 1, "", 0, ISSUE_QUOTE),                    // empty body
      MakeMessage(FN_PUSH_DATA, 1, "1|garbage\x01", 0, ISSUE_QUOTE),       // unreadable format 1 body
      MakeMessage(FN_PUSH_DATA, 1, SystemMessageBody({{1, "x"}}), 0, ISSUE_QUOTE),  // no raw field
      MakeMessage(FN_SUBSCRIBE, 1, AnswerBody()),                                   // acknowledgements
      MakeMessage(FN_CANCEL_SUBSCRIPTION, 1, AnswerBody()),
      std::string("not a message"),
  };
  for (const auto& m : messages) Deliver(TLinkSide::Push, m);
  // Anything wrongly posted to the main thread would show only after this, so it has to run before
  // the checks on messages and status lines.
  dispatcher.processPending();
  EXPECT_EQ(market.QueuedCount(), 0u);
  EXPECT_EQ(calc.QueuedCount(), 0u);
  EXPECT_EQ(answers.QueuedCount(), 0u);
  EXPECT_TRUE(pluginCalls.empty());
  EXPECT_TRUE(services.pendingMessages.empty());
  EXPECT_TRUE(services.statusLines.empty());
}

TEST_F(CallbackRouting, HeartbeatIsAnsweredInPlaceWithThePushLoginName) {
  AttachPlugin(false);
  Deliver(TLinkSide::Push, MakeMessage(FN_PUSH_HEARTBEAT, r4sdk::PACKET_REQUEST, ""));
  // The reply is already recorded without the dispatcher having run, which is what shows that it
  // is sent from within the callback.
  const auto sent = pushConn->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].functionNo, FN_PUSH_HEARTBEAT);
  EXPECT_EQ(sent[0].packetType, r4sdk::PACKET_ANSWER);
  EXPECT_EQ(sent[0].flag, r4sdk::kSendCallback);
  EXPECT_EQ(sent[0].loginName, services.op.PushLoginName);
  // The comparison above would also hold for two empty names, so the name is checked to be there.
  EXPECT_FALSE(sent[0].loginName.empty());
  EXPECT_TRUE(pluginCalls.empty());
  EXPECT_EQ(answers.QueuedCount(), 0u);

  // A heart-beat that is not a request takes the answer path.
  Deliver(TLinkSide::Push, MakeMessage(FN_PUSH_HEARTBEAT, r4sdk::PACKET_ANSWER, AnswerBody()));
  ASSERT_TRUE(WaitAnswers(1));
  EXPECT_EQ(dispatched[0].first, FN_PUSH_HEARTBEAT);
  // The count is still 1: only a request gets a reply, and the answer packet was not replied to.
  EXPECT_EQ(pushConn->sent().size(), 1u);
}

TEST_F(CallbackRouting, AnswersGoToThePluginAndToTheHostAsThePluginKindDecides) {
  struct Case {
    const char* name;
    int plugin;  // 0 none, 1 order-entry, 2 group
    std::int32_t functionNo;
    bool toPlugin;
    bool toHost;
  };
  // In these cases an attached plug-in sees each answer, and its kind decides only whether the
  // host gets it too. An order-entry plug-in takes nothing away from the host. A group plug-in
  // keeps the answer, apart from the fund, the margins and number 620201. The fund answer gets
  // through here because its body names no account and no client query is outstanding, which the
  // next test varies.
  const std::vector<Case> cases = {
      {"no plug-in", 0, FN_QUERY_FUND, false, true},
      {"order-entry plug-in", 1, FN_QUERY_FUND, true, true},
      {"order-entry plug-in, report", 1, 644491, true, true},
      {"group plug-in, its own number", 2, FN_QUERY_HOLD, true, false},
      {"group plug-in, the fund reaches both", 2, FN_QUERY_FUND, true, true},
      {"group plug-in, margins stay with the host", 2, FN_QUERY_CONTRACT_MARGINS, true, true},
      {"group plug-in, snapshot stays with the host", 2, 620201, true, true},
      {"group plug-in, report", 2, 644492, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pluginCalls.clear();
    dispatched.clear();
    // The services live through the whole loop, so the plug-in of the previous case has to go
    // before the next one is attached, and the case without a plug-in needs it gone as well.
    services.pluginGate.Detach();
    if (c.plugin) AttachPlugin(c.plugin == 2);
    const std::string body = AnswerBody();
    // Return code 7 is not one of the link's own refusals, so it must reach both the plug-in and
    // the host handler unchanged.
    Deliver(TLinkSide::Trade, MakeMessage(c.functionNo, 1, body, 7));
    ASSERT_EQ(pluginCalls.size(), c.toPlugin ? 1u : 0u);
    if (c.toPlugin) {
      EXPECT_EQ(pluginCalls[0].code, c.functionNo);
      EXPECT_EQ(pluginCalls[0].errorNo, 7);
      EXPECT_EQ(pluginCalls[0].data, body);
    }
    if (c.toHost) {
      ASSERT_TRUE(WaitAnswers(1));
      EXPECT_EQ(dispatched[0], std::make_pair(c.functionNo, 7));
    } else {
      EXPECT_EQ(answers.QueuedCount(), 0u);
    }
  }
}

// While the group plug-in runs, the fund answers of its clients stay with
// it: a client's refused fund query neither reaches the host's answer
// handlers (status line, the host's own wait, a new log-in for a refused
// token) nor does a client's figures; the trader's own answers still do.
TEST_F(CallbackRouting, AClientsFundAnswerWhileTheGroupPluginRunsStaysWithThePlugin) {
  // The trader's account must be in place before the group plug-in is attached. The accounts that
  // begin with 8000200 below belong to clients.
  services.op.FundAccount = "80001234";
  AttachPlugin(true);
  const std::string request = FundBody("80002001");
  auto clientAsks = [&] {
    comm->SendRawRequest(request.data(), static_cast<std::int32_t>(request.size()), FN_QUERY_FUND, 1);
  };
  struct Case {
    const char* name;
    int clientQueries;  // the plug-in's fund queries before the answer
    std::string body;
    int errorNo;
    bool toHost;
  };
  // The cases share state and must keep their order. An answer that names an account is judged by
  // it. A refusal names none, so it goes to a client if a client query is still open. The first
  // two cases each open one query and use it up. The fourth opens one that the trader's own
  // figures leave open, so the refusal in the fifth is the client's. By the sixth none is open,
  // and the refusal is the trader's.
  const Case cases[] = {
      {"a client's refusal", 1, FundBody("", 22004, "令牌无效"), 22004, false},
      {"a client's figures", 1, FundBody("80002001"), 0, false},
      {"a client's figures nobody waits for", 0, FundBody("80002002"), 0, false},
      {"the trader's own figures while a client waits", 1, FundBody("80001234"), 0, true},
      {"the client's refusal that follows", 0, FundBody("", 22004, "令牌无效"), 22004, false},
      {"the trader's own refusal", 0, FundBody("", 30001, "查询失败"), 30001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pluginCalls.clear();
    dispatched.clear();
    for (int i = 0; i < c.clientQueries; ++i) clientAsks();
    Deliver(TLinkSide::Trade, MakeMessage(FN_QUERY_FUND, 1, c.body, c.errorNo));
    // This is checked before the margins answer is delivered, because the group plug-in receives
    // that one too and the count would become 2.
    ASSERT_EQ(pluginCalls.size(), 1u);
    EXPECT_EQ(pluginCalls[0].data, c.body);
    // A margins answer after it: the host's queue hands over in order, so
    // whatever the fund answer put there comes first.
    Deliver(TLinkSide::Trade, MakeMessage(FN_QUERY_CONTRACT_MARGINS, 1, AnswerBody()));
    ASSERT_TRUE(WaitAnswers(1));
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected =
        c.toHost ? std::vector<std::pair<std::int32_t, std::int32_t>>{{FN_QUERY_FUND, c.errorNo},
                                                                      {FN_QUERY_CONTRACT_MARGINS, 0}}
                 : std::vector<std::pair<std::int32_t, std::int32_t>>{{FN_QUERY_CONTRACT_MARGINS, 0}};
    // The whole list is compared, so a client's fund answer that slipped through would show up
    // ahead of the margins entry.
    ASSERT_TRUE(WaitAnswers(expected.size()));
    EXPECT_EQ(dispatched, expected);
  }
}

TEST_F(CallbackRouting, LinkDropsAreReportedOnlyOnceTheTradeLinkWasOpened) {
  // The links are connected, but tradeLinkState has not been set yet, so this drop leaves no
  // trace.
  tradeConn->callback->OnConnectionClosed(tradeConn);
  dispatcher.processPending();
  EXPECT_TRUE(services.statusLines.empty());
  EXPECT_TRUE(services.reconnectQueue.empty());
  EXPECT_EQ(services.reconnectTimerEnables, 0);

  services.tradeLinkState = 1;
  services.ShowWaitingAnswer(FN_SEND_ENTRUST);
  tradeConn->callback->OnConnectionClosed(tradeConn);
  // The second drop of the same link is shown and logged again and switches the timer on again,
  // but the link is queued for reconnecting once only. Three drops thus give three status lines
  // and three timer calls, but only the entries "1" and "2".
  tradeConn->callback->OnConnectionClosed(tradeConn);
  pushConn->callback->OnConnectionClosed(pushConn);
  EXPECT_TRUE(services.statusLines.empty()) << "posted, not done on the SDK thread";
  dispatcher.processPending();
  // No answer of what went out on the lost trade link will come.
  EXPECT_EQ(services.CallCount("TradeLinkLost"), 2u);
  EXPECT_TRUE(services.FormState().FAnswerWaits.Empty());
  using Line = Fake::Line;
  EXPECT_EQ(services.statusLines, (std::vector<Line>{{kStatusError, std::string(kTradeLinkDownText)},
                                                     {kStatusError, std::string(kTradeLinkDownText)},
                                                     {kStatusError, std::string(kPushLinkDownText)}}));
  EXPECT_EQ(services.LogTexts(0),
            (std::vector<std::string>{std::string(kTradeLinkDownText), std::string(kTradeLinkDownText),
                                      std::string(kPushLinkDownText)}));
  EXPECT_EQ(services.linkIcons, (std::vector<std::string>{"trade:1", "trade:1", "push:1"}));
  EXPECT_EQ(services.reconnectQueue, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(services.reconnectTimerEnables, 3);
}

TEST_F(CallbackRouting, LinkComingUpIsLoggedAndShownByItsIcon) {
  // Unlike a drop, a link coming up is reported although this test never sets tradeLinkState.
  tradeConn->callback->OnConnectionReady(tradeConn);
  pushConn->callback->OnConnectionReady(pushConn);
  dispatcher.processPending();
  EXPECT_EQ(services.LogTexts(0),
            (std::vector<std::string>{std::string(kTradeLinkUpText), std::string(kPushLinkUpText)}));
  EXPECT_EQ(services.linkIcons, (std::vector<std::string>{"trade:0", "push:0"}));
}

TEST_F(CallbackRouting, CallbackOutlivingItsLinkObjectDoesNothing) {
  // This copy keeps the callback object alive after the link object is gone, as an SDK thread
  // still holding it would.
  const r4sdk::CallbackPtr kept = tradeConn->callback;
  comm.reset();
  // With the state left unset a drop would be ignored anyway. Setting it makes sure that the
  // silence comes from the missing link object.
  services.tradeLinkState = 1;
  const std::string m = MakeMessage(FN_QUERY_FUND, 1, AnswerBody());
  kept->OnReceiveMessage(tradeConn, 0, m.data(), m.size());
  kept->OnConnectionClosed(tradeConn);
  kept->OnConnectionReady(tradeConn);
  dispatcher.processPending();
  EXPECT_EQ(answers.QueuedCount(), 0u);
  EXPECT_TRUE(services.statusLines.empty());
  EXPECT_TRUE(services.logs.empty());
}

}  // namespace
