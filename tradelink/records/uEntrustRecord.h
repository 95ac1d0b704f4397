#pragma once
// TEntrustRecord: the fixed-width record through which every order, order
// check and cancel travels, and the order codes it carries.
//
// Packed, fields in order without gaps. Text fields hold GBK bytes, NUL-padded,
// and may be full (no NUL); write and read them with platform::writeFixed /
// readFixed (writers trim first). The scrambled password and token go only
// through SetEntrustPassword / SetEntrustToken, which refuse a scrambled text
// that does not fit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tradelink/records/ScrambledField.h"

namespace fxdesk {

#pragma pack(push, 1)
struct TEntrustRecord {
  char fund_account[16];
  char password[32];  // scrambled; never sent
  char token[65];     // scrambled
  char op_station[40];
  char contract_code[7];
  char entrust_bs[2];
  char futures_direction[2];
  char futu_entrust_price[16];
  char entrust_amount[10];
  char hedge_type[2];
  std::int32_t entrust_no;
  std::int32_t entrust_source;
  std::int32_t entrust_kind;
  std::int32_t futu_entrust_prop;
  char futu_exch_type[3];
  char seat_no[6];
  char futures_account[13];
  char futures_rights[17];
  char futures_restricts[17];
  char branch_no[7];
  char uplimited_price[16];
  char downlimited_price[16];
  std::int32_t withdraw_direction;
  std::int32_t withdraw_bs;
};
#pragma pack(pop)

static_assert(sizeof(TEntrustRecord) == 311);
static_assert(offsetof(TEntrustRecord, fund_account) == 0);
static_assert(offsetof(TEntrustRecord, password) == 16);
static_assert(offsetof(TEntrustRecord, token) == 48);
static_assert(offsetof(TEntrustRecord, op_station) == 113);
static_assert(offsetof(TEntrustRecord, contract_code) == 153);
static_assert(offsetof(TEntrustRecord, entrust_bs) == 160);
static_assert(offsetof(TEntrustRecord, futures_direction) == 162);
static_assert(offsetof(TEntrustRecord, futu_entrust_price) == 164);
static_assert(offsetof(TEntrustRecord, entrust_amount) == 180);
static_assert(offsetof(TEntrustRecord, hedge_type) == 190);
static_assert(offsetof(TEntrustRecord, entrust_no) == 192);
static_assert(offsetof(TEntrustRecord, entrust_source) == 196);
static_assert(offsetof(TEntrustRecord, entrust_kind) == 200);
static_assert(offsetof(TEntrustRecord, futu_entrust_prop) == 204);
static_assert(offsetof(TEntrustRecord, futu_exch_type) == 208);
static_assert(offsetof(TEntrustRecord, seat_no) == 211);
static_assert(offsetof(TEntrustRecord, futures_account) == 217);
static_assert(offsetof(TEntrustRecord, futures_rights) == 230);
static_assert(offsetof(TEntrustRecord, futures_restricts) == 247);
static_assert(offsetof(TEntrustRecord, branch_no) == 264);
static_assert(offsetof(TEntrustRecord, uplimited_price) == 271);
static_assert(offsetof(TEntrustRecord, downlimited_price) == 287);
static_assert(offsetof(TEntrustRecord, withdraw_direction) == 303);
static_assert(offsetof(TEntrustRecord, withdraw_bs) == 307);

// Full-width fields: the scrambled password and token may fill them.
static_assert(scrambledLength(kMaxTradePasswordBytes) <= sizeof(TEntrustRecord::password));

// Order codes.
inline constexpr std::string_view kEntrustBuy = "1";
inline constexpr std::string_view kEntrustSell = "2";
inline constexpr std::string_view kDirectionOpen = "1";
inline constexpr std::string_view kDirectionClose = "2";
inline constexpr std::string_view kDirectionCloseToday = "4";
inline constexpr std::string_view kDirectionAuto = "7";
inline constexpr std::string_view kHedgeSpeculation = "0";
inline constexpr std::string_view kHedgeHedging = "1";
inline constexpr std::string_view kExchZhengzhou = "F1";
inline constexpr std::string_view kExchDalian = "F2";
inline constexpr std::string_view kExchShanghai = "F3";
inline constexpr std::string_view kExchFinancial = "F4";
inline constexpr std::string_view kMarketPrice = "0";  // a price of 0 is a market order

inline constexpr std::int32_t kEntrustSourceNormal = 0;
inline constexpr std::int32_t kEntrustSourcePreEntrust = 1;
inline constexpr std::int32_t kEntrustSourceOneClick = 4;
inline constexpr std::int32_t kEntrustKindNormal = 0;
inline constexpr std::int32_t kEntrustKindAuto = 4;  // open/close "7" and one-click orders

inline constexpr std::int32_t kWithdrawDirectionAll = 0;
inline constexpr std::int32_t kWithdrawDirectionOpen = 1;
inline constexpr std::int32_t kWithdrawDirectionClose = 2;
inline constexpr std::int32_t kWithdrawBsBoth = 0;
inline constexpr std::int32_t kWithdrawBsBuy = 1;
inline constexpr std::int32_t kWithdrawBsSell = 2;

// Zero-fills the whole record.
void ClearEntrust(TEntrustRecord& record);

// Scrambled fields: throw ScrambledFieldOverflow when the text does not fit.
void SetEntrustPassword(TEntrustRecord& record, std::string_view scrambled);
void SetEntrustToken(TEntrustRecord& record, std::string_view scrambled);
std::string EntrustPassword(const TEntrustRecord& record);  // scrambled
std::string EntrustToken(const TEntrustRecord& record);     // scrambled

}  // namespace fxdesk
