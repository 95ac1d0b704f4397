/*
 * Gives the back end's operation numbers compile-time names, so that requests and the handling of
 * answers can refer to the same constants. The values are part of the protocol and must match the
 * back end; the names are local and can change freely. No two constants here have the same value.
 */
#pragma once
// Function numbers of the back-end operations the client requests. One name
// per number; several request methods may share a number (see the request
// catalogue, tradelink/uRequestCatalogue.h).

#include <cstdint>

namespace fxdesk {

inline constexpr std::int32_t FN_VERIFY_CLIENT = 200;
inline constexpr std::int32_t FN_CHANGE_PASSWORD = 201;
inline constexpr std::int32_t FN_QUERY_CURRENTS = 404;
inline constexpr std::int32_t FN_QUERY_TRANSFER_ACCOUNTS = 452;
inline constexpr std::int32_t FN_REQUEST_TRANSFER = 1011;
inline constexpr std::int32_t FN_QUERY_TRANSFER_REQUESTS = 1012;
inline constexpr std::int32_t FN_QUERY_BANK_BALANCE = 1013;
inline constexpr std::int32_t FN_QUERY_SYSTEM_MESSAGES = 1016;
inline constexpr std::int32_t FN_REGISTER_APPOINTMENT = 1051;
inline constexpr std::int32_t FN_APPOINT_WITHDRAWAL = 1052;
inline constexpr std::int32_t FN_CANCEL_APPOINTMENT = 1053;
inline constexpr std::int32_t FN_CHECK_FUND_PASSWORD = 1056;
inline constexpr std::int32_t FN_SET_IDENTITY_INFO = 1057;
inline constexpr std::int32_t FN_QUERY_HISTORY_ENTRUSTS = 1505;
inline constexpr std::int32_t FN_QUERY_BUSINESS_BY_CODE = 1506;
inline constexpr std::int32_t FN_QUERY_HISTORY_BUSINESS = 1507;
inline constexpr std::int32_t FN_QUERY_CONTRACT_MARGINS = 1510;
inline constexpr std::int32_t FN_QUERY_SETTLEMENT_BILL = 1521;
inline constexpr std::int32_t FN_QUERY_APPOINTMENTS = 1525;
inline constexpr std::int32_t FN_QUERY_FUTURES_BANK_ACCOUNTS = 1527;
inline constexpr std::int32_t FN_GET_EXCHANGE_TIME = 1528;
inline constexpr std::int32_t FN_GET_CFMMC_KEY = 1532;
inline constexpr std::int32_t FN_QUERY_COMBINATION_CODES = 1533;
inline constexpr std::int32_t FN_QUERY_IDENTITY_INFO = 1535;
inline constexpr std::int32_t FN_QUERY_DICTIONARY = 622101;
// Starts with 654, unlike the 634 of the token session numbers that follow; the two are easily
// confused when typing.
inline constexpr std::int32_t FN_GET_DB_TOKEN = 654099;
inline constexpr std::int32_t FN_OPEN_TOKEN_SESSION = 634001;
inline constexpr std::int32_t FN_CLOSE_TOKEN_SESSION = 634002;
inline constexpr std::int32_t FN_QRT_CONFIRM_BILL = 634003;
inline constexpr std::int32_t FN_TOKEN_HEARTBEAT = 634004;
inline constexpr std::int32_t FN_RENEW_TOKEN = 634005;
inline constexpr std::int32_t FN_CHECK_CONTRACT = 634010;
inline constexpr std::int32_t FN_CHECK_ENTRUST_PRICE = 634011;
inline constexpr std::int32_t FN_SEND_ENTRUST = 634012;
// The type must stay 32 bits wide: 634013 does not fit in 16 bits, whose unsigned maximum is
// 65535.
inline constexpr std::int32_t FN_SEND_COMMON_ENTRUST = 634013;  // the order-entry plug-in's order
inline constexpr std::int32_t FN_WITHDRAW_ENTRUST = 634014;
inline constexpr std::int32_t FN_WITHDRAW_BY_CONTRACT = 634020;
inline constexpr std::int32_t FN_QUERY_TRADE_ACCOUNTS = 634100;
inline constexpr std::int32_t FN_QUERY_FUND = 634101;
inline constexpr std::int32_t FN_QUERY_HOLD = 634102;
inline constexpr std::int32_t FN_QUERY_ENTRUSTS = 634103;
// Not to be mixed up with FN_QUERY_BUSINESS (634104) below, which the client only receives, or
// with FN_QUERY_BUSINESS_BY_CODE (1506).
inline constexpr std::int32_t FN_QUERY_BUSINESS_BY_MODE = 634109;
inline constexpr std::int32_t FN_QUERY_SUBSYSTEM_STATUS = 250503;
// Differs from the number above in a single digit, 255503 against 250503, so compare both when
// editing either.
inline constexpr std::int32_t FN_QUERY_USER_SUBSYSTEM = 255503;
inline constexpr std::int32_t FN_SUBSCRIBE = 620001;
inline constexpr std::int32_t FN_CANCEL_SUBSCRIPTION = 620002;
inline constexpr std::int32_t FN_QUERY_QUOTE_SNAPSHOT = 620200;
inline constexpr std::int32_t FN_QUERY_ARBITRAGE_SNAPSHOT = 620201;

// Numbers the client only receives: the back end's order and fill reports,
// and answers that have no request method of their own.
inline constexpr std::int32_t FN_CONFIRM_BILL = 1008;
// Falls between 1533 and 1535, which are both requested by the client; the grouping here follows
// the direction of use, not the numeric order.
inline constexpr std::int32_t FN_QUERY_GUARANTEED_FUNDS = 1534;
inline constexpr std::int32_t FN_QUERY_BUSINESS = 634104;
inline constexpr std::int32_t FN_ENTRUST_REPORT = 644491;
inline constexpr std::int32_t FN_BUSINESS_REPORT = 644492;

}  // namespace fxdesk
