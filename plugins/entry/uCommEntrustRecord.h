#pragma once
// The order panel's own records: the order it sends (TCommEntrustRecord) and
// the last contract and combination checks it keeps. Text fields hold UTF-8
// here (they never leave the library as raw records); the request builders
// convert them at the packet edge.

#include <cstdint>
#include <string>

namespace orderplug {

struct TCommEntrustRecord {
  std::string futures_account;     // 32: the host's trading code of the exchange
  std::string futu_exch_type;      // 3: "F1".."F4"
  std::string contract_code;       // 7
  std::string second_code;         // 7 (types 5 and 6)
  std::string arbitrage_code;      // 32 (types 5 and 6)
  std::string entrust_bs;          // 2: "1" buy, "2" sell
  std::string futures_direction;   // 2: "1", "2" or "4"
  std::string futu_entrust_price;  // 16, as typed
  std::string entrust_amount;      // 10, as typed
  std::string hedge_type;          // 2: "0" speculation, "1" hedge
  std::string spring_price;        // 16 (types 3 and 4)
  std::int32_t time_condition = 0;
  std::int32_t valid_date = 0;  // yyyymmdd, 0 without a date
  std::int32_t volume_condition = 0;
  std::string weave_type;         // 2
  std::string futu_entrust_prop;  // 2
};

// The last successful contract check (zeroed by every 634010 answer).
struct TContractCheckInfo {
  std::string contract_code;
  std::string futu_exch_type;
  double price_step100 = 0;
  double up_limit = 0;
  double down_limit = 0;
};

// The last combination check (zeroed by every 634017 answer).
struct TCombinationCheckInfo {
  std::string arbitrage_code;  // empty after a failed check
  std::string futu_exch_type;
  std::string status;  // "N", "S" or "D"
  std::string arbicode;
  std::int32_t leg_num = 0;
  double price_step = 0;
  double high_limit = 0;
  double low_limit = 0;
  std::int32_t max_amount = 0;
  std::int32_t min_amount = 0;
  double up_limit = 0;
  double down_limit = 0;
  std::string error_text;  // the back end's text of a failed check
};

}  // namespace orderplug
