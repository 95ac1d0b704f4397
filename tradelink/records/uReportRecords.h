/*
 * Fixes the byte layout of an order report and a fill report so that a block of raw bytes can be
 * viewed or copied as a record without parsing. The structs hold no logic: packing removes
 * compiler padding, explicit reserved fields put the numbers on their offsets, and the assertions
 * after them stop the build when any offset moves. A layout change therefore means changing the
 * struct and its assertions together, and whoever produces the bytes must change too. The
 * constants at the end serve code that fills records from messages.
 */
#pragma once
// Order and fill report records: 232-byte TEntrustReportRecord and 248-byte
// TBusinessReportRecord. Binary interfaces: the VIP edition receives records of
// exactly these layouts raw from its push link. Packed, little-endian; text
// fields GBK, NUL-terminated when shorter, unterminated when full (write and
// read with platform::writeFixed / readFixed); reserved bytes carry nothing.

#include <cstddef>
#include <cstdint>

namespace fxdesk {

#pragma pack(push, 1)

// Every int32 here starts on a multiple of 4 and every double on a multiple of 8, but only thanks
// to the text widths and reserved bytes. Packing also lowers the alignment of the struct itself to
// 1, so a record may begin at any address.
struct TEntrustReportRecord {
  std::int32_t entrust_no;
  char futures_account[21];
  char exchange_name[11];  // ExchangeName of futu_exch_type
  char contract_code[13];
  // Nine bytes hold four two-byte GBK characters plus a NUL, or nine bytes with no NUL at all, so
  // a reader must stop at the width.
  char bs_name[9];         // BuySellShortText of entrust_bs
  char direction_name[9];  // OpenCloseShortText of futures_direction
  char hedge_name[9];      // HedgeText of hedge_type
  // A number here, whereas the request records hold fund_account as text: leading zeros are lost,
  // and a value above 2147483647 does not fit.
  std::int32_t fund_account;
  char futu_report_no[21];
  char firm_no[9];
  char operator_no[10];
  std::int32_t client_group;
  std::int32_t entrust_amount;
  std::int32_t business_total_amount;
  std::int32_t cacel_amount;
  double entrust_price;
  char entrust_status;
  // Status at 144 plus these three bytes brings branch_no to 148; reserved2 does the same for
  // amount_per_hand at 160.
  char reserved1[3];
  std::int32_t branch_no;
  std::int32_t batch_no;
  char futu_entrust_type;
  char reserved2[3];
  std::int32_t amount_per_hand;
  char forceclose_reason;
  // Alignment alone would need three bytes (165 to 168); the layout has seven, so curr_time sits
  // at 172. Shortening this would shift everything after it.
  char reserved3[7];
  std::int32_t curr_time;
  // From here the single characters are packed tightly between texts: 176 + 21 = 197 for
  // weave_type, 198 + 21 = 219 for time_condition, and reserved4 fills 222 and 223 so that
  // frozen_fare starts at 224.
  char confirm_no[21];
  char weave_type;
  char arbitrage_code[21];
  char time_condition;
  char volume_condition;
  char futu_entrust_prop;
  char reserved4[2];
  double frozen_fare;
};

// Not an extension of the order record, so neither may be cast to the other. The first three
// fields agree, then the fill number, price and amount push the rest back. The run from
// fund_account to reserved3 has the same fields and widths in both, but lies 40 bytes later here
// (116 instead of 76).
struct TBusinessReportRecord {
  std::int32_t entrust_no;
  char futures_account[21];
  char exchange_name[11];
  char futu_business_no[21];
  char contract_code[13];
  char bs_name[9];
  char direction_name[9];
  double business_price;
  // A double, unlike the int32 order amounts further down, so comparing or summing them needs a
  // conversion.
  double business_amount;
  // Twelve bytes against nine in the order record: 104 + 12 = 116 keeps fund_account on a multiple
  // of 4 without a reserved field.
  char hedge_name[12];
  std::int32_t fund_account;
  char futu_report_no[21];
  char firm_no[9];
  char operator_no[10];
  std::int32_t client_group;
  std::int32_t entrust_amount;
  std::int32_t business_total_amount;
  std::int32_t cacel_amount;
  double entrust_price;
  char entrust_status;
  char reserved1[3];
  std::int32_t branch_no;
  std::int32_t batch_no;
  char futu_entrust_type;
  char reserved2[3];
  std::int32_t amount_per_hand;
  char forceclose_reason;
  char reserved3[7];
  std::int32_t business_time;
  // Three bytes wider than in the order record, which takes the place of padding: 216 + 24 = 240
  // for frozen_fare. Copy between the two by each field's own width.
  char confirm_no[24];
  double frozen_fare;
};

#pragma pack(pop)

// The language does not fix the size of double, while the int32 fields are exact by type.
static_assert(sizeof(double) == 8);

static_assert(sizeof(TEntrustReportRecord) == 232);
// The size check alone would miss two swapped fields of equal width, such as bs_name and
// direction_name; the offset of each named field catches that.
static_assert(offsetof(TEntrustReportRecord, entrust_no) == 0);
static_assert(offsetof(TEntrustReportRecord, futures_account) == 4);
static_assert(offsetof(TEntrustReportRecord, exchange_name) == 25);
static_assert(offsetof(TEntrustReportRecord, contract_code) == 36);
static_assert(offsetof(TEntrustReportRecord, bs_name) == 49);
static_assert(offsetof(TEntrustReportRecord, direction_name) == 58);
static_assert(offsetof(TEntrustReportRecord, hedge_name) == 67);
static_assert(offsetof(TEntrustReportRecord, fund_account) == 76);
static_assert(offsetof(TEntrustReportRecord, futu_report_no) == 80);
static_assert(offsetof(TEntrustReportRecord, firm_no) == 101);
static_assert(offsetof(TEntrustReportRecord, operator_no) == 110);
static_assert(offsetof(TEntrustReportRecord, client_group) == 120);
static_assert(offsetof(TEntrustReportRecord, entrust_amount) == 124);
static_assert(offsetof(TEntrustReportRecord, business_total_amount) == 128);
static_assert(offsetof(TEntrustReportRecord, cacel_amount) == 132);
static_assert(offsetof(TEntrustReportRecord, entrust_price) == 136);
static_assert(offsetof(TEntrustReportRecord, entrust_status) == 144);
static_assert(offsetof(TEntrustReportRecord, reserved1) == 145);
static_assert(offsetof(TEntrustReportRecord, branch_no) == 148);
static_assert(offsetof(TEntrustReportRecord, batch_no) == 152);
static_assert(offsetof(TEntrustReportRecord, futu_entrust_type) == 156);
static_assert(offsetof(TEntrustReportRecord, reserved2) == 157);
static_assert(offsetof(TEntrustReportRecord, amount_per_hand) == 160);
static_assert(offsetof(TEntrustReportRecord, forceclose_reason) == 164);
static_assert(offsetof(TEntrustReportRecord, reserved3) == 165);
static_assert(offsetof(TEntrustReportRecord, curr_time) == 172);
static_assert(offsetof(TEntrustReportRecord, confirm_no) == 176);
static_assert(offsetof(TEntrustReportRecord, weave_type) == 197);
static_assert(offsetof(TEntrustReportRecord, arbitrage_code) == 198);
static_assert(offsetof(TEntrustReportRecord, time_condition) == 219);
static_assert(offsetof(TEntrustReportRecord, volume_condition) == 220);
static_assert(offsetof(TEntrustReportRecord, futu_entrust_prop) == 221);
static_assert(offsetof(TEntrustReportRecord, reserved4) == 222);
static_assert(offsetof(TEntrustReportRecord, frozen_fare) == 224);

// The last field closes the sum: 240 + 8 = 248, so no tail padding exists.
static_assert(sizeof(TBusinessReportRecord) == 248);
static_assert(offsetof(TBusinessReportRecord, entrust_no) == 0);
static_assert(offsetof(TBusinessReportRecord, futures_account) == 4);
static_assert(offsetof(TBusinessReportRecord, exchange_name) == 25);
static_assert(offsetof(TBusinessReportRecord, futu_business_no) == 36);
static_assert(offsetof(TBusinessReportRecord, contract_code) == 57);
static_assert(offsetof(TBusinessReportRecord, bs_name) == 70);
static_assert(offsetof(TBusinessReportRecord, direction_name) == 79);
static_assert(offsetof(TBusinessReportRecord, business_price) == 88);
static_assert(offsetof(TBusinessReportRecord, business_amount) == 96);
static_assert(offsetof(TBusinessReportRecord, hedge_name) == 104);
static_assert(offsetof(TBusinessReportRecord, fund_account) == 116);
static_assert(offsetof(TBusinessReportRecord, futu_report_no) == 120);
static_assert(offsetof(TBusinessReportRecord, firm_no) == 141);
static_assert(offsetof(TBusinessReportRecord, operator_no) == 150);
static_assert(offsetof(TBusinessReportRecord, client_group) == 160);
static_assert(offsetof(TBusinessReportRecord, entrust_amount) == 164);
static_assert(offsetof(TBusinessReportRecord, business_total_amount) == 168);
static_assert(offsetof(TBusinessReportRecord, cacel_amount) == 172);
static_assert(offsetof(TBusinessReportRecord, entrust_price) == 176);
static_assert(offsetof(TBusinessReportRecord, entrust_status) == 184);
static_assert(offsetof(TBusinessReportRecord, reserved1) == 185);
static_assert(offsetof(TBusinessReportRecord, branch_no) == 188);
static_assert(offsetof(TBusinessReportRecord, batch_no) == 192);
static_assert(offsetof(TBusinessReportRecord, futu_entrust_type) == 196);
static_assert(offsetof(TBusinessReportRecord, reserved2) == 197);
static_assert(offsetof(TBusinessReportRecord, amount_per_hand) == 200);
static_assert(offsetof(TBusinessReportRecord, forceclose_reason) == 204);
static_assert(offsetof(TBusinessReportRecord, reserved3) == 205);
static_assert(offsetof(TBusinessReportRecord, business_time) == 212);
static_assert(offsetof(TBusinessReportRecord, confirm_no) == 216);
static_assert(offsetof(TBusinessReportRecord, frozen_fare) == 240);

// Defaults of the optional one-character fields when the message lacks them
// or holds an empty text.
inline constexpr char kDefaultForceCloseReason = '0';
// These defaults are digit characters, not zero bytes: a zeroed record holds NUL in such a field,
// so the default has to be written explicitly. This one and the three below belong to fields that
// only the order record has.
inline constexpr char kDefaultWeaveType = '0';
inline constexpr char kDefaultTimeCondition = '3';
inline constexpr char kDefaultVolumeCondition = '0';
inline constexpr char kDefaultEntrustProp = '0';

}  // namespace fxdesk
