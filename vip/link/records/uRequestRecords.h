#pragma once
// Twin of tradelink/records/uRequestRecords.h: no token.
// Input records of the VIP edition's request senders: the query header
// TRequestHeader and the small records that each carry one request's input.
// They differ from fxdesk's records of the same names in their widths and in
// carrying no token; the fund-password check and the dictionary request take
// fxdesk's records, whose layouts are the same. In memory only. The trade
// password (old and new in TChangePasswordRecord) is held scrambled, as the
// session record holds it; fund and bank passwords are held as typed.
//
// Text fields hold GBK bytes, NUL-padded, cut to their width and
// unterminated when full: write and read them with platform::writeFixed /
// readFixed. The records live on the caller's stack for one request; the
// senders wipe their copies once the request is packed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "tradelink/records/uRequestRecords.h"
#include "vip/link/records/uSessionRecord.h"

namespace vip {

#pragma pack(push, 1)

// The query parameters of the table queries, the bill query and the system
// messages.
struct TRequestHeader {
  char fund_account[16];
  char password[kScrambledPasswordWidth];  // scrambled
  char op_station[40];
  char position_str[128];   // where the back end resumes a paged answer
  std::int32_t month_bill;  // bill type: 0 daily, 1 monthly
  std::int32_t begin_date;  // yyyymmdd; the bill date of the bill query
  std::int32_t total_type;  // month-bill query type
  std::int32_t vc_frame;    // page number of the bill query
  std::int32_t action_in;   // 1: positions per hedge type
  std::int32_t query_mode;  // fills: 0 details, 1 per order, 2 per price, 3 per contract
  char en_entrust_status[32];
  char contract_code[7];
  std::int32_t end_date;  // yyyymmdd
  char futures_account[13];
  // The system-message query's values.
  std::int32_t combine_no;
  std::int32_t check_type;
  std::int32_t valid_date;
};
static_assert(sizeof(TRequestHeader) == 331);
static_assert(offsetof(TRequestHeader, position_str) == 111);
static_assert(offsetof(TRequestHeader, month_bill) == 239);
static_assert(offsetof(TRequestHeader, query_mode) == 259);
static_assert(offsetof(TRequestHeader, en_entrust_status) == 263);
static_assert(offsetof(TRequestHeader, contract_code) == 295);
static_assert(offsetof(TRequestHeader, end_date) == 302);
static_assert(offsetof(TRequestHeader, futures_account) == 306);
static_assert(offsetof(TRequestHeader, combine_no) == 319);

// Input of both 201 requests.
struct TChangePasswordRecord {
  char fund_account[16];
  char password[kScrambledPasswordWidth];      // the current password, scrambled
  char new_password[kScrambledPasswordWidth];  // scrambled
  char op_station[40];
};
static_assert(sizeof(TChangePasswordRecord) == 166);

// Input of the bill confirmation 1008.
struct TBillConfirmRecord {
  char fund_account[16];
  char password[kScrambledPasswordWidth];  // scrambled
  char op_station[40];
};
static_assert(sizeof(TBillConfirmRecord) == 111);

// Input of the booked-withdrawal requests 1051, 1052, 1053 and 1525.
struct TPreServiceRecord {
  char fund_account[16];
  char password[kScrambledPasswordWidth];  // scrambled
  char fund_password[16];
  char op_station[40];
  char branch_no[7];
  char begin_date[9];
  char end_date[9];
  std::int32_t serial_no;
  char draw_type[2];
  char treat_status[1];
  char bank_no[11];
  char occur_balance[16];
  char occur_date[9];  // booking or occurrence date
  char valid_date[9];
  char remark[255];
};
static_assert(sizeof(TPreServiceRecord) == 459);
static_assert(offsetof(TPreServiceRecord, serial_no) == 152);
static_assert(offsetof(TPreServiceRecord, remark) == 204);

// Input of 622106.
struct TIdentityInfoRecord {
  char fund_account[16];
  char password[kScrambledPasswordWidth];  // scrambled
  char op_station[40];
  char remark[51];
};
static_assert(sizeof(TIdentityInfoRecord) == 162);

#pragma pack(pop)

// Input of 1056 and of 622101: fxdesk's layouts.
using TFundPasswordRecord = fxdesk::TFundPasswordRecord;
using TDictQueryRecord = fxdesk::TDictQueryRecord;

// Input of 1011 and 1013. Holds long texts, so it is an ordinary object.
struct TBankReqParam {
  char fund_account[16] = {};
  char password[kScrambledPasswordWidth] = {};  // scrambled
  char op_station[40] = {};
  std::string bank_no;
  std::string transfer_direction;  // "1" bank to futures, "2" futures to bank
  std::string fund_password;
  std::string bank_password;
  std::string occur_balance;
};

// Overwrites memory that held a password with zeros; the compiler keeps the
// write.
void SecureZero(void* data, std::size_t length) noexcept;

// A fixed-width record that held a password, zeroed.
template <typename Record>
void WipeRecord(Record& record) noexcept {
  static_assert(std::is_trivially_copyable_v<Record>);
  SecureZero(&record, sizeof record);
}
void WipeRecord(TBankReqParam& param) noexcept;

}  // namespace vip
