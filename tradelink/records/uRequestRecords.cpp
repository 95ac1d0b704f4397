/*
 * Stores scrambled passwords and tokens in the request records. Each overload passes its own field
 * to storeScrambled, with a label naming that record and field; nothing is kept between calls.
 */
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {

void SetScrambledPassword(TRequestHeader& r, std::string_view s) {
  // MayBeFull lets a 32-byte text fill the field without a NUL, so readers must stop at the width.
  storeScrambled(r.password, FieldEnd::MayBeFull, s, "TRequestHeader.password");
}
void SetScrambledToken(TRequestHeader& r, std::string_view s) {
  // The token field has 65 bytes, so a 40-byte text fits here but overflows password.
  storeScrambled(r.token, FieldEnd::MayBeFull, s, "TRequestHeader.token");
}
void SetScrambledPassword(TChangePasswordRecord& r, std::string_view s) {
  storeScrambled(r.password, FieldEnd::MayBeFull, s, "TChangePasswordRecord.password");
}
void SetScrambledPassword(TPreServiceRecord& r, std::string_view s) {
  storeScrambled(r.password, FieldEnd::MayBeFull, s, "TPreServiceRecord.password");
}
void SetScrambledPassword(TIdentityInfoRecord& r, std::string_view s) {
  storeScrambled(r.password, FieldEnd::MayBeFull, s, "TIdentityInfoRecord.password");
}
void SetScrambledPassword(TBillConfirmRecord& r, std::string_view s) {
  storeScrambled(r.password, FieldEnd::MayBeFull, s, "TBillConfirmRecord.password");
}
void SetScrambledToken(TBillConfirmRecord& r, std::string_view s) {
  storeScrambled(r.token, FieldEnd::MayBeFull, s, "TBillConfirmRecord.token");
}
void SetScrambledPassword(TBankReqParam& r, std::string_view s) {
  storeScrambled(r.password, FieldEnd::MayBeFull, s, "TBankReqParam.password");
}

}  // namespace fxdesk
