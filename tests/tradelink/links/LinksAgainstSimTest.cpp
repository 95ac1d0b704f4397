// The two links against the simulated broker on loopback, as the main window
// uses them: FTradeComm's trade half and FPushComm's push half, the answer
// queue handing answers to the main thread, the status line and the
// reconnect queue. The main window is the recording fake of its services,
// which stands in for the window's state (the queues, the link states).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/Dispatcher.h"
#include "platform/r4sdk/R4TestSupport.h"
#include "platform/r4sdk/Tags.h"
#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "support/Eventually.h"
#include "tradelink/links/IAnswerDispatcher.h"
#include "tradelink/links/LinkTestSupport.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/Samples.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/Cl_crypt32.h"

using namespace fxdesk;
using namespace std::chrono_literals;
using Fake = fxdesk::testing::FakeMainWindowServices;

namespace {

// Runs TFuturesR4Comm over loopback sockets against an FxSim broker and checks what each link
// sends, receives and reports. A test calls StartSim, which writes the broker's ports into the
// operator block, and then OpenTrade or OpenPush, which configure a new link from that block and
// the proxy settings; op and proxy must therefore be changed before the open. A synchronous answer
// reaches the recording dispatcher inside the request call, an asynchronous one reaches
// queuedAnswers through the answer queue while the test thread pumps. Client effects are awaited
// with pumpUntil, broker effects with the simulator's WaitFor calls.
constexpr auto kWait = 5s;

// The answer dispatcher: what reached it and on which thread.
class RecordingDispatcher : public IAnswerDispatcher {
 public:
  struct Call {
    std::int32_t functionNo;
    std::int32_t returnCode;
    std::string firstValue;
    std::thread::id thread;
  };
  void DispatchAnswer(std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& u,
                      const std::string&) override {
    // Answers may be recorded on one thread and read on another, so writer and reader take the
    // same lock.
    std::lock_guard lock(m_);
    // A field can be read only where there is a dataset; an answer without one is recorded with an
    // empty first value.
    calls_.push_back({functionNo, returnCode, u.GetDatasetCount() > 0 ? u.FieldByName(0)->AsString() : "",
                      std::this_thread::get_id()});
  }
  // Returns a copy made under the lock, so a test can compare two snapshots while answers go on
  // arriving.
  std::vector<Call> calls() {
    std::lock_guard lock(m_);
    return calls_;
  }

 private:
  std::mutex m_;
  std::vector<Call> calls_;
};

// A SOCKS5 proxy (microsocks with user and password) on a loopback port.
class Socks5Proxy {
 public:
  static constexpr const char* kUser = "fxuser";
  static constexpr const char* kPassword = "fx-pass-1";

  // The guard matters: kill with -1, the value of a proxy that was not started or whose fork
  // failed, would signal every process the user may signal. waitpid then reaps the child, so no
  // zombie stays behind.
  ~Socks5Proxy() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  // Gives the first path that can be executed, or an empty string when neither can, which the
  // proxy test takes as its cue to skip.
  static std::string Program() {
    for (const char* p : {"/usr/bin/microsocks", "/usr/local/bin/microsocks"})
      if (::access(p, X_OK) == 0) return p;
    return {};
  }
  bool Start() {
    const std::string bin = Program();
    port_ = r4test::freePort();
    // The strings are built before the fork, so the child has nothing to allocate between fork and
    // exec.
    const std::string port = std::to_string(port_);
    pid_ = ::fork();
    // The child is replaced by the proxy. If exec fails it leaves through _exit, which runs none
    // of the exit handlers inherited from the test program.
    if (pid_ == 0) {
      ::execl(bin.c_str(), bin.c_str(), "-i", "127.0.0.1", "-p", port.c_str(), "-u", kUser, "-P", kPassword,
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return false;
    // A successful fork does not mean that the proxy listens yet, so a raw connection is tried
    // until one is accepted. If exec failed, this is where it shows: the wait runs out and Start
    // returns false.
    return fxdesk::testing::eventually([&] { return r4test::RawPeer::connectTo(port_).valid(); }, kWait);
  }
  std::uint16_t Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// Holds both ends of a test: broker, links, queues and the fake window. The links are held by
// pointer so that a test can open one again with other settings; they are declared last and so
// destroyed before what they use.
class LinksAgainstSim : public ::testing::Test {
 protected:
  // Installs the process-wide dispatcher and points the fake window's queue pointers at the
  // fixture's own queues before a link exists that could deliver into them.
  void SetUp() override {
    platform::setDispatcher(&dispatcher);
    services.tradeAnswerQueue = &answerQueue;
    services.marketPriceQueue = &market;
    services.calculateQueue = &calc;
    op.FundAccount = "10086";
  }
  void TearDown() override {
    // The links go first, while the broker, the queues and the dispatcher they may still report to
    // exist. Stopping a queue or clearing the dispatcher earlier would pull it away from under a
    // live link.
    tradeComm.reset();
    pushComm.reset();
    // Null when a test ended before StartSim, as the proxy test does when it skips.
    if (sim) sim->Stop();
    answerQueue.Stop();
    market.Stop();
    calc.Stop();
    platform::setDispatcher(nullptr);
  }

  // Starts the broker; the operator block points at its two ports.
  void StartSim(fxsim::FxSimOptions options = {}) {
    // The tests set the answers they need with SetHandler, so the broker's catalogue answers are
    // turned off.
    options.catalogueAnswers = false;
    sim = std::make_unique<fxsim::FxSim>(fxsim::Scenario::BuiltinDefault(), options);
    ASSERT_EQ(sim->Start(), 0) << sim->LastError();
    op.TradeServer = "127.0.0.1";
    op.TradePort = sim->TradePort();
    op.PushServer = "127.0.0.1";
    op.PushPort = sim->PushPort();
  }
  // The main window's order: configure, create, connect, poll until usable.
  int OpenTrade() {
    // On a second call the new object is built first and the assignment then destroys the old one,
    // so the former link is gone before the new one is configured and connected.
    tradeComm = std::make_unique<TFuturesR4Comm>(&services);
    tradeComm->SetAnswerDispatcher(&answers);
    tradeComm->SetPackContextSource([] { return buildertest::Context(); });
    tradeComm->ConfigTradeConnection(op, proxy);
    tradeComm->CreateTradeConnection();
    // A refused connection comes back here as the SDK's code, which the password, certificate and
    // proxy tests compare. Polling makes sense only after 0, since the link may become usable a
    // little after the call returns.
    const int rc = tradeComm->ConnectTrade();
    if (rc == 0) {
      // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
      // that returns a value.
      EXPECT_TRUE(dispatcher.pumpUntil([&] { return tradeComm->IsTradeConnected(); }, kWait));
    }
    return rc;
  }
  int OpenPush() {
    // No answer dispatcher or pack context is set here: the push tests fill their own message
    // through SendItems.
    pushComm = std::make_unique<TFuturesR4Comm>(&services);
    pushComm->ConfigPushConnection(op, proxy);
    pushComm->CreatePushConnection();
    const int rc = pushComm->ConnectPush();
    if (rc == 0) {
      EXPECT_TRUE(dispatcher.pumpUntil([&] { return pushComm->IsPushConnected(); }, kWait));
    }
    return rc;
  }
  // One synchronous request; true when its answer reached the dispatcher.
  bool SyncRoundTrip() {
    sim->SetHandler(FN_QUERY_TRADE_ACCOUNTS, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
      fxsim::SimTable t({{"futures_account", 'S', 12}, {"futu_exch_type", 'S', 2}});
      t.AddRow({"TC0001", "F1"});
      a.Ok(t.Pack(TBizFormat::Biz2));
    });
    // Counting from the answers already there lets a test call this more than once, for example
    // after a request that timed out or after a reconnect.
    const std::size_t before = answers.calls().size();
    tradeComm->QueryTradeAccounts(buildertest::Session());
    const auto calls = answers.calls();
    // The size test comes first, so back() is not reached on an empty list. More than one new
    // answer fails as well.
    return calls.size() == before + 1 && calls.back().functionNo == FN_QUERY_TRADE_ACCOUNTS &&
           calls.back().firstValue == "TC0001";
  }
  // Two heart-beats answered one after the other: everything the broker sent
  // on the push link before them has been through the client's callback.
  void DrainPushLink() {
    // Earlier heart-beat answers stay in the broker's list, so the waits count on from them: with
    // one already recorded the loop waits for the second and then the third.
    const std::size_t answered = sim->Requests(FN_PUSH_HEARTBEAT).size();
    for (std::size_t i = 1; i <= 2; ++i) {
      ASSERT_EQ(sim->SendHeartbeat(), 1);
      ASSERT_TRUE(sim->WaitForRequest(FN_PUSH_HEARTBEAT, kWait, answered + i));
    }
  }
  int NextSteps() const {
    // Adds 1 for each posted message that is a next step with the fixed tag; other messages are
    // passed over.
    int n = 0;
    for (const auto& p : services.posted) n += p.msg == WM_NEXT_STEP && p.wParam == kFixedTagValue;
    return n;
  }

  // Declared ahead of the queues and links, so it is destroyed after them.
  platform::PlainDispatcher dispatcher;
  Fake services;
  RecordingDispatcher answers;
  // Needs no lock, since the answer queue hands its answers over on the thread that pumps. It
  // stands before answerQueue because that queue's handler appends to it.
  std::vector<std::pair<std::int32_t, std::string>> queuedAnswers;  // through the answer queue
  TTradeAnswerThreadProc answerQueue{
      [this](std::int32_t fn, std::int32_t, TBizUnpacker& u, const std::string&) {
        queuedAnswers.emplace_back(fn, u.GetDatasetCount() > 0 ? u.FieldByName(0)->AsString() : "");
      }};
  linktest::CollectingQueue market;
  linktest::CollectingQueue calc;
  TROperator op;
  TProxyInfo proxy;
  std::unique_ptr<fxsim::FxSim> sim;
  std::unique_ptr<TFuturesR4Comm> tradeComm;
  std::unique_ptr<TFuturesR4Comm> pushComm;
};

TEST_F(LinksAgainstSim, BothLinksOpenUnderTheirLoginNamesAndTheHeartbeatIsAnswered) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  ASSERT_EQ(OpenPush(), 0);
  // Sessions()[0] below needs an entry, and a client that reports itself connected may not be in
  // the broker's list yet.
  ASSERT_TRUE(sim->WaitForSessions(fxsim::Link::Trade, 1, kWait));
  ASSERT_TRUE(sim->WaitForSessions(fxsim::Link::Push, 1, kWait));
  EXPECT_EQ(sim->Sessions(fxsim::Link::Trade)[0].loginName, LinkLoginName("10086", TLinkSide::Trade));
  EXPECT_EQ(sim->Sessions(fxsim::Link::Push)[0].loginName, op.PushLoginName);
  // The links report coming up to the main thread.
  EXPECT_TRUE(dispatcher.pumpUntil([&] { return services.linkIcons.size() == 2; }, kWait));
  // The two links come up on two SDK threads, so their lines may arrive in either order.
  EXPECT_THAT(services.LogTexts(0),
              ::testing::UnorderedElementsAre(std::string(kTradeLinkUpText), std::string(kPushLinkUpText)));

  ASSERT_EQ(sim->SendHeartbeat(), 1);
  // The broker files the client's reply among its requests; the packet type is what shows it to be
  // an answer.
  const auto beat = sim->WaitForRequest(FN_PUSH_HEARTBEAT, kWait);
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->packetType, r4sdk::PACKET_ANSWER);
  EXPECT_EQ(beat->session.link, fxsim::Link::Push);
  EXPECT_EQ(beat->loginNameItem, op.PushLoginName);
  // The beat was answered in place: nothing waits for the main thread.
  DrainPushLink();
  EXPECT_EQ(answerQueue.QueuedCount(), 0u);
}

TEST_F(LinksAgainstSim, AHeartbeatOnTheTradeLinkIsAnsweredOnThePushLinkUnderThePushLoginName) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  ASSERT_EQ(OpenPush(), 0);
  // The trade object was given nothing but the services, so this pointer is its way to the push
  // link. Without it there would be no link to answer on.
  services.pushComm = pushComm.get();
  // Both links as fxsim sees them: a connected client may not be a session there yet.
  ASSERT_TRUE(sim->WaitForSessions(fxsim::Link::Trade, 1, kWait));
  ASSERT_TRUE(sim->WaitForSessions(fxsim::Link::Push, 1, kWait));
  ASSERT_EQ(sim->SendHeartbeat(fxsim::Link::Trade), 1);
  const auto beat = sim->WaitForRequest(FN_PUSH_HEARTBEAT, kWait);
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->packetType, r4sdk::PACKET_ANSWER);
  EXPECT_EQ(beat->session.link, fxsim::Link::Push);
  EXPECT_EQ(beat->loginNameItem, op.PushLoginName);
  // Keeps the comparison above from passing on two empty names.
  EXPECT_FALSE(op.PushLoginName.empty());
}

TEST_F(LinksAgainstSim, SynchronousRequestIsAnsweredOnTheCallingThread) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  EXPECT_TRUE(SyncRoundTrip());
  // Equal thread ids show that the answer was dispatched inside the request call, without pumping.
  EXPECT_EQ(answers.calls().back().thread, std::this_thread::get_id());
  EXPECT_EQ(NextSteps(), 1);  // 634100 is a post-login step
  const auto request = sim->WaitForRequest(FN_QUERY_TRADE_ACCOUNTS, kWait);
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->decoded.Error.empty());
  // A synchronous answer must not arrive a second time through the queue.
  EXPECT_TRUE(queuedAnswers.empty());
}

TEST_F(LinksAgainstSim, AsynchronousRequestIsAnsweredThroughTheCallbackAndTheAnswerQueue) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  // The entrust number is the first column, so queuedAnswers records 4711 as text; the contract
  // code is taken back from the request.
  sim->SetHandler(FN_SEND_ENTRUST, [](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
    fxsim::SimTable t({{"entrust_no", 'I'}, {"contract_code", 'S', 20}});
    t.AddRow({4711, r.ValueOr("contract_code")});
    a.Ok(t.Pack(TBizFormat::Biz2));
  });
  tradeComm->SendEntrust(buildertest::Entrust());
  EXPECT_TRUE(answers.calls().empty()) << "an asynchronous answer takes the callback path";
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return !queuedAnswers.empty(); }, kWait));
  EXPECT_EQ(queuedAnswers[0], std::make_pair(FN_SEND_ENTRUST, std::string("4711")));
}

TEST_F(LinksAgainstSim, SynchronousRequestWithoutAnAnswerEndsAfterItsWait) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  sim->SetHandler(FN_QUERY_TRADE_ACCOUNTS, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); });
  // A steady clock, so that setting the system time cannot distort the measured wait.
  const auto start = std::chrono::steady_clock::now();
  tradeComm->QueryTradeAccounts(buildertest::Session());
  const auto waited = std::chrono::steady_clock::now() - start;
  // The bounds leave 100 ms below the nominal wait and 3 s above it for a slow machine.
  EXPECT_GE(waited, 900ms);  // the catalogue's 1000 ms
  EXPECT_LT(waited, 4000ms);
  EXPECT_TRUE(answers.calls().empty());
  EXPECT_EQ(NextSteps(), 1) << "the step queue goes on without the answer";
  // The link is still good for the next request.
  EXPECT_TRUE(SyncRoundTrip());
}

TEST_F(LinksAgainstSim, LinkLevelFailuresReachTheStatusLine) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  sim->SetHandler(FN_QUERY_FUND,
                  [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Fail("资金账户已冻结"); });
  sim->SetHandler(FN_QUERY_HOLD, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.NotForwarded(); });
  tradeComm->QueryFund(buildertest::Header());
  // The first line is awaited before the second request goes out, which fixes the order the
  // comparison below relies on.
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return services.statusLines.size() == 1; }, kWait));
  tradeComm->QueryHold(buildertest::Header());
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return services.statusLines.size() == 2; }, kWait));
  EXPECT_EQ(services.statusLines, (std::vector<Fake::Line>{{kStatusError, "资金账户已冻结"},
                                                           {kStatusError, "请求不能成功转发！"}}));
  // Neither failure may also turn up as an ordinary answer.
  EXPECT_TRUE(queuedAnswers.empty());
}

TEST_F(LinksAgainstSim, PushedQuoteReachesTheMarketPriceQueue) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  ASSERT_EQ(OpenPush(), 0);
  // Subscribe the contract on the push link.
  const std::string login = pushComm->PushLoginName();
  const auto sent = pushComm->SendItems(
      TRequestLink::Push, FN_SUBSCRIBE,
      [&](r4sdk::IESBMessage& m) {
        auto p = NewBizPacker(TBizFormat::Biz2);
        TPreParePack::PackSubscribeQuotes(*p, {"ag2412"});
        m.GetItem(r4sdk::TAG_SUBSCRIBE_KEYS)
            ->SetRawData(p->GetPackBuf(), static_cast<std::size_t>(p->GetPackLen()));
        m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(login);
        m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(ISSUE_QUOTE);
      },
      false, 0);
  ASSERT_EQ(sent.Result, TFuturesR4Comm::TSendResult::Sent);
  // The broker has to know the subscription before the quote is pushed, or the quote would have no
  // subscriber to go to.
  ASSERT_TRUE(sim->WaitForSubscription(ISSUE_QUOTE, "ag2412", kWait));

  // Zero-filled, so the six copied characters are followed by a terminator and the string
  // comparison at the end is valid.
  TQuoteRecord quote{};
  std::memcpy(quote.ContractCode, "ag2412", 6);
  quote.CurrentPrice = 5123.0;
  ASSERT_EQ(sim->PushQuote(quote), 1);
  // One pushed quote has to arrive in both queues, for the price display and for the calculation.
  ASSERT_TRUE(
      dispatcher.pumpUntil([&] { return market.QueuedCount() == 1 && calc.QueuedCount() == 1; }, kWait));
  const auto items = market.Take();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, qkQuote);
  // The size is asserted before the copy, which reads a whole record from these bytes.
  ASSERT_EQ(items[0].bytes.size(), sizeof(TQuoteRecord));
  TQuoteRecord got;
  std::memcpy(&got, items[0].bytes.data(), sizeof got);
  EXPECT_STREQ(got.ContractCode, "ag2412");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+got.CurrentPrice, 5123.0);
  // The subscription's acknowledgement may come after the quote; once the
  // link is drained it has surely been through the callback.
  DrainPushLink();
  EXPECT_EQ(answerQueue.QueuedCount(), 0u) << "the subscription's acknowledgement is dropped";
  EXPECT_TRUE(queuedAnswers.empty());
}

TEST_F(LinksAgainstSim, DroppedLinksAreReportedAndReconnectInPlace) {
  StartSim();
  ASSERT_EQ(OpenTrade(), 0);
  ASSERT_EQ(OpenPush(), 0);
  ASSERT_TRUE(sim->WaitForSessions(fxsim::Link::Push, 1, kWait));
  services.tradeLinkState = 1;

  // The trade link is dropped and its report awaited before the push link is closed; that order
  // makes the reconnect queue read "1", "2".
  sim->CloseSession(sim->Sessions(fxsim::Link::Trade)[0].id);
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return services.reconnectQueue.size() == 1; }, kWait));
  EXPECT_EQ(services.StatusText(), kTradeLinkDownText);
  EXPECT_EQ(services.StatusColour(), kStatusError);
  sim->CloseSession(sim->Sessions(fxsim::Link::Push)[0].id);
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return services.reconnectQueue.size() == 2; }, kWait));
  EXPECT_EQ(services.StatusText(), kPushLinkDownText);
  EXPECT_EQ(services.reconnectQueue, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(services.reconnectTimerEnables, 2) << "each drop enables the reconnect timer once";
  EXPECT_FALSE(tradeComm->IsTradeConnected());

  // The reconnect timer's way: connect again on the same connection.
  EXPECT_EQ(tradeComm->ConnectTrade(), 0);
  EXPECT_TRUE(tradeComm->IsTradeConnected());
  EXPECT_TRUE(SyncRoundTrip());
}

TEST_F(LinksAgainstSim, CommunicationPasswordLinkOpensOnlyWithTheRightPassword) {
  fxsim::FxSimOptions o;
  // The broker takes the password in plain form, the operator block in the form EncryptText gives
  // it.
  o.safeLevel = "pwd";
  o.commPwd = "link-pw-7";
  StartSim(o);
  op.SafeLevel = "pwd";
  op.CommPassword = EncryptText("link-pw-7");
  ASSERT_EQ(OpenTrade(), 0);
  EXPECT_TRUE(SyncRoundTrip());
  ASSERT_EQ(OpenPush(), 0);

  // OpenTrade builds a new link from the changed block, so the earlier success has no part in this
  // result.
  op.CommPassword = EncryptText("wrong");
  EXPECT_EQ(OpenTrade(), r4sdk::kErrAuthFailed);
  EXPECT_FALSE(tradeComm->IsTradeConnected());
}

TEST_F(LinksAgainstSim, TlsLinkOpensOnlyWithACertificateTheBrokerTrusts) {
  const r4test::Certs& c = r4test::certs();
  fxsim::FxSimOptions o;
  o.safeLevel = "ssl";
  o.certFile = c.serverPem;
  o.keyFile = c.serverKey;
  o.caFile = c.caPem;
  StartSim(o);
  op.SafeLevel = "ssl";
  op.CertFile = c.clientP12;
  op.CertPassword = EncryptText(c.p12Password);
  ASSERT_EQ(OpenTrade(), 0);
  EXPECT_TRUE(SyncRoundTrip());
  ASSERT_EQ(OpenPush(), 0);

  op.CertFile = c.rogueClientP12;  // signed by a CA the broker does not know
  // Which code a refused certificate gives is left open; a file that cannot be opened has its own
  // code, checked below.
  EXPECT_NE(OpenTrade(), 0);
  EXPECT_FALSE(tradeComm->IsTradeConnected());
  op.CertFile = c.clientP12;
  // The right file again, so the password alone causes the failure.
  op.CertPassword = EncryptText("not the file's password");
  EXPECT_EQ(OpenTrade(), r4sdk::kErrCertFile);
}

TEST_F(LinksAgainstSim, Socks5ProxyRelaysTheTradeLink) {
  // A missing proxy program skips the test on a developer's machine but counts as a failure under
  // CI, where a skip could pass unnoticed.
  if (Socks5Proxy::Program().empty()) {
    if (std::getenv("CI")) ADD_FAILURE() << "microsocks is not installed (needed under CI)";
    GTEST_SKIP() << "microsocks not installed";
  }
  Socks5Proxy socks;
  ASSERT_TRUE(socks.Start());
  StartSim();
  proxy = TProxyInfo{1, kProxySocks5, "127.0.0.1", socks.Port(), Socks5Proxy::kUser, Socks5Proxy::kPassword};
  ASSERT_EQ(OpenTrade(), 0);
  EXPECT_TRUE(SyncRoundTrip());

  // The proxy still runs with the old password, so the refusal comes from the proxy and not from
  // the broker.
  proxy.Password = "wrong";
  EXPECT_EQ(OpenTrade(), r4sdk::kErrProxyAuth);
}

}  // namespace
