// The orders of reverse open and lock: the close-today split with B before A,
// B completed from A's exchange data and limits, one reverse-open follow-up
// per closing order, and a missing trading code refused.
#include <gtest/gtest.h>

#include "platform/core/TextCodec.h"
#include "vip/window/actions/uPositionOrders.h"

namespace vip {
namespace {

// Stands in for the trading-code lookup that the plan calls for each order. It succeeds for "F3"
// alone; for another exchange it returns false before writing a field, and
// NoTradingCodeSendsNothing relies on that to get its refusal.
bool fillF3(TEntrustRecord& r, std::string_view exch) {
  if (exch != "F3") return false;
  platform::writeFixed(r.futu_exch_type, "F3");
  platform::writeFixed(r.seat_no, "S001");
  platform::writeFixed(r.futures_account, "T0001");
  platform::writeFixed(r.branch_no, "8888");
  return true;
}

void head(TEntrustRecord& r) { platform::writeFixed(r.fund_account, "80009001"); }

// amount is the total to trade and today the part of it opened today. The blanks around the price
// are deliberate: the orders and follow-ups are expected to carry "50010" without them.
TPositionOrderInput input(std::string exch, std::string side, std::string direction, int amount, int today) {
  TPositionOrderInput in;
  in.contract = "cu2501";
  in.exchType = std::move(exch);
  in.side = std::move(side);
  in.direction = std::move(direction);
  in.price = " 50010 ";
  in.amount = std::to_string(amount);
  in.tradingCode = "T0001";
  in.upLimit = 52000;
  in.downLimit = 48000.5;
  in.todayHands = today;
  return in;
}

// Writes each order as side/direction x hands, in sending order. A space follows every order, the
// last included, so expected texts end in one and a plan without orders gives "".
std::string orders(const TPositionPlan& p) {
  std::string s;
  for (const auto& r : p.orders)
    s += platform::readFixed(r.entrust_bs) + "/" + platform::readFixed(r.futures_direction) + "x" +
         platform::readFixed(r.entrust_amount) + " ";
  return s;
}

// Of 5 hands, 2 were opened today, so 2 go out with direction 4 and the remaining 5 - 2 = 3 with
// direction 2. Both records must carry the head, the trading code and the limits, the latter as
// text with two decimals.
TEST(VipPositionPlan, ReverseOpenOnF3SplitsAndRegistersTwoFollowUps) {
  const TPositionPlan p = PlanPositionOrders(input("F3", "2", "2", 5, 2), true, head, fillF3);
  EXPECT_EQ(p.refusal, "");
  EXPECT_EQ(orders(p), "2/4x2 2/2x3 ");  // close today 2 first, then close 3
  for (const auto& r : p.orders) {
    EXPECT_EQ(platform::readFixed(r.fund_account), "80009001");
    EXPECT_EQ(platform::readFixed(r.futu_exch_type), "F3");
    EXPECT_EQ(platform::readFixed(r.seat_no), "S001");
    EXPECT_EQ(platform::readFixed(r.branch_no), "8888");
    EXPECT_EQ(platform::readFixed(r.futu_entrust_price), "50010");
    EXPECT_EQ(platform::readFixed(r.uplimited_price), "52000.00");
    EXPECT_EQ(platform::readFixed(r.downlimited_price), "48000.50");
  }
  // The follow-ups stand in the opposite order to the orders: the 3 hands of the plain close come
  // first here but second in p.orders, so the two lists must not be paired by index.
  ASSERT_EQ(p.followUps.size(), 2u);  // A's first
  EXPECT_EQ(p.followUps[0].futures_direction, "2");
  EXPECT_EQ(p.followUps[0].amount, "3");
  EXPECT_EQ(p.followUps[1].futures_direction, "4");
  EXPECT_EQ(p.followUps[1].amount, "2");
  EXPECT_EQ(p.followUps[1].price, "50010");
}

// A part of zero hands gives no order: with 0 or 5 of 5 opened today a single order remains. A
// lock passes false for reverseOpen and registers no follow-up, and with direction 1 it stays one
// order of 4 although 1 hand is from today.
TEST(VipPositionPlan, OrdersByCase) {
  struct Case {
    const char* name;
    TPositionOrderInput in;
    bool reverseOpen;
    const char* orders;
    std::size_t followUps;
  } cases[] = {
      {"reverse open, nothing today", input("F3", "1", "2", 5, 0), true, "1/2x5 ", 1},
      {"reverse open, all today", input("F3", "1", "2", 5, 5), true, "1/4x5 ", 1},
      {"lock closing on F3", input("F3", "2", "2", 4, 1), false, "2/4x1 2/2x3 ", 0},
      {"lock opening", input("F3", "2", "1", 4, 1), false, "2/1x4 ", 0},
      {"no amount", input("F3", "2", "2", 0, 0), true, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TPositionPlan p = PlanPositionOrders(c.in, c.reverseOpen, head, fillF3);
    EXPECT_EQ(orders(p), c.orders);
    EXPECT_EQ(p.followUps.size(), c.followUps);
  }
}

// The amount is valid, so the refusal comes from fillF3 rejecting "F1". A refused plan must be
// empty throughout, since a follow-up without its closing order would have nothing to wait for.
TEST(VipPositionPlan, NoTradingCodeSendsNothing) {
  const TPositionPlan p = PlanPositionOrders(input("F1", "2", "2", 5, 2), true, head, fillF3);
  EXPECT_EQ(p.refusal, "未找到该市场交易编码！");
  EXPECT_TRUE(p.orders.empty());
  EXPECT_TRUE(p.followUps.empty());
}

}  // namespace
}  // namespace vip
