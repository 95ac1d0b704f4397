// The inbound path: what the SDK reports on either link reaches the main
// thread's handlers through the callback and the worker threads.

#include <cstring>
#include <thread>

#include "LinkFixture.h"
#include "sim/SimPack.h"
#include "support/CollectingQueue.h"
#include "tradelink/threads/uTradeAnswerThread.h"
#include "vip/link/reports/uPushHandlers.h"
#include "vip/link/threads/uRCThreadManager.h"

namespace viptest {
namespace {

using fxsim::SimTable;
using fxtest::CollectingQueue;

// Builds a quote record of a chosen length, so tests can send one that is shorter or longer than
// the size the client expects.
std::string Quote(std::string_view code, double last, std::size_t size = kQuoteRecordSize) {
  std::string raw(size, '\0');
  TQuoteRecord q;
  // Clears the padding between fields too. The tests compare whole records byte by byte, which
  // needs two calls with the same arguments to give the same bytes.
  std::memset(&q, 0, sizeof q);
  platform::writeFixed(q.ContractCode, code);
  q.CurrentPrice = last;
  // Copies no more than both sides hold. With a size of 100, just the first 100 bytes of the
  // record are sent.
  std::memcpy(raw.data(), &q, std::min(size, sizeof q));
  // Bytes past the record get a non-zero filler. If the surplus of a long record were kept, it
  // would differ visibly from zero padding.
  if (size > sizeof q) std::fill(raw.begin() + sizeof q, raw.end(), '\x7f');
  return raw;
}

// An order report as the back end lays it out: order number, local number,
// cancelled amount and status; every other byte zero.
std::string OrderReport(std::int32_t entrustNo, char status) {
  TEntrustReportRecord r;
  std::memset(&r, 0, sizeof r);
  r.Shared.entrust_no = entrustNo;
  platform::writeFixed(r.Shared.futu_report_no, "L-" + std::to_string(entrustNo));
  // The amount that the cancel hint shows: the report for 1002 ends in a text with a cancelled
  // quantity of 2.
  r.Shared.cacel_amount = 2;
  r.Shared.entrust_status = status;
  // Built with an explicit length, since the record is full of zero bytes that would end a C
  // string.
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::string FillReport(std::int32_t entrustNo, char status) {
  TBusinessReportRecord r;
  // Cleared first for the same reason as in Quote: one test compares a received fill with a second
  // call of this function.
  std::memset(&r, 0, sizeof r);
  r.entrust_no = entrustNo;
  r.fund_account = 80001234;
  platform::writeFixed(r.futures_account, "T001");
  // Order, fill and local numbers share the same digits, as in 1001, F-1001 and L-1001, so a
  // mixed-up field shows in the expected texts.
  platform::writeFixed(r.futu_business_no, "F-" + std::to_string(entrustNo));
  platform::writeFixed(r.contract_code, "IF2412");
  platform::writeFixed(r.bs_name, "买入");
  platform::writeFixed(r.direction_name, "开仓");
  r.business_price = 3500.25;
  r.business_amount = 1;
  platform::writeFixed(r.hedge_name, "投机");
  platform::writeFixed(r.futu_report_no, "L-" + std::to_string(entrustNo));
  r.entrust_status = status;
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Issue 17 rows: business_type and the raw record.
std::string ReportRows(const std::vector<std::pair<std::string, std::string>>& rows) {
  SimTable t({{"business_type", 'S', 1}, {std::string(kReportRawField), kBizTypeRaw, 512, 0}});
  // The type decides how the raw bytes are read: "B" marks a fill and an empty type an order
  // report. FromBytes keeps the zero bytes inside the record.
  for (const auto& [type, raw] : rows) t.AddRow({type, TBizValue::FromBytes(std::string_view(raw))});
  return t.Pack(TBizFormat::Biz2);
}

std::string MessageRows(const std::vector<std::pair<int, std::string>>& rows) {
  SimTable t({{"msglevel", 'I'}, {"content", 'S', 255}});
  // Level and text arrive joined in the message list, so the row {2, "abc"} is expected there as
  // "2abc".
  for (const auto& [level, text] : rows) t.AddRow({level, text});
  return t.Pack(TBizFormat::Biz2);
}

std::string Push(std::int32_t issueType, const std::string& body) {
  // The issue type in the last argument tells the callback what the body holds. The 0 before it is
  // the return code for success; the tests of failed packets pass 1 or -1 there.
  return MakeMessage(FN_PUSH_DATA, 0, body, 0, issueType);
}

// From the SDK's side: the messages on the link, one after the other, on a
// thread of its own.
void Deliver(const std::shared_ptr<FakeConnection>& link, const std::vector<std::string>& messages) {
  // Capturing by reference is fine because the thread is joined before this function returns.
  std::thread sdk([&] {
    for (const std::string& m : messages) link->callback->OnReceiveMessage(link, 0, m.data(), m.size());
  });
  // After the join, the callback has returned for all messages, but handlers posted to the main
  // thread may still be waiting. Tests have to pump the dispatcher before they look at results.
  sdk.join();
}

std::vector<std::string> Starting(const std::vector<std::string>& calls,
                                  std::initializer_list<const char*> heads) {
  // Keeps the recorded order across all heads. A call is added once per matching head, so no head
  // in a list should be the beginning of another.
  std::vector<std::string> out;
  for (const std::string& c : calls)
    for (const char* h : heads)
      if (c.rfind(h, 0) == 0) out.push_back(c);
  return out;
}

// Runs the real worker threads between the callback and the main thread's handlers, with fake
// connections at the SDK's end.
class VipInbound : public LinkTest {
 protected:
  vip::TRCThreadManager threads{main};
  void SetUp() override {
    // Installed before the threads are created, so the answer thread has its handler from the
    // first packet on.
    threads.SetAnswerDispatch([this](std::int32_t fn, std::int32_t rc, TBizUnpacker& u,
                                     const std::string& stamp) { answers.DispatchAnswer(fn, rc, u, stamp); });
    ASSERT_TRUE(threads.CreateThreads());
    // The queues exist only after CreateThreads, and they must be in place before the links
    // connect, because the callback puts incoming packets into them.
    main.answerQueue = threads.TradeAnswerThread();
    main.marketQueue = threads.MarketPriceThread();
    main.realBackQueue = threads.RealBackThread();
    ASSERT_EQ(comm->ConnectTrade(), 0);
    ASSERT_EQ(comm->ConnectPush(), 0);
  }
  void TearDown() override {
    // The order matters: with the callbacks detached first, no message can arrive for a queue
    // whose thread is being stopped.
    comm->DetachCallbacks();
    threads.StopThreads();
  }
};

// Quotes, reports and trade answers pass through separate threads, so their order relative to each
// other isn't fixed. The checks therefore filter the recorded calls by kind and compare the order
// within each group.
TEST_F(VipInbound, QuotesReportsAndMessagesReachTheMainThreadInOrder) {
  main.tradePage = kTradePageEntrust;
  main.pricePage = 2;
  Deliver(push, {
                    Push(ISSUE_QUOTE, fxsim::PackQuoteRows({Quote("IF2412", 3500), Quote("IC2501", 5200)})),
                    Push(ISSUE_ORDER_REPORT, ReportRows({{"", OrderReport(1001, '2')}})),
                    Push(ISSUE_ORDER_REPORT, ReportRows({{"B", FillReport(1001, '8')}})),
                    Push(ISSUE_ORDER_REPORT, ReportRows({{"", OrderReport(1002, '6')}})),
                    Push(ISSUE_SYSTEM_MESSAGE, MessageRows({{2, "abc"}, {1, "def"}})),
                    Push(ISSUE_QUOTE, fxsim::PackQuoteRows({Quote("cu2502", 71230)})),
                });
  Deliver(trade, {MakeMessage(FN_QUERY_FUND, 1, fxsim::PackReturn(TBizFormat::Biz2, 0, "funds"))});

  // Waits for the last effect of each path: the sound of the third report, two messages, three
  // prices and one answer. Waiting on one of them alone could end the pumping while another thread
  // still has work.
  const auto reportsDone = [&] {
    return !Starting(main.calls, {"sound 6"}).empty() && main.lists.FMessageList.size() == 2 &&
           Starting(main.calls, {"price "}).size() == 3 && answers.calls.size() == 1;
  };
  ASSERT_TRUE(dispatcher.pumpUntil(reportsDone));

  EXPECT_EQ(Starting(main.calls, {"price ", "follow "}),
            (std::vector<std::string>{"follow IF2412", "price 2 IF2412", "follow IC2501", "price 2 IC2501",
                                      "follow cu2502", "price 2 cu2502"}));
  // Three reports in a row. The order with status 2 is updated and stays listed, the fill adds an
  // entry and removes the order, and the cancel with status 6 removes its order without adding a
  // fill.
  EXPECT_EQ(
      Starting(main.calls, {"afterWithdraw", "reverseOpen", "remove", "update", "add", "sound"}),
      (std::vector<std::string>{"afterWithdraw 1001", "update 0 1001 - 2", "sound 2", "reverseOpen 1001",
                                "add 1 1001/F-1001", "remove 0 1001", "update 0 1001 1/0 8", "sound 8",
                                "afterWithdraw 1002", "remove 0 1002", "update 0 1002 - 6", "sound 6"}));
  EXPECT_EQ(main.lists.FMessageList, (std::vector<std::string>{"2abc", "1def"}));
  // An assertion, since the lines below index the three hints. They compare endings, which leaves
  // the beginning of each text unchecked.
  ASSERT_EQ(main.hints.size(), 3u);
  EXPECT_TRUE(main.hints[0].second.ends_with("委托号：[1001] 下单成功：[本地单号：L-1001]"))
      << main.hints[0].second;
  EXPECT_TRUE(
      main.hints[1].second.ends_with("委托号：[1001] 回报[ 资金帐号：80001234,IF2412,买入,开仓, 成交价格："
                                     "3500.25, 数量：1, 本地单号：L-1001,投机:T001, 成交编号：F-1001]"))
      << main.hints[1].second;
  EXPECT_TRUE(main.hints[2].second.ends_with("委托号：[1002] 撤单成功：[撤单数量：2][本地单号:L-1002]"))
      << main.hints[2].second;
  // A handler that throws is logged, as the next test shows, so an empty log means that none of
  // them failed along the way.
  EXPECT_TRUE(main.logs.empty());
  // The answer on the trade link, with the time it was queued.
  EXPECT_EQ(answers.calls[0].functionNo, FN_QUERY_FUND);
  EXPECT_EQ(answers.calls[0].firstField, "funds");
  // The stamp depends on the clock, so its length is checked and not its value.
  EXPECT_EQ(answers.calls[0].stamp.size(), 15u);
}

TEST_F(VipInbound, AFailingHandlerIsLoggedAndShownAndTheNextItemFollows) {
  // Makes both answers fail, so the second one proves that the thread carries on after an
  // exception.
  answers.throwOnDispatch = true;
  Deliver(trade, {MakeMessage(FN_QUERY_FUND, 1, fxsim::PackReturn(TBizFormat::Biz2, 0, "a")),
                  MakeMessage(FN_QUERY_HOLD, 1, fxsim::PackReturn(TBizFormat::Biz2, 0, "b"))});
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return main.statuses.size() == 2; }));
  for (const auto& s : main.statuses) {
    EXPECT_EQ(s.kind, kStatusError);
    EXPECT_NE(s.text.find("handler broke"), std::string::npos);
  }
  EXPECT_EQ(main.logs.size(), 2u);
  // The second dispatch took place although the first had thrown, so neither the queue nor the
  // thread stopped at the failure.
  EXPECT_EQ(answers.calls.size(), 2u);
}

TEST(VipThreads, SixThreadsMadeAndStoppedInOrder) {
  platform::PlainDispatcher dispatcher;
  // This test has no link fixture, so it installs a dispatcher itself before the threads are made.
  platform::setDispatcher(&dispatcher);
  Fake main;
  std::vector<std::pair<TWorkerSlot, bool>> events;
  {
    vip::TRCThreadManager threads(main);
    // Set before CreateThreads, or the six creation events would be missed.
    threads.SetObserver([&](TWorkerSlot slot, bool created) { events.emplace_back(slot, created); });
    ASSERT_TRUE(threads.CreateThreads());
    EXPECT_NE(threads.TradeAnswerThread(), nullptr);
    EXPECT_NE(threads.MarketPriceThread(), nullptr);
    EXPECT_NE(threads.RealBackThread(), nullptr);
    for (int n = 1; n <= 3; ++n) EXPECT_NE(threads.LogThread(n), nullptr);
    threads.StopThreads();
  }
  // Cleared after the manager's scope has ended and before the local dispatcher goes away, so the
  // global pointer doesn't outlive its object.
  platform::setDispatcher(nullptr);
  using S = TWorkerSlot;
  const std::vector<std::pair<TWorkerSlot, bool>> want = {
      {S::TradeAnswer, true}, {S::MarketPrice, true}, {S::Report, true},       {S::Log1, true},
      {S::Log2, true},        {S::Log3, true},        {S::TradeAnswer, false}, {S::MarketPrice, false},
      {S::Report, false},     {S::Log1, false},       {S::Log2, false},        {S::Log3, false},
  };
  // Compared after the manager was destroyed. Stopping again in its destructor must therefore not
  // report a second round of events.
  EXPECT_EQ(events, want);
}

// The callback's routing, with collecting queues in place of the threads.
class VipCallbackRouting : public LinkTest {
 protected:
  CollectingQueue market;
  CollectingQueue reports;
  void SetUp() override {
    main.marketQueue = &market;
    main.realBackQueue = &reports;
    ASSERT_EQ(comm->ConnectTrade(), 0);
    ASSERT_EQ(comm->ConnectPush(), 0);
    // Set before ConfigPushConnection, because the push login name begins with the fund account,
    // as the heartbeat test checks.
    main.op.FundAccount = "80001234";
    comm->ConfigPushConnection(main.op, TProxyInfo{});
  }
};

TEST_F(VipCallbackRouting, PushedRecordsAreCutOrPaddedToTheirSize) {
  // One quote of 320 bytes and one of 100, then a fill with four extra bytes and an order report
  // of five. Each queue gets one record to cut and one to pad.
  Deliver(push, {Push(ISSUE_QUOTE, fxsim::PackQuoteRows({Quote("IF2412", 1, 320), Quote("IC2501", 2, 100)})),
                 Push(ISSUE_ORDER_REPORT, ReportRows({{"B", FillReport(7, '8') + "tail"}, {"", "short"}}))});
  const auto quotes = market.Take();
  ASSERT_EQ(quotes.size(), 2u);
  EXPECT_EQ(quotes[0].kind, qkQuote);
  EXPECT_EQ(quotes[0].bytes, Quote("IF2412", 1, 320).substr(0, kQuoteRecordSize));
  // The missing bytes are zeros, so a short record doesn't carry leftovers from the longer one
  // before it.
  EXPECT_EQ(quotes[1].bytes, Quote("IC2501", 2, 100) + std::string(kQuoteRecordSize - 100, '\0'));
  const auto items = reports.Take();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, qkBusinessReport);
  EXPECT_EQ(items[0].bytes, FillReport(7, '8'));
  EXPECT_EQ(items[1].kind, qkEntrustReport);
  // Even a raw field of five characters is queued at the full record size, so the reader can copy
  // a whole record without checking the length.
  EXPECT_EQ(items[1].bytes, std::string("short") + std::string(kReportRecordSize - 5, '\0'));
}

TEST_F(VipCallbackRouting, RowsWithoutRecordsAndOtherIssuesQueueNothing) {
  SimTable noRaw({{"contract_code", 'S', 20}});
  noRaw.AddRow({"IF2412"});
  // Four packets that must queue nothing: quote rows without the raw column, valid quote rows
  // under issue 18, and the answers to a subscription and a cancellation.
  Deliver(push, {Push(ISSUE_QUOTE, noRaw.Pack(TBizFormat::Biz2)),
                 Push(18, fxsim::PackQuoteRows({Quote("IF2412", 1)})), MakeMessage(FN_SUBSCRIBE, 1, ""),
                 MakeMessage(FN_CANCEL_SUBSCRIPTION, 1, "")});
  EXPECT_TRUE(market.Take().empty());
  EXPECT_TRUE(reports.Take().empty());
  // Runs whatever was posted to the main thread. Without it, a status message still waiting there
  // would go unnoticed by the check below.
  dispatcher.processPending();
  EXPECT_TRUE(main.statuses.empty());
  EXPECT_TRUE(push->sent().empty());
}

TEST_F(VipCallbackRouting, FailedPacketsOnlyShowTheirText) {
  // The first packet fails without a text and gets the general message. The second brings its own
  // text, which is shown instead.
  Deliver(trade,
          {MakeMessage(FN_QUERY_FUND, 1, "x", 1), MakeMessage(FN_QUERY_HOLD, 1, "x", -1, -1, "系统忙")});
  // The body holds a valid quote, so the empty market queue below shows that the return code is
  // looked at before the rows.
  Deliver(push, {MakeMessage(FN_PUSH_DATA, 0, fxsim::PackQuoteRows({Quote("IF2412", 1)}), 1, ISSUE_QUOTE)});
  dispatcher.processPending();
  ASSERT_EQ(main.statuses.size(), 3u);
  EXPECT_EQ(main.statuses[0].text, "请求不能成功转发！");
  EXPECT_EQ(main.statuses[1].text, "系统忙");
  EXPECT_EQ(main.statuses[2].text, "请求不能成功转发！");
  for (const auto& s : main.statuses) EXPECT_EQ(s.kind, kStatusError);
  EXPECT_TRUE(market.Take().empty());
}

TEST_F(VipCallbackRouting, TheHeartbeatIsAnsweredUnderThePushLoginName) {
  // A heartbeat of type PACKET_REQUEST asks for an answer. The same function number with type 1 is
  // itself an answer and isn't replied to, as the next test shows.
  const std::string beat = MakeMessage(FN_PUSH_HEARTBEAT, r4sdk::PACKET_REQUEST, "");
  Deliver(push, {beat});
  // A beat that reaches the trade link's object (FTradeComm, without a push
  // connection) is answered on FPushComm's push connection.
  auto tradeLink = std::make_shared<FakeConnection>();
  TFuturesR4Comm tradeComm(&main);
  tradeComm.SetConnectionFactory([&](r4sdk::ConfigPtr) { return tradeLink; });
  tradeComm.CreateTradeConnection();
  ASSERT_EQ(tradeComm.ConnectTrade(), 0);
  // Gives the trade link's object a way to the push connection, since it has none of its own.
  main.pushComm = comm.get();
  Deliver(tradeLink, {beat});
  const auto sent = push->sent();
  // One answer for each beat, both on the push link; the trade link sends nothing.
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& s : sent) {
    EXPECT_EQ(s.functionNo, FN_PUSH_HEARTBEAT);
    EXPECT_EQ(s.packetType, 1);
    EXPECT_EQ(s.flag, r4sdk::kSendCallback);
    EXPECT_EQ(s.loginName, main.op.PushLoginName);
  }
  EXPECT_TRUE(tradeLink->sent().empty());
  EXPECT_TRUE(main.op.PushLoginName.starts_with("80001234_H_"));
}

TEST_F(VipCallbackRouting, AHeartbeatAnswerGoesToTheAnswerQueue) {
  std::vector<std::int32_t> numbers;
  fxdesk::TTradeAnswerThreadProc queue(
      [&](std::int32_t fn, std::int32_t, TBizUnpacker&, const std::string&) { numbers.push_back(fn); });
  main.answerQueue = &queue;
  Deliver(push, {MakeMessage(FN_PUSH_HEARTBEAT, 1, fxsim::PackReturn(TBizFormat::Biz2, 0, "")),
                 MakeMessage(FN_QUERY_QUOTE_SNAPSHOT, 1, fxsim::PackQuoteRows({Quote("IF2412", 1)}))});
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return numbers.size() == 2; }));
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{FN_PUSH_HEARTBEAT, FN_QUERY_QUOTE_SNAPSHOT}));
  // Replying to a heartbeat answer would keep the two ends answering each other, so nothing may
  // have been sent.
  EXPECT_TRUE(push->sent().empty());
  queue.Stop();
}

TEST_F(VipCallbackRouting, LinkEventsReachTheWindowOnlyOnceTheTradeLinkWasUp) {
  // The trade link's state has not been set yet, so this loss must cause no reconnect and no
  // window call.
  trade->callback->OnConnectionClosed(trade);
  dispatcher.processPending();
  EXPECT_TRUE(main.calls.empty()) << "lost before the trade link was usable";

  main.tradeLinkState = 1;
  // Set by hand so that the change to false after the loss can be seen.
  main.state.FPushLinkUp = true;
  // The push link closes first, and the expected calls keep that order. Link 2 stands for push and
  // 1 for trade in the reconnect calls, and each loss starts the timer again.
  push->callback->OnConnectionClosed(push);
  trade->callback->OnConnectionClosed(trade);
  dispatcher.processPending();
  EXPECT_FALSE(main.state.FPushLinkUp);
  EXPECT_EQ(main.calls, (std::vector<std::string>{"link push 1", "reconnect 2", "reconnectTimer",
                                                  "link trade 1", "reconnect 1", "reconnectTimer"}));
  ASSERT_EQ(main.statuses.size(), 2u);
  EXPECT_EQ(main.statuses[0].text, fxdesk::kPushLinkDownText);
  EXPECT_EQ(main.statuses[1].text, fxdesk::kTradeLinkDownText);

  // Drops the calls of the two losses, so the next comparison sees the ready event alone.
  main.calls.clear();
  push->callback->OnConnectionReady(push);
  dispatcher.processPending();
  EXPECT_TRUE(main.state.FPushLinkUp);
  EXPECT_EQ(main.calls, std::vector<std::string>{"link push 0"});
  EXPECT_EQ(main.logs.back().text, fxdesk::kPushLinkUpText);
}

}  // namespace
}  // namespace viptest
