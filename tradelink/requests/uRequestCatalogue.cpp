// The request methods of the connection object as data.

#include "tradelink/requests/uRequestCatalogue.h"

#include <algorithm>
#include <array>

namespace fxdesk {
namespace {

using B = TBuilderId;
// The one-letter names fill the link and mode columns of kCatalogue, so a row stays readable as a
// table line. T and P select the link a request goes on: the subscription, cancel and snapshot
// rows use P, the rows above them T.
constexpr TRequestLink T = TRequestLink::Trade;
constexpr TRequestLink P = TRequestLink::Push;
// Rows with A carry a wait of 0, because no calling thread blocks on the answer. A row changed
// from A to S also needs a wait in the next column; the synchronous rows here use 1000 or 5000
// milliseconds.
constexpr TSendMode A = TSendMode::Async;
constexpr TSendMode S = TSendMode::Sync;
// For a C row the wait counts only when the caller asks for a synchronous send, which is why
// WithdrawThenEntrust and SendRawRequest still carry 1000.
constexpr TSendMode C = TSendMode::CallerChoice;

// Columns: number, method, input, builder, link, mode, wait, step,
// after success, reads its answer.
constexpr TRequestMethodInfo kCatalogue[] = {
    {FN_VERIFY_CLIENT, "VerifyClient", "TSessionRecord", B::VerifyClient, T, S, 5000, false, false, false},
    {FN_CHANGE_PASSWORD, "ChangeTradePassword", "TChangePasswordRecord, TSessionRecord*",
     B::ChangeTradePassword, T, S, 1000, false, false, false},
    {FN_RENEW_TOKEN, "ChangeTradePassword", "TChangePasswordRecord, TSessionRecord*", B::RenewToken, T, S,
     1000, false, true, false},
    {FN_CHANGE_PASSWORD, "ChangeFundPassword", "TChangePasswordRecord", B::ChangeFundPassword, T, S, 1000,
     false, false, false},
    {FN_QUERY_CURRENTS, "QueryCurrents", "TRequestHeader", B::QueryCurrents, T, A, 0, false, false, false},
    {FN_QUERY_TRANSFER_ACCOUNTS, "QueryTransferAccounts", "TSessionRecord", B::QueryTransferAccounts, T, A, 0,
     false, false, false},
    {FN_REQUEST_TRANSFER, "RequestTransfer", "TBankReqParam", B::RequestTransfer, T, A, 0, false, false,
     false},
    {FN_QUERY_TRANSFER_REQUESTS, "QueryTransferRequests", "TSessionRecord", B::QueryTransferRequests, T, A, 0,
     false, false, false},
    {FN_QUERY_BANK_BALANCE, "QueryBankBalance", "TBankReqParam", B::QueryBankBalance, T, A, 0, false, false,
     false},
    {FN_QUERY_SYSTEM_MESSAGES, "QuerySystemMessages", "TRequestHeader", B::QuerySystemMessages, T, S, 1000,
     true, false, false},
    {FN_REGISTER_APPOINTMENT, "RegisterAppointment", "TPreServiceRecord", B::RegisterAppointment, T, A, 0,
     false, false, false},
    {FN_APPOINT_WITHDRAWAL, "AppointWithdrawal", "TPreServiceRecord", B::AppointWithdrawal, T, A, 0, false,
     false, false},
    {FN_CANCEL_APPOINTMENT, "CancelAppointment", "TPreServiceRecord", B::CancelAppointment, T, A, 0, false,
     false, false},
    {FN_CHECK_FUND_PASSWORD, "CheckFundPassword", "TFundPasswordRecord", B::CheckFundPassword, T, S, 1000,
     false, false, false},
    {FN_SET_IDENTITY_INFO, "SetIdentityInfo", "TIdentityInfoRecord", B::SetIdentityInfo, T, S, 1000, false,
     false, false},
    {FN_QUERY_HISTORY_ENTRUSTS, "QueryHistoryEntrusts", "TRequestHeader", B::QueryHistoryEntrusts, T, A, 0,
     false, false, false},
    {FN_QUERY_BUSINESS_BY_CODE, "QueryBusinessByCode", "TRequestHeader", B::QueryBusinessByCode, T, A, 0,
     false, false, false},
    {FN_QUERY_HISTORY_BUSINESS, "QueryHistoryBusiness", "TRequestHeader", B::QueryHistoryBusiness, T, A, 0,
     false, false, false},
    {FN_QUERY_CONTRACT_MARGINS, "QueryContractMargins", "TRequestHeader", B::QueryContractMargins, T, A, 0,
     false, false, false},
    {FN_QUERY_SETTLEMENT_BILL, "QuerySettlementBill", "TRequestHeader", B::QuerySettlementBill, T, A, 0,
     false, false, false},
    {FN_QUERY_APPOINTMENTS, "QueryAppointments", "TPreServiceRecord", B::QueryAppointments, T, A, 0, false,
     false, false},
    {FN_QUERY_FUTURES_BANK_ACCOUNTS, "QueryFuturesBankAccounts", "TSessionRecord",
     B::QueryFuturesBankAccounts, T, A, 0, false, false, false},
    {FN_GET_EXCHANGE_TIME, "GetExchangeTime", "TSessionRecord", B::GetExchangeTime, T, S, 1000, true, false,
     false},
    {FN_GET_CFMMC_KEY, "GetCfmmcKey", "TSessionRecord", B::GetCfmmcKey, T, S, 1000, true, false, false},
    {FN_QUERY_COMBINATION_CODES, "QueryCombinationCodes", "TRequestHeader", B::QueryCombinationCodes, T, A, 0,
     false, false, false},
    {FN_QUERY_IDENTITY_INFO, "QueryIdentityInfo", "TSessionRecord", B::QueryIdentityInfo, T, S, 1000, true,
     false, false},
    {FN_QUERY_DICTIONARY, "QueryDictionary", "TDictQueryRecord", B::QueryDictionary, T, S, 5000, true, false,
     false},
    {FN_GET_DB_TOKEN, "OpenTokenSession", "TSessionRecord*", B::GetDbToken, T, S, 1000, false, false, false},
    {FN_OPEN_TOKEN_SESSION, "OpenTokenSession", "TSessionRecord*", B::OpenTokenSession, T, S, 1000, false,
     true, false},
    {FN_GET_DB_TOKEN, "ReLogin", "TSessionRecord*", B::GetDbToken, T, S, 1000, false, false, true},
    {FN_OPEN_TOKEN_SESSION, "ReLogin", "TSessionRecord*", B::OpenTokenSession, T, S, 1000, false, true, true},
    {FN_CLOSE_TOKEN_SESSION, "CloseTokenSession", "TSessionRecord*", B::CloseTokenSession, T, S, 1000, false,
     false, false},
    {FN_QRT_CONFIRM_BILL, "ConfirmBill", "TBillConfirmRecord", B::QRTConfirmBill, T, S, 1000, false, false,
     false},
    {FN_TOKEN_HEARTBEAT, "SendTokenHeartbeat", "TSessionRecord*", B::TokenHeartbeat, T, A, 0, false, false,
     false},
    {FN_CHECK_CONTRACT, "CheckContract", "TEntrustRecord", B::CheckContract, T, A, 0, false, false, false},
    {FN_CHECK_CONTRACT, "CheckContractSync", "TEntrustRecord", B::CheckContract, T, S, 1000, false, false,
     false},
    {FN_CHECK_CONTRACT, "FetchContractInfo", "contract code, exchange", B::CheckContract, T, S, 5000, false,
     false, true},
    {FN_CHECK_ENTRUST_PRICE, "CheckEntrustPrice", "TEntrustRecord", B::CheckEntrustPrice, T, A, 0, false,
     false, false},
    {FN_SEND_ENTRUST, "SendEntrust", "TEntrustRecord", B::SendEntrust, T, A, 0, false, false, false},
    {FN_WITHDRAW_ENTRUST, "WithdrawEntrust", "TEntrustRecord", B::WithdrawEntrust, T, A, 0, false, false,
     false},
    // Mode 0 (cancel all) sends asynchronously, mode 1 (cancel before an
    // order) synchronously.
    {FN_WITHDRAW_BY_CONTRACT, "WithdrawThenEntrust", "TEntrustRecord, mode", B::WithdrawByContract, T, C,
     1000, false, false, false},
    {FN_WITHDRAW_BY_CONTRACT, "WithdrawByContract", "TEntrustRecord", B::WithdrawByContract, T, S, 1000,
     false, false, true},
    {FN_QUERY_TRADE_ACCOUNTS, "QueryTradeAccounts", "TSessionRecord", B::QueryTradeAccounts, T, S, 1000, true,
     false, false},
    {FN_QUERY_FUND, "QueryFund", "TRequestHeader", B::QueryFund, T, A, 0, false, false, false},
    {FN_QUERY_HOLD, "QueryHold", "TRequestHeader", B::QueryHold, T, A, 0, false, false, false},
    {FN_QUERY_HOLD, "QueryHoldsForQuickClose", "TRequestHeader", B::QueryHoldPage, T, S, 1000, false, false,
     true},
    {FN_QUERY_HOLD, "LoadHoldsList", "none (the session record)", B::HoldsListPage, T, S, 1000, false, false,
     true},
    {FN_QUERY_ENTRUSTS, "QueryEntrusts", "TRequestHeader", B::QueryEntrusts, T, A, 0, false, false, false},
    {FN_QUERY_BUSINESS_BY_MODE, "QueryBusiness", "TRequestHeader", B::QueryBusinessByMode, T, A, 0, false,
     false, false},
    {FN_QUERY_SUBSYSTEM_STATUS, "QuerySubsystemStatus", "subsystem number", B::QuerySubsystemStatus, T, A, 0,
     false, false, false},
    {FN_QUERY_SUBSYSTEM_STATUS, "CheckSubsystemStatus", "subsystem number", B::QuerySubsystemStatus, T, S,
     5000, false, false, true},
    {FN_QUERY_USER_SUBSYSTEM, "QueryUserSubsystem", "fund account", B::QueryUserSubsystem, T, A, 0, false,
     false, false},
    {FN_QUERY_USER_SUBSYSTEM, "CheckUserSubsystem", "fund account", B::QueryUserSubsystem, T, S, 5000, false,
     false, true},
    {FN_SUBSCRIBE, "SubscribeQuotes", "contract codes", B::SubscribeQuotes, P, A, 0, false, false, false},
    {FN_SUBSCRIBE, "SubscribeArbitrageQuotes", "combination identifiers", B::SubscribeArbitrageQuotes, P, A,
     0, false, false, false},
    {FN_SUBSCRIBE, "SubscribeSystemMessages", "fund account, branch number", B::SubscribeSystemMessages, P, A,
     0, false, false, false},
    {FN_CANCEL_SUBSCRIPTION, "CancelSubscription", "cancel type, issue type", B::CancelSubscription, P, A, 0,
     false, false, false},
    {FN_QUERY_QUOTE_SNAPSHOT, "QueryQuoteSnapshot", "contract codes", B::QueryQuoteSnapshot, P, A, 0, false,
     false, false},
    {FN_QUERY_ARBITRAGE_SNAPSHOT, "QueryArbitrageSnapshot", "combination identifiers",
     B::QueryArbitrageSnapshot, P, A, 0, false, false, false},
    {0, "SendRawRequest", "packed body from a plug-in", B::None, T, C, 1000, false, false, false},
};

}  // namespace

// The span looks into a constant table with static storage, so it may be kept for the whole run
// and copying it copies no entries. The order of rows matters to readers: the second request of a
// two-request method follows directly after the first.
std::span<const TRequestMethodInfo> RequestCatalogue() { return kCatalogue; }

// Scans the whole table for an exact, case-sensitive match. "ChangeTradePassword" gives two
// entries, first FN_CHANGE_PASSWORD and then FN_RENEW_TOKEN with AfterSuccess set, while
// "ConfirmBill" gives one. An unknown name gives an empty vector, not an error, so check the size
// before using the first element.
std::vector<const TRequestMethodInfo*> FindRequestMethod(std::string_view method) {
  std::vector<const TRequestMethodInfo*> out;
  // The loop variable has to be a reference: with a copy, the address taken below would point at a
  // loop local that is gone after each pass.
  for (const auto& e : kCatalogue) {
    // There is no early exit after a hit, because "ReLogin", for example, has its FN_GET_DB_TOKEN
    // entry first and its FN_OPEN_TOKEN_SESSION entry second. Table order is therefore also
    // sending order.
    if (e.Method == method) out.push_back(&e);
  }
  // The pointers refer to entries of the static table; the caller does not own them and must not
  // delete them.
  return out;
}

// The catalogue entry stores no format of its own. It is looked up through the builder, so an
// entry cannot disagree with the layout its body is written from: SendEntrust leads to Biz2,
// VerifyClient to Biz1.
std::optional<TBizFormat> RequestFormat(const TRequestMethodInfo& info) {
  // None has the same value as Count, one past the last layout, so RequestLayout would throw
  // std::out_of_range for it. This test has to come first; the SendRawRequest row is the one that
  // takes it.
  if (info.Builder == TBuilderId::None) return std::nullopt;
  return RequestLayout(info.Builder).Format;
}

// Intersects the field names of all layouts under one number. For FN_QUERY_HOLD the first two
// layouts share nine names, but HoldsListPage declares only four, so the result is fund_account,
// token, request_num and position_str.
std::vector<std::string_view> RequiredRequestFields(std::int32_t functionNo) {
  auto layouts = RequestLayoutsOf(functionNo);
  std::vector<std::string_view> out;
  // Must stay ahead of the loop, because calling front() on an empty vector is undefined
  // behaviour.
  if (layouts.empty()) return out;
  // Walking only the first layout loses nothing, since a name missing from it cannot be in all of
  // them. It also settles the order of the result: that of the first layout in the table.
  for (const auto& f : layouts.front()->Fields) {
    // The range starts at the second layout. With a single layout it is empty and all_of returns
    // true, so every field is required: the number of SendEntrust yields all fourteen of its
    // names.
    bool inAll = std::all_of(layouts.begin() + 1, layouts.end(), [&](const TRequestLayout* l) {
      // Only names are compared. fund_account counts as common to the hold queries although two
      // layouts declare it as an integer and the third as text.
      return std::any_of(l->Fields.begin(), l->Fields.end(),
                         [&](const TRequestFieldSpec& g) { return g.Name == f.Name; });
    });
    // The stored view points at the text of a string literal in the layout table, so it stays
    // valid after the local vector of layouts is destroyed.
    if (inAll) out.push_back(f.Name);
  }
  return out;
}

}  // namespace fxdesk
