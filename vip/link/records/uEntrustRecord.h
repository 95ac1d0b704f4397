#pragma once
// Twin of tradelink/records/uEntrustRecord.h: 261 bytes, no token, no cancel fields.
// The VIP edition's order record TEntrustRecord: the shorter form of fxdesk's
// record of that name, with no token. In memory only.
//
// Packed, fields in order without gaps. Text fields hold GBK bytes,
// NUL-padded (the record is zeroed before it is filled), cut to their width
// and unterminated when full; readers take at most the width (write and read
// them with platform::writeFixed / readFixed). The order codes are fxdesk's
// (tradelink/records/uEntrustRecord.h).

#include <cstddef>
#include <cstdint>

#include "vip/link/records/uSessionRecord.h"

namespace vip {

#pragma pack(push, 1)
struct TEntrustRecord {
  char fund_account[16];
  char password[kScrambledPasswordWidth];  // scrambled, as the session record holds it
  char op_station[40];
  char contract_code[7];
  char entrust_bs[2];
  char futures_direction[2];
  char futu_entrust_price[16];
  char entrust_amount[10];
  char hedge_type[2];
  std::int32_t entrust_no;
  std::int32_t entrust_source;  // 0 normal, 1 pre-order, 4 one-click; never sent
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
};
#pragma pack(pop)

static_assert(sizeof(TEntrustRecord) == 261);
static_assert(offsetof(TEntrustRecord, fund_account) == 0);
static_assert(offsetof(TEntrustRecord, password) == 16);
static_assert(offsetof(TEntrustRecord, op_station) == 71);
static_assert(offsetof(TEntrustRecord, contract_code) == 111);
static_assert(offsetof(TEntrustRecord, entrust_bs) == 118);
static_assert(offsetof(TEntrustRecord, futures_direction) == 120);
static_assert(offsetof(TEntrustRecord, futu_entrust_price) == 122);
static_assert(offsetof(TEntrustRecord, entrust_amount) == 138);
static_assert(offsetof(TEntrustRecord, hedge_type) == 148);
static_assert(offsetof(TEntrustRecord, entrust_no) == 150);
static_assert(offsetof(TEntrustRecord, entrust_source) == 154);
static_assert(offsetof(TEntrustRecord, entrust_kind) == 158);
static_assert(offsetof(TEntrustRecord, futu_entrust_prop) == 162);
static_assert(offsetof(TEntrustRecord, futu_exch_type) == 166);
static_assert(offsetof(TEntrustRecord, seat_no) == 169);
static_assert(offsetof(TEntrustRecord, futures_account) == 175);
static_assert(offsetof(TEntrustRecord, futures_rights) == 188);
static_assert(offsetof(TEntrustRecord, futures_restricts) == 205);
static_assert(offsetof(TEntrustRecord, branch_no) == 222);
static_assert(offsetof(TEntrustRecord, uplimited_price) == 229);
static_assert(offsetof(TEntrustRecord, downlimited_price) == 245);

// Zero-fills the whole record (so that no password stays behind).
void ClearEntrust(TEntrustRecord& record);

}  // namespace vip
