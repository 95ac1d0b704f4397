/*
 * Works out the records for a reverse open or a lock without sending anything. The rules split the
 * hands into parts and a local builder turns a part into a record. The last part is completed
 * first, because its trading code data and limits are copied to the other one. For a reverse open
 * the finished records also become follow-ups. The caller gets a refusal, an empty plan or orders
 * ready to send.
 */
#include "vip/window/actions/uPositionOrders.h"

#include <cstdio>
#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "vip/window/actions/uOrderActionRules.h"

namespace vip {

namespace {

std::string limitText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%10.2f", v);
  return platform::trimBlanks(buf);
}

}  // namespace

TPositionPlan PlanPositionOrders(
    const TPositionOrderInput& in, bool reverseOpen, const std::function<void(TEntrustRecord&)>& fillHead,
    const std::function<bool(TEntrustRecord&, std::string_view)>& fillTradingCode) {
  TPositionPlan plan;
  const std::int32_t hands = platform::parseInt32(platform::trimView(in.amount)).value_or(0);
  // todayHands belongs to the side being closed, so a lock passes it in that side's place and 0 in
  // the other: with 3 hands a buy gives 0 and 3, a sell 3 and 0.
  const std::vector<TPositionOrder> parts =
      reverseOpen ? ReverseOpenOrders(in.exchType, in.todayHands, hands)
                  : LockOrders(in.exchType, in.direction, in.side == "1", in.side == "1" ? 0 : in.todayHands,
                               in.side == "1" ? in.todayHands : 0, hands);
  // The refusal stays empty here, so a caller that tests only for it goes on with no orders.
  if (parts.empty()) return plan;
  const std::string price = platform::trimBlanks(in.price);
  const std::string hedge = in.hedge ? "1" : "0";
  auto build = [&](const TPositionOrder& part) {
    TEntrustRecord r;
    ClearEntrust(r);
    // The head must come before the order fields: the callers' fillHead assigns a whole record and
    // would wipe them.
    if (fillHead) fillHead(r);
    platform::writeFixed(r.contract_code, in.contract);
    platform::writeFixed(r.entrust_bs, in.side);
    platform::writeFixed(r.futures_direction, part.futures_direction);
    platform::writeFixed(r.futu_entrust_price, price);
    platform::writeFixed(r.entrust_amount, std::to_string(part.amount));
    platform::writeFixed(r.hedge_type, hedge);
    platform::writeFixed(r.futures_account, in.tradingCode);
    return r;
  };
  // A is the last part; a split puts B (close today) before it.
  TEntrustRecord a = build(parts.back());
  if (!fillTradingCode(a, in.exchType)) {
    plan.refusal = "未找到该市场交易编码！";
    return plan;
  }
  platform::writeFixed(a.uplimited_price, limitText(in.upLimit));
  platform::writeFixed(a.downlimited_price, limitText(in.downLimit));
  if (parts.size() == 2) {
    // For 5 hands on "F3" with 2 opened today, B closes 2 and A the other 3. Copying A's fields
    // saves a second lookup and keeps both under the same account.
    TEntrustRecord b = build(parts.front());
    std::memcpy(b.futu_exch_type, a.futu_exch_type, sizeof b.futu_exch_type);
    std::memcpy(b.seat_no, a.seat_no, sizeof b.seat_no);
    std::memcpy(b.futures_account, a.futures_account, sizeof b.futures_account);
    std::memcpy(b.futures_rights, a.futures_rights, sizeof b.futures_rights);
    std::memcpy(b.futures_restricts, a.futures_restricts, sizeof b.futures_restricts);
    std::memcpy(b.branch_no, a.branch_no, sizeof b.branch_no);
    std::memcpy(b.uplimited_price, a.uplimited_price, sizeof b.uplimited_price);
    std::memcpy(b.downlimited_price, a.downlimited_price, sizeof b.downlimited_price);
    plan.orders.push_back(b);
  }
  plan.orders.push_back(a);
  if (reverseOpen) {
    // Walks back from A, which is last in the orders; TPositionActions::ReverseOpen relies on this
    // when it pairs them.
    for (auto it = plan.orders.rbegin(); it != plan.orders.rend(); ++it) {
      const TEntrustRecord& r = *it;
      TFollowUpOrder f;
      f.contract_code = platform::readFixed(r.contract_code);
      f.entrust_bs = platform::readFixed(r.entrust_bs);
      f.futures_direction = platform::readFixed(r.futures_direction);
      f.price = platform::readFixed(r.futu_entrust_price);
      f.amount = platform::readFixed(r.entrust_amount);
      f.hedge_type = platform::readFixed(r.hedge_type);
      f.uplimited_price = platform::readFixed(r.uplimited_price);
      f.downlimited_price = platform::readFixed(r.downlimited_price);
      // Taken from the input, because fillTradingCode may have changed the record's own field.
      f.futures_account = in.tradingCode;
      plan.followUps.push_back(f);
    }
  }
  return plan;
}

}  // namespace vip
