#pragma once
// The orders of the two position actions of the VIP main window, without
// widgets: reverse open (close the position, then open the opposite side
// through kind-2 follow-ups) and lock (one order that evens both sides). On
// "F3" the hands opened today close today (B) and the rest closes (A); B is
// sent before A.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vip/link/records/uEntrustRecord.h"
#include "vip/window/actions/uFollowUpEngine.h"

namespace vip {

struct TPositionOrderInput {
  std::string contract;
  std::string exchType;   // the position row's (reverse open) or the dialog's (lock)
  std::string side;       // "1" buy, "2" sell
  std::string direction;  // "2" for a reverse open; the lock dialog's "1" or "2"
  std::string price;      // as the dialog shows it
  std::string amount;
  bool hedge = false;
  std::string tradingCode;
  double upLimit = 0;
  double downLimit = 0;
  // Reverse open: the row's TodayOpen; lock: today's opens of the side
  // being closed.
  std::int32_t todayHands = 0;
};

struct TPositionPlan {
  std::string refusal;                 // "未找到该市场交易编码！": nothing to send
  std::vector<TEntrustRecord> orders;  // in sending order: B, then A
  // Reverse open: one kind-2 follow-up per closing order, A first.
  std::vector<TFollowUpOrder> followUps;
};

// fillHead: the record's head (account, password, station); fillTradingCode:
// TfrmMain.FillTradingCode (false when the exchange has no trading code).
TPositionPlan PlanPositionOrders(
    const TPositionOrderInput& in, bool reverseOpen, const std::function<void(TEntrustRecord&)>& fillHead,
    const std::function<bool(TEntrustRecord&, std::string_view)>& fillTradingCode);

}  // namespace vip
