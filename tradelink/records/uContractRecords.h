#pragma once
// What the account may trade and what it holds: TContractInfo (57 bytes) and
// TTradingCodeRecord (56 bytes) reach the plug-ins through the host context, so
// their layouts are binary interfaces: packed, little-endian, no gaps. Text
// fields are GBK, NUL-terminated when shorter, unterminated when full (write
// and read with platform::writeFixed / readFixed). THoldsinfo is one position
// row, in memory only.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fxdesk {

#pragma pack(push, 1)

struct TContractInfo {
  char futu_exch_type[3];
  char contract_code[13];
  char contract_name[13];
  std::int32_t hold_unit;
  std::int32_t limited_amount;
  std::int32_t amount_per_hand;
  double futu_price_step;
  double open_bail_ratio;
};

struct TTradingCodeRecord {
  char futu_exch_type[3];
  char seat_no[6];
  char futures_account[13];
  char futures_rights[17];
  char futures_restricts[17];
};

#pragma pack(pop)

static_assert(sizeof(TContractInfo) == 57);
static_assert(offsetof(TContractInfo, futu_exch_type) == 0);
static_assert(offsetof(TContractInfo, contract_code) == 3);
static_assert(offsetof(TContractInfo, contract_name) == 16);
static_assert(offsetof(TContractInfo, hold_unit) == 29);
static_assert(offsetof(TContractInfo, limited_amount) == 33);
static_assert(offsetof(TContractInfo, amount_per_hand) == 37);
static_assert(offsetof(TContractInfo, futu_price_step) == 41);
static_assert(offsetof(TContractInfo, open_bail_ratio) == 49);

static_assert(sizeof(TTradingCodeRecord) == 56);
static_assert(offsetof(TTradingCodeRecord, futu_exch_type) == 0);
static_assert(offsetof(TTradingCodeRecord, seat_no) == 3);
static_assert(offsetof(TTradingCodeRecord, futures_account) == 9);
static_assert(offsetof(TTradingCodeRecord, futures_rights) == 22);
static_assert(offsetof(TTradingCodeRecord, futures_restricts) == 39);

// One position row of answer 634102.
struct THoldsinfo {
  char futu_exch_type[3] = {};
  char futures_account[13] = {};
  char contract_code[13] = {};
  char contract_name[25] = {};
  char entrust_bs[3] = {};  // "1" long, "2" short
  char money_type[3] = {};
  std::int32_t begin_amount = 0;
  std::int32_t enable_amount = 0;
  std::int32_t current_amount = 0;
  double hold_profit_float = 0;
  double hold_profit = 0;
  double hold_balance = 0;
  std::int32_t today_enable_amount = 0;
  double futu_average_price = 0;
  double futu_last_price = 0;
  std::string hedge_type;  // "0" speculation, "1" hedging
  double today_busin_balance = 0;
  double his_busin_balance = 0;
  std::int32_t his_current_amount = 0;
};

}  // namespace fxdesk
