#pragma once
// Test inputs and checks of the trade password as the VIP edition holds it
// in its records: scrambled.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tradelink/records/ScrambledField.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/link/records/uSessionRecord.h"

namespace viptest {

// A password into a record's field, scrambled as the product stores it.
template <std::size_t N>
void PutPassword(char (&field)[N], std::string_view plain) {
  fxdesk::storeScrambled(field, fxdesk::FieldEnd::Terminated, vip::ScramblePassword(plain), "test password");
}

inline void PutSessionPassword(vip::TSessionRecord& session, std::string_view plain) {
  vip::SetSessionPassword(session, vip::ScramblePassword(plain));
}

// The password a record's field holds, unscrambled; "<unreadable>" when the
// field holds no scrambled text.
template <std::size_t N>
std::string HeldPassword(const char (&field)[N]) {
  return TryDecryptText(fxdesk::loadScrambled(field)).value_or("<unreadable>");
}

}  // namespace viptest
