// The VIP order actions' rules: which rows may be cancelled, what each
// cancel-all type sends, the close-today split of reverse open and lock, and
// the lock dialog's proposal.
#include <gtest/gtest.h>

#include "vip/window/actions/uOrderActionRules.h"

namespace vip {
namespace {

// Hands hand-built rows, hold counts and prices to the order-action rules and compares the plans
// they return, with no window, trade link or clock involved. The functions decide and leave the
// sending to their caller, so the checks cover the kind of plan, the order numbers or split
// orders, and the exact message shown to the user. Row rules take text as the grid holds it, so
// padded, empty and non-numeric cells are part of the input. The set of cancellable states is an
// argument to the single-order checks, which is how one shared function can answer differently per
// edition.
TOrderRowValues row(std::string status, std::string no) {
  TOrderRowValues r;
  r.Status = std::move(status);
  r.EntrustNo = std::move(no);
  // This pair of values passes the amend check on order type; a test that wants a refusal on type
  // overrides EntrustProperty.
  r.WeaveType = "基本订单";
  r.EntrustProperty = "限价单";
  return r;
}

// Status is compared and quoted without its padding: " 已撤 " is refused as [已撤]. An empty status,
// or a number that is not positive such as "x1" or "0", gives Nothing with no text, so the caller
// has no message to show.
TEST(VipCancelOne, RefusalByStatus) {
  struct Case {
    const char* status;
    const char* no;
    fxdesk::TCancelOne::Kind kind;
    const char* text;
  } cases[] = {
      {"已成", "1001", fxdesk::TCancelOne::Refuse, "委托状态为[已成]时不可撤单！"},
      {" 已撤 ", "1001", fxdesk::TCancelOne::Refuse, "委托状态为[已撤]时不可撤单！"},
      // fxdesk cancels an order waiting to be sent; this edition does not.
      {"待报", "1001", fxdesk::TCancelOne::Refuse, "委托状态为[待报]时不可撤单！"},
      {"未报", "1001", fxdesk::TCancelOne::Cancel, ""},
      {"已报", "1001", fxdesk::TCancelOne::Cancel, ""},
      {"部成", "1001", fxdesk::TCancelOne::Cancel, ""},
      {"撤废", "1001", fxdesk::TCancelOne::Cancel, ""},
      {"", "1001", fxdesk::TCancelOne::Nothing, ""},
      {"已报", "x1", fxdesk::TCancelOne::Nothing, ""},
      {"已报", "0", fxdesk::TCancelOne::Nothing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const auto d = fxdesk::DecideCancelOne(row(c.status, c.no), kWithdrawableStates);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.text, c.text);
  }
  // Padding is dropped, but the rest must be wholly numeric: "10a" gives -1 and is not cut down to
  // 10.
  EXPECT_EQ(WithdrawNumber(" 1001 "), 1001);
  EXPECT_EQ(WithdrawNumber("10a"), -1);
}

TEST(VipAmend, RowChecks) {
  EXPECT_EQ(fxdesk::AmendRowRefusal(row("待报", "1"), kWithdrawableStates), "委托状态为[待报]时不可撤单！");
  EXPECT_EQ(fxdesk::AmendRowRefusal(row("已报", "1"), kWithdrawableStates), "");
  auto market = row("已报", "1");
  market.EntrustProperty = "市价单";
  // The status 已报 would pass here, so the refusal comes from the type alone; the message joins
  // WeaveType and EntrustProperty with a colon.
  EXPECT_EQ(fxdesk::AmendRowRefusal(market, kWithdrawableStates),
            "暂不支持对类型为[基本订单:市价单]的委托进行撤单改价！");
}

TEST(VipCancelAll, RequestsPerType) {
  // 1001 and 1003 drop out by status, and the 未报 row by its number "x". That leaves 1002, 1004 and
  // 1005 for type 0, and 1005 as the highest for type 1.
  const std::vector<TOrderRowValues> rows = {row("已成", "1001"), row("已报", "1002"), row("待报", "1003"),
                                             row("部成", "1004"), row("未报", "x"),    row("撤废", "1005")};
  // Types 2 and 3 come back with no numbers, so a caller has to go by kind and must not read an
  // empty list as nothing to do.
  struct Case {
    int type;
    TCancelAllPlan::Kind kind;
    std::vector<std::int32_t> nos;
    const char* question;
    const char* caption;
  } cases[] = {
      {0, TCancelAllPlan::Rows, {1002, 1004, 1005}, "确认要使用全部撤单吗？", "撤单确认"},
      // The last one sent: the highest number, not the first row.
      {1, TCancelAllPlan::Rows, {1005}, "确认要使用全部撤单吗？", "撤单确认"},
      {2, TCancelAllPlan::SelectedRow, {}, "确认要使用全部撤单吗？", "撤单确认"},
      {3,
       TCancelAllPlan::AllWithdrawable,
       {},
       "确认要撤销全部可撤委托吗?(包括委托界面可能不可见的委托)",
       "撤全部可撤单确认"},
  };
  // Pages 0 and 1 share one set of plans; pages 2 to 4 are refused further down.
  for (int page : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.type);
      const auto p = PlanCancelAll(page, c.type, rows);
      EXPECT_EQ(p.kind, c.kind);
      EXPECT_EQ(p.entrustNos, c.nos);
      EXPECT_EQ(p.question, c.question);
      EXPECT_EQ(p.questionCaption, c.caption);
    }
  }
  // Type 1 with nothing cancellable sends nothing (the orders are asked
  // again all the same).
  const auto none = PlanCancelAll(0, 1, {row("已成", "1001")});
  EXPECT_EQ(none.kind, TCancelAllPlan::Rows);
  EXPECT_TRUE(none.entrustNos.empty());
  for (int page : {2, 3, 4}) {
    const auto p = PlanCancelAll(page, 0, rows);
    EXPECT_EQ(p.kind, TCancelAllPlan::Refuse);
    EXPECT_EQ(p.text, "当前页面不能使用全部撤单快捷键！");
  }
}

// Writes each order as direction, "x" and hands, in list order, so the comparison also fixes which
// order goes out first.
std::string str(const std::vector<TPositionOrder>& orders) {
  std::string s;
  for (const auto& o : orders) s += o.futures_direction + "x" + std::to_string(o.amount) + " ";
  return s;
}

// On F3 the "4" order takes the smaller of today's hands and the amount, and "2" takes the rest: 2
// of 5 gives 4x2 and 2x3, while 7 of 5 gives 4x5 alone. No order of zero hands is produced, and F2
// is not split.
TEST(VipPositionOrders, CloseTodaySplit) {
  struct Case {
    const char* exch;
    int today;
    int amount;
    const char* orders;
  } cases[] = {
      {"F3", 2, 5, "4x2 2x3 "},  // B (close today) first, then A
      {"F3", 5, 5, "4x5 "},     {"F3", 7, 5, "4x5 "}, {"F3", 0, 5, "2x5 "},
      {"F2", 2, 5, "2x5 "},     {"F3", 2, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.exch) + std::to_string(c.today));
    EXPECT_EQ(str(ReverseOpenOrders(c.exch, c.today, c.amount)), c.orders);
  }
  // A lock that closes a buy position (selling) splits by today's buy opens,
  // one that closes a sell position by today's sell opens; an open never.
  EXPECT_EQ(str(LockOrders("F3", "2", false, 1, 3, 5)), "4x1 2x4 ");
  // Today's two counts are 1 and 3, and the flag picks between them: with true, 3 of the 5 hands
  // go as "4" and 2 as "2".
  EXPECT_EQ(str(LockOrders("F3", "2", true, 1, 3, 5)), "4x3 2x2 ");
  EXPECT_EQ(str(LockOrders("F3", "1", true, 1, 3, 5)), "1x5 ");
  EXPECT_EQ(str(LockOrders("F1", "2", true, 1, 3, 5)), "2x5 ");
}

// The amount is the difference between the two holdings, and the side is the one that evens them
// out. With 5 bought and 3 sold, the buy column opens 2 sells (5/5) and the sell column closes 2
// buys (3/3). Equal holdings, or a click on an empty side, are refused.
TEST(VipLockDialog, ProposalTable) {
  struct Case {
    const char *buy, *sell;
    bool buyColumn;
    bool ok;
    const char* side;  // "买入" / "卖出" or the refusal
    const char* openClose;
    int amount;
  } cases[] = {
      {"5", "3", true, true, "卖出", "开仓", 2},
      {"5", "3", false, true, "卖出", "平仓", 2},
      {"3", "5", true, true, "买入", "平仓", 2},
      {"3", "5", false, true, "买入", "开仓", 2},
      {"4", "0", true, true, "卖出", "开仓", 4},
      {"4", "0", false, false, "IF2412在卖出方向没有未平仓位！", "", 0},
      {"0", "4", false, true, "买入", "开仓", 4},
      {"0", "4", true, false, "IF2412在买入方向没有未平仓位！", "", 0},
      {"3", "3", true, false, "IF2412在买卖方向仓位相同！", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.buy) + "/" + c.sell + (c.buyColumn ? " buy" : " sell"));
    const auto p = fxdesk::ProposeLock(" IF2412 ", c.buy, c.sell, c.buyColumn);
    ASSERT_EQ(p.ok, c.ok);
    if (!c.ok) {
      // For a refused row the side field holds the expected message, and the proposal's other
      // fields are not checked.
      EXPECT_EQ(p.message, c.side);
      continue;
    }
    EXPECT_EQ(p.buy ? "买入" : "卖出", std::string(c.side));
    EXPECT_EQ(p.openCloseText, c.openClose);
    EXPECT_EQ(p.amount, c.amount);
  }
}

TEST(VipPositionOrders, OppositeSide) {
  EXPECT_EQ(OppositeSide("买入").text, "卖出");
  EXPECT_EQ(OppositeSide("买入").tag, 2);
  EXPECT_EQ(OppositeSide("卖出").code, "1");
}

}  // namespace
}  // namespace vip
