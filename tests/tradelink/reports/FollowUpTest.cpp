/*
 * Checks how TFollowUpEngine turns pending actions into new orders once an earlier order is
 * cancelled or filled. A test registers actions in the fake window's FFollowUpList, then feeds the
 * engine order answers through RunFollowUpActions or single reports through SendAfterWithdraw and
 * SendReverseOpenOrder. The outcome is read from the fake window: sent orders, hints, logs and
 * queries. An action leaves the list when it is finished, dropped or too old, which is what keeps
 * a repeated state from sending twice. Time comes from a manual tick clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/core/TickClock.h"
#include "tests/tradelink/reports/ReportSamples.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

using testing::Answer;
using testing::Fields;

// A pending action as the commands register it.
TFollowUpAction* add(testing::FakeMainWindowServices& w, std::int16_t kind, std::int32_t awaited,
                     const std::string& code = "cu2501", const std::string& amount = "10",
                     const std::string& price = "71230") {
  // The list takes ownership below, so the returned pointer is good just while the action stays in
  // the list. A test must not use it after the engine has removed the action.
  auto a = std::make_unique<TFollowUpAction>();
  a->kind = kind;
  a->start_tick = platform::tickCount();
  a->awaited_no = awaited;
  platform::writeFixed(a->contract_code, code);
  platform::writeFixed(a->entrust_bs, "1");
  // A reverse open is registered with the direction of the closing order it waits for. Matching
  // that order later turns 2 into 1.
  platform::writeFixed(a->futures_direction, kind == fkReverseOpen ? "2" : "1");
  platform::writeFixed(a->price, price);
  platform::writeFixed(a->amount, amount);
  platform::writeFixed(a->hedge_type, "0");
  platform::writeFixed(a->uplimited_price, "75000");
  platform::writeFixed(a->downlimited_price, "67000");
  platform::writeFixed(a->futures_account, "88001234");
  platform::writeFixed(a->futu_exch_type, "F3");
  TFollowUpAction* raw = a.get();
  w.lists.FFollowUpList.push_back(std::move(a));
  return raw;
}

// One row of an order answer. The filled hands travel as business_amount here, but as
// business_total_amount in the two report records below.
Fields row(std::int32_t no, const char* status, std::int32_t entrustAmount = 10, std::int32_t filled = 0) {
  return {{"entrust_no", std::to_string(no)},
          {"entrust_status", status},
          {"entrust_amount", std::to_string(entrustAmount)},
          {"business_amount", std::to_string(filled)}};
}

TEntrustReportRecord orderReport(std::int32_t no, char status, std::int32_t amount = 10,
                                 std::int32_t filled = 0) {
  TEntrustReportRecord r{};
  r.entrust_no = no;
  r.entrust_status = status;
  r.entrust_amount = amount;
  r.business_total_amount = filled;
  return r;
}

// business_total_amount is the running total of the order, not the size of this one fill.
TBusinessReportRecord fillReport(std::int32_t no, char status, std::int32_t total) {
  TBusinessReportRecord r{};
  r.entrust_no = no;
  r.entrust_status = status;
  r.business_total_amount = total;
  return r;
}

std::string amountOf(const TEntrustRecord& r) { return platform::readFixed(r.entrust_amount); }

// window is declared before engine because the engine is constructed from it. The tick clock is
// global, so TearDown detaches it before the member ticks is destroyed.
class FollowUps : public ::testing::Test {
 protected:
  void SetUp() override { platform::setTickClock(&ticks); }
  void TearDown() override { platform::setTickClock(nullptr); }
  void orders(std::vector<Fields> rows) {
    Answer a(std::move(rows));
    engine.RunFollowUpActions(a.Reader());
  }
  std::vector<std::string> sentAmounts() const {
    std::vector<std::string> out;
    for (const auto& r : window.sentEntrusts) out.push_back(amountOf(r));
    return out;
  }

  platform::ManualTickClock ticks{1000};
  testing::FakeMainWindowServices window;
  TFollowUpEngine engine{window, testing::FixedTime};
};

// ---- amend (kind 1)

TEST_F(FollowUps, AmendWaitsForItsCancelAndLooksNoFurtherMeanwhile) {
  // The quick close comes first in the list, so it is the order of the rows that counts: 1000
  // belongs to no action, and 1001 meets the amend that still waits and ends the pass. Row 1002
  // would otherwise have triggered a send.
  add(window, fkQuickClose, 1002);
  add(window, fkAmend, 1001);
  orders({row(1000, "6"), row(1001, "3"), row(1002, "6")});
  EXPECT_TRUE(window.sentEntrusts.empty());
  EXPECT_EQ(window.lists.FFollowUpList.size(), 2u);  // row 1002 was not looked at
}

TEST_F(FollowUps, AmendSendsOnceWhenCancelled) {
  add(window, fkAmend, 1001);
  orders({row(1001, "6")});
  // The same cancel arrives three times, twice by answer and once by report. The first removes the
  // action, so the others find nothing to act on.
  orders({row(1001, "6")});
  engine.SendAfterWithdraw(orderReport(1001, '6'));
  ASSERT_EQ(window.sentEntrusts.size(), 1u);
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
  const TEntrustRecord& r = window.sentEntrusts[0];
  EXPECT_EQ(platform::readFixed(r.contract_code), "cu2501");
  EXPECT_EQ(platform::readFixed(r.futu_entrust_price), "71230");
  EXPECT_EQ(platform::readFixed(r.futu_exch_type), "F3");
  // The action was registered with account 88001234, but an amend does not send that one. Quick
  // close does, as its test below shows.
  EXPECT_EQ(platform::readFixed(r.futures_account), "TCF30");
  EXPECT_EQ(platform::readFixed(r.uplimited_price), "75000");
  EXPECT_EQ(platform::readFixed(r.fund_account), "123456");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+r.futu_entrust_prop, 0);
  // The sent order is followed by a wait for the answer to function 634012.
  EXPECT_EQ(window.waitingAnswers, std::vector<std::int32_t>{634012});
  EXPECT_EQ(window.LogTexts(lkEntrust),
            std::vector<std::string>{std::string(testing::kFixedStamp) +
                                     "撤单改价，发送新委托：cu2501|买入(投机)|开仓|71230|10|"});
}

// The new order takes the hands left over from the old one, 10 - 4 = 6 by report and 10 - 7 = 3 by
// answer. Sending the registered 10 would trade the filled hands again.
TEST_F(FollowUps, AmendOfAPartlyFilledOrderSendsOnlyTheUnfilledHands) {
  add(window, fkAmend, 1001);
  engine.SendAfterWithdraw(orderReport(1001, '5', 10, 4));
  EXPECT_EQ(sentAmounts(), std::vector<std::string>{"6"});
  add(window, fkAmend, 1002);
  orders({row(1002, "5", 10, 7)});
  EXPECT_EQ(sentAmounts(), (std::vector<std::string>{"6", "3"}));
}

// After status 8 the old order is filled, and after D its cancel was refused, so a new order would
// come on top of the old one. Both ways in, answer and report, must drop the action.
TEST_F(FollowUps, AmendOfAFilledOrRefusedCancelIsDroppedUnsent) {
  add(window, fkAmend, 1001);
  orders({row(1001, "8")});
  add(window, fkAmend, 1002);
  engine.SendAfterWithdraw(orderReport(1002, 'D'));
  EXPECT_TRUE(window.sentEntrusts.empty());
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
}

// ---- reverse open (kind 2)

TEST_F(FollowUps, ReverseOpenLearnsItsClosingOrderFromTheOrderAnswer) {
  // An awaited number of -1 means that the closing order has no known number yet. It is found by
  // comparing the order's details with the action.
  TFollowUpAction* a = add(window, fkReverseOpen, -1, "cu2501", "5", "71230");
  orders({row(3001, "8", 5, 5)});  // not matched yet: no number to wait for
  EXPECT_TRUE(window.sentEntrusts.empty());
  Answer other(std::vector<Fields>{{{"entrust_no", "3000"},
                                    {"contract_code", "cu2501"},
                                    {"entrust_bs", "1"},
                                    {"futures_direction", "2"},
                                    {"futu_entrust_price", "71230.00"},
                                    {"entrust_amount", "4"},
                                    {"hedge_type", "0"}}});
  // This order differs from the action in its hands, 4 against 5, and that alone must prevent the
  // match.
  engine.MatchReverseOpenEntrust(other.Reader());
  EXPECT_EQ(a->awaited_no, -1);  // other hands
  Answer mine(std::vector<Fields>{{{"entrust_no", "3001"},
                                   {"contract_code", " cu2501 "},
                                   {"entrust_bs", "1"},
                                   {"futures_direction", "2"},
                                   {"futu_entrust_price", "71230.001"},
                                   {"entrust_amount", "5"},
                                   {"hedge_type", "0"}}});
  // Blanks around the code do not count, and neither does a price difference of 0.001 when no
  // contract information is loaded.
  engine.MatchReverseOpenEntrust(mine.Reader());
  EXPECT_EQ(a->awaited_no, 3001);
  // From here on the action describes the opening order that is to be sent.
  EXPECT_EQ(platform::readFixed(a->futures_direction), "1");
}

TEST_F(FollowUps, ReverseOpenMatchesPricesInTheContractsDecimals) {
  auto info = std::make_unique<TContractInfo>();
  platform::writeFixed(info->contract_code, "T2609");
  // A step of 0.005 calls for three decimals. At two, 97.125 could round to 97.13, and the wrong
  // order below would match.
  info->futu_price_step = 0.005;
  window.lists.FContractList.emplace("T2609", std::move(info));
  TFollowUpAction* a = add(window, fkReverseOpen, -1, "T2609", "5", "97.125");
  auto answer = [](const char* no, const char* price) {
    return Answer(std::vector<Fields>{{{"entrust_no", no},
                                       {"contract_code", "T2609"},
                                       {"entrust_bs", "1"},
                                       {"futures_direction", "2"},
                                       {"futu_entrust_price", price},
                                       {"entrust_amount", "5"},
                                       {"hedge_type", "0"}}});
  };
  Answer near = answer("40", "97.13");
  engine.MatchReverseOpenEntrust(near.Reader());
  // The number stays unknown after the near price, so the exact one can still be found. Its extra
  // zero makes no difference.
  EXPECT_EQ(a->awaited_no, -1);
  Answer exact = answer("41", "97.1250");
  engine.MatchReverseOpenEntrust(exact.Reader());
  EXPECT_EQ(a->awaited_no, 41);
}

TEST_F(FollowUps, ReverseOpenMatchesTheWholeContractCode) {
  // The answer's cu2501 is the first six characters of this seven-character code. Matching by
  // beginning would tie the action to an order in another contract.
  TFollowUpAction* a = add(window, fkReverseOpen, -1, "cu25011", "5", "71230");
  Answer cut(std::vector<Fields>{{{"entrust_no", "3001"},
                                  {"contract_code", "cu2501"},
                                  {"entrust_bs", "1"},
                                  {"futures_direction", "2"},
                                  {"futu_entrust_price", "71230"},
                                  {"entrust_amount", "5"},
                                  {"hedge_type", "0"}}});
  engine.MatchReverseOpenEntrust(cut.Reader());
  EXPECT_EQ(a->awaited_no, -1);
}

TEST_F(FollowUps, ReverseOpenFollowsEveryFillUntilTheOrderIsFinal) {
  add(window, fkReverseOpen, 3001, "cu2501", "5");
  // The reports carry totals of 2, 3 and 5, and the engine sends the difference to what it has
  // opened already: 2, then 1, then 2. The answer in between repeats total 3 and adds 0.
  engine.SendReverseOpenOrder(fillReport(3001, '7', 2));
  engine.SendReverseOpenOrder(fillReport(3001, '7', 3));
  orders({row(3001, "7", 5, 3)});  // a repeated state opens nothing twice
  EXPECT_EQ(window.lists.FFollowUpList.size(), 1u);
  // Status 8 is final, so this fill sends the last 2 hands and also ends the action.
  engine.SendReverseOpenOrder(fillReport(3001, '8', 5));
  EXPECT_EQ(sentAmounts(), (std::vector<std::string>{"2", "1", "2"}));
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
}

TEST_F(FollowUps, ReverseOpenFromOrdersAnswersCapsAtItsHands) {
  add(window, fkReverseOpen, 3001, "cu2501", "5");
  // The order has 7 hands filled, but the action asked for 5. With those 5 sent there is nothing
  // left to open, so the action ends although status 7 is not final.
  orders({row(3001, "7", 9, 7)});
  EXPECT_EQ(sentAmounts(), std::vector<std::string>{"5"});
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
}

TEST_F(FollowUps, ReverseOpenEndsWhenTheRestOfTheClosingOrderIsCancelled) {
  add(window, fkReverseOpen, 3001, "cu2501", "5");
  engine.SendReverseOpenOrder(fillReport(3001, '7', 3));
  // Status 5 means that the rest was cancelled. The total of 3 is already opened, so nothing more
  // is sent, and the action must not wait for the missing 2 hands.
  engine.SendAfterWithdraw(orderReport(3001, '5', 5, 3));
  EXPECT_EQ(sentAmounts(), std::vector<std::string>{"3"});
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
}

// ---- quick close (kind 3)

TEST_F(FollowUps, QuickCloseSendsTheUnfilledRest) {
  add(window, fkQuickClose, 1001);
  add(window, fkQuickClose, 1002);
  orders({row(1001, "5", 10, 4)});
  // This order had 3 hands while its action was registered with 10. The amount sent is the order's
  // own rest, 3 - 0 = 3.
  engine.SendAfterWithdraw(orderReport(1002, '6', 3, 0));
  EXPECT_EQ(sentAmounts(), (std::vector<std::string>{"6", "3"}));
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
  // Account and exchange type come from the action.
  EXPECT_EQ(platform::readFixed(window.sentEntrusts[0].futures_account), "88001234");
  EXPECT_EQ(platform::readFixed(window.sentEntrusts[0].futu_exch_type), "F3");
}

// ---- cancel then send (kind 4)

TEST_F(FollowUps, CancelThenSendWaitsForEveryListedCancelCountedOnce) {
  // For this kind awaited_no is not an order number but the count of cancels still outstanding;
  // the numbers themselves stand in entrust_list.
  TFollowUpAction* a = add(window, fkCancelThenSend, 2, "cu2501", "3", "0");
  platform::writeFixed(a->entrust_list, "12|13|");
  a->entrust_kind = kEntrustKindAuto;
  engine.SendAfterWithdraw(orderReport(112, '6'));  // 12 is part of 112, but not the number
  engine.SendAfterWithdraw(orderReport(12, '6'));
  // Counting this repeat would bring the count from 1 to 0 and send the new order while 13 is
  // still working.
  engine.SendAfterWithdraw(orderReport(12, '6'));  // the same cancel again
  // Row 12 is a third repeat and row 13 is not cancelled yet, so the count stays at 1.
  orders({row(12, "6"), row(13, "3")});
  EXPECT_EQ(a->awaited_no, 1);
  engine.SendAfterWithdraw(orderReport(13, 'D'));  // a refused cancel leaves the order working
  EXPECT_TRUE(window.sentEntrusts.empty());
  // The real cancel of 13 brings the count to 0 and releases the order. The action is gone then,
  // so a is not used below.
  orders({row(13, "6")});
  ASSERT_EQ(window.sentEntrusts.size(), 1u);
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
  const TEntrustRecord& r = window.sentEntrusts[0];
  EXPECT_EQ(+r.entrust_kind, kEntrustKindAuto);
  EXPECT_EQ(+r.futu_entrust_prop, 1);  // price 0: market price
  EXPECT_EQ(amountOf(r), "3");
  EXPECT_EQ(window.LogTexts(lkEntrust).back(),
            std::string(testing::kFixedStamp) + "撤单完成,发送委托：cu2501|买入(投机)|开仓|0|3|");
}

// The numbers are compared between separators. The last separator may be missing, and an empty
// list does not contain 0.
TEST(EntrustList, MatchesWholeNumbersOnly) {
  EXPECT_TRUE(EntrustListContains("12|113|", 12));
  EXPECT_TRUE(EntrustListContains("12|113|", 113));
  EXPECT_FALSE(EntrustListContains("112|", 12));
  EXPECT_FALSE(EntrustListContains("12|", 1));
  EXPECT_FALSE(EntrustListContains("", 0));
  EXPECT_TRUE(EntrustListContains("7", 7));
}

// ---- sending

TEST_F(FollowUps, ACodeTheOrderRecordCannotHoldIsNotSentCut) {
  // This code has 10 characters and the order record holds 7. Cut, it would become SR501C5 and
  // name something else, so the engine shows an error with the full code and drops the action.
  add(window, fkAmend, 1001, "SR501C5400");
  engine.SendAfterWithdraw(orderReport(1001, '6'));
  EXPECT_TRUE(window.sentEntrusts.empty());
  ASSERT_EQ(window.entrustHints.size(), 1u);
  EXPECT_EQ(window.entrustHints[0].kind, kHintError);
  EXPECT_NE(window.entrustHints[0].text.find("SR501C5400"), std::string::npos);
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
}

// ---- ageing

TEST_F(FollowUps, WaitingActionsAskForOrdersEveryThirdTickAndAgeOutAfter6000ms) {
  // The actions start at ticks 1000 and 1200, so that one can time out while the other still
  // waits.
  add(window, fkQuickClose, 1001, "SR501");
  ticks.advance(200);
  add(window, fkCancelThenSend, 1);
  // Three calls make up one round, and the waiting actions ask for orders once in it.
  for (int i = 0; i < 3; ++i) engine.CheckFollowUpTimeouts();
  EXPECT_EQ(window.entrustQueries, 2);  // one per waiting action
  // The ages are now 6000 and 5800 ms. Both actions are still waiting and ask once more, 2 + 2 =
  // 4.
  ticks.set(1000 + 6000);
  for (int i = 0; i < 3; ++i) engine.CheckFollowUpTimeouts();
  EXPECT_EQ(window.entrustQueries, 4);  // 6000 ms is not yet more than 6000
  // One millisecond later the quick close is 6001 ms old and is removed with a hint. The other, at
  // 5801, adds the fifth query.
  ticks.set(1000 + 6001);
  for (int i = 0; i < 3; ++i) engine.CheckFollowUpTimeouts();
  EXPECT_EQ(window.lists.FFollowUpList.size(), 1u);
  EXPECT_EQ(window.entrustQueries, 5);
  ASSERT_EQ(window.entrustHints.size(), 1u);
  EXPECT_EQ(window.entrustHints[0].kind, kHintError);
  EXPECT_EQ(window.entrustHints[0].text,
            std::string(testing::kFixedStamp) +
                "[一键平仓][SR501]等待撤单请求超时,发送新委托取消,请手工查询委托进行相应的委托操作!");
  // At tick 8001 the second action is 6801 ms old. Its hint names no contract, unlike the one for
  // the quick close.
  ticks.advance(1000);
  for (int i = 0; i < 3; ++i) engine.CheckFollowUpTimeouts();
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
  EXPECT_EQ(window.entrustHints.back().text,
            std::string(testing::kFixedStamp) +
                "等待原平仓委托撤单回报超时,取消发送委托,请手工查询委托进行相应的委托操作!");
  // A cancel confirmed after the time-out must not send anything, because the hint has already
  // told the user that the order was called off.
  engine.SendAfterWithdraw(orderReport(1001, '6'));
  EXPECT_TRUE(window.sentEntrusts.empty());
}

TEST_F(FollowUps, AgeingSurvivesTheTickCounterWrap) {
  // The counter has 32 bits and restarts at 0. The age must come from an unsigned difference:
  // 0x100 - 0xFFFFF000 wraps to 0x1100, which is below the limit. A wider subtraction would give a
  // negative age.
  ticks.set(0xFFFFF000u);
  add(window, fkAmend, 1001);
  ticks.set(0x00000100u);  // 4352 ms later
  for (int i = 0; i < 3; ++i) engine.CheckFollowUpTimeouts();
  EXPECT_EQ(window.lists.FFollowUpList.size(), 1u);
}

TEST(FollowUpTexts, TimeoutTextsByKind) {
  // TimeoutText is static and needs just the action, so no window or clock is set up here.
  TFollowUpAction a;
  a.kind = fkAmend;
  EXPECT_EQ(TFollowUpEngine::TimeoutText(a),
            "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！");
  // A reverse open says plainly what was (not) opened: the closing order may
  // still fill after the time-out, and nothing follows it then.
  struct Case {
    std::int32_t awaited;
    std::int32_t opened;
    const char* text;
  } cases[] = {
      {-1, 0,
       "[反向开仓]平仓委托6秒内未得到应答，反向开仓委托未发出，未开新仓，请手工查询委托进行相应的委托操作！"},
      {1013, 0,
       "[反向开仓]平仓委托[1013]6秒内未成交，反向开仓委托未发出，未开新仓；"
       "该平仓委托此后成交也不会再开仓，请手工查询委托进行相应的委托操作！"},
      {1013, 2,
       "[反向开仓]平仓委托[1013]6秒内未全部成交，反向开仓只开了2手，其余未发出；"
       "该平仓委托此后成交也不会再开仓，请手工查询委托进行相应的委托操作！"},
  };
  for (const Case& c : cases) {
    // The action is reset for each case so that no value is left over from the one before. An
    // awaited number of -1 selects the text for an unanswered closing order; with a known number,
    // opened_amount decides between nothing opened and partly opened.
    a = TFollowUpAction{};
    a.kind = fkReverseOpen;
    a.awaited_no = c.awaited;
    a.opened_amount = c.opened;
    EXPECT_EQ(TFollowUpEngine::TimeoutText(a), c.text) << c.awaited << " " << c.opened;
  }
}

}  // namespace
}  // namespace fxdesk
