/*
 * Wipes request and order records that held passwords, with every overwrite going through
 * SecureZero.
 */
#include "vip/link/records/uRequestRecords.h"

#include <string.h>

#include "vip/link/records/uEntrustRecord.h"

namespace vip {

void SecureZero(void* data, std::size_t length) noexcept {
  if (data && length > 0) explicit_bzero(data, length);
}

void WipeRecord(TBankReqParam& param) noexcept {
  SecureZero(param.fund_account, sizeof param.fund_account);
  SecureZero(param.password, sizeof param.password);
  SecureZero(param.op_station, sizeof param.op_station);
  for (std::string* text : {&param.bank_no, &param.transfer_direction, &param.fund_password,
                            &param.bank_password, &param.occur_balance}) {
    // Zeroed before clear(), which only resets the length and may leave the old characters in the
    // buffer; afterwards size() would be 0 and nothing would be overwritten.
    SecureZero(text->data(), text->size());
    text->clear();
  }
}

void ClearEntrust(TEntrustRecord& record) { SecureZero(&record, sizeof record); }

}  // namespace vip
