/*
 * Derives a log-in from an answer's key fields by unscrambling the key, passing fixed-width copies
 * to the library and scrambling the password it returns. CfmmcLoginOfAnswer reads the fields from
 * the current row and hands them to DeriveCfmmcLogin. Plain secrets live only briefly, and
 * failures handled here end in nullopt.
 */
#include "tradelink/answers/uCfmmcKey.h"

#include <exception>

#include "platform/cfmmc/CfmmcEncrypt.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {

namespace {

// Buffers that held a secret are wiped whatever way the call leaves.
template <std::size_t N>
struct SecretBuffer {
  char data[N] = {};
  ~SecretBuffer() { platform::cfmmc::secureZero(data, N); }
};

void Wipe(std::string& s) {
  // Zeroed before clear, which only resets the length and may leave the characters in memory.
  platform::cfmmc::secureZero(s.data(), s.size());
  s.clear();
}

}  // namespace

std::optional<TCfmmcLogin> DeriveCfmmcLogin(const platform::cfmmc::CfmmcLibrary& library, std::int32_t keyId,
                                            std::string_view companyId, std::string_view scrambledKey,
                                            std::string_view fundAccount) {
  if (companyId.empty() || scrambledKey.empty()) return std::nullopt;

  // Each input buffer is one byte larger than the width passed to writeFixed, such as 16 bytes for
  // 15 of the account.
  SecretBuffer<21> key;
  SecretBuffer<16> account;
  SecretBuffer<10> company;
  SecretBuffer<21> output;

  // Drops the two lowest bits: a key_id of 13 gives key number 3.
  const std::int32_t keyNo = keyId >> 2;
  platform::writeFixed(company.data, 9, companyId);
  // A key that does not unscramble is no key: nothing is derived from it.
  auto plainKey = TryDecryptText(scrambledKey);
  if (!plainKey) return std::nullopt;
  platform::writeFixed(key.data, 20, *plainKey);
  Wipe(*plainKey);
  platform::writeFixed(account.data, 15, fundAccount);

  std::optional<std::int32_t> result;
  try {
    result = library.Encrypt(keyNo, key.data, account.data, company.data, output.data, 20);
  } catch (...) {
    result.reset();
  }
  if (!result || *result != 0) return std::nullopt;

  std::string password = platform::trimBlanks(platform::readFixed(output.data, 21));
  TCfmmcLogin login;
  try {
    login.Password = EncryptText(password);
  } catch (const std::exception&) {
    // The plain password is wiped on this path too, before leaving.
    Wipe(password);
    return std::nullopt;
  }
  Wipe(password);
  login.CompanyId = platform::trimBlanks(platform::readFixed(company.data, 10));
  login.KeyId = std::to_string(keyNo);
  return login;
}

std::optional<TCfmmcLogin> CfmmcLoginOfAnswer(const platform::cfmmc::CfmmcLibrary& library, TBizUnpacker& u,
                                              std::string_view fundAccount) {
  return DeriveCfmmcLogin(library, u.FieldByName("key_id")->AsInteger(),
                          u.FieldByName("company_id")->AsText(), answers::Trimmed(u, "cfmmc_key"),
                          platform::trimBlanks(fundAccount));
}

}  // namespace fxdesk
