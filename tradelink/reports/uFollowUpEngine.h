#pragma once
// The follow-up engine: completes the pending second steps of two-step order
// commands (TFollowUpAction) from the rows of orders answers, from order
// answers (reverse open learns its closing order's number), from pushed order
// and fill reports, and ages them out.
//
// All of it runs on the main thread, which is the only thread that touches
// the follow-up list; no lock is taken.
//
// What each kind waits for and does:
//   1 amend         the amended order's cancel ("5"/"6"): send the new price
//                   for the hands that were not filled; "8"/"D": drop.
//   2 reverse open  every fill of the closing order: open the newly filled
//                   hands, until the order is final ("8", "5", "6", "9").
//   3 quick close   the working order's cancel ("5"/"6"): send the unfilled
//                   rest again; "8"/"D": drop.
//   4 cancel, send  the confirmed cancel ("5"/"6") of every listed order,
//                   each counted once: then send. A rejected cancel ("D") is
//                   no cancel: the action waits and ages out.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/LocalTime.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/reports/uFollowUpAction.h"

namespace fxdesk {

class IMainWindowServices;
struct TEntrustReportRecord;
struct TBusinessReportRecord;

// Order-log prefixes of the follow-up orders, by kind.
inline constexpr std::string_view kAmendSendText = "撤单改价，发送新委托：";
inline constexpr std::string_view kReverseOpenSendText = "反向开仓，发送新委托：";
inline constexpr std::string_view kQuickCloseSendText = "[一键平仓]发送新委托：";
inline constexpr std::string_view kCancelThenSendText = "撤单完成,发送委托：";
// The hint's end when a follow-up's order did not go out (after the stamp,
// the prefix and the contract).
inline constexpr std::string_view kFollowUpNotSentText = " 委托发送失败!";

// One order's state as an orders-answer row or a report shows it.
struct TFollowUpOrderState {
  std::int32_t entrust_no = 0;
  std::string status;                // trimmed entrust_status
  std::int32_t entrust_amount = 0;   // hands of the order
  std::int32_t business_amount = 0;  // hands filled so far
  bool has_entrust_amount = true;    // false for fill reports' own rows
};

class TFollowUpEngine {
 public:
  explicit TFollowUpEngine(IMainWindowServices& main, platform::LocalClock clock = platform::localNow);

  // The list the engine works on: the main window's shared one.
  TFollowUpList& List();

  // A kind-2 action still awaiting its closing order (-1) takes the entrust
  // number of the first row of a successful order answer that matches its
  // contract, side, direction, price, hands and hedge; its direction becomes
  // "1". Moves the reader's cursor.
  void MatchReverseOpenEntrust(TBizUnpacker& reader);

  // Runs the actions against the rows of an orders answer (634103). Moves
  // the reader's cursor.
  void RunFollowUpActions(TBizUnpacker& reader);

  // A pushed order report: kinds 1, 3, 4 and the final states of kind 2.
  void SendAfterWithdraw(const TEntrustReportRecord& report);
  // A pushed fill report: kind 2.
  void SendReverseOpenOrder(const TBusinessReportRecord& report);

  // Called on every tick of the 200 ms system timer. Every third call: each
  // action younger than 6001 ms asks for the orders once; older ones are
  // dropped with their kind's red hint.
  void CheckFollowUpTimeouts();

  // The core of the three: applies one order state to the list. fromOrders
  // is true for orders-answer rows (kinds 1 and 2 then stop the walk as soon
  // as their order is found). Returns true when the caller should stop
  // looking at further rows.
  bool Apply(const TFollowUpOrderState& state, bool fromOrders);

  // Sends the follow-up order of the action for `amount` hands; false (with
  // a red hint) when it could not be sent.
  bool SendFollowUpOrder(const TFollowUpAction& action, std::int32_t amount);

  std::string Stamp() const;

  // Time-out hint texts by kind (after the stamp).
  static std::string TimeoutText(const TFollowUpAction& action);

 private:
  IMainWindowServices& main_;
  platform::LocalClock clock_;
  int tickCounter_ = 0;
};

// The numbers of a kind-4 entrust list ("12|113|"): whole numbers only.
bool EntrustListContains(std::string_view list, std::int32_t entrustNo);

}  // namespace fxdesk
