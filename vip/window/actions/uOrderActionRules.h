#pragma once
// Rules of the VIP order actions that need no widget. They use fxdesk's
// order-action rules with this edition's differences as parameters: the
// statuses that may be cancelled (no "待报"), the cancel-all variants (type 1
// cancels the last order sent, as in fxdesk; type 3 is one cancel-everything
// request) and the position actions' orders with the close-today split.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/orders/uOrderActionRules.h"

namespace vip {

using fxdesk::TOrderRowValues;

// "未报", "已报", "部成", "撤废".
inline constexpr std::string_view kWithdrawableStates[] = {"未报", "已报", "部成", "撤废"};

// The entrust number of TfrmMain.WithdrawEntrust: the text as a number, -1
// when it is not one.
std::int32_t WithdrawNumber(std::string_view entrustNo);

// mniNWithDrawAllClick on the active trade page.
struct TCancelAllPlan {
  enum Kind {
    Refuse,          // another page: text, caption "全部撤单"
    SelectedRow,     // type 2: Delete in the grid (the single cancel)
    Rows,            // types 0, 1: entrustNos, then the orders again
    AllWithdrawable  // type 3: one 1059
  } kind = Refuse;
  std::string text;      // Refuse: the warning
  std::string question;  // asked with DlClickWithDrawShowMessageBox on
  std::string questionCaption;
  std::vector<std::int32_t> entrustNos;
};
TCancelAllPlan PlanCancelAll(int activePage, int type, const std::vector<TOrderRowValues>& rows);

// One order of a reverse open or a lock: the closing order A and, with a
// close-today split, B before it.
struct TPositionOrder {
  std::string futures_direction;  // "1", "2", "4"
  std::int32_t amount = 0;
};
// Reverse open: the closing orders in the order they are sent (B, then A).
// On "F3" with todayOpen above 0 the hands opened today close today.
std::vector<TPositionOrder> ReverseOpenOrders(std::string_view exchType, std::int32_t todayOpen,
                                              std::int32_t amount);
// Lock: the dialog's direction; only a close ("2") on "F3" splits, by the
// today-opened hands of the side being closed (today's sell opens for a buy,
// today's buy opens for a sell).
std::vector<TPositionOrder> LockOrders(std::string_view exchType, std::string_view direction, bool buy,
                                       std::int32_t todayBuyOpen, std::int32_t todaySellOpen,
                                       std::int32_t amount);

// The side opposite to a position row's ("买入" row: sell).
struct TOppositeSide {
  std::string text;  // "卖出" / "买入"
  int tag = 0;       // 2 sell, 1 buy
  std::string code;  // "2" / "1"
};
TOppositeSide OppositeSide(std::string_view positionBS);

}  // namespace vip
