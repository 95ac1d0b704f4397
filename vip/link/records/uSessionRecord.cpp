#include "vip/link/records/uSessionRecord.h"

#include <string.h>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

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
void SetSessionPassword(TSessionRecord& session, std::string_view password) {
  WipeSessionPassword(session);
  platform::writeFixed(session.Password, password);
}
void SetSessionOpStation(TSessionRecord& session, std::string_view station) {
  platform::writeFixed(session.OpStation, station);
}

std::string SessionServerAddress(const TSessionRecord& s) { return platform::readFixed(s.ServerAddress); }
std::string SessionFundAccount(const TSessionRecord& s) { return platform::readFixed(s.FundAccount); }
std::string SessionOpStation(const TSessionRecord& s) { return platform::readFixed(s.OpStation); }

std::optional<std::int32_t> FundAccountNumber(std::string_view fundAccount) {
  return platform::parseInt32(platform::trimView(fundAccount));
}

}  // namespace vip
