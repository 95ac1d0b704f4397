#pragma once
// The VIP edition's follow-up engine: sends the second step of an amend
// (kind 1, once the amended order is cancelled) or a reverse open (kind 2, as
// the closing order fills), driven by the orders answer (622201), the pushed
// order and fill reports and the 200 ms system timer. It shares fxdesk's
// follow-up record, time-out walk, reverse-open match and time-out texts.
//
// Main thread only: the push-driven steps come through the report thread's
// synchronised call, so the list needs no lock.
//
// A reverse open opens what its closing order has filled so far: each fill
// sends the hands newly filled, and the action ends when the order is filled
// or everything has been opened. A trading code that cannot be found stops
// the follow-up with a red hint instead of sending an order without exchange
// data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/LocalTime.h"
#include "tradelink/reports/uFollowUpAction.h"
#include "tradelink/reports/uFollowUpWalk.h"
#include "vip/link/records/uPushRecords.h"

namespace vip {

class IMainWindowServices;
struct TEntrustRecord;

using fxdesk::TFollowUpAction;
using fxdesk::TFollowUpList;

// What the engine needs of the main window besides its hint and logs.
class IFollowUpHost {
 public:
  virtual ~IFollowUpHost() = default;
  // The order record's head: account, password, station.
  virtual void FillEntrustHeader(TEntrustRecord& record) = 0;
  // The contract's exchange type from the contract list; empty when unknown.
  virtual std::string GetContractExchType(std::string_view contractCode) = 0;
  // TfrmMain.FillTradingCode: exchange type, seat, trading code, rights,
  // restrictions, branch and limits; false when the exchange has no code.
  virtual bool FillTradingCode(TEntrustRecord& record, std::string_view exchType) = 0;
  // 622104 on the trade link; false when it could not be sent.
  virtual bool SendEntrust(const TEntrustRecord& record) = 0;
  // The waiting text of a request by its function number.
  virtual void ShowWaitingAnswer(std::int32_t functionNo) = 0;
  // The orders from "99999999".
  virtual void QueryEntrusts() = 0;
};

// One row of an orders answer as the engine reads it.
struct TOrdersRow {
  std::int32_t entrust_no = 0;
  std::string entrust_status;        // trimmed
  std::int32_t business_amount = 0;  // hands filled so far
};

class TFollowUpEngine {
 public:
  TFollowUpEngine(IMainWindowServices& main, IFollowUpHost& host,
                  platform::LocalClock clock = platform::localNow);

  // TfrmMain.FFollowUpList.
  TFollowUpList& List() { return list_; }

  // TProcessRecvData.MatchReverseOpenEntrust for one answered order.
  void MatchReverseOpenEntrust(const fxdesk::TReverseOpenKey& order, std::int32_t entrustNo);
  // RunFollowUpActions: the rows of a successful orders answer, first to
  // last; one answer completes at most one action.
  void RunFollowUpActions(const std::vector<TOrdersRow>& rows);
  // TfrmMain.SendAfterWithdraw: an order-status push (kind 1).
  void SendAfterWithdraw(const TEntrustReportRecord& report);
  // TfrmMain.SendReverseOpenOrder: a fill push (kind 2).
  void SendReverseOpenOrder(const TBusinessReportRecord& report);
  // Every tick of tmrSys.
  void CheckFollowUpTimeouts();

 private:
  // The kind-2 step for the hands filled so far (filled, or all for "8");
  // true when the action is done.
  bool OpenFilled(TFollowUpAction& a, bool filled, std::int32_t filledHands, bool limitsFromAction);
  // The second step's order: sent (logged, its answer awaited), not sent
  // (the hint says so; it counts for nothing), or without a trading code
  // for its exchange (the hint says so; the action stops).
  enum class TStepSent : std::uint8_t { Sent, NotSent, NoTradingCode };
  TStepSent SendSecondStep(const TFollowUpAction& a, std::int32_t amount, bool limitsFromAction);
  void Remove(const TFollowUpAction* a);
  std::string Stamp() const;

  IMainWindowServices& main_;
  IFollowUpHost& host_;
  platform::LocalClock clock_;
  TFollowUpList list_;
  int tickCounter_ = 0;
};

// A follow-up action of kind 1 or 2 from its order's fields.
struct TFollowUpOrder {
  std::string contract_code, entrust_bs, futures_direction, price, amount, hedge_type;
  std::string uplimited_price, downlimited_price, futures_account;
};
std::unique_ptr<TFollowUpAction> MakeFollowUp(std::int16_t kind, std::uint32_t startTick,
                                              std::int32_t awaitedNo, const TFollowUpOrder& order);

}  // namespace vip
