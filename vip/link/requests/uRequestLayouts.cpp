// Twin of tradelink/requests/uRequestLayouts.cpp: this edition's request bodies, packed by the same packer.
// Declared fields of every request body of the VIP edition, in declaration
// order, with the constant each fixed field carries as its wire text; and
// the senders of the trade link.

#include <array>

#include "vip/link/requests/uRequestCatalogue.h"

namespace vip {
namespace {

using fxdesk::layout::F;
using fxdesk::layout::I;
using fxdesk::layout::S;

// The head of almost every request: identity_type to password, with
// branch_no 0 or the order record's branch.
#define VIP_HEAD_FIELDS(branch, no)                                                                    \
  S("identity_type", 1, ""), S("op_entrust_way", 1, "L"), S("op_station", 64), I("branch_no", branch), \
      I("function_id", no), I("fund_account"), S("password", 15)
// The number is passed as a string literal because a fixed field keeps its constant as wire text.
// The expansion ends without a comma, so each use supplies its own. It also repeats the number
// that the layout's row in kLayouts names through an FN_ constant; the two must stay equal when a
// request is renumbered.
#define VIP_HEAD(no) VIP_HEAD_FIELDS("0", no)
// nullptr leaves branch_no without a constant, so the builder has to set it from its record. With
// VIP_HEAD the branch is part of the layout and goes out as 0 whatever the record holds.
#define VIP_HEAD_BRANCH(no) VIP_HEAD_FIELDS(nullptr, no)
// Layouts whose check_field has another width spell the field out: 255 for 1056, 1532 and 622106,
// and 15 for 1528. Putting this macro there would change the declared body.
#define VIP_CHECK S("check_field", 256)

// ---- trading requests and queries ----

constexpr TRequestFieldSpec kCheckContract[] = {
    VIP_HEAD("622102"), S("futu_exch_type", 2, ""), S("contract_code", 20), S("futures_account", 12, ""),
    VIP_CHECK,
};
// Exchange and futures account carry no constant here, unlike in kCheckContract, so both come from
// the order record. The price is declared with three decimals: 3512.5 goes out as 3512.500.
constexpr TRequestFieldSpec kCheckEntrustPrice[] = {
    VIP_HEAD("622103"),
    S("futu_exch_type", 2),
    S("contract_code", 20),
    S("entrust_bs", 1),
    S("hedge_type", 1),
    S("futures_direction", 1),
    F("futu_entrust_price", 3),
    S("futures_account", 12),
    S("seat_no", 6),
    VIP_CHECK,
};
// The columns read row by row: futures_account, futu_exch_type, seat_no, futures_rights and so on.
// Fields are declared in this order, so moving an entry changes the body even when all names stay.
// The two limit prices and the order price share three decimals, and money_type is an integer here
// though several queries declare it as text.
constexpr TRequestFieldSpec kSendEntrust[] = {
    VIP_HEAD_BRANCH("622104"),  S("futures_account", 12),
    S("futu_exch_type", 2),     S("seat_no", 6),
    S("futures_rights", 17),    S("futures_restricts", 17),
    F("uplimited_price", 3),    F("downlimited_price", 3),
    I("money_type", "0"),       S("contract_code", 20),
    S("entrust_bs", 1),         S("futures_direction", 1),
    F("futu_entrust_price", 3), I("entrust_amount"),
    S("hedge_type", 1),         I("futu_entrust_prop"),
    I("entrust_kind"),          VIP_CHECK,
};
// Beyond the head with the record's branch, entrust_no alone tells which order is meant; no
// contract or exchange goes along to cross-check it.
constexpr TRequestFieldSpec kWithdrawEntrust[] = {VIP_HEAD_BRANCH("622105"), I("entrust_no"), VIP_CHECK};
// The only format 1 request without check_field.
constexpr TRequestFieldSpec kWithdrawAll[] = {VIP_HEAD_BRANCH("1059"), S("check_type", 1, "A")};
// The filters for exchange, account and contract are constants, so a caller can vary the result
// through en_entrust_status and position_str but not through these. Each request asks for 50 rows,
// and position_str is left open for the place to go on from.
constexpr TRequestFieldSpec kQueryEntrusts[] = {
    VIP_HEAD("622201"),         S("futu_exch_type", 2, ""), S("futures_account", 12, ""),
    S("contract_code", 20, ""), S("en_entrust_status", 32), S("query_direction", 1, "1"),
    I("request_num", "50"),     S("position_str", 128),     VIP_CHECK,
};
// Close to kQueryEntrusts but not interchangeable with it: query_direction is an integer here and
// a one-character text there, and the position field is called futu_position_str. query_mode has
// no constant, so the builder must set it.
constexpr TRequestFieldSpec kQueryBusinessByMode[] = {
    VIP_HEAD("622202"), S("futu_exch_type", 2, ""), S("futures_account", 12, ""), S("contract_code", 20, ""),
    I("query_mode"),    I("query_direction", "1"),  I("request_num", "0"),        S("futu_position_str", 128),
    VIP_CHECK,
};
// futures_account and contract_code are open, so this query can be narrowed to one account or
// contract, while entrust_bs is fixed. action_in has no constant either and must be set by the
// builder.
constexpr TRequestFieldSpec kQueryHold[] = {
    VIP_HEAD("1503"),
    S("futu_exch_type", 2, ""),
    S("futures_account", 12),
    S("contract_code", 20),
    S("entrust_bs", 1, ""),
    S("query_direction", 1, "0"),
    I("query_mode", "0"),
    I("request_num", "0"),
    S("futu_position_str", 128),
    I("action_in"),
    VIP_CHECK,
};
// money_type is a text of width 1 here, whereas kSendEntrust and kQueryBankBalance declare it as
// an integer; the type belongs to each layout, so a shared macro for it would not fit.
constexpr TRequestFieldSpec kQueryFund[] = {VIP_HEAD("1508"), S("money_type", 1, "0"), VIP_CHECK};
// position_str is 256 wide, twice the 128 of the order and trade queries, so a position text from
// this query may not fit one of theirs.
constexpr TRequestFieldSpec kQueryCurrents[] = {
    VIP_HEAD("404"),        S("money_type", 1, "0"), S("query_direction", 1, "0"),
    I("request_num", "50"), S("position_str", 256),  VIP_CHECK,
};
// The date range stands between contract_code and en_entrust_status. kQueryHistoryBusiness takes
// the same range but puts it straight after the head, so the two layouts cannot share a common run
// of fields.
constexpr TRequestFieldSpec kQueryHistoryEntrusts[] = {
    VIP_HEAD("1505"),
    S("futu_exch_type", 2, ""),
    S("futures_account", 12, ""),
    S("contract_code", 20, ""),
    I("begin_date"),
    I("end_date"),
    S("en_entrust_status", 32),
    S("query_direction", 1, "1"),
    I("request_num", "50"),
    S("position_str", 128),
    VIP_CHECK,
};
// query_direction is an integer here, as in kQueryBusinessByMode, and a text in
// kQueryHistoryEntrusts. The position field, however, is position_str and not the
// futu_position_str of that other trade query.
constexpr TRequestFieldSpec kQueryHistoryBusiness[] = {
    VIP_HEAD("1507"),
    I("begin_date"),
    I("end_date"),
    S("futu_exch_type", 2, ""),
    S("futures_account", 12, ""),
    S("contract_code", 20, ""),
    I("query_mode", "0"),
    I("query_direction", "1"),
    I("request_num", "50"),
    S("position_str", 128),
    VIP_CHECK,
};
// Every filter is fixed, hold_date included, so the builder has only the position to vary besides
// head and check field. One request asks for 200 rows, four times the 50 of the order queries.
constexpr TRequestFieldSpec kQueryContractMargins[] = {
    VIP_HEAD("1510"),
    S("futu_exch_type", 2, ""),
    S("contract_code", 20, ""),
    S("hold_date", 8, ""),
    I("request_num", "200"),
    S("futu_position_str", 128),
    VIP_CHECK,
};
// Head and check field are the whole body; the account to list is the fund_account in the head.
constexpr TRequestFieldSpec kQueryTradeAccounts[] = {VIP_HEAD("1500"), VIP_CHECK};

// ---- log-in, log-in steps and account services ----

constexpr TRequestFieldSpec kVerifyClient[] = {
    S("identity_type", 1, ""), S("op_entrust_way", 1, "L"), S("op_station", 64),
    I("branch_no", "0"),       I("function_id", "200"),     S("input_content", 1, "1"),
    S("content_type", 1, "0"), S("account_content", 20),    S("password", 15),
};
// Number 201 has two layouts of equal shape, and the password_type constant is what tells them
// apart: 1 here, 2 in kChangeTradePassword. Exchanging the constants would still give a
// well-formed body, but for the other password.
constexpr TRequestFieldSpec kChangeFundPassword[] = {
    VIP_HEAD("201"),
    S("password_type", 1, "1"),
    S("new_password", 15),
    VIP_CHECK,
};
// Same fields as kChangeFundPassword; a field added to one of them belongs in the other too if the
// two are to remain one request with two password types.
constexpr TRequestFieldSpec kChangeTradePassword[] = {
    VIP_HEAD("201"),
    S("password_type", 1, "2"),
    S("new_password", 15),
    VIP_CHECK,
};
// The body names neither a bill nor a date, so the confirmation is tied to the account in the head
// alone.
constexpr TRequestFieldSpec kConfirmBill[] = {VIP_HEAD("1008"), VIP_CHECK};
// Uses VIP_HEAD_FIELDS directly because branch_no is the constant 100, which neither shorter head
// offers. Both passwords and money_type are 256 wide, against 15 for the passwords of
// kQueryBankBalance. The amount has two decimals: 1500.5 goes out as 1500.50.
constexpr TRequestFieldSpec kRequestTransfer[] = {
    VIP_HEAD_FIELDS("100", "1011"),
    S("fund_password", 256),
    S("bank_password", 256),
    S("money_type", 256, "0"),
    S("transfer_direction", 2),
    F("occur_balance", 2),
    I("bank_no"),
    VIP_CHECK,
};
// Same fixed branch 100 as the transfer, but money_type is an integer here and a text there, so
// the bank fields cannot be copied from one layout to the other.
constexpr TRequestFieldSpec kQueryBankBalance[] = {
    VIP_HEAD_FIELDS("100", "1013"), S("fund_password", 15), S("bank_password", 15),
    I("money_type", "0"),           I("bank_no"),           VIP_CHECK,
};
// function_id stays 452 even when the QueryTransferRequests sender uses this body under its own
// number; the packet's number and the field inside it then differ on purpose.
constexpr TRequestFieldSpec kQueryTransferAccounts[] = {VIP_HEAD("452"), VIP_CHECK};
// The head is written out because combine_password, 32 wide, stands where the other layouts have
// the 15 wide password. It holds a scrambled text, so the plain field of VIP_HEAD would be both
// too narrow and wrongly named.
constexpr TRequestFieldSpec kQuerySystemMessages[] = {
    S("identity_type", 1, ""),
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("branch_no", "0"),
    I("function_id", "1016"),
    I("fund_account"),
    S("combine_password", 32),
    I("combine_no"),
    I("check_type"),
    I("valid_date"),
    VIP_CHECK,
};
// branch_no and fund_account are texts here, which is why no head macro fits. A value that is no
// number therefore goes out as it stands, where the integer fields of the common head would turn
// it into 0.
constexpr TRequestFieldSpec kRegisterAppointment[] = {
    S("identity_type", 1, ""),
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    S("branch_no", 20),
    I("function_id", "1051"),
    S("fund_account", 15),
    S("password", 15),
    S("money_type", 1, "0"),
    I("bank_no"),
    S("draw_type", 1),
    S("precont_date", 8),
    S("valid_date", 8),
    F("max_balance", 2),
    S("remark", 256),
    VIP_CHECK,
};
constexpr TRequestFieldSpec kAppointWithdrawal[] = {
    VIP_HEAD_BRANCH("1052"), S("fund_password", 15),
    S("money_type", 1, "0"), I("bank_no"),
    F("occur_balance", 3),   S("remark", 256),
    I("occur_date"),         I("serial_no"),
    S("draw_type", 1),       S("audit_action", 1, ""),
    I("action_in", "0"),     S("check_type", 1, "2"),
    S("op_branch_no", 6),    VIP_CHECK,
};
// The appointment is named by occur_date and serial_no together, as in kAppointWithdrawal, but the
// date is an eight-character text here and an integer there. The amount is called max_balance, as
// at registration, with the same two decimals.
constexpr TRequestFieldSpec kCancelAppointment[] = {
    VIP_HEAD_BRANCH("1053"), S("occur_date", 8), I("serial_no"), F("max_balance", 2), VIP_CHECK,
};
// position_str carries a constant, unlike in the other queries that have a position field, so the
// builder cannot ask for what follows the first 50 rows; a narrower date range or status is the
// way to reach fewer rows.
constexpr TRequestFieldSpec kQueryAppointments[] = {
    VIP_HEAD_BRANCH("1525"),
    I("begin_date"),
    I("end_date"),
    S("draw_type", 1),
    S("treat_status", 1),
    S("en_bank_no", 10),
    S("en_money_type", 3, "0"),
    I("request_num", "50"),
    S("position_str", 128, ""),
    VIP_CHECK,
};
// No identity_type and no password.
constexpr TRequestFieldSpec kCheckFundPassword[] = {
    S("op_entrust_way", 1, "L"), S("op_station", 64),    I("branch_no", "0"),   I("function_id", "1056"),
    I("fund_account"),           S("fund_password", 15), S("check_field", 255),
};
// op_branch_no is fixed while branch_no, further down, is the client's own branch and is set by
// the builder. The layout ends with remark and has neither password nor check_field, so the macros
// do not apply.
constexpr TRequestFieldSpec kReportClientInfo[] = {
    S("identity_type", 1, ""),
    I("op_branch_no", "0"),
    S("op_entrust_way", 1, "L"),
    S("op_station", 64),
    I("function_id", "1060"),
    I("fund_account"),
    I("branch_no"),
    S("login_station", 64),
    S("fuclient_type", 1),
    S("fuclient_ver", 20),
    S("fuclient_os_type", 32),
    S("fuclient_comp_name", 32),
    S("fuclient_curr_user", 32),
    S("fuclient_curr_ip", 32),
    S("fuclient_curr_mac", 32),
    S("login_no", 1),
    S("remark", 256),
};
// The head's text fields declared 256 wide.
constexpr TRequestFieldSpec kQuerySettlementBill[] = {
    S("identity_type", 1, ""),
    S("op_entrust_way", 256, "L"),
    S("op_station", 256),
    I("branch_no", "0"),
    I("function_id", "1521"),
    I("fund_account"),
    S("password", 256),
    I("begin_date"),
    I("end_date"),
    S("total_type", 256),
    S("money_type", 256, "0"),
    S("vc_frame", 256),
    VIP_CHECK,
};
constexpr TRequestFieldSpec kQueryFuturesBankAccounts[] = {VIP_HEAD("1527"), VIP_CHECK};
// Check field of width 15 instead of 256, so a longer check text does not fit here although it
// fits the other requests.
constexpr TRequestFieldSpec kGetExchangeTime[] = {VIP_HEAD("1528"), S("check_field", 15)};
// op_branch_no comes second, which rules out VIP_HEAD, and is a one-character text, whereas
// kReportClientInfo declares the same name as an integer.
constexpr TRequestFieldSpec kGetCfmmcKey[] = {
    S("identity_type", 1, ""), S("op_branch_no", 1, "0"), S("op_entrust_way", 1, "L"),
    S("op_station", 64),       I("branch_no", "0"),       I("function_id", "1532"),
    I("fund_account"),         S("password", 15),         S("check_field", 255),
};
// No password.
constexpr TRequestFieldSpec kQueryDictionary[] = {
    S("identity_type", 1, ""),  S("op_entrust_way", 1, "L"), S("op_station", 16), I("branch_no"),
    I("function_id", "622101"), I("fund_account"),           I("init_date"),      VIP_CHECK,
};
// valid_date is a constant, so it does not follow the calendar or the record. remark is the one
// field between head and check field that the builder fills.
constexpr TRequestFieldSpec kSetIdentityInfo[] = {
    VIP_HEAD("622106"),
    S("remark", 255),
    I("valid_date", "20080808"),
    S("check_field", 255),
};
constexpr TRequestFieldSpec kQueryIdentityInfo[] = {VIP_HEAD("622203"), VIP_CHECK};

// ---- the push link (format 2) ----

constexpr TRequestFieldSpec kSubscribeQuotes[] = {I("issue_type", "16"), S("contract_code", 64)};
// The three subscriptions go out under one function number and are told apart by issue_type: 16
// for quotes, 17 here, 19 for system messages.
constexpr TRequestFieldSpec kSubscribeOrderReports[] = {I("issue_type", "17"), I("branch_no"),
                                                        S("fund_account", 64)};
// Field for field the same as kSubscribeOrderReports; the constant 19 is the sole difference, so a
// wrong value would turn this into another subscription without any error in shape.
constexpr TRequestFieldSpec kSubscribeSystemMessages[] = {I("issue_type", "19"), I("branch_no"),
                                                          S("fund_account", 64)};
// issue_type is declared first, but PackCancelSubscription takes cancelType before issueType. Both
// are 32-bit integers, so swapped arguments compile without complaint.
constexpr TRequestFieldSpec kCancelSubscription[] = {I("issue_type"), I("cancel_type")};
// One row per contract code and no issue_type column, unlike kSubscribeQuotes, which also takes a
// contract list.
constexpr TRequestFieldSpec kQueryQuoteSnapshot[] = {S("contract_code", 64)};

#undef VIP_CHECK
#undef VIP_HEAD_BRANCH
#undef VIP_HEAD
#undef VIP_HEAD_FIELDS

constexpr TBizFormat B1 = TBizFormat::Biz1;
// In the table below, the flag after the format is true for the two builders that take a contract
// list and write a row per entry, and false for those that write a single row.
constexpr TBizFormat B2 = TBizFormat::Biz2;
// Each row of kLayouts carries this same id, so it cannot identify a layout. A row is found by its
// position, which must match TBuilderId, or by its builder name.
constexpr fxdesk::TBuilderId kNone = fxdesk::TBuilderId::None;

// In TBuilderId order.
constexpr std::array<TRequestLayout, kBuilderCount> kLayouts{{
    {kNone, "PackCheckContract", FN_CHECK_CONTRACT, B1, false, kCheckContract},
    {kNone, "PackCheckEntrustPrice", FN_CHECK_ENTRUST_PRICE, B1, false, kCheckEntrustPrice},
    {kNone, "PackSendEntrust", FN_SEND_ENTRUST, B1, false, kSendEntrust},
    {kNone, "PackWithdrawEntrust", FN_WITHDRAW_ENTRUST, B1, false, kWithdrawEntrust},
    {kNone, "PackWithdrawAll", FN_WITHDRAW_ALL, B1, false, kWithdrawAll},
    {kNone, "PackQueryEntrusts", FN_QUERY_ENTRUSTS, B1, false, kQueryEntrusts},
    {kNone, "PackQueryBusinessByMode", FN_QUERY_BUSINESS_BY_MODE, B1, false, kQueryBusinessByMode},
    {kNone, "PackQueryHold", FN_QUERY_HOLD, B1, false, kQueryHold},
    {kNone, "PackQueryFund", FN_QUERY_FUND, B1, false, kQueryFund},
    {kNone, "PackQueryCurrents", FN_QUERY_CURRENTS, B1, false, kQueryCurrents},
    {kNone, "PackQueryHistoryEntrusts", FN_QUERY_HISTORY_ENTRUSTS, B1, false, kQueryHistoryEntrusts},
    {kNone, "PackQueryHistoryBusiness", FN_QUERY_HISTORY_BUSINESS, B1, false, kQueryHistoryBusiness},
    {kNone, "PackQueryContractMargins", FN_QUERY_CONTRACT_MARGINS, B1, false, kQueryContractMargins},
    {kNone, "PackQueryTradeAccounts", FN_QUERY_TRADE_ACCOUNTS, B1, false, kQueryTradeAccounts},
    {kNone, "PackVerifyClient", FN_VERIFY_CLIENT, B1, false, kVerifyClient},
    {kNone, "PackChangeFundPassword", FN_CHANGE_PASSWORD, B1, false, kChangeFundPassword},
    {kNone, "PackChangeTradePassword", FN_CHANGE_PASSWORD, B1, false, kChangeTradePassword},
    {kNone, "PackConfirmBill", FN_CONFIRM_BILL, B1, false, kConfirmBill},
    {kNone, "PackRequestTransfer", FN_REQUEST_TRANSFER, B1, false, kRequestTransfer},
    {kNone, "PackQueryBankBalance", FN_QUERY_BANK_BALANCE, B1, false, kQueryBankBalance},
    {kNone, "PackQueryTransferAccounts", FN_QUERY_TRANSFER_ACCOUNTS, B1, false, kQueryTransferAccounts},
    {kNone, "PackQuerySystemMessages", FN_QUERY_SYSTEM_MESSAGES, B1, false, kQuerySystemMessages},
    {kNone, "PackRegisterAppointment", FN_REGISTER_APPOINTMENT, B1, false, kRegisterAppointment},
    {kNone, "PackAppointWithdrawal", FN_APPOINT_WITHDRAWAL, B1, false, kAppointWithdrawal},
    {kNone, "PackCancelAppointment", FN_CANCEL_APPOINTMENT, B1, false, kCancelAppointment},
    {kNone, "PackCheckFundPassword", FN_CHECK_FUND_PASSWORD, B1, false, kCheckFundPassword},
    {kNone, "PackReportClientInfo", FN_REPORT_CLIENT_INFO, B1, false, kReportClientInfo},
    {kNone, "PackQuerySettlementBill", FN_QUERY_SETTLEMENT_BILL, B1, false, kQuerySettlementBill},
    {kNone, "PackQueryAppointments", FN_QUERY_APPOINTMENTS, B1, false, kQueryAppointments},
    {kNone, "PackQueryFuturesBankAccounts", FN_QUERY_FUTURES_BANK_ACCOUNTS, B1, false,
     kQueryFuturesBankAccounts},
    {kNone, "PackGetExchangeTime", FN_GET_EXCHANGE_TIME, B1, false, kGetExchangeTime},
    {kNone, "PackGetCfmmcKey", FN_GET_CFMMC_KEY, B1, false, kGetCfmmcKey},
    {kNone, "PackQueryDictionary", FN_QUERY_DICTIONARY, B1, false, kQueryDictionary},
    {kNone, "PackSetIdentityInfo", FN_SET_IDENTITY_INFO, B1, false, kSetIdentityInfo},
    {kNone, "PackQueryIdentityInfo", FN_QUERY_IDENTITY_INFO, B1, false, kQueryIdentityInfo},
    {kNone, "PackSubscribeQuotes", FN_SUBSCRIBE, B2, true, kSubscribeQuotes},
    {kNone, "PackSubscribeOrderReports", FN_SUBSCRIBE, B2, false, kSubscribeOrderReports},
    {kNone, "PackSubscribeSystemMessages", FN_SUBSCRIBE, B2, false, kSubscribeSystemMessages},
    {kNone, "PackCancelSubscription", FN_CANCEL_SUBSCRIPTION, B2, false, kCancelSubscription},
    {kNone, "PackQueryQuoteSnapshot", FN_QUERY_QUOTE_SNAPSHOT, B2, true, kQueryQuoteSnapshot},
}};

using B = TBuilderId;
// In kSenders this group goes with false in the synchronous column and the other three go with
// true; a new row has to keep that pairing.
constexpr TFailGroup N = TFailGroup::None;
constexpr TFailGroup L = TFailGroup::L;
// Named St because S is already taken in this namespace by the using-declaration for the field
// helper; the other groups could keep their enumerator's letter.
constexpr TFailGroup St = TFailGroup::S;
constexpr TFailGroup D = TFailGroup::D;

// Columns: number, method, builder, synchronous, failure group.
constexpr TSenderInfo kSenders[] = {
    {FN_VERIFY_CLIENT, "VerifyClient", B::VerifyClient, true, L},
    {FN_QUERY_TRADE_ACCOUNTS, "QueryTradeAccounts", B::QueryTradeAccounts, true, St},
    {FN_QUERY_CONTRACT_MARGINS, "QueryContractMargins", B::QueryContractMargins, false, N},
    {FN_GET_CFMMC_KEY, "GetCfmmcKey", B::GetCfmmcKey, true, St},
    {FN_GET_EXCHANGE_TIME, "GetExchangeTime", B::GetExchangeTime, true, St},
    {FN_QUERY_SYSTEM_MESSAGES, "QuerySystemMessages", B::QuerySystemMessages, true, St},
    {FN_QUERY_SETTLEMENT_BILL, "QuerySettlementBill", B::QuerySettlementBill, false, N},
    {FN_CONFIRM_BILL, "ConfirmBill", B::ConfirmBill, true, D},
    {FN_QUERY_ENTRUSTS, "QueryEntrusts", B::QueryEntrusts, false, N},
    {FN_QUERY_BUSINESS_BY_MODE, "QueryBusiness", B::QueryBusinessByMode, false, N},
    {FN_QUERY_FUND, "QueryFund", B::QueryFund, false, N},
    {FN_QUERY_HOLD, "QueryHold", B::QueryHold, false, N},
    {FN_QUERY_CURRENTS, "QueryCurrents", B::QueryCurrents, false, N},
    {FN_CHECK_CONTRACT, "CheckContract", B::CheckContract, false, N},
    {FN_CHECK_ENTRUST_PRICE, "CheckEntrustPrice", B::CheckEntrustPrice, false, N},
    {FN_WITHDRAW_ENTRUST, "WithdrawEntrust", B::WithdrawEntrust, false, N},
    {FN_WITHDRAW_ALL, "WithdrawAllEntrusts", B::WithdrawAll, false, N},
    {FN_SEND_ENTRUST, "SendEntrust", B::SendEntrust, false, N},
    {FN_CHANGE_PASSWORD, "ChangeTradePassword", B::ChangeTradePassword, true, D},
    {FN_CHANGE_PASSWORD, "ChangeFundPassword", B::ChangeFundPassword, true, D},
    {FN_CHECK_FUND_PASSWORD, "CheckFundPassword", B::CheckFundPassword, true, D},
    {FN_QUERY_TRANSFER_ACCOUNTS, "QueryTransferAccounts", B::QueryTransferAccounts, false, N},
    {FN_QUERY_TRANSFER_REQUESTS, "QueryTransferRequests", B::QueryTransferAccounts, false, N},
    {FN_REQUEST_TRANSFER, "RequestTransfer", B::RequestTransfer, false, N},
    {FN_QUERY_BANK_BALANCE, "QueryBankBalance", B::QueryBankBalance, false, N},
    {FN_QUERY_IDENTITY_INFO, "QueryIdentityInfo", B::QueryIdentityInfo, true, St},
    {FN_REPORT_CLIENT_INFO, "SendClientInfo", B::ReportClientInfo, true, St},
    {FN_SET_IDENTITY_INFO, "SetIdentityInfo", B::SetIdentityInfo, true, D},
    {FN_QUERY_DICTIONARY, "QueryDictionary", B::QueryDictionary, true, St},
    {FN_QUERY_APPOINTMENTS, "QueryAppointments", B::QueryAppointments, false, N},
    {FN_QUERY_FUTURES_BANK_ACCOUNTS, "QueryFuturesBankAccounts", B::QueryFuturesBankAccounts, false, N},
    {FN_REGISTER_APPOINTMENT, "RegisterAppointment", B::RegisterAppointment, false, N},
    {FN_CANCEL_APPOINTMENT, "CancelAppointment", B::CancelAppointment, false, N},
    {FN_APPOINT_WITHDRAWAL, "AppointWithdrawal", B::AppointWithdrawal, false, N},
    {FN_QUERY_HISTORY_ENTRUSTS, "QueryHistoryEntrusts", B::QueryHistoryEntrusts, false, N},
    {FN_QUERY_HISTORY_BUSINESS, "QueryHistoryBusiness", B::QueryHistoryBusiness, false, N},
    {FN_CHECK_CONTRACT, "CheckContractSync", B::CheckContract, true, D},
};

}  // namespace

// The enumerator's value is the row index: CheckContract is 0, CheckEntrustPrice 1. An enumerator
// inserted without its row in the same place shifts all later lookups to the wrong layout, and
// nothing here detects it. Count or a larger value makes at() throw std::out_of_range.
const TRequestLayout& RequestLayout(TBuilderId id) { return kLayouts.at(static_cast<std::size_t>(id)); }

// A view of the static table, not a copy, so it stays valid for the whole run and its indexes
// match TBuilderId.
std::span<const TRequestLayout> RequestLayouts() { return kLayouts; }

// The name includes the Pack prefix, as in "PackQueryFund"; FindSender takes the sender's method
// name instead, "QueryFund".
const TRequestLayout* FindRequestLayout(std::string_view builder) {
  return fxdesk::FindRequestLayout(kLayouts, builder);
}

std::vector<const TRequestLayout*> RequestLayoutsOf(std::int32_t functionNo) {
  // The transfer requests go out with the body of the transfer accounts.
  if (functionNo == FN_QUERY_TRANSFER_REQUESTS) functionNo = FN_QUERY_TRANSFER_ACCOUNTS;
  // No row of kLayouts carries the number of the transfer requests, so without the replacement
  // above that number would find nothing. A number with several builders yields several layouts:
  // 201 gives the fund and the trade password change.
  return fxdesk::RequestLayoutsOf(kLayouts, functionNo);
}

fxdesk::TRequestCheck CheckRequestBody(std::int32_t functionNo, std::string_view body) {
  // The check receives the number as sent, while the layouts come from the mapped one. For 1012 it
  // is thus given 1012 together with the 452 layout.
  return fxdesk::CheckRequestBody(functionNo, RequestLayoutsOf(functionNo), body);
}

// Rows are neither in number nor in TBuilderId order, and a number or a builder can occur twice:
// CheckContract and CheckContractSync share both and differ in how they wait. The method name is
// the unique key.
std::span<const TSenderInfo> SenderCatalogue() { return kSenders; }

const TSenderInfo* FindSender(std::string_view method) {
  // The loop variable must stay a reference: the address returned is that of the table row, and
  // with a copy it would dangle as soon as the function returns.
  for (const auto& s : kSenders)
    if (s.Method == method) return &s;
  // The comparison is exact, including case, so "queryfund" also ends here; callers have to test
  // the result before using it.
  return nullptr;
}

}  // namespace vip
