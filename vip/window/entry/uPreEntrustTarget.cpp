/*
 * Stores the entry's order in the pre-order file and later sends a stored one by its id. Sending
 * reads the record back, finds the trading code in the account's present list, copies that
 * account's exchange fields into the record and passes it to the confirm and send step.
 */
#include "vip/window/entry/uPreEntrustTarget.h"

#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace vip {

// The memcpy calls below take their length from the destination field, so a longer destination
// would read past the end of the source field.
static_assert(sizeof TEntrustRecord::futures_account == sizeof TTradingCodeRecord::futures_account);
static_assert(sizeof TEntrustRecord::futures_rights == sizeof TTradingCodeRecord::futures_rights);
static_assert(sizeof TEntrustRecord::seat_no == sizeof TTradingCodeRecord::seat_no);

namespace {

template <std::size_t N>
std::string text(const char (&field)[N]) {
  return platform::trimBlanks(platform::readFixed(field));
}

}  // namespace

bool IPreEntrustTarget::StorePreEntrust(const std::filesystem::path& file, const std::string& time) {
  // ValidateEntrust runs as an argument, before anything is stored; a failed check arrives as
  // nullopt.
  return fxdesk::AddValidatedPreEntrust<TBusinessToolKit>(*this, file, time, ValidateEntrust());
}

bool IPreEntrustTarget::SendPreEntrust(const std::filesystem::path& file, const std::string& id,
                                       const std::string& futuAccount) {
  TEntrustRecord record;
  ClearEntrust(record);
  if (!TBusinessToolKit::ReadPreEntrust(file, id, record)) return false;
  const std::string code = text(record.contract_code);
  const std::string tradingCode = platform::trimBlanks(futuAccount);
  // The exchange comes from the contract's code and the match needs both exchange and trading
  // code, the latter trimmed of blanks first.
  const TTradingCodeRecord* account = FindTradingCode(TradingCodes(), GetContractExchType(code), tradingCode);
  if (!account) {
    ShowStatus("预埋单" + id + "：找不到交易编码" + tradingCode + "，未发送", true);
    return false;
  }
  // Whole fixed-length fields are copied, overwriting whatever the file gave for them, so the
  // request carries the account's current data.
  std::memcpy(record.futu_exch_type, account->futu_exch_type, sizeof record.futu_exch_type);
  std::memcpy(record.seat_no, account->seat_no, sizeof record.seat_no);
  std::memcpy(record.futures_account, account->futures_account, sizeof record.futures_account);
  std::memcpy(record.futures_rights, account->futures_rights, sizeof record.futures_rights);
  std::memcpy(record.futures_restricts, account->futures_restricts, sizeof record.futures_restricts);
  platform::writeFixed(record.branch_no, BranchNo());
  return ConfirmAndSendEntrust(record);
}

}  // namespace vip
