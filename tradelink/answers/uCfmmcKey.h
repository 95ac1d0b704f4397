#pragma once
// The margin-monitoring centre's log-in derived from the key of answer 1532,
// through the centre's library: both editions' answer handlers use it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cfmmc {
class CfmmcLibrary;
}

class TBizUnpacker;  // tradelink/packets/BizPacket.h

namespace fxdesk {

// What the centre's bill site is opened with.
struct TCfmmcLogin {
  std::string CompanyId;  // the first 9 characters of company_id, trimmed
  std::string KeyId;      // key_id shifted right by two bits, in decimal
  std::string Password;   // the library's output, trimmed and scrambled (EncryptText)
};

// keyId: the answer's key_id; companyId: its company_id; scrambledKey: its
// cfmmc_key, trimmed; fundAccount: the log-in record's account, trimmed. The
// library gets key number, the first 20 characters of the unscrambled key,
// the first 15 of the account, the first 9 of the company and a 21-byte
// output of capacity 20. nullopt when the company or the key is empty, the
// key does not unscramble, or the library cannot be loaded, lacks its entry
// or fails. Every buffer that held the key or the password is wiped.
std::optional<TCfmmcLogin> DeriveCfmmcLogin(const platform::cfmmc::CfmmcLibrary& library, std::int32_t keyId,
                                            std::string_view companyId, std::string_view scrambledKey,
                                            std::string_view fundAccount);

// The log-in from the current row of answer 1532 (key_id, company_id,
// cfmmc_key) for the log-in record's account, as DeriveCfmmcLogin.
std::optional<TCfmmcLogin> CfmmcLoginOfAnswer(const platform::cfmmc::CfmmcLibrary& library, TBizUnpacker& u,
                                              std::string_view fundAccount);

// Keeps a log-in in an operator block (either edition's TROperator); the
// password stays scrambled like every other secret in memory and is
// unscrambled by the bill site's log-in when it is used.
template <class Operator>
void StoreCfmmcLogin(const TCfmmcLogin& login, Operator& op) {
  op.CfmmcCompanyId = login.CompanyId;
  op.CfmmcKeyId = login.KeyId;
  op.CfmmcPassword = login.Password;
}

}  // namespace fxdesk
