/*
 * Routes back-end answers by function number to the code that handles them, and recovers when a
 * request is refused because the session is lost. DispatchAnswer looks the number up in one static
 * table, calls a member function, an installed outside handler or nothing, and only then tests the
 * error for a lost session. Recovery shares three containers: reasks_ holds how to ask again,
 * refused_ which numbers wait for a session, reasked_ which had their turn since the last
 * re-log-in. Nothing here takes a lock, so calls must stay on the main thread. Outside handlers,
 * re-asks and the re-login function must be installed before the answers that need them arrive.
 */
#include "tradelink/answers/uProcessRecvData.h"

#include <algorithm>
#include <utility>

#include "platform/cfmmc/CfmmcEncrypt.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxdesk {

// The match is exact, with no trimming or case folding, so " F1" and "f1" are unknown and callers
// trim first. ReadExchangeClockOffsets relies on this test to turn the second character into an
// array index: "F1" to "F4" give 0 to 3. Accepting another name here means checking that index
// too.
bool IsKnownExchangeType(std::string_view exchType) {
  return exchType == "F1" || exchType == "F2" || exchType == "F3" || exchType == "F4";
}

std::string AnswerErrorText(TBizUnpacker& u) {
  return platform::trimBlanks(u.FieldByName("error_info")->AsText());
}

// Plain adapts a handler of two parameters to the Handler type by dropping the stamp; the send and
// withdraw handlers take the stamp and stand in the table directly. One handler may serve several
// numbers, as BusinessAnswer does, so it cannot tell from its arguments which request was
// answered. The table is a function static, so the span and the row pointers taken from it stay
// valid until the program ends.
std::span<const TProcessRecvData::TRoute> TProcessRecvData::RoutingTable() {
  using T = TProcessRecvData;
  // Sorted by function number; a null handler with a name is an outside
  // handler, a null handler without a name means no effect.
  static const TRoute table[] = {
      {FN_VERIFY_CLIENT, "TProcessRecvData.VerifyClientAnswer", &T::Plain<&T::VerifyClientAnswer>},
      {FN_CHANGE_PASSWORD, "TProcessRecvData.ChangePasswordAnswer", &T::Plain<&T::ChangePasswordAnswer>},
      {FN_QUERY_CURRENTS, "TProcessRecvData.CurrentsAnswer", &T::Plain<&T::CurrentsAnswer>},
      {FN_QUERY_TRANSFER_ACCOUNTS, "TProcessRecvData.TransferAccountsAnswer",
       &T::Plain<&T::TransferAccountsAnswer>},
      {FN_CONFIRM_BILL, "TProcessRecvData.ConfirmBillAnswer", &T::Plain<&T::ConfirmBillAnswer>},
      {FN_REQUEST_TRANSFER, "TProcessRecvData.RequestTransferAnswer", &T::Plain<&T::RequestTransferAnswer>},
      {FN_QUERY_TRANSFER_REQUESTS, "TProcessRecvData.TransferRequestsAnswer",
       &T::Plain<&T::TransferRequestsAnswer>},
      {FN_QUERY_BANK_BALANCE, "TProcessRecvData.BankBalanceAnswer", &T::Plain<&T::BankBalanceAnswer>},
      {FN_QUERY_SYSTEM_MESSAGES, "TProcessRecvData.SystemMessagesAnswer",
       &T::Plain<&T::SystemMessagesAnswer>},
      {FN_REGISTER_APPOINTMENT, "TProcessRecvData.RegisterAppointmentAnswer",
       &T::Plain<&T::RegisterAppointmentAnswer>},
      {FN_APPOINT_WITHDRAWAL, "TProcessRecvData.AppointWithdrawalAnswer",
       &T::Plain<&T::AppointWithdrawalAnswer>},
      {FN_CANCEL_APPOINTMENT, "TProcessRecvData.CancelAppointmentAnswer",
       &T::Plain<&T::CancelAppointmentAnswer>},
      {FN_CHECK_FUND_PASSWORD, "TProcessRecvData.CheckFundPasswordAnswer",
       &T::Plain<&T::CheckFundPasswordAnswer>},
      {FN_SET_IDENTITY_INFO, "TProcessRecvData.SetIdentityInfoAnswer", &T::Plain<&T::SetIdentityInfoAnswer>},
      {FN_QUERY_HISTORY_ENTRUSTS, "TProcessRecvData.HistoryEntrustsAnswer",
       &T::Plain<&T::HistoryEntrustsAnswer>},
      {FN_QUERY_BUSINESS_BY_CODE, "TProcessRecvData.BusinessAnswer", &T::Plain<&T::BusinessAnswer>},
      {FN_QUERY_HISTORY_BUSINESS, "TProcessRecvData.HistoryBusinessAnswer",
       &T::Plain<&T::HistoryBusinessAnswer>},
      {FN_QUERY_CONTRACT_MARGINS, "TProcessRecvData.ContractMarginsAnswer", nullptr},
      {FN_QUERY_SETTLEMENT_BILL, "TProcessRecvData.SettlementBillAnswer",
       &T::Plain<&T::SettlementBillAnswer>},
      {FN_QUERY_APPOINTMENTS, "TProcessRecvData.AppointmentsAnswer", &T::Plain<&T::AppointmentsAnswer>},
      {FN_QUERY_FUTURES_BANK_ACCOUNTS, "TProcessRecvData.FuturesBankAccountsAnswer",
       &T::Plain<&T::FuturesBankAccountsAnswer>},
      {FN_GET_EXCHANGE_TIME, "TProcessRecvData.ExchangeTimeAnswer", &T::Plain<&T::ExchangeTimeAnswer>},
      {FN_GET_CFMMC_KEY, "TProcessRecvData.CfmmcKeyAnswer", &T::Plain<&T::CfmmcKeyAnswer>},
      {FN_QUERY_COMBINATION_CODES, "TProcessRecvData.CombinationCodesAnswer",
       &T::Plain<&T::CombinationCodesAnswer>},
      {FN_QUERY_GUARANTEED_FUNDS, "TProcessRecvData.GuaranteedFundsAnswer",
       &T::Plain<&T::GuaranteedFundsAnswer>},
      {FN_QUERY_IDENTITY_INFO, "TProcessRecvData.IdentityInfoAnswer", &T::Plain<&T::IdentityInfoAnswer>},
      {FN_QUERY_SUBSYSTEM_STATUS, "TProcessRecvData.SubsystemStatusAnswer", nullptr},
      {FN_QUERY_USER_SUBSYSTEM, "TProcessRecvData.UserSubsystemAnswer", nullptr},
      {FN_QUERY_QUOTE_SNAPSHOT, "TProcessRecvData.QuoteSnapshotAnswer", &T::Plain<&T::QuoteSnapshotAnswer>},
      {FN_QUERY_ARBITRAGE_SNAPSHOT, "TProcessRecvData.ArbitrageSnapshotAnswer",
       &T::Plain<&T::ArbitrageSnapshotAnswer>},
      {FN_QUERY_DICTIONARY, "TProcessRecvData.DictionaryAnswer", nullptr},
      {FN_OPEN_TOKEN_SESSION, "TProcessRecvData.OpenTokenSessionAnswer", nullptr},
      {FN_CLOSE_TOKEN_SESSION, "", nullptr},
      {FN_QRT_CONFIRM_BILL, "TProcessRecvData.QRTConfirmBillAnswer", &T::Plain<&T::QRTConfirmBillAnswer>},
      {FN_TOKEN_HEARTBEAT, "TProcessRecvData.TokenHeartbeatAnswer", nullptr},
      {FN_RENEW_TOKEN, "TProcessRecvData.RenewTokenAnswer", nullptr},
      {FN_CHECK_CONTRACT, "TProcessRecvData.CheckContractAnswer", &T::Plain<&T::CheckContractAnswer>},
      {FN_CHECK_ENTRUST_PRICE, "TProcessRecvData.CheckEntrustPriceAnswer",
       &T::Plain<&T::CheckEntrustPriceAnswer>},
      {FN_SEND_ENTRUST, "TProcessRecvData.SendEntrustAnswer", &T::SendEntrustAnswer},
      {FN_WITHDRAW_ENTRUST, "TProcessRecvData.WithdrawEntrustAnswer", &T::WithdrawEntrustAnswer},
      {FN_WITHDRAW_BY_CONTRACT, "TProcessRecvData.WithdrawEntrustAnswer", &T::WithdrawEntrustAnswer},
      {FN_QUERY_TRADE_ACCOUNTS, "TProcessRecvData.TradeAccountsAnswer", &T::Plain<&T::TradeAccountsAnswer>},
      {FN_QUERY_FUND, "TProcessRecvData.FundAnswer", &T::Plain<&T::FundAnswer>},
      {FN_QUERY_HOLD, "TProcessRecvData.HoldAnswer", &T::Plain<&T::HoldAnswer>},
      {FN_QUERY_ENTRUSTS, "TProcessRecvData.EntrustsAnswer", &T::Plain<&T::EntrustsAnswer>},
      {FN_QUERY_BUSINESS, "TProcessRecvData.BusinessAnswer", &T::Plain<&T::BusinessAnswer>},
      {FN_QUERY_BUSINESS_BY_MODE, "TProcessRecvData.BusinessAnswer", &T::Plain<&T::BusinessAnswer>},
      {FN_ENTRUST_REPORT, "TProcessRecvData.EntrustReportAnswer", nullptr},
      {FN_BUSINESS_REPORT, "TProcessRecvData.BusinessReportAnswer", nullptr},
      {FN_GET_DB_TOKEN, "TProcessRecvData.DbTokenAnswer", nullptr},
  };
  return table;
}

const TProcessRecvData::TRoute* TProcessRecvData::FindRoute(std::int32_t functionNo) {
  // A plain scan that does not depend on the sorting; were a number listed twice, the first row
  // would win.
  for (const auto& r : RoutingTable())
    if (r.functionNo == functionNo) return &r;
  return nullptr;
}

// The services are kept by reference and must outlive this object.
TProcessRecvData::TProcessRecvData(IMainWindowServices& services)
    : services_(services), clock_(platform::localNow) {}

TProcessRecvData::~TProcessRecvData() = default;

bool TProcessRecvData::SetOutsideHandler(std::int32_t functionNo, OutsideHandler handler) {
  const TRoute* r = FindRoute(functionNo);
  // The null test has to come first, as the other two read the row. A row with its own handler is
  // refused so that an owner cannot believe it replaced it, and a row with an empty name, such as
  // FN_CLOSE_TOKEN_SESSION, has no effect by design.
  if (!r || r->handler || *r->handlerName == '\0') return false;
  // A second installation for the same number replaces the first. An empty function is stored as
  // well, and DispatchAnswer passes over it.
  outsiders_[functionNo] = std::move(handler);
  return true;
}

void TProcessRecvData::DispatchAnswer(std::int32_t functionNo, std::int32_t errorNo, TBizUnpacker& unpacker,
                                      const std::string& stamp) {
  // An answer ends the waiting of a request of its own function number only:
  // an answer of another request must not hide that request's time-out.
  services_.FormState().FAnswerWaits.Answered(functionNo);

  if (const TRoute* r = FindRoute(functionNo)) {
    if (r->handler) {
      if (trace_) trace_(r->handlerName);
      (this->*(r->handler))(unpacker, errorNo, stamp);
    } else if (*r->handlerName != '\0') {
      // A named row whose owner has installed nothing drops the answer without a trace call; the
      // session test below still runs.
      auto it = outsiders_.find(functionNo);
      if (it != outsiders_.end() && it->second) {
        if (trace_) trace_(r->handlerName);
        it->second(unpacker, errorNo);
      }
    }
  }

  // This comes after the handler, so the handler has already seen the error and reported it in its
  // own way before the session is opened again. Both ranges include their ends: error 22006 on
  // function 634003 counts, error 22007 or function 634999 does not. A handler that throws skips
  // this step.
  if (errorNo >= kReloginErrorFirst && errorNo <= kReloginErrorLast && functionNo >= kReloginFunctionFirst &&
      functionNo <= kReloginFunctionLast && relogin_)
    SessionRefused(functionNo);
}

void TProcessRecvData::SessionRefused(std::int32_t functionNo) {
  const bool reaskable = reasks_.count(functionNo) != 0;
  // The requests that went out on the lost session are refused one after
  // another: the session is opened once for all of them, and again only
  // after a quiet spell, so that the refusals of what was sent meanwhile
  // cannot open it over and over. A refusal that comes after the session
  // was opened again is of a request sent before: it is asked again now,
  // or once the session is open when opening it failed.
  const std::uint32_t now = platform::tickCount();
  // Example with the limit of 5000 ms: a refusal at tick 1000 opens the session, one at 1200 is
  // only asked again or kept in refused_, and one at 6100 opens the session anew because 5100 ms
  // have passed. Refusals inside the spell do not move lastRelogin_, so they cannot prolong it.
  // reloginTried_ is needed because the starting value 0 of lastRelogin_ is not the tick of a real
  // attempt.
  if (reloginTried_ && platform::ticksSince(lastRelogin_, now) < kReloginQuietMs) {
    if (reaskable && sessionOpen_)
      ReaskOnce(functionNo);
    else if (reaskable)
      refused_.insert(functionNo);
    return;
  }
  if (reaskable) refused_.insert(functionNo);
  reloginTried_ = true;
  // The tick is taken before the synchronous re-login, so the time that call needs counts towards
  // the quiet spell, and a failed attempt starts the spell too.
  lastRelogin_ = now;
  // A new attempt gives each function number one more turn in ReaskOnce.
  reasked_.clear();
  auto& session = services_.Session();
  relogin_(session);
  sessionOpen_ = session.ReturnCode == 0;
  // On failure refused_ keeps its numbers, and they are asked again by the next attempt that
  // succeeds.
  if (!sessionOpen_) return;
  services_.RefreshTradeTables();
  services_.AddPendingMessage(kReloginDoneMessage);
  // The set is emptied before the loop, which then runs over its own copy: a number put into
  // refused_ while a re-ask runs cannot disturb the iteration and is kept for a later opening.
  for (std::int32_t refused : std::exchange(refused_, {})) ReaskOnce(refused);
}

void TProcessRecvData::ReaskOnce(std::int32_t functionNo) {
  // A request refused again on the session just opened is not asked over
  // and over: once per re-log-in.
  if (!reasked_.insert(functionNo).second) return;
  // The entry may hold an empty function, since SetReask stores whatever it is given; calling that
  // would throw.
  if (auto it = reasks_.find(functionNo); it != reasks_.end() && it->second) it->second();
}

// The result travels as the first message parameter, 1 for a step done and -1 for a step failed in
// the account handlers, and the function number as the second, which tells the waiting window
// which step is meant.
void TProcessRecvData::StepProgress(int result, std::int32_t functionNo) {
  services_.PostToWindow(services_.WaitWindow(), WM_STEP_PROGRESS, result, functionNo);
}

void TProcessRecvData::Status(std::uint8_t kind, std::string_view text) {
  services_.ShowStatusMessage(kind, text);
}

// The error text comes from the row the unpacker stands on, so call this before moving through the
// rows.
void TProcessRecvData::Failure(std::string_view prefix, TBizUnpacker& u) {
  services_.ShowStatusMessage(kStatusError, std::string(prefix) + AnswerErrorText(u));
}

platform::cfmmc::CfmmcLibrary& TProcessRecvData::Cfmmc() {
  // Built on the first call, and shared by all objects of this class that were given no library. A
  // library set with SetCfmmcLibrary is not owned here and must live as long as it may be used.
  static platform::cfmmc::CfmmcLibrary programFolderLibrary;
  return cfmmc_ ? *cfmmc_ : programFolderLibrary;
}

}  // namespace fxdesk
