// Orders, reports, follow-ups and positions over a real trade link to the
// simulated exchange on loopback: the client's trade link, answer thread,
// answer dispatcher, report and position-update threads and follow-up engine
// with a recording fake of the main window's services, which stands in for
// the window's state; the exchange's steps (matching, cancel confirmations)
// are driven by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TickClock.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/answers/Orders.h"
#include "support/SimClient.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/reports/uReportAnswers.h"
#include "tradelink/reports/uReportThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/threads/uTradeAnswerThread.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

using namespace std::chrono_literals;

// The account that the session, the orders, the queries and the positions preset in the simulator
// have in common.
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";

// The main window of the test: the recording fake whose orders, order
// queries, follow-up hooks and position rebuild go to the real parts.
class MainWindow : public testing::FakeMainWindowServices {
 public:
  // Borrowed pointers to members of the fixture, set in SetUp before the link opens. The hooks
  // below use them without a null check, so no answer or report may reach this window before that.
  TFuturesR4Comm* trade = nullptr;
  TFollowUpEngine* engine = nullptr;
  TUpdateProessThread* update = nullptr;
  std::string token;  // the session token the back end issued at the registration

  // Order() calls this as well, so the orders a test builds carry the same account, token and
  // station as those that ask the window for a header. The token field takes encrypted text, hence
  // the encryption of the plain token on each call.
  void FillEntrustHeader(TEntrustRecord& r) override {
    platform::writeFixed(r.fund_account, kAccount);
    SetEntrustToken(r, EncryptText(token));
    platform::writeFixed(r.op_station, fxtest::kSimStation);
  }
  // The base call records the order and the link then really sends it. Place() goes straight to
  // the link and leaves no record here, which lets the tests tell orders sent through the window
  // from those they placed themselves.
  bool SendEntrust(const TEntrustRecord& r) override {
    FakeMainWindowServices::SendEntrust(r);
    trade->SendEntrust(r);
    return true;
  }
  bool ConfirmAndSendEntrust(const TEntrustRecord& r) override {
    FakeMainWindowServices::ConfirmAndSendEntrust(r);
    trade->SendEntrust(r);
    return true;
  }
  // Counts the query in the fake, then asks for up to 50 orders. The header starts zeroed, so
  // position_str is empty and the query begins at the first page.
  void QueryEntrusts() override {
    FakeMainWindowServices::QueryEntrusts();
    TRequestHeader h{};
    platform::writeFixed(h.fund_account, kAccount);
    SetScrambledToken(h, EncryptText(token));
    h.request_num = 50;
    trade->QueryEntrusts(h);
  }
  // The position string is where the next page of margins starts. It goes into the request as
  // given, so each page that names a following position leads to one more request.
  void QueryBailInfo(std::string_view positionStr) override {
    FakeMainWindowServices::QueryBailInfo(positionStr);
    // "e" marks the end of the paging. It is recorded by the base call above, so a test can wait
    // for it, but no further request may go out.
    if (positionStr == "e") return;
    TRequestHeader h{};
    platform::writeFixed(h.fund_account, kAccount);
    SetScrambledPassword(h, EncryptText("123456"));
    SetScrambledToken(h, EncryptText(token));
    platform::writeFixed(h.position_str, positionStr);
    trade->QueryContractMargins(h);
  }
  // The answers hand their unpacker on to the engine, which finds the follow-up actions in the
  // window's lists.
  void MatchReverseOpenEntrust(TBizUnpacker& u) override { engine->MatchReverseOpenEntrust(u); }
  void RunFollowUpActions(TBizUnpacker& u) override { engine->RunFollowUpActions(u); }
  void RefreshHolds() override { update->RefreshHolds(); }
};

class ReportsOverLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dispatcher and the clock are global pointers to members of this fixture. They are set
    // before the simulator and the link start, and TearDown clears them again before the members
    // are destroyed.
    platform::setDispatcher(&mainThread_);
    platform::setTickClock(&ticks_);
    sim_ = std::make_unique<fxsim::FxSim>();
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();

    main_.trade = &trade_;
    main_.engine = &engine_;
    main_.update = &update_;
    main_.tradeAnswerQueue = &answerQueue_;
    main_.contractExchType = "F3";
    ClearSession(main_.session);
    SetSessionFundAccount(main_.session, kAccount);
    SetSessionPassword(main_.session, EncryptText(kPassword));
    SetSessionOpStation(main_.session, fxtest::kSimStation);

    // The report answers get the report thread, the position-update thread and a callback that
    // asks for a rebuild of the positions. All handlers are installed before the link opens, so
    // that the first answer already finds its handler.
    TReportSinks sinks{&report_, &update_, [this] { update_.RefreshHolds(); }};
    InstallReportAnswers(recvData_, main_, sinks, margins_);
    InstallSessionAnswers(recvData_, sessionAnswers_);
    trade_.SetAnswerDispatcher(&recvData_);

    main_.op.FundAccount = kAccount;
    ASSERT_TRUE(fxtest::OpenTradeLink(trade_, main_.op, sim_->TradePort(), mainThread_));
    // The token session the back end answers orders for, as the client
    // registers it after its log-in.
    trade_.OpenTokenSession(&main_.session);
    // The unary plus passes a promoted copy, so the macro's reference parameter binds to a
    // temporary and not to the field of the record.
    ASSERT_EQ(+main_.session.ReturnCode, 0);
    // The session stores the token encrypted. It is kept here in plain text because each request
    // encrypts it again for its own header.
    main_.token = ::DecryptText(SessionToken(main_.session));
    ASSERT_FALSE(main_.token.empty());
  }
  // The order matters: the link's callbacks are detached first, so that no answer comes in while
  // the queue and the threads stop. The simulator follows, and the global clock and dispatcher are
  // cleared last, when the stopped threads no longer need them.
  void TearDown() override {
    trade_.DetachCallbacks();
    answerQueue_.Stop();
    report_.Stop();
    update_.Stop();
    sim_->Stop();
    platform::setTickClock(nullptr);
    platform::setDispatcher(nullptr);
  }

  // Builds a complete order on exchange F3. Side "1" with direction "1" is reported as 买,开仓 (buy,
  // open); the tests close a position with "2" and "2". The price is text, and "0" asks for a
  // market order.
  TEntrustRecord Order(const char* code, const char* bs, const char* direction, const char* price,
                       int hands) {
    TEntrustRecord r;
    ClearEntrust(r);
    main_.FillEntrustHeader(r);
    platform::writeFixed(r.contract_code, code);
    platform::writeFixed(r.entrust_bs, bs);
    platform::writeFixed(r.futures_direction, direction);
    platform::writeFixed(r.futu_entrust_price, price);
    platform::writeFixed(r.entrust_amount, std::to_string(hands));
    platform::writeFixed(r.hedge_type, "0");
    platform::writeFixed(r.futu_exch_type, "F3");
    platform::writeFixed(r.futures_account, "TC-F3");
    // Compares the text and not the number: "0" gives property 1, while "80000" gives 0, and so
    // would "0.0".
    r.futu_entrust_prop = std::string(price) == "0" ? 1 : 0;
    return r;
  }
  // Sends an order and waits until its answer has arrived; its number.
  std::int32_t Place(const TEntrustRecord& r) {
    // The number of answers before sending is the index of the new one: with two answers on
    // record, the new number is nos[2]. This needs one order under way at a time. EXPECT is used
    // because ASSERT cannot return from a function with a result; without an answer the result is
    // -1.
    const std::size_t answered = OrderAnswers().size();
    trade_.SendEntrust(r);
    EXPECT_TRUE(mainThread_.pumpUntil([&] { return OrderAnswers().size() > answered; }));
    const auto nos = OrderAnswers();
    return nos.size() > answered ? nos[answered] : -1;
  }
  // Entrust numbers of the order answers, from the order hints.
  std::vector<std::int32_t> OrderAnswers() const {
    // The entrust number follows this text directly, and atoi stops at the first character that is
    // not a digit. Both find and size count bytes, so the multi-byte text causes no shift.
    static const std::string kSent = "委托指令已发出！委托号：";
    std::vector<std::int32_t> out;
    for (const auto& h : main_.entrustHints)
      if (auto at = h.text.find(kSent); at != std::string::npos)
        out.push_back(std::atoi(h.text.c_str() + at + kSent.size()));
    return out;
  }
  // The bracket in the pattern keeps the order answers out, because their number follows the colon
  // without one. The first 15 bytes of a hint stand before the message and are cut off, so the
  // rest can be compared whole.
  std::vector<std::string> ReportHints() const {
    std::vector<std::string> out;
    for (const auto& h : main_.entrustHints)
      if (h.text.find("委托号：[") != std::string::npos) out.push_back(h.text.substr(15));
    return out;
  }
  // Amounts of the orders the exchange received, in order of arrival. With from = 1 the test's own
  // first order is skipped and just the follow-up orders remain.
  std::vector<std::string> SentAmounts(std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto requests = sim_->Requests(FN_SEND_ENTRUST);
    for (std::size_t i = from; i < requests.size(); ++i) out.push_back(requests[i].ValueOr("entrust_amount"));
    return out;
  }
  // Puts an action straight into the list the engine works on. Its start tick is the manual
  // clock's present value, from which the timeout is measured. For an amend or a quick close,
  // awaited is the order whose cancel is waited for; -1 means that the number is not known yet.
  void AddAction(std::int16_t kind, std::int32_t awaited, const char* bs, const char* direction,
                 const char* price, const char* hands) {
    auto a = std::make_unique<TFollowUpAction>();
    a->kind = kind;
    a->start_tick = platform::tickCount();
    a->awaited_no = awaited;
    platform::writeFixed(a->contract_code, "cu2601");
    platform::writeFixed(a->entrust_bs, bs);
    platform::writeFixed(a->futures_direction, direction);
    platform::writeFixed(a->price, price);
    platform::writeFixed(a->amount, hands);
    platform::writeFixed(a->hedge_type, "0");
    platform::writeFixed(a->futures_account, "TC-F3");
    platform::writeFixed(a->futu_exch_type, "F3");
    main_.lists.FFollowUpList.push_back(std::move(a));
  }
  void Cancel(std::int32_t no) {
    // The contract, side and price only fill the record; entrust_no names the order to cancel.
    TEntrustRecord r = Order("cu2601", "1", "1", "0", 1);
    r.entrust_no = no;
    // The requests seen so far also serve as the count of answers to expect, so a test that uses
    // Cancel() more than once relies on each earlier cancel having been answered with the success
    // text.
    const std::size_t before = sim_->Requests(FN_WITHDRAW_ENTRUST).size();
    trade_.WithdrawEntrust(r);
    ASSERT_TRUE(sim_->WaitForRequest(FN_WITHDRAW_ENTRUST, 5s, before + 1));
    // The answer has arrived, so the exchange holds the cancel.
    ASSERT_TRUE(mainThread_.pumpUntil([&] { return CancelAnswers() >= before + 1; }));
  }
  std::size_t CancelAnswers() const {
    std::size_t n = 0;
    for (const auto& h : main_.entrustHints)
      n += h.text.find("委托撤单指令已发出！") != std::string::npos ? 1 : 0;
    return n;
  }

  // The order of the members matters. Later ones hold references to earlier ones (engine_ to
  // main_, report_ to main_ and engine_), and destruction runs in reverse. The loader of update_
  // uses trade_, the last member, so it must not run before the fixture is fully built.
  platform::PlainDispatcher mainThread_;
  // Starts at 100000 and moves only when a test advances it, so follow-up timeouts do not depend
  // on how fast the test runs.
  platform::ManualTickClock ticks_{100000};
  std::unique_ptr<fxsim::FxSim> sim_;
  MainWindow main_;
  TFollowUpEngine engine_{main_};
  TUpdateProessThread update_{main_, [this](std::string& error) { return trade_.LoadHoldsList(&error); }};
  TRealBackProcessThread report_{main_, engine_, [this] { update_.RefreshHolds(); }};
  TProcessRecvData recvData_{main_};
  TSessionAnswers sessionAnswers_{main_};
  TContractMarginsPager margins_;
  TTradeAnswerThreadProc answerQueue_{
      [this](std::int32_t f, std::int32_t r, TBizUnpacker& u, const std::string& stamp) {
        recvData_.DispatchAnswer(f, r, u, stamp);
      }};
  TFuturesR4Comm trade_{&main_};
};

TEST_F(ReportsOverLink, AnOrderFillsInPartsAndTheReportsArriveInOrder) {
  // Fills of at most 2 hands split the order of 5 into 2, 2 and 1. Together with the acceptance
  // that makes the four reports counted below.
  fxsim::SetSimFillChunk(*sim_, 2);
  const std::int32_t no = Place(Order("cu2601", "1", "1", "0", 5));
  EXPECT_EQ(fxsim::MatchSimOrders(*sim_), 4);
  ASSERT_TRUE(
      mainThread_.pumpUntil([&] { return ReportHints().size() >= 4 && main_.tradeSounds.size() >= 4; }));
  const auto hints = ReportHints();
  const std::string head = "委托号：[" + std::to_string(no) + "] ";
  EXPECT_EQ(hints[0], head + "下单成功：[本地单号：L" + std::to_string(no) + "]");
  // rfind with start 0 can match only at the beginning, so this checks the prefix and leaves the
  // fill price and the rest of the text open.
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(hints[static_cast<std::size_t>(i)].rfind(head + "回报[ 资金帐号：80001234,cu2601,买,开仓,", 0),
              0u);
  EXPECT_NE(hints[1].find(" 数量：2,"), std::string::npos);
  EXPECT_NE(hints[2].find(" 数量：2,"), std::string::npos);
  EXPECT_NE(hints[3].find(" 数量：1,"), std::string::npos);
  // '2' sounds for the acceptance, '7' for each fill that leaves a rest, and '8' for the fill that
  // completes the order.
  EXPECT_EQ(main_.tradeSounds, (std::vector<char>{'2', '7', '7', '8'}));
  // The positions were rebuilt from the exchange after the fills.
  ASSERT_TRUE(mainThread_.pumpUntil([&] {
    return main_.lists.FHoldList.size() == 1 && main_.lists.FHoldList[0].second->current_amount == 5;
  }));
  EXPECT_EQ(main_.StatusText(), "『查持仓』返回成功！");
}

TEST_F(ReportsOverLink, AmendSendsTheNewPriceOnceTheCancelIsReported) {
  const std::int32_t no = Place(Order("cu2601", "1", "1", "80000", 4));  // below the market: works
  fxsim::MatchSimOrders(*sim_);
  // The action must be in the list before the cancel is confirmed, because the report of that
  // cancel is what sets it off.
  AddAction(fkAmend, no, "1", "1", "80010", "4");
  Cancel(no);
  EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_), 1);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return sim_->Requests(FN_SEND_ENTRUST).size() >= 2; }));
  const auto amended = sim_->Requests(FN_SEND_ENTRUST)[1];
  // The price travels as text with decimals, so it is compared as a number; the amount is whole
  // and can be compared as text.
  EXPECT_DOUBLE_EQ(std::atof(amended.ValueOr("futu_entrust_price").c_str()), 80010);
  EXPECT_EQ(amended.ValueOr("entrust_amount"), "4");
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());
}

TEST_F(ReportsOverLink, ReverseOpenOpensEveryFilledPartOfTheClosingOrder) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 3, 87000, false);
  fxsim::SetSimFillChunk(*sim_, 2);
  // The action goes in before its order exists, so it waits with -1. The answer to the closing
  // order then fills in the number, and as Place() returns after that answer, the check below
  // needs no further wait.
  AddAction(fkReverseOpen, -1, "2", "2", "0", "3");
  Place(Order("cu2601", "2", "2", "0", 3));  // the closing order; its answer names it
  ASSERT_NE(main_.lists.FFollowUpList[0]->awaited_no, -1);
  fxsim::MatchSimOrders(*sim_);
  // Three requests are the closing order plus one opening order for each fill: chunks of 2 split
  // the 3 hands into 2 and 1. The new orders keep the selling side but open, so the long position
  // of 3 turns into a short one.
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return sim_->Requests(FN_SEND_ENTRUST).size() >= 3; }));
  EXPECT_EQ(SentAmounts(1), (std::vector<std::string>{"2", "1"}));
  for (const auto& r : sim_->Requests(FN_SEND_ENTRUST)) EXPECT_EQ(r.ValueOr("entrust_bs"), "2");
  EXPECT_EQ(sim_->Requests(FN_SEND_ENTRUST)[1].ValueOr("futures_direction"), "1");
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());
}

TEST_F(ReportsOverLink, QuickCloseSendsTheRestAfterTheCancel) {
  fxsim::AddSimPosition(*sim_, kAccount, "cu2601", "1", "0", 6, 87000, false);
  const std::int32_t no = Place(Order("cu2601", "2", "2", "95000", 6));  // above the market: works
  fxsim::MatchSimOrders(*sim_);
  AddAction(fkQuickClose, no, "2", "2", "0", "6");
  Cancel(no);
  fxsim::ConfirmSimCancels(*sim_);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return sim_->Requests(FN_SEND_ENTRUST).size() >= 2; }));
  EXPECT_EQ(SentAmounts(1), std::vector<std::string>{"6"});
  // The limit price of 95000 is not used again: the action's price "0" makes the new order a
  // market order, with the full 6 hands since none were filled.
  EXPECT_EQ(sim_->Requests(FN_SEND_ENTRUST)[1].ValueOr("futu_entrust_prop"), "1");
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());
}

TEST_F(ReportsOverLink, CancelThenSendWaitsForEveryConfirmedCancel) {
  for (const char* price : {"80000", "80010", "80020"}) Place(Order("cu2601", "1", "1", price, 1));
  fxsim::MatchSimOrders(*sim_);
  TEntrustRecord next = Order("cu2601", "2", "1", "0", 2);
  next.withdraw_direction = 0;
  next.withdraw_bs = 0;
  // False, because the new order is not sent at once. It is parked as a follow-up until the
  // cancels are confirmed, and awaited_no here holds the number of cancels still expected, three,
  // and not an entrust number.
  EXPECT_FALSE(trade_.WithdrawThenEntrust(next, 1));
  ASSERT_EQ(main_.lists.FFollowUpList.size(), 1u);
  EXPECT_EQ(main_.lists.FFollowUpList[0]->awaited_no, 3);
  // The three acceptances have already made three sounds, so the first confirmed cancel brings the
  // count to 4 and the second to 5. Confirming one at a time shows that neither of them releases
  // the order.
  for (int confirmed = 1; confirmed <= 2; ++confirmed) {
    EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_, 1), 1);
    ASSERT_TRUE(mainThread_.pumpUntil(
        [&] { return main_.tradeSounds.size() >= static_cast<std::size_t>(3 + confirmed); }));
    // The report that made the sound has been handled, follow-ups included.
    EXPECT_TRUE(main_.sentEntrusts.empty()) << "sent after " << confirmed << " cancels";
  }
  EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_, 1), 1);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return sim_->Requests(FN_SEND_ENTRUST).size() >= 4; }));
  // The link has carried four orders, but only the released one went through the window.
  EXPECT_EQ(main_.sentEntrusts.size(), 1u);
  const auto sent = sim_->Requests(FN_SEND_ENTRUST)[3];
  EXPECT_EQ(sent.ValueOr("entrust_bs"), "2");
  EXPECT_EQ(sent.ValueOr("entrust_amount"), "2");
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());
}

TEST_F(ReportsOverLink, AFollowUpThatIsNeverCompletedTimesOutWithItsMessage) {
  const std::int32_t no = Place(Order("cu2601", "1", "1", "80000", 1));
  fxsim::MatchSimOrders(*sim_);
  AddAction(fkAmend, no, "1", "1", "80010", "1");
  Cancel(no);  // never confirmed
  // The clock still stands at the action's start tick, so these calls lead to a query of the
  // orders and not yet to the timeout.
  for (int i = 0; i < 3; ++i) engine_.CheckFollowUpTimeouts();
  ASSERT_TRUE(sim_->WaitForRequest(FN_QUERY_ENTRUSTS, 5s));
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.entrustQueries >= 1; }));
  // The clock goes from 100000 to 106001, which puts the action past its waiting time; the next
  // checks drop it and show the error.
  ticks_.advance(6001);
  for (int i = 0; i < 3; ++i) engine_.CheckFollowUpTimeouts();
  EXPECT_TRUE(main_.lists.FFollowUpList.empty());
  ASSERT_FALSE(main_.entrustHints.empty());
  EXPECT_EQ(main_.entrustHints.back().kind, kHintError);
  EXPECT_EQ(main_.entrustHints.back().text.substr(15),
            "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！");
  // The cancel is confirmed after the action is gone. Its sound is the second one, after that of
  // the acceptance, and proves that the report was handled before the checks below.
  EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_), 1);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.tradeSounds.size() >= 2; }));
  // The late cancel report has been handled and sent nothing.
  EXPECT_TRUE(main_.sentEntrusts.empty());
  EXPECT_EQ(sim_->Requests(FN_SEND_ENTRUST).size(), 1u);
}

TEST_F(ReportsOverLink, PositionsRebuildAcrossPages) {
  {
    std::lock_guard lock(sim_->StateMutex());
    auto& contracts = sim_->GetScenario().contracts;
    // A copy and not a reference: push_back may move the elements of the vector. The lock is
    // needed because the simulator reads this state too.
    const fxsim::SimContract model = *sim_->GetScenario().FindContract("cu2601");
    for (int i = 0; i < 60; ++i) {
      fxsim::SimContract c = model;
      c.code = "cu26" + std::to_string(10 + i);
      contracts.push_back(c);
    }
  }
  for (int i = 0; i < 60; ++i)
    for (const char* side : {"1", "2"})
      fxsim::AddSimPosition(*sim_, kAccount, "cu26" + std::to_string(10 + i), side, "0", 1 + i, 87000);
  std::string error;
  ASSERT_TRUE(trade_.LoadHoldsList(&error)) << error;
  EXPECT_EQ(main_.lists.FHoldList.size(), 120u);
  // Each page goes on after the key of the last position the page before
  // listed (contract, side and hedge), which the client sends back as it got it.
  std::vector<std::string> expected = {"0"};
  {
    std::lock_guard lock(sim_->StateMutex());
    const auto rows = sim_->Books().Positions(kAccount, sim_->Prices());
    ASSERT_EQ(rows.size(), 120u);
    // 60 contracts with two sides give 120 positions, in pages of 50, 50 and 20 that end at rows
    // 49, 99 and 119. The key of row 119 is still sent, so four requests are expected, the first
    // with "0".
    for (std::size_t last : {49u, 99u, 119u})
      expected.push_back(rows[last].key.contract + "/" + rows[last].key.side + "/" + rows[last].key.hedge);
  }
  std::vector<std::string> keys;
  for (const auto& r : sim_->Requests(FN_QUERY_HOLD)) keys.push_back(r.ValueOr("position_str"));
  EXPECT_EQ(keys, expected);
}

TEST_F(ReportsOverLink, TheExchangeClockFillsAndConfirmsByItself) {
  // A local object, so it is destroyed before TearDown stops the simulator it drives.
  fxsim::SimExchangeClock clock(*sim_, 5ms);
  const std::int32_t working = Place(Order("cu2601", "1", "1", "80000", 1));
  Place(Order("cu2601", "1", "1", "0", 2));
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.tradeSounds.size() >= 3; }));  // 2, 2, 8
  Cancel(working);
  ASSERT_TRUE(mainThread_.pumpUntil([&] {
    const auto hints = ReportHints();
    return !hints.empty() && hints.back().find("撤单成功") != std::string::npos;
  }));
}

// The refused order is sent without Place(), which waits for the success text and would run into
// its time limit. The cancel of a filled order is different: its answer still reports success, and
// the refusal comes later as a report with sound 'D'.
TEST_F(ReportsOverLink, RefusedOrdersAndRefusedCancelsAreReported) {
  // A refusal is an answer with the broker's number and text, which the
  // order answer shows.
  trade_.SendEntrust(Order("cu2601", "2", "2", "0", 1));  // nothing to close
  ASSERT_TRUE(mainThread_.pumpUntil([&] {
    return !main_.entrustHints.empty() &&
           main_.entrustHints.back().text.ends_with("委托指令发送失败：可平仓数量不足");
  }));
  EXPECT_EQ(main_.entrustHints.back().kind, kHintError);

  const std::int32_t no = Place(Order("cu2601", "1", "1", "0", 1));
  fxsim::MatchSimOrders(*sim_);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.tradeSounds.size() >= 2; }));  // 2, 8
  Cancel(no);
  EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_), 1);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.tradeSounds.size() >= 3; }));
  EXPECT_EQ(main_.tradeSounds.back(), 'D');
  EXPECT_EQ(ReportHints().back(),
            "委托号：[" + std::to_string(no) + "] 撤单废单：[本地单号：L" + std::to_string(no) + "]");
}

TEST_F(ReportsOverLink, ContractMarginsArriveInPagesOf200) {
  {
    std::lock_guard lock(sim_->StateMutex());
    auto& contracts = sim_->GetScenario().contracts;
    const fxsim::SimContract model = contracts.front();
    // With these 442 the scenario has 450 contracts, so the pages hold 200, 200 and 50. The
    // positions asked for are therefore "", "200" and "400", and the short last page leads to "e".
    for (int i = 0; i < 442; ++i) {
      fxsim::SimContract c = model;
      c.code = "ZZ" + std::to_string(1000 + i);
      contracts.push_back(c);
    }
  }
  main_.QueryBailInfo("");
  ASSERT_TRUE(
      mainThread_.pumpUntil([&] { return !main_.bailQueries.empty() && main_.bailQueries.back() == "e"; }));
  EXPECT_EQ(main_.bailQueries, (std::vector<std::string>{"", "200", "400", "e"}));
  EXPECT_EQ(main_.lists.FContractList.size(), 450u);
  // The list is keyed by the code in capitals, although the contract is traded as cu2601.
  EXPECT_EQ(main_.lists.FContractList.count("CU2601"), 1u);
  EXPECT_TRUE(main_.statusLines.empty()) << "paging that ends well shows nothing: " << main_.StatusText();
}

TEST_F(ReportsOverLink, TheFundFollowsTheFills) {
  Place(Order("cu2601", "1", "1", "0", 2));
  fxsim::MatchSimOrders(*sim_);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.tradeSounds.size() >= 2; }));
  TRequestHeader h{};
  platform::writeFixed(h.fund_account, kAccount);
  SetScrambledToken(h, EncryptText(main_.token));
  trade_.QueryFund(h);
  // A reference to the live values, so the wait below sees the answer arrive; a copy would stay at
  // zero.
  const TFundValues& f = main_.lists.FFundValues;
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return f.bail_balance > 0; }));
  // Today's lots hold margin at the price they were filled at.
  double filledAt = 0;
  {
    std::lock_guard lock(sim_->StateMutex());
    ASSERT_EQ(sim_->Books().Fills().size(), 1u);
    filledAt = sim_->Books().Fills().front().price;
  }
  // The fill price times 5, times the 2 hands, times 0.09: a fill at 87000 would hold 78300. The
  // price is read from the exchange's books because a market order does not fix it beforehand.
  EXPECT_NEAR(f.bail_balance, filledAt * 5 * 2 * 0.09, 1e-6);
  EXPECT_NEAR(f.enable_balance, f.rights_balance - f.bail_balance, 1e-6);
}

}  // namespace
}  // namespace fxdesk
