// The margin-monitoring centre's encryption library, built as its own shared
// module and loaded by the client at run time. The derived password is the
// HMAC-SHA256 of "keyNo|fundAccount|companyId" under the key, written as
// capital letters and digits (up to the caller's capacity, at most 20).

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) std::int32_t CFMMCEncrypt(
    std::int32_t keyNo, const char* key, const char* fundAccount, const char* companyId, char* output,
    std::int32_t capacity) {
  if (!key || !fundAccount || !companyId || !output || capacity <= 0) return -1;
  if (*key == '\0' || *fundAccount == '\0' || *companyId == '\0') return -2;
  std::string message = std::to_string(keyNo) + "|" + fundAccount + "|" + companyId;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  const unsigned char* ok =
      HMAC(EVP_sha256(), key, static_cast<int>(std::strlen(key)),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &digestLength);
  OPENSSL_cleanse(message.data(), message.size());
  if (!ok) return -3;
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // 32 symbols
  const std::int32_t n = capacity < 20 ? capacity : 20;
  for (std::int32_t i = 0; i < n; ++i) output[i] = alphabet[digest[i % digestLength] & 31];
  output[n] = '\0';
  OPENSSL_cleanse(digest, sizeof digest);
  return 0;
}
