// The VIP follow-up engine against a fake window and a manual tick clock:
// amend and reverse open completed by the orders answer and the pushed
// reports, exactly once, and dropped by the time-out walk.
#include <gtest/gtest.h>

#include "platform/core/TextCodec.h"
#include "platform/core/TickClock.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/window/actions/uFollowUpEngine.h"

namespace vip {
namespace {

// Runs the VIP follow-up engine from a queued action to its second order. Actions go into the
// engine's list, then cancel pushes, fill pushes or orders answers are fed in, and whatever the
// engine sends is recorded by the fake host while hints and logs land in the fake window. An amend
// is queued with the number of the order it waits for; a reverse open must first be given its
// closing order's number by MatchReverseOpenEntrust before fills can reach it. A finished action
// leaves the list, which keeps a repeated report from sending twice. The fixed wall time makes
// message stamps comparable, and the manual tick clock ages the actions.
platform::LocalTime fixedTime() { return {2026, 12, 14, 9, 30, 15, 250}; }

// Accepts each order it is handed and keeps a copy, so these tests follow the path where sending
// succeeds.
class FakeHost : public IFollowUpHost {
 public:
  void FillEntrustHeader(TEntrustRecord& r) override { platform::writeFixed(r.fund_account, "80009001"); }
  // An unknown code gives an empty exchange, which FillTradingCode then refuses; this is how a
  // test reaches the missing trading code case.
  std::string GetContractExchType(std::string_view code) override {
    return code == "IF2412" ? "F4" : code == "cu2501" ? "F3" : "";
  }
  bool FillTradingCode(TEntrustRecord& r, std::string_view exch) override {
    if (exch.empty()) return false;
    platform::writeFixed(r.futu_exch_type, exch);
    // Differs on purpose from the 3800.00 that order() puts in the action, so a sent record shows
    // which of the two supplied its limit.
    platform::writeFixed(r.uplimited_price, "99999");
    return true;
  }
  bool SendEntrust(const TEntrustRecord& r) override {
    sent.push_back(r);
    return true;
  }
  void ShowWaitingAnswer(std::int32_t fn) override { waiting.push_back(fn); }
  void QueryEntrusts() override { ++queries; }

  std::vector<TEntrustRecord> sent;
  std::vector<std::int32_t> waiting;
  int queries = 0;
};

// Side "2" and hedge "0" agree with the key built by answered(); change one without the other and
// reverse opens no longer match.
TFollowUpOrder order(std::string code, std::string dir, std::string price, std::string amount) {
  TFollowUpOrder o;
  o.contract_code = std::move(code);
  o.entrust_bs = "2";
  o.futures_direction = std::move(dir);
  o.price = std::move(price);
  o.amount = std::move(amount);
  o.hedge_type = "0";
  o.uplimited_price = "3800.00";
  o.downlimited_price = "3200.00";
  o.futures_account = "T0001";
  return o;
}

TEntrustReportRecord orderPush(std::int32_t no, char status) {
  TEntrustReportRecord r{};
  r.Shared.entrust_no = no;
  r.Shared.entrust_status = status;
  return r;
}

// total is the cumulative filled amount of the order, not what this one report added.
TBusinessReportRecord fillPush(std::int32_t no, char status, std::int32_t total) {
  TBusinessReportRecord r{};
  r.entrust_no = no;
  r.entrust_status = status;
  r.business_total_amount = total;
  return r;
}

// Price and hands are numbers here but text in the queued action, so matching has to convert them.
fxdesk::TReverseOpenKey answered(std::string dir, double price, double amount) {
  return {"cu2501", "2", std::move(dir), price, amount, "0"};
}

class VipFollowUps : public ::testing::Test {
 protected:
  // The clock is installed globally and points at a fixture member, so TearDown must remove it
  // before that member is destroyed.
  void SetUp() override { platform::setTickClock(&ticks); }
  void TearDown() override { platform::setTickClock(nullptr); }

  void addAmend(std::int32_t no) {
    engine.List().push_back(
        MakeFollowUp(fxdesk::fkAmend, ticks.now(), no, order("IF2412", "1", "3510", "3")));
  }
  // -1 means the closing order's number is not known yet.
  void addReverseOpen(std::string dir, std::string price, std::string amount) {
    engine.List().push_back(
        MakeFollowUp(fxdesk::fkReverseOpen, ticks.now(), -1, order("cu2501", dir, price, amount)));
  }
  std::vector<std::string> sentAmounts() const {
    std::vector<std::string> out;
    for (const auto& r : host.sent) out.push_back(platform::readFixed(r.entrust_amount));
    return out;
  }
  void walk(int calls) {
    for (int i = 0; i < calls; ++i) engine.CheckFollowUpTimeouts();
  }

  platform::ManualTickClock ticks{1000};
  testing::FakeMainWindowServices window;
  FakeHost host;
  // Declared last so that the window and host it works with are built before it and outlive it.
  TFollowUpEngine engine{window, host, fixedTime};
};

// The first report sends the new order and removes the action, so the second finds nothing to
// complete, in either order of arrival.
TEST_F(VipFollowUps, AmendSendsOnceWhicheverReportComesFirst) {
  for (bool pushFirst : {true, false}) {
    SCOPED_TRACE(pushFirst);
    host.sent.clear();
    addAmend(1001);
    if (pushFirst) {
      engine.SendAfterWithdraw(orderPush(1001, '6'));
      engine.RunFollowUpActions({{1001, "6", 0}});
    } else {
      engine.RunFollowUpActions({{1001, "6", 0}});
      engine.SendAfterWithdraw(orderPush(1001, '6'));
    }
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_TRUE(engine.List().empty());
  }
  // sent is cleared at the start of each round, so this is the order from the answer-first round.
  const TEntrustRecord& r = host.sent[0];
  EXPECT_EQ(platform::readFixed(r.contract_code), "IF2412");
  EXPECT_EQ(platform::readFixed(r.futu_entrust_price), "3510");
  EXPECT_EQ(platform::readFixed(r.entrust_amount), "3");
  EXPECT_EQ(platform::readFixed(r.futu_exch_type), "F4");
  EXPECT_EQ(platform::readFixed(r.futures_account), "T0001");
  EXPECT_EQ(+r.futu_entrust_prop, 0);
  // Unlike sent, waiting is not cleared between rounds, so it holds one entry per round.
  EXPECT_EQ(host.waiting, (std::vector<std::int32_t>{1004, 1004}));
  EXPECT_EQ(window.logs.back().text,
            "09:30:15 250 ->撤单改价，发送新委托：IF2412| 卖出(投机,T0001)|开仓|3510|3|");
}

// '5' and '6' send the new order and end the action, '8' and 'D' end it without sending, and '3'
// and '2' leave it waiting. The push and the orders answer must agree on each.
TEST_F(VipFollowUps, AmendStatesOnBothPaths) {
  struct Case {
    char status;
    bool sends;
    bool drops;
  } cases[] = {{'5', true, true},  {'6', true, true},   {'8', false, true},
               {'D', false, true}, {'3', false, false}, {'2', false, false}};
  for (const auto& c : cases) {
    for (bool push : {true, false}) {
      SCOPED_TRACE(std::string(1, c.status) + (push ? " push" : " answer"));
      // A waiting state leaves its action in the list, which would otherwise spill into the next
      // case.
      engine.List().clear();
      host.sent.clear();
      addAmend(1001);
      if (push)
        engine.SendAfterWithdraw(orderPush(1001, c.status));
      else
        engine.RunFollowUpActions({{1001, std::string(1, c.status), 0}});
      EXPECT_EQ(host.sent.size(), c.sends ? 1u : 0u);
      EXPECT_EQ(engine.List().empty(), c.drops);
    }
  }
}

// Both awaited orders are reported as '6' in a single answer, yet one new order goes out and the
// action for 1002 stays queued.
TEST_F(VipFollowUps, OneOrdersAnswerCompletesAtMostOneAction) {
  addAmend(1002);
  addAmend(1001);
  engine.RunFollowUpActions({{1001, "6", 0}, {1002, "6", 0}});
  EXPECT_EQ(host.sent.size(), 1u);
  ASSERT_EQ(engine.List().size(), 1u);
  EXPECT_EQ(engine.List()[0]->awaited_no, 1002);
}

// The text "3500.0" matches the number 3500, while the log still shows the price as it was typed.
TEST_F(VipFollowUps, ReverseOpenMatchesPricesAsNumbersAndOpensEveryFill) {
  addReverseOpen("2", "3500.0", "5");
  engine.MatchReverseOpenEntrust(answered("2", 3500, 5), 2001);
  ASSERT_EQ(engine.List()[0]->awaited_no, 2001);
  // After the match the action describes the opening order, so its direction is now "1" and no
  // longer the closing "2".
  EXPECT_EQ(platform::readFixed(engine.List()[0]->futures_direction), "1");
  // Three fills of the closing order: each opens what it added.
  engine.SendReverseOpenOrder(fillPush(2001, '7', 2));
  // The total goes from 2 to 4, so 2 more hands are opened; the last fill brings it to 5 and adds
  // 1. Status '8' then ends the action.
  engine.SendReverseOpenOrder(fillPush(2001, '7', 4));
  engine.SendReverseOpenOrder(fillPush(2001, '8', 5));
  EXPECT_EQ(sentAmounts(), (std::vector<std::string>{"2", "2", "1"}));
  EXPECT_TRUE(engine.List().empty());
  EXPECT_EQ(platform::readFixed(host.sent[0].futures_direction), "1");
  EXPECT_EQ(window.logs.back().text,
            "09:30:15 250 ->反向开仓，发送新委托：cu2501| 卖出(投机,T0001)|开仓|3500.0|1|");
  // Push limits are those FillTradingCode set.
  EXPECT_EQ(platform::readFixed(host.sent[0].uplimited_price), "99999");
}

// The filled amount in the answer is cumulative too: 3 opens 3 hands, the repeated 3 adds nothing,
// and 5 opens the remaining 2.
TEST_F(VipFollowUps, ReverseOpenOnTheOrdersAnswerOpensWhatFilled) {
  addReverseOpen("2", "3500", "5");
  engine.MatchReverseOpenEntrust(answered("2", 3500, 5), 2001);
  engine.RunFollowUpActions({{2001, "L", 3}});
  engine.RunFollowUpActions({{2001, "L", 3}});  // the re-query sees the same fill
  engine.RunFollowUpActions({{2001, "8", 5}});
  EXPECT_EQ(sentAmounts(), (std::vector<std::string>{"3", "2"}));
  EXPECT_TRUE(engine.List().empty());
  // The orders answer's path takes the action's limits.
  EXPECT_EQ(platform::readFixed(host.sent[0].uplimited_price), "3800.00");
}

// The two actions differ in direction and hands, so each answer finds its own. The fills then
// arrive in the opposite order, and the hands sent follow the fills: 3, then 2.
TEST_F(VipFollowUps, SplitReverseOpenOpensEachClosingOrder) {
  addReverseOpen("4", "3500", "2");
  addReverseOpen("2", "3500", "3");
  // Order answers for B (close today) and A (close), sent in that order.
  engine.MatchReverseOpenEntrust(answered("4", 3500, 2), 3001);
  engine.MatchReverseOpenEntrust(answered("2", 3500, 3), 3002);
  engine.SendReverseOpenOrder(fillPush(3002, '8', 3));
  engine.SendReverseOpenOrder(fillPush(3001, '8', 2));
  EXPECT_EQ(sentAmounts(), (std::vector<std::string>{"3", "2"}));
  EXPECT_TRUE(engine.List().empty());
}

TEST_F(VipFollowUps, UnmatchedOrdersAndOtherKindsAreLeftAlone) {
  addReverseOpen("2", "3500", "5");
  engine.MatchReverseOpenEntrust(answered("2", 3500.2, 5), 2001);  // another price
  engine.MatchReverseOpenEntrust(answered("2", 3500, 4), 2002);    // other hands
  EXPECT_EQ(engine.List()[0]->awaited_no, -1);
  addAmend(1001);
  engine.SendReverseOpenOrder(fillPush(1001, '8', 3));  // an amend waits for a cancel, not a fill
  // The unmatched reverse open still holds -1 as its number, so a push carrying -1 must not be
  // taken as a report on it.
  engine.SendAfterWithdraw(orderPush(-1, '6'));
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(engine.List().size(), 2u);
}

// zz999 has no exchange, so no trading code can be filled in. The action is dropped with a hint
// and is not kept for another try.
TEST_F(VipFollowUps, UnknownTradingCodeStopsTheFollowUpWithAMessage) {
  engine.List().push_back(MakeFollowUp(fxdesk::fkAmend, ticks.now(), 1001, order("zz999", "1", "0", "1")));
  engine.SendAfterWithdraw(orderPush(1001, '5'));
  EXPECT_TRUE(host.sent.empty());
  EXPECT_TRUE(engine.List().empty());
  ASSERT_EQ(window.hints.size(), 1u);
  EXPECT_EQ(window.hints[0].first, -1);
  EXPECT_EQ(window.hints[0].second, "09:30:15 250 ->撤单改价，发送新委托：zz999 未找到该市场交易编码！");
}

// A price of "0" makes the second order go out with property 1, where the amend priced 3510
// carries 0.
TEST_F(VipFollowUps, MarketPriceSecondStep) {
  engine.List().push_back(MakeFollowUp(fxdesk::fkAmend, ticks.now(), 1001, order("IF2412", "1", "0", "1")));
  engine.SendAfterWithdraw(orderPush(1001, '6'));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(+host.sent[0].futu_entrust_prop, 1);
}

// The walk acts on each third call, so walk(2) asks nothing and the next single call does the
// work.
TEST_F(VipFollowUps, TimeOutWalkEveryThirdTick) {
  walk(3);  // nothing pending: nothing asked
  EXPECT_EQ(host.queries, 0);
  addAmend(1001);
  addReverseOpen("2", "3500", "5");
  engine.MatchReverseOpenEntrust(answered("2", 3500, 5), 2001);
  walk(2);
  EXPECT_EQ(host.queries, 0);
  walk(1);
  EXPECT_EQ(host.queries, 2);  // one query per young action
  // Both actions started at tick 1000, so their age is now exactly 6000 and they are still
  // queried. One more millisecond drops them, and that walk sends no query.
  ticks.advance(6000);
  walk(3);
  EXPECT_EQ(host.queries, 4);  // 6000 ms old is still young
  ticks.advance(1);
  walk(3);
  EXPECT_EQ(host.queries, 4);
  EXPECT_TRUE(engine.List().empty());
  ASSERT_EQ(window.hints.size(), 2u);  // newest first
  EXPECT_EQ(window.hints[0].second,
            "09:30:15 250 ->[反向开仓]平仓委托[2001]6秒内未成交，反向开仓委托未发出，未开新仓；"
            "该平仓委托此后成交也不会再开仓，请手工查询委托进行相应的委托操作！");
  EXPECT_EQ(
      window.hints[1].second,
      "09:30:15 250 ->[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！");
  // The closing order fills a moment later: nothing follows.
  engine.SendReverseOpenOrder(fillPush(2001, '8', 5));
  EXPECT_TRUE(host.sent.empty());
}

}  // namespace
}  // namespace vip
