/*
 * Decides what the order actions should send, without sending or asking anything itself. The
 * functions turn page, type, rows and position figures into plans or order lists that the caller
 * carries out. They keep no state; picking rows and splitting hands is left to fxdesk's rules,
 * whose results are converted to this edition's types.
 */
#include "vip/window/actions/uOrderActionRules.h"

#include "platform/core/TextUtil.h"

namespace vip {

namespace {

constexpr int kPageEntrust = 0;
constexpr int kPageQueryEntrust = 1;

std::vector<TPositionOrder> fromParts(const std::vector<fxdesk::TClosePart>& parts) {
  std::vector<TPositionOrder> out;
  for (const auto& p : parts) out.push_back({p.direction, p.amount});
  return out;
}

}  // namespace

std::int32_t WithdrawNumber(std::string_view entrustNo) {
  return platform::parseInt32(platform::trimView(entrustNo)).value_or(-1);
}

// The page is tested first, so the refusal applies to type 3 as well.
TCancelAllPlan PlanCancelAll(int activePage, int type, const std::vector<TOrderRowValues>& rows) {
  TCancelAllPlan plan;
  if (activePage != kPageEntrust && activePage != kPageQueryEntrust) {
    plan.text = "当前页面不能使用全部撤单快捷键！";
    return plan;
  }
  if (type == 3) {
    plan.kind = TCancelAllPlan::AllWithdrawable;
    plan.question = "确认要撤销全部可撤委托吗?(包括委托界面可能不可见的委托)";
    plan.questionCaption = "撤全部可撤单确认";
    return plan;
  }
  plan.question = "确认要使用全部撤单吗？";
  plan.questionCaption = "撤单确认";
  if (type == 2) {
    plan.kind = TCancelAllPlan::SelectedRow;
    return plan;
  }
  plan.kind = TCancelAllPlan::Rows;
  // fxdesk's list with this edition's statuses; a row without a number has
  // nothing a cancel could name. Type 1 cancels the order sent last (the
  // highest number), whatever the grid's order.
  for (const std::string& no : fxdesk::PlanCancelAll(type, rows, kWithdrawableStates).entrustNos)
    if (const auto n = fxdesk::EntrustNumberOf(no)) plan.entrustNos.push_back(*n);
  // entrustNos can be empty here, when no row qualifies or none has a usable number, although the
  // question is set.
  return plan;
}

std::vector<TPositionOrder> ReverseOpenOrders(std::string_view exchType, std::int32_t todayOpen,
                                              std::int32_t amount) {
  return fromParts(fxdesk::SplitCloseToday(exchType, todayOpen, amount));
}

std::vector<TPositionOrder> LockOrders(std::string_view exchType, std::string_view direction, bool buy,
                                       std::int32_t todayBuyOpen, std::int32_t todaySellOpen,
                                       std::int32_t amount) {
  if (amount <= 0) return {};
  // A direction other than "2" stays one order on any exchange: "1" with 5 hands gives the single
  // order "1", 5.
  if (direction != "2") return {{std::string(direction), amount}};
  // A buy closes sold positions: with 3 sells and 1 buy opened today and 5 hands to lock, the
  // split gets 3 and 5.
  return fromParts(fxdesk::SplitCloseToday(exchType, buy ? todaySellOpen : todayBuyOpen, amount));
}

TOppositeSide OppositeSide(std::string_view positionBS) {
  // Any text other than "买入", an empty one included, is taken as a sell position and gives buy.
  if (platform::trimView(positionBS) == "买入") return {"卖出", 2, "2"};
  return {"买入", 1, "1"};
}

}  // namespace vip
