#pragma once
// Input records of the request methods: the query header TRequestHeader and
// the small records that each carry one request's input. They live in memory
// only (built on the caller's stack, passed by value).
//
// Text fields hold GBK bytes, NUL-padded, and may be full (no NUL): write and
// read them with platform::writeFixed / readFixed. Scrambled passwords and
// tokens go only through SetScrambledPassword / SetScrambledToken, which
// refuse a scrambled text that does not fit instead of cutting it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tradelink/records/ScrambledField.h"

namespace fxdesk {

#pragma pack(push, 1)

// Common header of the queries (404, 1016, 1505, 1506, 1507, 1510, 1521, 1533,
// 634101, 634102, 634103, 634109).
struct TRequestHeader {
  char fund_account[16];
  char password[32];  // scrambled
  char token[65];     // scrambled
  char op_station[40];
  char position_str[128];
  std::int32_t month_bill;
  std::int32_t begin_date;
  std::int32_t total_type;
  std::int32_t vc_frame;
  std::int32_t combine_no;
  std::int32_t check_type;
  std::int32_t valid_date;
  std::int32_t action_in;
  char futu_exch_type[3];
  std::int32_t query_mode;
  char en_entrust_status[32];
  char contract_code[7];
  std::int32_t end_date;
  std::int32_t request_num;
};
static_assert(sizeof(TRequestHeader) == 367);

// Input of both 201 requests.
struct TChangePasswordRecord {
  char fund_account[16];
  char password[32];  // old password, scrambled
  char new_password[32];
  char op_station[40];
};
static_assert(sizeof(TChangePasswordRecord) == 120);

// Input of the booked-withdrawal requests 1051, 1052, 1053 and 1525.
struct TPreServiceRecord {
  char fund_account[16];
  char password[32];  // scrambled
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
  char occur_date[9];
  char valid_date[9];
  char remark[255];
};
static_assert(sizeof(TPreServiceRecord) == 436);

// Input of 622101 (the data dictionary).
struct TDictQueryRecord {
  char fund_account[16];
  std::int32_t init_date;
  char op_station[40];
  char branch_no[7];
};
static_assert(sizeof(TDictQueryRecord) == 67);

// Input of 1056.
struct TFundPasswordRecord {
  char fund_account[16];
  char fund_password[16];
  char op_station[40];
};
static_assert(sizeof(TFundPasswordRecord) == 72);

// Input of 1057.
struct TIdentityInfoRecord {
  char fund_account[16];
  char password[32];  // scrambled
  char op_station[40];
  char remark[51];
};
static_assert(sizeof(TIdentityInfoRecord) == 139);

// Input of 634003.
struct TBillConfirmRecord {
  char fund_account[16];
  char password[32];  // scrambled
  char op_station[40];
  char token[65];  // scrambled
};
static_assert(sizeof(TBillConfirmRecord) == 153);

#pragma pack(pop)

// Input of 1011 and 1013. Holds long texts, so it is an ordinary object.
struct TBankReqParam {
  char fund_account[16] = {};
  char password[32] = {};  // scrambled
  char op_station[40] = {};
  std::string bank_no;
  std::string transfer_direction;  // "1" bank to futures, "2" futures to bank, "4" bank balance
  std::string fund_password;
  std::string bank_password;
  std::string occur_balance;
  std::int32_t function_id = 0;  // 1011 or 1013
  std::string branch_no;
};

// Default trading date of the dictionary request when the operator block's
// date is not a number.
inline constexpr std::int32_t kDefaultDictInitDate = 20090818;

// Order statuses asked for by the order queries.
inline constexpr std::string_view kAllEntrustStatus = "0123456789CDGWYZ";
inline constexpr std::string_view kCancellableEntrustStatus = "0127D";

// Stores a scrambled password or token whole; throws ScrambledFieldOverflow
// when it does not fit the record's field.
void SetScrambledPassword(TRequestHeader& r, std::string_view scrambled);
void SetScrambledToken(TRequestHeader& r, std::string_view scrambled);
void SetScrambledPassword(TChangePasswordRecord& r, std::string_view scrambled);
void SetScrambledPassword(TPreServiceRecord& r, std::string_view scrambled);
void SetScrambledPassword(TIdentityInfoRecord& r, std::string_view scrambled);
void SetScrambledPassword(TBillConfirmRecord& r, std::string_view scrambled);
void SetScrambledToken(TBillConfirmRecord& r, std::string_view scrambled);
void SetScrambledPassword(TBankReqParam& r, std::string_view scrambled);

}  // namespace fxdesk
