// The request methods against a scripted connection: each sends what the
// request catalogue says (number, link, send mode, wait, body format), a
// synchronous answer is dispatched on the calling thread, the post-login
// steps post WM_NEXT_STEP whatever happens, refused inputs send nothing, and
// requests on one link never overlap.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "LinkTestSupport.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "support/Eventually.h"
#include "tradelink/links/IAnswerDispatcher.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/Samples.h"
#include "tradelink/requests/uRequestCheck.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"

using namespace fxdesk;
using linktest::FakeConnection;
using Fake = fxdesk::testing::FakeMainWindowServices;
using linktest::MakeMessage;

namespace {

// Drives TFuturesR4Comm over FakeConnection objects, so the test decides what a send returns and
// what is answered, and no broker is needed. Rewire gives comm a fresh trade and push connection
// and a responder that answers on the trade link in the request's own format; tests then change
// the responder, the send result or the return codes to reach the failure paths. Answers are read
// from a recording dispatcher, next steps and status lines from the fake services. The closing
// tests send from several threads to check the locking within one link and between the two.
constexpr std::string_view kBrokenScramble = "1234567";  // not whole digit groups

// Records what is dispatched and expects an empty stamp with each answer. The lock is needed
// because the overlap test dispatches from four threads at once.
class RecordingDispatcher : public IAnswerDispatcher {
 public:
  struct Call {
    std::int32_t functionNo;
    std::int32_t returnCode;
    std::int32_t datasets;
    std::string firstValue;  // of the first field of the first row
    std::thread::id thread;
  };
  void DispatchAnswer(std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& u,
                      const std::string& stamp) override {
    std::lock_guard lock(m_);
    EXPECT_EQ(stamp, "");
    calls_.push_back({functionNo, returnCode, u.GetDatasetCount(),
                      u.GetDatasetCount() > 0 ? u.FieldByName(0)->AsString() : std::string(),
                      std::this_thread::get_id()});
  }
  // A copy taken under the lock, so a test can keep it as a snapshot and count new answers against
  // it.
  std::vector<Call> calls() {
    std::lock_guard lock(m_);
    return calls_;
  }

 private:
  std::mutex m_;
  std::vector<Call> calls_;
};

// An answer body in the given format with one field "answer_tag".
std::string AnswerBody(TBizFormat format, std::string_view value) {
  // The field is declared before its value is set, between BeginPack and EndPack. The result is
  // copied into a string because the packer ends with this function.
  auto p = NewBizPacker(format);
  p->BeginPack();
  p->AddStrField("answer_tag", 20);
  p->FieldByName("answer_tag")->SetValue(value);
  p->EndPack();
  return std::string(p->GetPack());
}

// Keeps comm as the last member, so it is destroyed first, while the connections, the dispatcher
// and the services it was given still exist.
class RequestMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDispatcher(&dispatcher);
    comm.SetAnswerDispatcher(&answers);
    comm.SetPackContextSource([] { return buildertest::Context(); });
    Rewire();
  }
  // Fresh connections: every request answered in its own format, return
  // code 0 unless returnCodes says otherwise.
  void Rewire() {
    // New connections start with empty lists of sends and waits, and the posted messages are
    // cleared too. The answers recorded so far are kept, which is why the table tests bring a
    // dispatcher of their own for each case.
    tradeConn = std::make_shared<FakeConnection>();
    pushConn = std::make_shared<FakeConnection>();
    returnCodes.clear();
    services.posted.clear();
    int made = 0;
    // The counter is captured by value and lives on in the mutable lambda: the first connection
    // asked for is the trade one, later ones are the push one. The trade connection must therefore
    // be created first.
    comm.SetConnectionFactory([this, made](r4sdk::ConfigPtr) mutable -> r4sdk::ConnectionPtr {
      return made++ == 0 ? tradeConn : pushConn;
    });
    comm.CreateTradeConnection();
    comm.CreatePushConnection();
    // The return code is looked up when the answer is made, so a test can set it after Rewire.
    // count() is asked first so that a lookup adds no entry to the map.
    tradeConn->responder = [this](const FakeConnection::Sent& s) -> std::optional<std::string> {
      const int rc = returnCodes.count(s.functionNo) ? returnCodes[s.functionNo] : 0;
      return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, AnswerBody(BizFormatOf(s.body), "answered"), rc);
    };
  }
  void TearDown() override { platform::setDispatcher(nullptr); }

  // Besides counting, this fails the test on any posted message that is not a next step with the
  // fixed tag, so a stray message is caught wherever steps are counted.
  int NextStepsPosted() const {
    int n = 0;
    for (const auto& p : services.posted) {
      EXPECT_EQ(p.msg, WM_NEXT_STEP);
      EXPECT_EQ(p.wParam, kFixedTagValue);
      EXPECT_EQ(p.lParam, 0);
      if (p.msg == WM_NEXT_STEP) ++n;
    }
    return n;
  }

  platform::PlainDispatcher dispatcher;
  Fake services;
  RecordingDispatcher answers;
  std::map<std::int32_t, int> returnCodes;
  std::shared_ptr<FakeConnection> tradeConn = std::make_shared<FakeConnection>();
  std::shared_ptr<FakeConnection> pushConn = std::make_shared<FakeConnection>();
  TFuturesR4Comm comm{&services};
};

// The name is the key into the request catalogue; the call makes that request with sample input.
struct MethodCase {
  const char* method;
  std::function<void(TFuturesR4Comm&)> call;
};

// ChangeTradePassword is left out because it can send two requests, while the catalogue test
// expects exactly one; it has a test of its own.
std::vector<MethodCase> Methods() {
  using namespace buildertest;
  return {
      {"ChangeFundPassword", [](TFuturesR4Comm& c) { c.ChangeFundPassword(ChangePassword()); }},
      {"QueryCurrents", [](TFuturesR4Comm& c) { c.QueryCurrents(Header()); }},
      {"QueryTransferAccounts", [](TFuturesR4Comm& c) { c.QueryTransferAccounts(Session()); }},
      {"RequestTransfer", [](TFuturesR4Comm& c) { c.RequestTransfer(BankParam("1", 1011)); }},
      {"QueryTransferRequests", [](TFuturesR4Comm& c) { c.QueryTransferRequests(Session()); }},
      {"QueryBankBalance", [](TFuturesR4Comm& c) { c.QueryBankBalance(BankParam("4", 1013)); }},
      {"QuerySystemMessages", [](TFuturesR4Comm& c) { c.QuerySystemMessages(Header()); }},
      {"RegisterAppointment", [](TFuturesR4Comm& c) { c.RegisterAppointment(PreService()); }},
      {"AppointWithdrawal", [](TFuturesR4Comm& c) { c.AppointWithdrawal(PreService()); }},
      {"CancelAppointment", [](TFuturesR4Comm& c) { c.CancelAppointment(PreService()); }},
      {"CheckFundPassword", [](TFuturesR4Comm& c) { c.CheckFundPassword(FundPassword()); }},
      {"SetIdentityInfo", [](TFuturesR4Comm& c) { c.SetIdentityInfo(IdentityInfo()); }},
      {"QueryHistoryEntrusts", [](TFuturesR4Comm& c) { c.QueryHistoryEntrusts(Header()); }},
      {"QueryBusinessByCode", [](TFuturesR4Comm& c) { c.QueryBusinessByCode(Header()); }},
      {"QueryHistoryBusiness", [](TFuturesR4Comm& c) { c.QueryHistoryBusiness(Header()); }},
      {"QueryContractMargins", [](TFuturesR4Comm& c) { c.QueryContractMargins(Header()); }},
      {"QuerySettlementBill", [](TFuturesR4Comm& c) { c.QuerySettlementBill(Header()); }},
      {"QueryAppointments", [](TFuturesR4Comm& c) { c.QueryAppointments(PreService()); }},
      {"QueryFuturesBankAccounts", [](TFuturesR4Comm& c) { c.QueryFuturesBankAccounts(Session()); }},
      {"GetExchangeTime", [](TFuturesR4Comm& c) { c.GetExchangeTime(Session()); }},
      {"GetCfmmcKey", [](TFuturesR4Comm& c) { c.GetCfmmcKey(Session()); }},
      {"QueryIdentityInfo", [](TFuturesR4Comm& c) { c.QueryIdentityInfo(Session()); }},
      {"QueryDictionary", [](TFuturesR4Comm& c) { c.QueryDictionary(DictQuery()); }},
      {"ConfirmBill", [](TFuturesR4Comm& c) { c.ConfirmBill(BillConfirm()); }},
      {"CheckContract", [](TFuturesR4Comm& c) { c.CheckContract(Entrust()); }},
      {"CheckContractSync", [](TFuturesR4Comm& c) { c.CheckContractSync(Entrust()); }},
      {"CheckEntrustPrice", [](TFuturesR4Comm& c) { c.CheckEntrustPrice(Entrust()); }},
      {"SendEntrust", [](TFuturesR4Comm& c) { c.SendEntrust(Entrust()); }},
      {"WithdrawEntrust", [](TFuturesR4Comm& c) { c.WithdrawEntrust(Entrust()); }},
      {"QueryTradeAccounts", [](TFuturesR4Comm& c) { c.QueryTradeAccounts(Session()); }},
      {"QueryFund", [](TFuturesR4Comm& c) { c.QueryFund(Header()); }},
      {"QueryHold", [](TFuturesR4Comm& c) { c.QueryHold(Header()); }},
      {"QueryEntrusts", [](TFuturesR4Comm& c) { c.QueryEntrusts(Header()); }},
      {"QueryBusiness", [](TFuturesR4Comm& c) { c.QueryBusiness(Header()); }},
  };
}

TEST_F(RequestMethods, EveryMethodSendsWhatTheCatalogueSays) {
  for (const MethodCase& m : Methods()) {
    SCOPED_TRACE(m.method);
    // Exactly one entry per name, or it would be unclear which one the request has to match.
    const auto entries = FindRequestMethod(m.method);
    ASSERT_EQ(entries.size(), 1u);
    const TRequestMethodInfo& e = *entries[0];
    // All methods run on the same connection, so each is judged by what it adds to these counts.
    const std::size_t sentBefore = tradeConn->sent().size();
    const std::size_t waitsBefore = tradeConn->receiveWaits.size();
    const std::size_t answersBefore = answers.calls().size();
    const int stepsBefore = NextStepsPosted();

    m.call(comm);

    const auto sent = tradeConn->sent();
    ASSERT_EQ(sent.size(), sentBefore + 1);
    const auto& s = sent.back();
    EXPECT_EQ(s.functionNo, e.FunctionNo);
    EXPECT_EQ(s.packetType, r4sdk::PACKET_REQUEST);
    EXPECT_EQ(e.Link, TRequestLink::Trade);
    EXPECT_EQ(BizFormatOf(s.body), RequestFormat(e));
    // Checks the body itself against the rules for its function number; the first problem found is
    // shown on failure.
    const TRequestCheck check = CheckRequestBody(e.FunctionNo, s.body);
    EXPECT_TRUE(check.Ok) << (check.Problems.empty() ? "" : check.Problems.front());
    const bool sync = e.Mode == TSendMode::Sync;
    // The mode in the catalogue decides the flag: a synchronous request is sent for a receive by
    // the caller, the others for the callback.
    EXPECT_EQ(s.flag, sync ? r4sdk::kSendReceive : r4sdk::kSendCallback);
    const auto calls = answers.calls();
    if (sync) {
      // One receive with the catalogue's wait and one dispatch on this thread, both finished when
      // the call returns.
      ASSERT_EQ(tradeConn->receiveWaits.size(), waitsBefore + 1);
      EXPECT_EQ(tradeConn->receiveWaits.back(), e.WaitMs);
      ASSERT_EQ(calls.size(), answersBefore + 1);
      EXPECT_EQ(calls.back().functionNo, e.FunctionNo);
      EXPECT_EQ(calls.back().firstValue, "answered");
      EXPECT_EQ(calls.back().thread, std::this_thread::get_id());
    } else {
      // An asynchronous request must neither receive nor dispatch anything inside the call.
      EXPECT_EQ(tradeConn->receiveWaits.size(), waitsBefore);
      EXPECT_EQ(calls.size(), answersBefore);
    }
    // A step adds one posted message, any other request none.
    EXPECT_EQ(NextStepsPosted(), stepsBefore + (e.Step ? 1 : 0));
  }
  EXPECT_TRUE(pushConn->sent().empty());
  EXPECT_TRUE(services.statusLines.empty());
}

TEST_F(RequestMethods, WaitsOfTheSynchronousRequests) {
  comm.QueryDictionary(buildertest::DictQuery());
  comm.QueryTradeAccounts(buildertest::Session());
  comm.CheckContractSync(buildertest::Entrust());
  // The waits stand in the order of the calls: 5000 for the dictionary, then 1000 each for the
  // accounts and the contract check.
  EXPECT_EQ(tradeConn->receiveWaits, (std::vector<int>{5000, 1000, 1000}));
}

TEST_F(RequestMethods, StepRequestsPostTheNextStepWhateverBecomesOfTheirAnswer) {
  // arrange sets up the failure; sends is what the connection recorded, which is 0 when the link
  // refuses the send and 1 when the answer merely stays out.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool dispatched;
    int returnCode;
    int sends;
  };
  // The lambdas reach tradeConn through this, so they act on the connection in place when they run
  // and not on the one present when the table was built.
  const std::vector<Case> cases = {
      {"answered", [] {}, true, 0, 1},
      {"answered with a failure", [this] { returnCodes[FN_QUERY_TRADE_ACCOUNTS] = -1; }, true, -1, 1},
      {"no answer within the wait", [this] { tradeConn->responder = nullptr; }, false, 0, 1},
      {"send refused by the link", [this] { tradeConn->sendResult = r4sdk::kErrNotConnected; }, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rewire();
    // A dispatcher for this case alone, so the answer counts start at zero.
    RecordingDispatcher fresh;
    comm.SetAnswerDispatcher(&fresh);
    // Has to follow Rewire, which would replace the connection and clear the return codes set
    // here.
    c.arrange();
    comm.QueryTradeAccounts(buildertest::Session());
    EXPECT_EQ(NextStepsPosted(), 1);
    EXPECT_EQ(static_cast<int>(tradeConn->sent().size()), c.sends);
    const auto calls = fresh.calls();
    ASSERT_EQ(calls.size(), c.dispatched ? 1u : 0u);
    if (c.dispatched) {
      EXPECT_EQ(calls[0].returnCode, c.returnCode);
    }
    // comm must not keep pointing at fresh, which ends with this round of the loop.
    comm.SetAnswerDispatcher(&answers);
  }
}

TEST_F(RequestMethods, StepRequestWithoutAConnectionStillPostsTheStep) {
  // No connection is created on this object, so nothing can be sent, yet the step must still be
  // posted or the steps after login would stop here.
  TFuturesR4Comm bare(&services);
  bare.QueryIdentityInfo(buildertest::Session());
  EXPECT_EQ(NextStepsPosted(), 1);
}

TEST_F(RequestMethods, UnreadableFormatOneAnswerRaisesAfterPostingTheStep) {
  tradeConn->responder = [](const FakeConnection::Sent& s) -> std::optional<std::string> {
    return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, "not a format 1 body");
  };
  // The error leaves the method, but the step has been posted by then, so the sequence goes on
  // even for a caller that catches it.
  EXPECT_THROW(comm.QuerySystemMessages(buildertest::Header()), EBizPacketError);
  EXPECT_EQ(NextStepsPosted(), 1);
  EXPECT_TRUE(answers.calls().empty());

  // A format 2 request reads the same bytes as a packet without datasets.
  comm.QueryTradeAccounts(buildertest::Session());
  const auto calls = answers.calls();
  ASSERT_EQ(calls.size(), 1u);
  // The zero count tells a packet without datasets from one whose first value is empty.
  EXPECT_EQ(calls[0].datasets, 0);
  EXPECT_EQ(NextStepsPosted(), 2);
}

TEST_F(RequestMethods, RefusedInputShowsWhyAndSendsNothing) {
  using namespace buildertest;
  TEntrustRecord entrust = Entrust();
  SetEntrustToken(entrust, kBrokenScramble);
  TSessionRecord session = Session();
  SetSessionPassword(session, kBrokenScramble);

  // The texts the builders give for these inputs.
  auto refusal = [](const std::function<void(TBizPacker&)>& build, TBizFormat f) {
    // Runs the builder directly and returns the text of its refusal, so the expected status lines
    // follow the builders' wording and are not repeated here.
    auto p = NewBizPacker(f);
    try {
      build(*p);
    } catch (const ERequestBuildError& e) {
      return e.StatusText();
    }
    // Returned when the builder accepts the input. The assertions below rule this out, so the
    // comparison cannot be made against a placeholder.
    return std::string("not refused");
  };
  const std::string entrustText =
      refusal([&](TBizPacker& p) { TPreParePack::PackSendEntrust(p, entrust); }, TBizFormat::Biz2);
  const std::string sessionText =
      refusal([&](TBizPacker& p) { TPreParePack::PackGetCfmmcKey(p, session, Context()); }, TBizFormat::Biz1);
  ASSERT_NE(entrustText, "not refused");
  ASSERT_NE(sessionText, "not refused");

  comm.SendEntrust(entrust);
  comm.GetCfmmcKey(session);  // a step: the step still goes on
  EXPECT_TRUE(tradeConn->sent().empty());
  using Line = Fake::Line;
  EXPECT_EQ(services.statusLines,
            (std::vector<Line>{{kStatusError, entrustText}, {kStatusError, sessionText}}));
  // Two requests were refused but one step is posted: SendEntrust is not a step, GetCfmmcKey is.
  EXPECT_EQ(NextStepsPosted(), 1);
  EXPECT_TRUE(answers.calls().empty());
}

TEST_F(RequestMethods, TradePasswordChangeRenewsTheTokenOnlyAfterSuccess) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    // The function numbers expected in order: those sent, and those whose answers were dispatched.
    // A refusal is still dispatched but stops the renewal; without an answer the second list stays
    // empty.
    std::vector<std::int32_t> sent;
    std::vector<std::int32_t> dispatched;
  };
  const std::vector<Case> cases = {
      {"accepted", [] {}, {FN_CHANGE_PASSWORD, FN_RENEW_TOKEN}, {FN_CHANGE_PASSWORD, FN_RENEW_TOKEN}},
      {"refused",
       [this] { returnCodes[FN_CHANGE_PASSWORD] = -1; },
       {FN_CHANGE_PASSWORD},
       {FN_CHANGE_PASSWORD}},
      {"not answered", [this] { tradeConn->responder = nullptr; }, {FN_CHANGE_PASSWORD}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rewire();
    RecordingDispatcher fresh;
    comm.SetAnswerDispatcher(&fresh);
    c.arrange();
    TSessionRecord session = buildertest::Session();
    // The live session is passed by pointer, because the renewal that follows an accepted change
    // takes its token from there.
    comm.ChangeTradePassword(buildertest::ChangePassword(), &session);
    std::vector<std::int32_t> sent, dispatched;
    for (const auto& s : tradeConn->sent()) sent.push_back(s.functionNo);
    for (const auto& d : fresh.calls()) dispatched.push_back(d.functionNo);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(dispatched, c.dispatched);
    // The second request exists only after an accepted change, so the index below is valid in that
    // case alone.
    if (sent.size() == 2) {
      // The renewal carries the live session's token.
      const auto renewal = DecodeRequestBody(tradeConn->sent()[1].body);
      EXPECT_EQ(renewal.Value("token"), std::string(buildertest::kToken));
    }
    comm.SetAnswerDispatcher(&answers);
  }
}

TEST_F(RequestMethods, RequestsOnOneLinkNeverOverlap) {
  // Threads of the main window and of a plug-in's pass-through send at once.
  constexpr int kThreads = 4;
  // With four threads this makes 160 requests, all of which must reach the connection.
  constexpr int kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) {
        // Adding the thread number shifts the pattern, so the threads mix both kinds at the same
        // moment: at i = 0, threads 0 and 3 send an asynchronous check while 1 and 2 send a
        // synchronous one.
        if ((i + t) % 3 == 0)
          comm.CheckContract(buildertest::Entrust());
        else
          comm.CheckContractSync(buildertest::Entrust());
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(tradeConn->sent().size(), static_cast<std::size_t>(kThreads * kEach));
  // The highest number of requests the connection saw in progress at once; 2 would mean that two
  // threads were inside the link together.
  EXPECT_EQ(tradeConn->maxInFlight, 1);
  // Each synchronous request was answered on its own thread.
  std::size_t syncCount = 0;
  // Repeats the threads' choice to count the synchronous requests: 54 of the 160 are asynchronous,
  // which leaves 106 answers to expect.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) syncCount += (i + t) % 3 != 0;
  EXPECT_EQ(answers.calls().size(), syncCount);
}

}  // namespace

namespace {

TEST_F(RequestMethods, TheTwoLinksDoNotWaitForEachOther) {
  // While a synchronous request waits on the trade link, the push link sends.
  std::promise<void> pushed;
  // Carries the news that the push link has sent, from the push thread to the responder of the
  // trade link.
  std::future<void> pushedDone = pushed.get_future();
  bool pushWentOutWhileTradeWaited = false;
  tradeConn->responder = [&](const FakeConnection::Sent& s) -> std::optional<std::string> {
    // The trade answer is held back until the push has gone out. If the links shared a lock the
    // push could not go, and the limit of five seconds turns that into a false flag instead of a
    // test that hangs.
    pushWentOutWhileTradeWaited = pushedDone.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, AnswerBody(TBizFormat::Biz2, "late"));
  };
  std::thread push([&] {
    // The trade request is waiting for its answer.
    EXPECT_TRUE(fxdesk::testing::eventually([&] { return tradeConn->receiveCalls.load() > 0; }));
    const auto r = comm.SendItems(
        TRequestLink::Push, FN_SUBSCRIBE,
        [](r4sdk::IESBMessage& m) { m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(16); }, false, 0);
    EXPECT_EQ(r.Result, TFuturesR4Comm::TSendResult::Sent);
    // Set after the send has returned, so the responder cannot be released by a push that is still
    // waiting.
    pushed.set_value();
  });
  comm.CheckContractSync(buildertest::Entrust());
  // Joined before the promise and the flag are used up, since the push thread refers to locals of
  // this test.
  push.join();
  EXPECT_TRUE(pushWentOutWhileTradeWaited);
  ASSERT_EQ(pushConn->sent().size(), 1u);
  EXPECT_EQ(pushConn->sent()[0].functionNo, FN_SUBSCRIBE);
  // The one answer is that of the trade request; the push send brings none.
  EXPECT_EQ(answers.calls().size(), 1u);
}

}  // namespace
