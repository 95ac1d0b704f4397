/*
 * Fills, reads and wipes the fixed-width text fields of a log-in session, and turns a typed
 * password into the scrambled text its field holds. A typed password passes through
 * ScramblePassword first and its result goes to SetSessionPassword; SessionPassword hands it back
 * still scrambled. The fund account stays text in the record and becomes a number in
 * FundAccountNumber.
 */
#include "vip/link/records/uSessionRecord.h"

#include <string.h>

#include "platform/core/Secret.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace vip {

void ClearSession(TSessionRecord& session) { explicit_bzero(&session, sizeof session); }

void WipeSessionPassword(TSessionRecord& session) {
  explicit_bzero(session.Password, sizeof session.Password);
}

void SetSessionServerAddress(TSessionRecord& session, std::string_view address) {
  platform::writeFixed(session.ServerAddress, address);
}
void SetSessionFundAccount(TSessionRecord& session, std::string_view account) {
  platform::writeFixed(session.FundAccount, account);
}
void SetSessionPassword(TSessionRecord& session, std::string_view scrambled) {
  // Unlike the other fields, an overlong value throws here instead of being cut: a shortened
  // scrambled text could not be read back.
  fxdesk::storeScrambled(session.Password, fxdesk::FieldEnd::Terminated, scrambled,
                         "TSessionRecord.Password");
}
void SetSessionOpStation(TSessionRecord& session, std::string_view station) {
  platform::writeFixed(session.OpStation, station);
}

std::string SessionServerAddress(const TSessionRecord& s) { return platform::readFixed(s.ServerAddress); }
std::string SessionFundAccount(const TSessionRecord& s) { return platform::readFixed(s.FundAccount); }
std::string SessionOpStation(const TSessionRecord& s) { return platform::readFixed(s.OpStation); }
std::string SessionPassword(const TSessionRecord& s) { return fxdesk::loadScrambled(s.Password); }

std::string ScramblePassword(std::string_view plain) {
  // The text a field of kTradePasswordBytes holds, without spaces at either
  // end: what requests have always carried, and only characters that
  // scramble.
  char field[kTradePasswordBytes];
  platform::writeFixed(field, plain);
  std::string read = platform::readFixed(field);
  // The array, read and held each carry the plain password, so each is wiped once the next copy
  // exists.
  explicit_bzero(field, sizeof field);
  std::string held(platform::trimAny(read, " "));
  platform::wipeString(read);
  std::string scrambled;
  // The plain copy has to be zeroed on the throwing path too.
  try {
    scrambled = ::EncryptText(held);
  } catch (...) {
    platform::wipeString(held);
    throw;
  }
  platform::wipeString(held);
  return scrambled;
}

std::optional<std::int32_t> FundAccountNumber(std::string_view fundAccount) {
  // For example "80012" gives 80012, while "3000000000" exceeds 32 bits and gives nullopt.
  return platform::parseInt32(platform::trimView(fundAccount));
}

}  // namespace vip
