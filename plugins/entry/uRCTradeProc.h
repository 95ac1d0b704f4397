#pragma once
// The panel's three requests, each one format-2 dataset of one row: the
// contract check 634010, the combination check 634017 and the order 634013.

#include <cstdint>
#include <string>
#include <string_view>

#include "plugins/entry/uCommEntrustRecord.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace orderplug {

inline constexpr std::int32_t FN_CHECK_CONTRACT = fxdesk::FN_CHECK_CONTRACT;
inline constexpr std::int32_t FN_SEND_COMMON_ENTRUST = fxdesk::FN_SEND_COMMON_ENTRUST;
inline constexpr std::int32_t FN_CHECK_COMBINATION_CONTRACT = 634017;

// The session values every request carries (UTF-8; token unscrambled).
struct TRequestSession {
  std::string fundAccount;
  std::string token;
  std::string opStation;
};

// What the contract check sends of the host's order record.
struct TContractCheckRequest {
  std::string exchange;     // futu_exch_type
  std::string code;         // contract code (upper-cased on the wire)
  std::string tradingCode;  // futures_account
  std::string hedge;        // "0" or "1"
};

class TPreParePack {
 public:
  static std::string PackCheckContract(const TRequestSession& s, const TContractCheckRequest& r);
  static std::string PackCheckCombinationContract(const TRequestSession& s, std::string_view exchange,
                                                  std::string_view firstCode, std::string_view secondCode);
  static std::string PackSendCommonEntrust(const TRequestSession& s, const TCommEntrustRecord& r);
};

}  // namespace orderplug
