/*
 * Holds the orders that wait for another order's outcome and sends them when it arrives. Order
 * answers and pushed reports find their action by entrust number, and both lead to SendSecondStep,
 * which builds, sends and logs the order. Reverse opens go through OpenFilled first, which works
 * out the hands still to open. An action stays in the list until a final state, a complete opening
 * or a missing trading code removes it, or the time-out walk deals with it.
 */
#include "vip/window/actions/uFollowUpEngine.h"

#include <algorithm>
#include <charconv>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/link/records/uPushRecords.h"
#include "vip/link/seam/IMainWindowServices.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace vip {

namespace {

// The waiting text names the order request.
constexpr std::int32_t kWaitOrder = 1004;

// Text that does not parse counts as zero too: "0.00" and an empty price both give true, "3500.0"
// gives false.
bool isZeroPrice(std::string_view t) {
  const std::string s = platform::trimBlanks(t);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec != std::errc() || v == 0;
}

std::string_view prefixOf(std::int16_t kind) {
  return kind == fxdesk::fkAmend ? fxdesk::kAmendSendText : fxdesk::kReverseOpenSendText;
}

}  // namespace

// Copies the order's texts into the fixed-size fields of the record, so the action no longer
// depends on o. The hands opened so far are not set here and keep the record's initial value.
std::unique_ptr<TFollowUpAction> MakeFollowUp(std::int16_t kind, std::uint32_t startTick,
                                              std::int32_t awaitedNo, const TFollowUpOrder& o) {
  auto a = std::make_unique<TFollowUpAction>();
  a->kind = kind;
  a->start_tick = startTick;
  a->awaited_no = awaitedNo;
  platform::writeFixed(a->contract_code, o.contract_code);
  platform::writeFixed(a->entrust_bs, o.entrust_bs);
  platform::writeFixed(a->futures_direction, o.futures_direction);
  platform::writeFixed(a->price, o.price);
  platform::writeFixed(a->amount, o.amount);
  platform::writeFixed(a->hedge_type, o.hedge_type);
  platform::writeFixed(a->uplimited_price, o.uplimited_price);
  platform::writeFixed(a->downlimited_price, o.downlimited_price);
  platform::writeFixed(a->futures_account, o.futures_account);
  return a;
}

TFollowUpEngine::TFollowUpEngine(IMainWindowServices& main, IFollowUpHost& host, platform::LocalClock clock)
    : main_(main), host_(host), clock_(std::move(clock)) {}

std::string TFollowUpEngine::Stamp() const { return platform::formatTimeMs(clock_()) + " ->"; }

void TFollowUpEngine::Remove(const TFollowUpAction* a) {
  // Erasing destroys the action, so a reference to it must not be used after this call; the
  // callers return right away.
  std::erase_if(list_, [a](const auto& p) { return p.get() == a; });
}

void TFollowUpEngine::MatchReverseOpenEntrust(const fxdesk::TReverseOpenKey& order, std::int32_t entrustNo) {
  // Prices compare as numbers in three decimals, the finest price step of
  // this edition's contracts: a stored "3500.0" matches an answered 3500.
  fxdesk::MatchReverseOpenAction(list_, order, 3, entrustNo);
}

// Works from cumulative fills, not from single ones. For 10 hands, a report of 4 filled sends 4; a
// later one of 7 sends 3; the same 7 again gives a delta of 0 and sends nothing. Because
// opened_amount lives in the action, a fill seen both in an orders answer and in a push is opened
// once.
bool TFollowUpEngine::OpenFilled(TFollowUpAction& a, bool filled, std::int32_t filledHands,
                                 bool limitsFromAction) {
  const std::int32_t hands = fxdesk::FollowUpInt(fxdesk::FollowUpField(a.amount));
  // A filled order counts with all its hands, whatever number the report gives; a partial fill is
  // capped at the order's hands.
  const std::int32_t target = filled ? hands : std::min(hands, filledHands);
  const std::int32_t delta = target - a.opened_amount;
  if (delta > 0) {
    const TStepSent sent = SendSecondStep(a, delta, limitsFromAction);
    // Returning true makes the caller remove the action, so the missing code is not reported again
    // with each further fill.
    if (sent == TStepSent::NoTradingCode) return true;
    // Only hands that went out count as opened.
    if (sent == TStepSent::Sent) a.opened_amount += delta;
  }
  // Hands that could not be sent on a partial fill stay out of opened_amount and are part of the
  // next delta. A filled order ends the action whatever the send returned.
  return filled || a.opened_amount >= hands;
}

void TFollowUpEngine::RunFollowUpActions(const std::vector<TOrdersRow>& rows) {
  for (const TOrdersRow& row : rows) {
    for (std::size_t i = list_.size(); i-- > 0;) {
      TFollowUpAction& a = *list_[i];
      // The row's number has to be the one the action waits for; rows of unrelated orders fall
      // through to the next entry.
      if (a.awaited_no != row.entrust_no) continue;
      const std::string& s = row.entrust_status;
      if (a.kind == fxdesk::fkAmend) {
        // States "5" and "6" release the amended order with its full amount. "8" and "D" end the
        // action below without sending anything.
        if (fxdesk::IsOneOfStates(s, {"5", "6"}))
          SendSecondStep(a, fxdesk::FollowUpInt(fxdesk::FollowUpField(a.amount)), true);
        if (fxdesk::IsOneOfStates(s, {"5", "6", "8", "D"})) Remove(&a);
        // Leaves both loops at the first matching action, even if its state called for nothing.
        // This also keeps the loop from touching an entry that Remove has just destroyed.
        return;
      }
      if (a.kind == fxdesk::fkReverseOpen) {
        // "L" reads as a partial fill.
        if (fxdesk::IsOneOfStates(s, {"L", "8"}) && OpenFilled(a, s == "8", row.business_amount, true))
          Remove(&a);
        return;
      }
    }
  }
}

// The push counterpart of the amend branch in RunFollowUpActions. Whichever of the two sees the
// final state first removes the action, so the other finds nothing and the order is not sent
// twice. Here the price limits stay as FillTradingCode set them.
void TFollowUpEngine::SendAfterWithdraw(const TEntrustReportRecord& report) {
  const std::string s(1, report.Shared.entrust_status);
  for (std::size_t i = list_.size(); i-- > 0;) {
    TFollowUpAction& a = *list_[i];
    if (a.kind != fxdesk::fkAmend || a.awaited_no != report.Shared.entrust_no) continue;
    if (fxdesk::IsOneOfStates(s, {"5", "6"}))
      SendSecondStep(a, fxdesk::FollowUpInt(fxdesk::FollowUpField(a.amount)), false);
    if (fxdesk::IsOneOfStates(s, {"5", "6", "8", "D"})) Remove(&a);
    return;
  }
}

void TFollowUpEngine::SendReverseOpenOrder(const TBusinessReportRecord& report) {
  const std::string s(1, report.entrust_status);
  for (std::size_t i = list_.size(); i-- > 0;) {
    TFollowUpAction& a = *list_[i];
    if (a.kind != fxdesk::fkReverseOpen || a.awaited_no != report.entrust_no) continue;
    // The push marks a partial fill with "7", where the orders answer is tested for "L".
    // business_total_amount is used as the running total that OpenFilled expects.
    if (fxdesk::IsOneOfStates(s, {"7", "8"}) && OpenFilled(a, s == "8", report.business_total_amount, false))
      Remove(&a);
    return;
  }
}

TFollowUpEngine::TStepSent TFollowUpEngine::SendSecondStep(const TFollowUpAction& a, std::int32_t amount,
                                                           bool limitsFromAction) {
  const std::string_view prefix = prefixOf(a.kind);
  // The code is cut to seven bytes before trimming, so anything stored behind them does not reach
  // the order.
  const std::string code = platform::trimBlanks(platform::readFixed(a.contract_code).substr(0, 7));
  const std::string bs = fxdesk::FollowUpField(a.entrust_bs);
  const std::string dir = fxdesk::FollowUpField(a.futures_direction);
  const std::string price = fxdesk::FollowUpField(a.price);
  const std::string hedge = fxdesk::FollowUpField(a.hedge_type);
  const std::string account = fxdesk::FollowUpField(a.futures_account);
  const std::string hands = std::to_string(amount);
  TEntrustRecord rec;
  ClearEntrust(rec);
  // The header goes in after the clear, which would otherwise wipe it, and before the order's own
  // fields.
  host_.FillEntrustHeader(rec);
  platform::writeFixed(rec.contract_code, code);
  platform::writeFixed(rec.entrust_bs, bs);
  platform::writeFixed(rec.futures_direction, dir);
  platform::writeFixed(rec.futu_entrust_price, price);
  platform::writeFixed(rec.entrust_amount, hands);
  platform::writeFixed(rec.hedge_type, hedge);
  platform::writeFixed(rec.futures_account, account);
  // Has to run before the limits are written: it fills limits itself, and the action's own values
  // then replace them when limitsFromAction is set.
  if (!host_.FillTradingCode(rec, host_.GetContractExchType(code))) {
    const std::string hint = Stamp() + std::string(prefix) + code + " 未找到该市场交易编码！";
    main_.ShowEntrustHint(kHintError, hint);
    main_.WriteLog(kLogEntrust, hint);
    return TStepSent::NoTradingCode;
  }
  if (limitsFromAction) {
    platform::writeFixed(rec.uplimited_price, fxdesk::FollowUpField(a.uplimited_price));
    platform::writeFixed(rec.downlimited_price, fxdesk::FollowUpField(a.downlimited_price));
  }
  // A price of 0 asks for the market price.
  rec.futu_entrust_prop = isZeroPrice(price) ? 1 : 0;
  // A failed send gives a hint but no log entry, and its result tells OpenFilled not to count the
  // hands.
  if (!host_.SendEntrust(rec)) {
    main_.ShowEntrustHint(kHintError,
                          Stamp() + std::string(prefix) + code + std::string(fxdesk::kFollowUpNotSentText));
    return TStepSent::NotSent;
  }
  host_.ShowWaitingAnswer(kWaitOrder);
  // The order log holds the orders that went out.
  main_.WriteLog(kLogEntrust, Stamp() + std::string(prefix) + code + "|" + TBusinessToolKit::BuySellText(bs) +
                                  "(" + TBusinessToolKit::HedgeText(hedge) + "," + account + ")" + "|" +
                                  TBusinessToolKit::OpenCloseText(dir) + "|" + price + "|" + hands + "|");
  return TStepSent::Sent;
}

void TFollowUpEngine::CheckFollowUpTimeouts() {
  // tickCounter_ is a member so that the count carries over from one timer tick to the next. The
  // walk reaches this edition through the two callbacks: one asks for the orders again, the other
  // shows the time-out text.
  fxdesk::WalkFollowUpTimeouts(
      list_, tickCounter_, platform::tickCount(), [this] { host_.QueryEntrusts(); },
      [this](const TFollowUpAction& a) {
        main_.ShowEntrustHint(kHintError, Stamp() + fxdesk::TFollowUpEngine::TimeoutText(a));
      });
}

}  // namespace vip
