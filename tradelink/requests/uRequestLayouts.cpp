// Declared fields of every request body, in declaration order, with the
// constant each fixed field carries as its wire text.

#include <algorithm>
#include <array>

#include "tradelink/requests/uRequestCatalogue.h"

namespace fxdesk {
namespace {

using layout::F;
using layout::I;
using layout::S;

// The head of most format 1 requests.
#define FX_HEAD1(no) S("op_entrust_way", 1, "L"), S("op_station", 64), I("function_id", no), I("fund_account")

// ---- format 1 ----

constexpr TRequestFieldSpec kVerifyClient[] = {
    S("op_entrust_way", 1, "L"), S("op_station", 64),       I("function_id", "200"),  I("fund_account", "0"),
    S("input_content", 1, "1"),  S("content_type", 1, "0"), S("account_content", 20), S("password", 15),
};

// Shares its function number, field names and order with kChangeFundPassword; the constant in
// password_type is all that tells the two bodies apart. A body carrying "1" has one problem here
// and none there, so CheckRequestBody settles on the other layout.
constexpr TRequestFieldSpec kChangeTradePassword[] = {
    FX_HEAD1("201"),       S("password", 15),     S("password_type", 1, "2"),
    S("new_password", 15), S("check_field", 256),
};
// A password_type that is neither "1" nor "2" costs one problem in both tables. The tie goes to
// the layout listed first, so such a body is reported against kChangeTradePassword.
constexpr TRequestFieldSpec kChangeFundPassword[] = {
    FX_HEAD1("201"),       S("password", 15),     S("password_type", 1, "1"),
    S("new_password", 15), S("check_field", 256),
};

// request_num is pinned to 50 while position_str is left to vary, so a builder can change the
// position but not the number of rows asked for.
constexpr TRequestFieldSpec kQueryCurrents[] = {
    FX_HEAD1("404"),        S("password", 15),      S("money_type", 1, "0"), S("query_direction", 1, "0"),
    I("request_num", "50"), S("position_str", 256), S("check_field", 256),
};

// The same shape as kQueryFuturesBankAccounts and kQueryIdentityInfo: the common head, password
// and check_field. Only the constant in function_id differs, so that constant has to be right for
// the body to match its number.
constexpr TRequestFieldSpec kQueryTransferAccounts[] = {
    FX_HEAD1("452"),
    S("password", 15),
    S("check_field", 256),
};
// Kept as a table of its own because the number is a constant inside the fields; sharing the table
// above would put 452 into this body.
constexpr TRequestFieldSpec kQueryFuturesBankAccounts[] = {
    FX_HEAD1("1527"),
    S("password", 15),
    S("check_field", 256),
};

// check_field stands before request_num and position_str here, while the other tables that have it
// put it last. Order is checked column by column, so moving it to the end for uniformity would
// change the body and its verdict.
constexpr TRequestFieldSpec kQueryTransferRequests[] = {
    FX_HEAD1("1012"),        S("password", 15),      S("check_field", 256),
    I("request_num", "500"), S("position_str", 128),
};

// The common head does not fit: identity_type comes first and branch_no sits between op_station
// and function_id. The amount has two decimals here, against three in kRegisterAppointment and
// kAppointWithdrawal.
constexpr TRequestFieldSpec kRequestTransfer[] = {
    S("identity_type", 1, ""),
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no"),
    I("function_id", "1011"),
    I("fund_account"),
    S("password", 15),
    S("fund_password", 10),
    S("bank_password", 10),
    S("money_type", 1, "0"),
    S("transfer_direction", 1),
    F("occur_balance", 2),
    S("bank_no", 4),
    S("check_field", 256),
};
// Has the fields of kRequestTransfer without identity_type, but transfer_direction and
// occur_balance are constants. occur_balance is written out in braces because the F helper always
// leaves Fixed null. Its text "0.00" has to agree with the scale of 2, since the check compares
// characters and not numbers.
constexpr TRequestFieldSpec kQueryBankBalance[] = {
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no"),
    I("function_id", "1013"),
    I("fund_account"),
    S("password", 15),
    S("fund_password", 10),
    S("bank_password", 10),
    S("money_type", 1, "0"),
    S("transfer_direction", 1, ""),
    {"occur_balance", kBizTypeFloat, 24, 2, "0.00"},
    S("bank_no", 4),
    S("check_field", 256),
};

// check_type is an integer here and a one-character text in kAppointWithdrawal. Format 1 bodies
// carry no types, so Problems cannot tell the difference; the declaration matters to the builder
// that takes its fields from this table.
constexpr TRequestFieldSpec kQuerySystemMessages[] = {
    FX_HEAD1("1016"), S("combine_password", 32), I("combine_no"),
    I("check_type"),  I("valid_date"),           S("check_field", 256),
};

// bank_no is six wide here and four in the transfer tables. Take widths from the table of the
// request at hand and not from a field of the same name elsewhere.
constexpr TRequestFieldSpec kRegisterAppointment[] = {
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no"),
    I("function_id", "1051"),
    I("fund_account"),
    S("password", 15),
    S("money_type", 1, "0"),
    S("bank_no", 6),
    S("draw_type", 1),
    I("precont_date"),
    I("valid_date"),
    F("max_balance", 3),
    S("remark", 256),
    S("check_field", 256),
};

// fund_password is 15 wide here but 10 in kRequestTransfer. Several constants sit between varying
// fields, among them action_in "0" and check_type "2"; callers do not supply those, yet a body
// without them is reported as missing fields.
constexpr TRequestFieldSpec kAppointWithdrawal[] = {
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no"),
    I("function_id", "1052"),
    I("fund_account"),
    S("password", 15),
    S("fund_password", 15),
    S("money_type", 1, "0"),
    S("bank_no", 6),
    F("occur_balance", 3),
    S("remark", 256),
    I("occur_date"),
    I("serial_no"),
    S("draw_type", 1),
    S("audit_action", 1, ""),
    I("action_in", "0"),
    S("check_type", 1, "2"),
    S("op_branch_no", 6),
    S("check_field", 256),
};

// check_field is 64 wide here, unlike the 256 of the two appointment tables above. Problems does
// not compare widths in format 1, so a wrong width would not show up in the check.
constexpr TRequestFieldSpec kCancelAppointment[] = {
    S("op_entrust_way", 1, "L"), S("op_station", 64),  I("branch_no"),  I("function_id", "1053"),
    I("fund_account"),           S("password", 15),    I("occur_date"), I("serial_no"),
    F("max_balance", 3),         S("check_field", 64),
};

// en_money_type is declared three wide although its constant is the single character "0": the
// width is the declared size of the field, not the length of its constant.
constexpr TRequestFieldSpec kQueryAppointments[] = {
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no"),
    I("function_id", "1525"),
    I("fund_account"),
    S("password", 15),
    I("begin_date"),
    I("end_date"),
    S("draw_type", 1),
    S("treat_status", 1),
    S("en_bank_no", 10),
    S("en_money_type", 3, "0"),
    I("request_num", "50"),
    S("position_str", 128, ""),
    S("check_field", 256),
};

// Carries fund_password and no password field, so the failure-text test in Problems, which looks
// for the names password and token, does not apply to this body.
constexpr TRequestFieldSpec kCheckFundPassword[] = {
    FX_HEAD1("1056"),
    S("fund_password", 15),
    S("check_field", 255),
};

// valid_date is a constant here, whereas kQuerySystemMessages and kRegisterAppointment leave it to
// vary. A body with any other text in it is reported.
constexpr TRequestFieldSpec kSetIdentityInfo[] = {
    FX_HEAD1("1057"), S("password", 15), S("remark", 255), I("valid_date", "20080808"), S("check_field", 255),
};

// branch_no is the constant "0" in the three history tables, while the transfer and appointment
// requests leave it to vary. query_direction is declared as text here but as an integer in the two
// tables that follow.
constexpr TRequestFieldSpec kQueryHistoryEntrusts[] = {
    S("identity_type", 1, ""),
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no", "0"),
    I("function_id", "1505"),
    I("fund_account"),
    S("password", 15),
    S("futu_exch_type", 2, ""),
    S("futures_account", 12, ""),
    S("contract_code", 20, ""),
    I("begin_date"),
    I("end_date"),
    S("en_entrust_status", 32),
    S("query_direction", 1, "1"),
    I("request_num", "50"),
    S("position_str", 128),
    S("check_field", 256),
};

// The two dates come before futu_exch_type, while kQueryHistoryEntrusts has them after
// contract_code. The tables look alike but are not interchangeable, because each field is checked
// at its own column.
constexpr TRequestFieldSpec kQueryHistoryBusiness[] = {
    S("identity_type", 1, ""),
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no", "0"),
    I("function_id", "1507"),
    I("fund_account"),
    S("password", 15),
    I("begin_date"),
    I("end_date"),
    S("futu_exch_type", 2, ""),
    S("futures_account", 12, ""),
    S("contract_code", 20, ""),
    I("query_mode", "0"),
    I("query_direction", "1"),
    I("request_num", "50"),
    S("position_str", 128),
    S("check_field", 256),
};

// Differs from kQueryHistoryBusiness in more than the number: there are no dates, query_mode
// varies, request_num is "0", and the position field is named futu_position_str. Since fields are
// found by exact name, a body with position_str would give one missing and one unexpected field.
constexpr TRequestFieldSpec kQueryBusinessByCode[] = {
    S("identity_type", 1, ""),
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no", "0"),
    I("function_id", "1506"),
    I("fund_account"),
    S("password", 15),
    S("futu_exch_type", 2, ""),
    S("futures_account", 12, ""),
    S("contract_code", 20, ""),
    I("query_mode"),
    I("query_direction", "1"),
    I("request_num", "0"),
    S("futu_position_str", 128),
    S("check_field", 256),
};

// Uses futu_position_str like kQueryBusinessByCode, not position_str, and asks for 200 rows.
constexpr TRequestFieldSpec kQueryContractMargins[] = {
    FX_HEAD1("1510"),      S("password", 15), I("request_num", "200"), S("futu_position_str", 128),
    S("check_field", 256),
};

// Names the same first four fields as the common head but cannot use it, because the texts here
// are declared 256 wide, even op_entrust_way with its one-letter constant.
constexpr TRequestFieldSpec kQuerySettlementBill[] = {
    S("op_entrust_way", 256, "L"),
    S("op_station", 256),
    I("function_id", "1521"),
    I("fund_account"),
    S("password", 256),
    I("begin_date"),
    I("end_date"),
    S("total_type", 256),
    S("money_type", 256, "0"),
    S("vc_frame", 256),
    S("check_field", 256),
};

// Matches the two account queries above in everything but function_id.
constexpr TRequestFieldSpec kQueryIdentityInfo[] = {
    FX_HEAD1("1535"),
    S("password", 15),
    S("check_field", 256),
};
// check_field is only 15 wide here, the same as password, against 256 in kQueryIdentityInfo.
constexpr TRequestFieldSpec kGetExchangeTime[] = {
    FX_HEAD1("1528"),
    S("password", 15),
    S("check_field", 15),
};
// check_field is 255 wide here, as in kCheckFundPassword and kSetIdentityInfo. The widths 15, 255
// and 256 all occur for this field, so they are declared table by table and not put into a shared
// macro.
constexpr TRequestFieldSpec kGetCfmmcKey[] = {
    FX_HEAD1("1532"),
    S("password", 15),
    S("check_field", 255),
};

// request_num comes before futu_exch_type, the reverse of the history queries, and is fixed at
// 1000.
constexpr TRequestFieldSpec kQueryCombinationCodes[] = {
    S("identity_type", 1, ""), S("op_entrust_way", 1, "L"), S("op_station", 64), I("branch_no", "0"),
    I("function_id", "1533"),  I("fund_account"),           S("password", 15),   I("request_num", "1000"),
    S("futu_exch_type", 2),    S("check_field", 256),
};

// op_station is 16 wide instead of the usual 64, and branch_no stands before function_id, so the
// common head cannot be used. The body carries no password.
constexpr TRequestFieldSpec kQueryDictionary[] = {
    S("op_entrust_way", 1, "L"), S("op_station", 16), I("branch_no"),        I("function_id", "622101"),
    I("fund_account"),           I("init_date"),      S("check_field", 256),
};

// The one format 1 body without a function_id field, so its number stands only in the FunctionNo
// column of kLayouts. In the catalogue it is the first request of OpenTokenSession and ReLogin;
// the format 2 request that follows is sent only after it succeeds.
constexpr TRequestFieldSpec kGetDbToken[] = {
    I("fund_account"),
    S("password", 256),
    S("op_station", 256),
    S("op_entrust_way", 256, "L"),
};

// ---- format 2 ----

constexpr TRequestFieldSpec kOpenTokenSession[] = {
    I("fund_account"),   S("op_station", 64),        S("db_token", 64),
    S("reuse_token", 1), I("heartbeat_time", "180"), I("report_flag", "1"),
};
// For the format 2 tables Problems also compares types, text widths and float decimals with what
// the body declares. A changed width here therefore changes the verdict on a body, not just the
// builder.
constexpr TRequestFieldSpec kCloseTokenSession[] = {
    I("fund_account"),
    S("token", 64),
    I("client_index"),
};
// Carries both password and token, so each is tested for the scrambler's failure text.
constexpr TRequestFieldSpec kQRTConfirmBill[] = {
    I("fund_account"),
    S("password", 256),
    S("token", 64),
    S("bill_flag", 1, "1"),
};
// heartbeat_time "180" and report_flag "1" appear with the same values in kOpenTokenSession and
// kRenewToken. They are separate literals, so a change to one table does not reach the others.
constexpr TRequestFieldSpec kTokenHeartbeat[] = {
    I("fund_account"), S("token", 64), I("client_index"), I("heartbeat_time", "180"), I("report_flag", "1"),
};
// Like kTokenHeartbeat, but with the text reuse_token where that one has the integer client_index.
// The catalogue sends it after a successful change of the trade password.
constexpr TRequestFieldSpec kRenewToken[] = {
    I("fund_account"), S("token", 64), S("reuse_token", 1), I("heartbeat_time", "180"), I("report_flag", "1"),
};

// token is 255 wide here, in kCheckEntrustPrice and in kSendEntrust, against 64 in most other
// format 2 tables. Width is compared in this format, so a body declaring 64 here is reported.
constexpr TRequestFieldSpec kCheckContract[] = {
    I("fund_account"),      S("token", 255),          S("futu_exch_type", 2),
    S("contract_code", 20), S("futures_account", 12), S("hedge_type", 1),
};
// The price has three decimals, and the declared scale is compared as well: a column declared with
// two is reported even if its value reads the same.
constexpr TRequestFieldSpec kCheckEntrustPrice[] = {
    I("fund_account"),          S("token", 255),        S("op_entrust_way", 1, "L"),
    S("futu_exch_type", 2),     S("contract_code", 20), S("futures_account", 12),
    S("hedge_type", 1),         S("entrust_bs", 1),     S("futures_direction", 1),
    F("futu_entrust_price", 3),
};
// futures_account comes before contract_code here, the reverse of kCheckContract and
// kCheckEntrustPrice. Copying the order from those tables would give two position problems.
constexpr TRequestFieldSpec kSendEntrust[] = {
    I("fund_account"),      S("token", 255),           S("op_station", 64),       S("op_entrust_way", 1, "L"),
    S("futu_exch_type", 2), S("futures_account", 12),  S("contract_code", 20),    S("entrust_bs", 1),
    S("hedge_type", 1),     S("futures_direction", 1), S("futu_entrust_prop", 1), F("futu_entrust_price", 3),
    I("entrust_amount"),    S("entrust_kind", 1),
};
// Names a single order through entrust_no and carries no contract; kWithdrawByContract below is
// the counterpart that selects by contract.
constexpr TRequestFieldSpec kWithdrawEntrust[] = {
    I("fund_account"), S("token", 64), S("op_entrust_way", 1, "L"), S("op_station", 64), I("entrust_no"),
};
// Serves two catalogue methods, WithdrawThenEntrust and WithdrawByContract. Exchange, contract and
// two integer selectors take the place of entrust_no.
constexpr TRequestFieldSpec kWithdrawByContract[] = {
    I("fund_account"),      S("token", 64),         S("op_entrust_way", 1, "L"), S("op_station", 64),
    S("futu_exch_type", 2), S("contract_code", 20), I("withdraw_direction"),     I("withdraw_bs"),
};

// fund_account and token open most of the format 2 bodies, and here they are the whole body.
constexpr TRequestFieldSpec kQueryTradeAccounts[] = {
    I("fund_account"),
    S("token", 64),
};
constexpr TRequestFieldSpec kQueryFund[] = {
    I("fund_account"),
    S("token", 64),
    S("money_type", 1, "0"),
};
// Has the same nine fields as kQueryHoldPage, except that request_num is fixed at 50. A body
// asking for 50 rows fits both and is reported under this layout, which comes first; one asking
// for 100 has one problem here and fits only the next.
constexpr TRequestFieldSpec kQueryHold[] = {
    I("fund_account"),
    S("token", 64),
    S("futu_exch_type", 2),
    S("contract_code", 20),
    S("query_direction", 1, "1"),
    S("query_mode", 1, "0"),
    I("request_num", "50"),
    S("position_str", 128),
    I("action_in"),
};
// request_num is free here, so the method reading the answer itself can choose its page size.
constexpr TRequestFieldSpec kQueryHoldPage[] = {
    I("fund_account"),
    S("token", 64),
    S("futu_exch_type", 2),
    S("contract_code", 20),
    S("query_direction", 1, "1"),
    S("query_mode", 1, "0"),
    I("request_num"),
    S("position_str", 128),
    I("action_in"),
};
// Every field is a text of width 20, including fund_account and request_num, which the other two
// hold layouts declare as integers. Because format 2 types are compared, such a body cannot pass
// as one of those, even where the names agree.
constexpr TRequestFieldSpec kHoldsListPage[] = {
    S("fund_account", 20),
    S("token", 20),
    S("request_num", 20, "50"),
    S("position_str", 20),
};
// The status filter en_entrust_status stands third, before the paging fields, where
// kQueryBusinessByMode has query_direction.
constexpr TRequestFieldSpec kQueryEntrusts[] = {
    I("fund_account"),      S("token", 64),         S("en_entrust_status", 32), S("query_direction", 1, "1"),
    I("request_num", "50"), S("position_str", 128),
};
// query_mode is an integer at the end of the body, whereas the hold tables declare it as a
// one-character text in the middle.
constexpr TRequestFieldSpec kQueryBusinessByMode[] = {
    I("fund_account"),      S("token", 64),         S("query_direction", 1, "1"),
    I("request_num", "50"), S("position_str", 128), I("query_mode"),
};

constexpr TRequestFieldSpec kQuerySubsystemStatus[] = {S("system_no", 256)};
// fund_account is a text of width 256 here, not the integer used in most tables, so a body that
// declares it as an integer is reported.
constexpr TRequestFieldSpec kQueryUserSubsystem[] = {S("fund_account", 256)};

// Marked multi-row in kLayouts: one row per contract code, with issue_type repeated. Problems
// checks the constant in each row, so a single row with a value other than "16" is enough to
// report the body.
constexpr TRequestFieldSpec kSubscribeQuotes[] = {I("issue_type", "16"), S("contract_code", 64)};
// Shares the function number with the quote and system message subscriptions. The issue_type
// constant and the name of the second field are what single it out.
constexpr TRequestFieldSpec kSubscribeArbitrageQuotes[] = {I("issue_type", "18"), S("arbicontract_id", 64)};
// The single-row member of the three subscription layouts: two rows here are a problem. issue_type
// is the only name it shares with both others; fund_account is a text here.
constexpr TRequestFieldSpec kSubscribeSystemMessages[] = {
    I("issue_type", "19"),
    I("branch_no"),
    S("fund_account", 64),
};
// issue_type is left to vary, unlike in the subscription tables where it is a constant, so one
// layout covers the cancelling of different kinds.
constexpr TRequestFieldSpec kCancelSubscription[] = {I("issue_type"), I("cancel_type")};
// Multi-row like the quote subscription, but without issue_type: its function number is its own,
// so no constant is needed to tell layouts apart.
constexpr TRequestFieldSpec kQueryQuoteSnapshot[] = {S("contract_code", 64)};
constexpr TRequestFieldSpec kQueryArbitrageSnapshot[] = {S("arbicontract_id", 64)};

#undef FX_HEAD1

// Short names for the format column of kLayouts. The true or false after it is MultiRow, true only
// for the two quote subscriptions and the two snapshots. The last column becomes a span over one
// of the tables above, which is valid for the whole run because they are static. Nothing here
// compares a function_id constant with the FunctionNo column, so a new request needs both entered.
constexpr TBizFormat B1 = TBizFormat::Biz1;
constexpr TBizFormat B2 = TBizFormat::Biz2;
using B = TBuilderId;

// In TBuilderId order.
constexpr std::array<TRequestLayout, kBuilderCount> kLayouts{{
    {B::VerifyClient, "PackVerifyClient", FN_VERIFY_CLIENT, B1, false, kVerifyClient},
    {B::ChangeTradePassword, "PackChangeTradePassword", FN_CHANGE_PASSWORD, B1, false, kChangeTradePassword},
    {B::ChangeFundPassword, "PackChangeFundPassword", FN_CHANGE_PASSWORD, B1, false, kChangeFundPassword},
    {B::QueryCurrents, "PackQueryCurrents", FN_QUERY_CURRENTS, B1, false, kQueryCurrents},
    {B::QueryTransferAccounts, "PackQueryTransferAccounts", FN_QUERY_TRANSFER_ACCOUNTS, B1, false,
     kQueryTransferAccounts},
    {B::RequestTransfer, "PackRequestTransfer", FN_REQUEST_TRANSFER, B1, false, kRequestTransfer},
    {B::QueryTransferRequests, "PackQueryTransferRequests", FN_QUERY_TRANSFER_REQUESTS, B1, false,
     kQueryTransferRequests},
    {B::QueryBankBalance, "PackQueryBankBalance", FN_QUERY_BANK_BALANCE, B1, false, kQueryBankBalance},
    {B::QuerySystemMessages, "PackQuerySystemMessages", FN_QUERY_SYSTEM_MESSAGES, B1, false,
     kQuerySystemMessages},
    {B::RegisterAppointment, "PackRegisterAppointment", FN_REGISTER_APPOINTMENT, B1, false,
     kRegisterAppointment},
    {B::AppointWithdrawal, "PackAppointWithdrawal", FN_APPOINT_WITHDRAWAL, B1, false, kAppointWithdrawal},
    {B::CancelAppointment, "PackCancelAppointment", FN_CANCEL_APPOINTMENT, B1, false, kCancelAppointment},
    {B::CheckFundPassword, "PackCheckFundPassword", FN_CHECK_FUND_PASSWORD, B1, false, kCheckFundPassword},
    {B::SetIdentityInfo, "PackSetIdentityInfo", FN_SET_IDENTITY_INFO, B1, false, kSetIdentityInfo},
    {B::QueryHistoryEntrusts, "PackQueryHistoryEntrusts", FN_QUERY_HISTORY_ENTRUSTS, B1, false,
     kQueryHistoryEntrusts},
    {B::QueryBusinessByCode, "PackQueryBusinessByCode", FN_QUERY_BUSINESS_BY_CODE, B1, false,
     kQueryBusinessByCode},
    {B::QueryHistoryBusiness, "PackQueryHistoryBusiness", FN_QUERY_HISTORY_BUSINESS, B1, false,
     kQueryHistoryBusiness},
    {B::QueryContractMargins, "PackQueryContractMargins", FN_QUERY_CONTRACT_MARGINS, B1, false,
     kQueryContractMargins},
    {B::QuerySettlementBill, "PackQuerySettlementBill", FN_QUERY_SETTLEMENT_BILL, B1, false,
     kQuerySettlementBill},
    {B::QueryAppointments, "PackQueryAppointments", FN_QUERY_APPOINTMENTS, B1, false, kQueryAppointments},
    {B::QueryFuturesBankAccounts, "PackQueryFuturesBankAccounts", FN_QUERY_FUTURES_BANK_ACCOUNTS, B1, false,
     kQueryFuturesBankAccounts},
    {B::GetExchangeTime, "PackGetExchangeTime", FN_GET_EXCHANGE_TIME, B1, false, kGetExchangeTime},
    {B::GetCfmmcKey, "PackGetCfmmcKey", FN_GET_CFMMC_KEY, B1, false, kGetCfmmcKey},
    {B::QueryCombinationCodes, "PackQueryCombinationCodes", FN_QUERY_COMBINATION_CODES, B1, false,
     kQueryCombinationCodes},
    {B::QueryIdentityInfo, "PackQueryIdentityInfo", FN_QUERY_IDENTITY_INFO, B1, false, kQueryIdentityInfo},
    {B::QueryDictionary, "PackQueryDictionary", FN_QUERY_DICTIONARY, B1, false, kQueryDictionary},
    {B::GetDbToken, "PackGetDbToken", FN_GET_DB_TOKEN, B1, false, kGetDbToken},
    {B::OpenTokenSession, "PackOpenTokenSession", FN_OPEN_TOKEN_SESSION, B2, false, kOpenTokenSession},
    {B::CloseTokenSession, "PackCloseTokenSession", FN_CLOSE_TOKEN_SESSION, B2, false, kCloseTokenSession},
    {B::QRTConfirmBill, "PackQRTConfirmBill", FN_QRT_CONFIRM_BILL, B2, false, kQRTConfirmBill},
    {B::TokenHeartbeat, "PackTokenHeartbeat", FN_TOKEN_HEARTBEAT, B2, false, kTokenHeartbeat},
    {B::RenewToken, "PackRenewToken", FN_RENEW_TOKEN, B2, false, kRenewToken},
    {B::CheckContract, "PackCheckContract", FN_CHECK_CONTRACT, B2, false, kCheckContract},
    {B::CheckEntrustPrice, "PackCheckEntrustPrice", FN_CHECK_ENTRUST_PRICE, B2, false, kCheckEntrustPrice},
    {B::SendEntrust, "PackSendEntrust", FN_SEND_ENTRUST, B2, false, kSendEntrust},
    {B::WithdrawEntrust, "PackWithdrawEntrust", FN_WITHDRAW_ENTRUST, B2, false, kWithdrawEntrust},
    {B::WithdrawByContract, "PackWithdrawByContract", FN_WITHDRAW_BY_CONTRACT, B2, false,
     kWithdrawByContract},
    {B::QueryTradeAccounts, "PackQueryTradeAccounts", FN_QUERY_TRADE_ACCOUNTS, B2, false,
     kQueryTradeAccounts},
    {B::QueryFund, "PackQueryFund", FN_QUERY_FUND, B2, false, kQueryFund},
    {B::QueryHold, "PackQueryHold", FN_QUERY_HOLD, B2, false, kQueryHold},
    {B::QueryHoldPage, "PackQueryHoldPage", FN_QUERY_HOLD, B2, false, kQueryHoldPage},
    {B::HoldsListPage, "PackHoldsListPage", FN_QUERY_HOLD, B2, false, kHoldsListPage},
    {B::QueryEntrusts, "PackQueryEntrusts", FN_QUERY_ENTRUSTS, B2, false, kQueryEntrusts},
    {B::QueryBusinessByMode, "PackQueryBusinessByMode", FN_QUERY_BUSINESS_BY_MODE, B2, false,
     kQueryBusinessByMode},
    {B::QuerySubsystemStatus, "PackQuerySubsystemStatus", FN_QUERY_SUBSYSTEM_STATUS, B2, false,
     kQuerySubsystemStatus},
    {B::QueryUserSubsystem, "PackQueryUserSubsystem", FN_QUERY_USER_SUBSYSTEM, B2, false,
     kQueryUserSubsystem},
    {B::SubscribeQuotes, "PackSubscribeQuotes", FN_SUBSCRIBE, B2, true, kSubscribeQuotes},
    {B::SubscribeArbitrageQuotes, "PackSubscribeArbitrageQuotes", FN_SUBSCRIBE, B2, true,
     kSubscribeArbitrageQuotes},
    {B::SubscribeSystemMessages, "PackSubscribeSystemMessages", FN_SUBSCRIBE, B2, false,
     kSubscribeSystemMessages},
    {B::CancelSubscription, "PackCancelSubscription", FN_CANCEL_SUBSCRIPTION, B2, false, kCancelSubscription},
    {B::QueryQuoteSnapshot, "PackQueryQuoteSnapshot", FN_QUERY_QUOTE_SNAPSHOT, B2, true, kQueryQuoteSnapshot},
    {B::QueryArbitrageSnapshot, "PackQueryArbitrageSnapshot", FN_QUERY_ARBITRAGE_SNAPSHOT, B2, true,
     kQueryArbitrageSnapshot},
}};

// Runs at compile time. Besides swapped rows it catches a forgotten one: the array always has
// kBuilderCount elements, and an element without an initialiser gets Id 0, which differs from its
// index at the end of the array.
constexpr bool LayoutsInIdOrder() {
  for (std::size_t i = 0; i < kLayouts.size(); ++i) {
    if (static_cast<std::size_t>(kLayouts[i].Id) != i) return false;
  }
  return true;
}
// RequestLayout uses the id as an index, so without this assertion a row in the wrong place would
// silently hand a builder the fields of another request.
static_assert(LayoutsInIdOrder(), "kLayouts must follow TBuilderId");

}  // namespace

// Constant-time lookup by enum value. TBuilderId::None equals the array size, so at() throws
// std::out_of_range for it; callers with a pass-through entry have to test for None first, as
// RequestFormat does.
const TRequestLayout& RequestLayout(TBuilderId id) { return kLayouts.at(static_cast<std::size_t>(id)); }

// The rows come in TBuilderId order, so the position in the span is the numeric value of the id.
std::span<const TRequestLayout> RequestLayouts() { return kLayouts; }

// Returns the first layout with exactly this builder name, such as "PackSendEntrust" with its
// prefix. The pointer leads into the storage behind the span, so it is valid only as long as the
// caller's array.
const TRequestLayout* FindRequestLayout(std::span<const TRequestLayout> layouts, std::string_view builder) {
  auto it = std::find_if(layouts.begin(), layouts.end(),
                         [builder](const TRequestLayout& l) { return l.Builder == builder; });
  // The end test has to come before the dereference; &*it then turns the span iterator into a
  // plain pointer.
  return it == layouts.end() ? nullptr : &*it;
}

// Keeps table order, and callers depend on it: CheckRequestBody prefers the earlier layout on a
// tie, and RequiredRequestFields takes its field order from the first.
std::vector<const TRequestLayout*> RequestLayoutsOf(std::span<const TRequestLayout> layouts,
                                                    std::int32_t functionNo) {
  std::vector<const TRequestLayout*> out;
  // Bound by reference so that the stored address is that of the table element and not of a copy.
  for (const auto& l : layouts) {
    if (l.FunctionNo == functionNo) out.push_back(&l);
  }
  return out;
}

// The array converts to a span, so this calls the two-argument overload and does not recurse.
const TRequestLayout* FindRequestLayout(std::string_view builder) {
  return FindRequestLayout(kLayouts, builder);
}

// For FN_QUERY_HOLD this gives the layouts of QueryHold, QueryHoldPage and HoldsListPage, in that
// order. The pointers lead into the static table and stay valid.
std::vector<const TRequestLayout*> RequestLayoutsOf(std::int32_t functionNo) {
  return RequestLayoutsOf(kLayouts, functionNo);
}

}  // namespace fxdesk
