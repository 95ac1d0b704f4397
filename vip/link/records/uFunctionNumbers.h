/*
 * Names the numbers that select a back-end service, a push-link function or a push issue type, all
 * as 32-bit compile-time constants. Numbers shared with fxdesk's push link are taken from its
 * constants, so the two cannot drift apart; the others are literals of this edition. The input
 * records for several of the requests are in uRequestRecords.h.
 */
#pragma once
// Twin of tradelink/records/uFunctionNumbers.h: this edition's own, older function set (6222xx orders).
// Function numbers and push issue types of the VIP edition: the older
// back-end function set (1xxx services, 6222xx for orders and their checks)
// and the push link's numbers, which it shares with fxdesk.

#include <cstdint>

#include "tradelink/links/uPushNumbers.h"

namespace vip {

inline constexpr std::int32_t FN_VERIFY_CLIENT = 200;
// Both requests under this number take a TChangePasswordRecord, which holds the current and the
// new password scrambled.
inline constexpr std::int32_t FN_CHANGE_PASSWORD = 201;
inline constexpr std::int32_t FN_QUERY_CURRENTS = 404;
inline constexpr std::int32_t FN_QUERY_TRANSFER_ACCOUNTS = 452;
inline constexpr std::int32_t FN_CONFIRM_BILL = 1008;
// Shares TBankReqParam with 1013. That record owns strings, so it has its own WipeRecord overload
// instead of being zeroed as raw bytes.
inline constexpr std::int32_t FN_REQUEST_TRANSFER = 1011;
inline constexpr std::int32_t FN_QUERY_TRANSFER_REQUESTS = 1012;
inline constexpr std::int32_t FN_QUERY_BANK_BALANCE = 1013;
inline constexpr std::int32_t FN_QUERY_SYSTEM_MESSAGES = 1016;
// 1051, 1052, 1053 and the query 1525 share one input, TPreServiceRecord, so a change to its
// layout touches all four.
inline constexpr std::int32_t FN_REGISTER_APPOINTMENT = 1051;
inline constexpr std::int32_t FN_APPOINT_WITHDRAWAL = 1052;
inline constexpr std::int32_t FN_CANCEL_APPOINTMENT = 1053;
inline constexpr std::int32_t FN_CHECK_FUND_PASSWORD = 1056;
inline constexpr std::int32_t FN_WITHDRAW_ALL = 1059;
inline constexpr std::int32_t FN_REPORT_CLIENT_INFO = 1060;
inline constexpr std::int32_t FN_QUERY_TRADE_ACCOUNTS = 1500;
inline constexpr std::int32_t FN_QUERY_HOLD = 1503;
inline constexpr std::int32_t FN_QUERY_HISTORY_ENTRUSTS = 1505;
inline constexpr std::int32_t FN_QUERY_HISTORY_BUSINESS = 1507;
inline constexpr std::int32_t FN_QUERY_FUND = 1508;
inline constexpr std::int32_t FN_QUERY_CONTRACT_MARGINS = 1510;
inline constexpr std::int32_t FN_QUERY_SETTLEMENT_BILL = 1521;
inline constexpr std::int32_t FN_QUERY_APPOINTMENTS = 1525;
inline constexpr std::int32_t FN_QUERY_FUTURES_BANK_ACCOUNTS = 1527;
inline constexpr std::int32_t FN_GET_EXCHANGE_TIME = 1528;
inline constexpr std::int32_t FN_GET_CFMMC_KEY = 1532;
inline constexpr std::int32_t FN_QUERY_GUARANTEED_FUNDS = 1534;
// Takes fxdesk's TDictQueryRecord unchanged, as 1056 takes fxdesk's TFundPasswordRecord.
inline constexpr std::int32_t FN_QUERY_DICTIONARY = 622101;
inline constexpr std::int32_t FN_CHECK_CONTRACT = 622102;
inline constexpr std::int32_t FN_CHECK_ENTRUST_PRICE = 622103;
inline constexpr std::int32_t FN_SEND_ENTRUST = 622104;
inline constexpr std::int32_t FN_WITHDRAW_ENTRUST = 622105;
inline constexpr std::int32_t FN_SET_IDENTITY_INFO = 622106;
inline constexpr std::int32_t FN_QUERY_ENTRUSTS = 622201;
inline constexpr std::int32_t FN_QUERY_BUSINESS_BY_MODE = 622202;
inline constexpr std::int32_t FN_QUERY_IDENTITY_INFO = 622203;

// The push link.
inline constexpr std::int32_t FN_PUSH_HEARTBEAT = fxdesk::FN_PUSH_HEARTBEAT;  // 620000
inline constexpr std::int32_t FN_SUBSCRIBE = 620001;
inline constexpr std::int32_t FN_CANCEL_SUBSCRIPTION = 620002;
inline constexpr std::int32_t FN_PUSH_DATA = fxdesk::FN_PUSH_DATA;  // 620003
// Its quotes have the same 308-byte layout as those pushed under issue type 16, so QuoteOf can
// read both.
inline constexpr std::int32_t FN_QUERY_QUOTE_SNAPSHOT = 620200;

inline constexpr std::int32_t ISSUE_QUOTE = fxdesk::ISSUE_QUOTE;                    // 16
// Order and fill reports are both 248 bytes long, so the length alone does not tell which of the
// two arrived.
inline constexpr std::int32_t ISSUE_ORDER_REPORT = 17;                              // order and fill reports
inline constexpr std::int32_t ISSUE_SYSTEM_MESSAGE = fxdesk::ISSUE_SYSTEM_MESSAGE;  // 19

// Cancel types of FN_CANCEL_SUBSCRIPTION.
inline constexpr std::int32_t kCancelOnClose = 1;
inline constexpr std::int32_t kCancelForNewList = 2;

}  // namespace vip
