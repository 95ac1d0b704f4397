/*
 * Zeroes the order record and passes its two scrambled fields through the shared store and load
 * helpers, which are told the fields may be full.
 */
#include "tradelink/records/uEntrustRecord.h"

#include <cstring>

namespace fxdesk {

// Filling bytes is valid because the record holds only char arrays and 32-bit integers.
void ClearEntrust(TEntrustRecord& record) { std::memset(&record, 0, sizeof record); }

void SetEntrustPassword(TEntrustRecord& record, std::string_view scrambled) {
  storeScrambled(record.password, FieldEnd::MayBeFull, scrambled, "TEntrustRecord.password");
}

void SetEntrustToken(TEntrustRecord& record, std::string_view scrambled) {
  storeScrambled(record.token, FieldEnd::MayBeFull, scrambled, "TEntrustRecord.token");
}

std::string EntrustPassword(const TEntrustRecord& record) { return loadScrambled(record.password); }
std::string EntrustToken(const TEntrustRecord& record) { return loadScrambled(record.token); }

}  // namespace fxdesk
