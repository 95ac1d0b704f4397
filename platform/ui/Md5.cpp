/*
 * Computes an MD5 digest through OpenSSL's EVP interface and spells it as lower-case hexadecimal
 * text.
 */
#include "platform/ui/Md5.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace platform::ui {

std::string md5Hex(std::string_view bytes) {
  // The unique_ptr frees the context on the throwing path too.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first: byte 0x3F gives '3', then 'f'.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace platform::ui
