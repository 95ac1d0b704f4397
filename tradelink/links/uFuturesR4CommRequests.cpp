// The request pattern of TFuturesR4Comm and the request methods that follow
// it without logic of their own.

#include <stdexcept>
#include <utility>

#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/r4sdk/Tags.h"
#include "tradelink/links/IAnswerDispatcher.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {

namespace {

// With functionNo 0 the first entry of that name wins, so a method with two entries must pass its
// number. A name missing from the catalogue shows up only at run time, as this exception.
const TRequestMethodInfo& CatalogueEntry(std::string_view method, std::int32_t functionNo) {
  for (const TRequestMethodInfo& entry : RequestCatalogue())
    if (entry.Method == method && (functionNo == 0 || entry.FunctionNo == functionNo)) return entry;
  throw std::logic_error("no request method " + std::string(method) + " for " + std::to_string(functionNo));
}

}  // namespace

// ---------------------------------------------------------------------------
// The pattern

void TFuturesR4Comm::PostNextStep() {
  if (services_) services_->PostMainMessage(WM_NEXT_STEP, kFixedTagValue, 0);
}

void TFuturesR4Comm::DispatchSyncAnswer(std::int32_t functionNo, TAnswer& answer) {
  // A synchronous request without an answer, a body or a dispatcher ends silently here;
  // RunCatalogued still returns the answer, so its caller can look at Result.
  if (!answer.Answered() || !answer.Unpacker || !dispatcher_) return;
  // The dispatcher gets a reference to the body, which stays owned by answer, so it must not keep
  // that reference beyond the call.
  dispatcher_->DispatchAnswer(functionNo, answer.ReturnCode, *answer.Unpacker, std::string());
}

TFuturesR4Comm::TAnswer TFuturesR4Comm::RunCatalogued(std::string_view method, std::int32_t functionNo,
                                                      const TBodyBuilder& build, bool callerWantsSync) {
  const TRequestMethodInfo& entry = CatalogueEntry(method, functionNo);
  // Set up before the format check and the send, so an exception from either still posts the step.
  // On the normal path it fires after DispatchSyncAnswer, so the message is queued behind the
  // handling of the answer. A failed catalogue lookup above posts nothing, as no entry says
  // whether to.
  const TOnScopeExit step([this, post = entry.Step] {
    if (post) PostNextStep();
  });
  const std::optional<TBizFormat> format = RequestFormat(entry);
  if (!format) throw std::logic_error("request method without a body format: " + std::string(method));
  // callerWantsSync counts only for a CallerChoice entry. Left at its default, such an entry is
  // sent without waiting and with a wait of 0.
  const bool sync =
      entry.Mode == TSendMode::Sync || (entry.Mode == TSendMode::CallerChoice && callerWantsSync);
  TAnswer answer = SendRequest(entry.Link, entry.FunctionNo, *format, build, sync, sync ? entry.WaitMs : 0);
  // For an entry marked ReadsAnswer the body is left to the caller; dispatching it too would
  // process the same answer twice.
  if (sync && !entry.ReadsAnswer) DispatchSyncAnswer(entry.FunctionNo, answer);
  return answer;
}

// ---------------------------------------------------------------------------
// Request methods

void TFuturesR4Comm::ChangeTradePassword(TChangePasswordRecord record, TSessionRecord* session) {
  // The window's texts are read once, so both requests below are packed from the same values.
  const TPackContext ctx = PackContext();
  // Two catalogue entries share this method's name, hence the explicit number here and in the
  // renewal.
  const TAnswer changed = RunCatalogued("ChangeTradePassword", FN_CHANGE_PASSWORD, [&](TBizPacker& p) {
    TPreParePack::PackChangeTradePassword(p, record, ctx);
  });
  // The token is renewed only after the back end accepted the new password.
  if (!changed.Answered() || changed.ReturnCode != 0 || !session) return;
  // session is tested for null above because only this second body reads it; the password change
  // goes out without one.
  RunCatalogued("ChangeTradePassword", FN_RENEW_TOKEN,
                [&](TBizPacker& p) { TPreParePack::PackRenewToken(p, *session, ctx); });
}

void TFuturesR4Comm::ChangeFundPassword(TChangePasswordRecord record) {
  const TPackContext ctx = PackContext();
  RunCatalogued("ChangeFundPassword", 0,
                [&](TBizPacker& p) { TPreParePack::PackChangeFundPassword(p, record, ctx); });
}

TOrderSent TFuturesR4Comm::SendEntrust(TEntrustRecord record) {
  // Only the outcome of the sending is turned into the result. The back end's return code is not
  // part of it, so the caller cannot tell an accepted order from a rejected one by this value.
  return OrderSentOf(RunCatalogued("SendEntrust", 0, [&](TBizPacker& p) {
                       TPreParePack::PackSendEntrust(p, record);
                     }).Result);
}

// Defines a whole method whose catalogue key is its own name: #Method turns QueryCurrents into
// "QueryCurrents". Renaming a method therefore means renaming its catalogue entry too; otherwise
// it compiles and throws logic_error when called. The function number 0 suits only methods with a
// single entry.
#define FX_REQUEST_WITH_CONTEXT(Method, Input, Builder)                                      \
  void TFuturesR4Comm::Method(Input input) {                                                 \
    const TPackContext ctx = PackContext();                                                  \
    RunCatalogued(#Method, 0, [&](TBizPacker& p) { TPreParePack::Builder(p, input, ctx); }); \
  }
// The same for builders that need nothing from the main window, so PackContext is not called.
#define FX_REQUEST(Method, Input, Builder)                                              \
  void TFuturesR4Comm::Method(Input input) {                                            \
    RunCatalogued(#Method, 0, [&](TBizPacker& p) { TPreParePack::Builder(p, input); }); \
  }

// To add a plain request, declare it in the class, give it a catalogue entry and add a line here.
// CheckContract and CheckContractSync share one builder; what sets them apart is their catalogue
// entries alone.
FX_REQUEST_WITH_CONTEXT(QueryCurrents, TRequestHeader, PackQueryCurrents)
FX_REQUEST_WITH_CONTEXT(QueryTransferAccounts, TSessionRecord, PackQueryTransferAccounts)
FX_REQUEST_WITH_CONTEXT(RequestTransfer, TBankReqParam, PackRequestTransfer)
FX_REQUEST_WITH_CONTEXT(QueryTransferRequests, TSessionRecord, PackQueryTransferRequests)
FX_REQUEST_WITH_CONTEXT(QueryBankBalance, TBankReqParam, PackQueryBankBalance)
FX_REQUEST_WITH_CONTEXT(QuerySystemMessages, TRequestHeader, PackQuerySystemMessages)
FX_REQUEST_WITH_CONTEXT(RegisterAppointment, TPreServiceRecord, PackRegisterAppointment)
FX_REQUEST_WITH_CONTEXT(AppointWithdrawal, TPreServiceRecord, PackAppointWithdrawal)
FX_REQUEST_WITH_CONTEXT(CancelAppointment, TPreServiceRecord, PackCancelAppointment)
FX_REQUEST_WITH_CONTEXT(CheckFundPassword, TFundPasswordRecord, PackCheckFundPassword)
FX_REQUEST_WITH_CONTEXT(SetIdentityInfo, TIdentityInfoRecord, PackSetIdentityInfo)
FX_REQUEST_WITH_CONTEXT(QueryHistoryEntrusts, TRequestHeader, PackQueryHistoryEntrusts)
FX_REQUEST_WITH_CONTEXT(QueryBusinessByCode, TRequestHeader, PackQueryBusinessByCode)
FX_REQUEST_WITH_CONTEXT(QueryHistoryBusiness, TRequestHeader, PackQueryHistoryBusiness)
FX_REQUEST_WITH_CONTEXT(QueryContractMargins, TRequestHeader, PackQueryContractMargins)
FX_REQUEST_WITH_CONTEXT(QuerySettlementBill, TRequestHeader, PackQuerySettlementBill)
FX_REQUEST_WITH_CONTEXT(QueryAppointments, TPreServiceRecord, PackQueryAppointments)
FX_REQUEST_WITH_CONTEXT(QueryFuturesBankAccounts, TSessionRecord, PackQueryFuturesBankAccounts)
FX_REQUEST_WITH_CONTEXT(GetExchangeTime, TSessionRecord, PackGetExchangeTime)
FX_REQUEST_WITH_CONTEXT(GetCfmmcKey, TSessionRecord, PackGetCfmmcKey)
FX_REQUEST_WITH_CONTEXT(QueryIdentityInfo, TSessionRecord, PackQueryIdentityInfo)
FX_REQUEST_WITH_CONTEXT(QueryDictionary, TDictQueryRecord, PackQueryDictionary)
FX_REQUEST(ConfirmBill, TBillConfirmRecord, PackQRTConfirmBill)
FX_REQUEST(CheckContract, TEntrustRecord, PackCheckContract)
FX_REQUEST(CheckContractSync, TEntrustRecord, PackCheckContract)
FX_REQUEST(CheckEntrustPrice, TEntrustRecord, PackCheckEntrustPrice)
FX_REQUEST(WithdrawEntrust, TEntrustRecord, PackWithdrawEntrust)
FX_REQUEST(QueryTradeAccounts, TSessionRecord, PackQueryTradeAccounts)
FX_REQUEST(QueryFund, TRequestHeader, PackQueryFund)
FX_REQUEST(QueryHold, TRequestHeader, PackQueryHold)
FX_REQUEST(QueryEntrusts, TRequestHeader, PackQueryEntrusts)
FX_REQUEST(QueryBusiness, TRequestHeader, PackQueryBusinessByMode)

#undef FX_REQUEST
#undef FX_REQUEST_WITH_CONTEXT

}  // namespace fxdesk
