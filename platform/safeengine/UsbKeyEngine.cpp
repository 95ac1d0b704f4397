/*
 * Opens a PKCS#12 file with a PIN, keeps the certificate found in it as DER, and examines DER
 * certificates with OpenSSL. LoadEngineConfig supplies the paths; OpenSession fills certificate_,
 * which SelfCertificate copies out and whose being non-empty marks an open session. ValidDays and
 * Detail are static and work on the bytes they are given, while VerifyCertificate needs only the
 * configured CA and revocation files, not an open session. OpenSSL failures are turned into the
 * engine's own result codes.
 */
#include "platform/safeengine/UsbKeyEngine.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

namespace platform::safeengine {

namespace {

// One deleter for all the OpenSSL types used here: overload resolution picks the matching free
// function. The stack overload frees the certificates in the stack as well as the stack itself.
struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(PKCS12* p) const { PKCS12_free(p); }
  void operator()(X509_STORE* p) const { X509_STORE_free(p); }
  void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
  void operator()(X509_CRL* p) const { X509_CRL_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// An empty value must stay an empty path, because callers test empty() for "not configured"; base
// / "" would give the folder itself and look configured.
std::filesystem::path resolved(const std::filesystem::path& base, const std::string& value) {
  if (value.empty()) return {};
  std::filesystem::path p(value);
  return p.is_absolute() ? p : base / p;
}

// d2i_X509 moves the pointer it is given past the bytes it has read, so it gets a local copy. The
// result is null when the bytes do not parse.
Owned<X509> parseDer(const unsigned char* der, std::uint16_t length) {
  const unsigned char* p = der;
  return Owned<X509>(d2i_X509(nullptr, &p, length));
}

Owned<BIO> openFile(const std::filesystem::path& path) {
  return Owned<BIO>(BIO_new_file(path.c_str(), "rb"));
}

}  // namespace

EngineConfig LoadEngineConfig(const std::filesystem::path& iniFile) {
  EngineConfig config;
  std::error_code ec;
  // Without a settings file all paths stay empty; OpenSession then returns kConfigReadError and
  // VerifyCertificate kChainError.
  if (!std::filesystem::is_regular_file(iniFile, ec)) return config;
  IniFile ini(iniFile);
  const auto base = iniFile.parent_path();
  // With the settings in /opt/app, KeyFile=keys/user.p12 becomes /opt/app/keys/user.p12, while an
  // absolute path is kept as written.
  config.keyFile = resolved(base, trimBlanks(ini.readString("UsbKey", "KeyFile")));
  config.caFile = resolved(base, trimBlanks(ini.readString("UsbKey", "CAFile")));
  config.crlFile = resolved(base, trimBlanks(ini.readString("UsbKey", "CRLFile")));
  return config;
}

UsbKeyEngine::UsbKeyEngine(EngineConfig config) : config_(std::move(config)) {}

UsbKeyEngine::~UsbKeyEngine() { CloseSession(); }

std::uint32_t UsbKeyEngine::OpenSession(std::string_view pin) {
  // The old session goes first, so a failed open never leaves the previous certificate readable.
  CloseSession();
  if (config_.keyFile.empty()) return kConfigReadError;
  // Counted in bytes and checked before the file is touched: 8 pass, 9 return kPinLengthError.
  if (pin.size() > kMaxPinLength) return kPinLengthError;
  std::error_code ec;
  if (!std::filesystem::exists(config_.keyFile, ec)) return kInitError;
  auto bio = openFile(config_.keyFile);
  if (!bio) return kDeviceError;
  Owned<PKCS12> p12(d2i_PKCS12_bio(bio.get(), nullptr));
  if (!p12) return kDeviceError;
  const std::string pinText(pin);
  // The MAC proves the PIN before anything is decrypted with it.
  if (!PKCS12_verify_mac(p12.get(), pinText.c_str(), static_cast<int>(pinText.size()))) {
    // OpenSSL's error queue belongs to the thread and outlives this call; entries left in it could
    // be taken for the failure of a later, unrelated OpenSSL call.
    ERR_clear_error();
    return kWrongPin;
  }
  EVP_PKEY* rawKey = nullptr;
  X509* rawCert = nullptr;
  STACK_OF(X509)* rawCa = nullptr;
  const int parsed = PKCS12_parse(p12.get(), pinText.c_str(), &rawKey, &rawCert, &rawCa);
  // The parser hands over ownership through raw pointers, so they are wrapped before the first
  // return that follows. The key is released when this method ends; only the certificate is kept.
  Owned<EVP_PKEY> key(rawKey);
  Owned<X509> cert(rawCert);
  Owned<STACK_OF(X509)> ca(rawCa);
  ERR_clear_error();
  if (!parsed) return kWrongPin;
  // The parser pairs key and certificate itself: a certificate left among
  // the others is one the key does not match.
  if (!cert) return key && ca && sk_X509_num(ca.get()) > 0 ? kCertError : kReadCertError;
  if (!key || X509_check_private_key(cert.get(), key.get()) != 1) {
    ERR_clear_error();
    return kCertError;
  }
  // A null pointer makes i2d_X509 allocate the output buffer, which is why it is released with
  // OPENSSL_free after the copy.
  unsigned char* der = nullptr;
  const int length = i2d_X509(cert.get(), &der);
  if (length <= 0) return kReadCertError;
  certificate_.assign(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return kOk;
}

void UsbKeyEngine::CloseSession() {
  certificate_.clear();
  configuration_ = 0;
}

std::uint32_t UsbKeyEngine::SelfCertificate(unsigned char* buffer, std::uint16_t* length) const {
  if (certificate_.empty()) return kReadCertError;
  // When the buffer is too small nothing is written and *length keeps its value. Passing this test
  // also proves that the size fits the 16-bit result.
  if (!buffer || !length || *length < certificate_.size()) return kBufferTooShort;
  std::memcpy(buffer, certificate_.data(), certificate_.size());
  *length = static_cast<std::uint16_t>(certificate_.size());
  return kOk;
}

std::uint32_t UsbKeyEngine::ValidDays(const unsigned char* der, std::uint16_t length, std::int32_t* days,
                                      std::time_t now) {
  auto cert = parseDer(der, length);
  if (!cert || !days) return kCertError;
  ASN1_TIME* nowTime = ASN1_TIME_set(nullptr, now);
  if (!nowTime) return kCertError;
  int day = 0;
  int sec = 0;
  // For example, 36 hours left give day 1 and a result of 1; 5 hours left give 0; 5 hours past the
  // end give day 0 with sec -18000, which becomes -1.
  const int ok = ASN1_TIME_diff(&day, &sec, nowTime, X509_get0_notAfter(cert.get()));
  ASN1_TIME_free(nowTime);
  if (!ok) return kCertError;
  // Whole days left (day and sec share their sign): a day that has begun
  // counts as passed, and a validity that ended today is below zero.
  *days = (day == 0 && sec < 0) ? -1 : day;
  return kOk;
}

std::uint32_t UsbKeyEngine::Detail(const unsigned char* der, std::uint16_t length, int item, char* buffer,
                                   std::uint16_t* bufferLength) {
  auto cert = parseDer(der, length);
  if (!cert) return kCertError;
  if (item != kDetailOwnerName || !buffer || !bufferLength) return kCertError;
  X509_NAME* subject = X509_get_subject_name(cert.get());
  // Starting from -1 searches from the beginning, so the first common name is used if the subject
  // has several.
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (index < 0) return kCertError;
  unsigned char* utf8 = nullptr;
  // The name may be stored in one of several ASN.1 string types; this call brings it to UTF-8 in a
  // new buffer that must be freed here.
  const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
  if (n < 0) return kCertError;
  const std::string gbk =
      utf8ToGbk(std::string_view(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(n)));
  OPENSSL_free(utf8);
  // The capacity must hold the closing NUL, but the length returned leaves it out: 8 bytes of GBK
  // need a capacity of 9 and report 8.
  if (gbk.size() + 1 > *bufferLength) return kBufferTooShort;
  std::memcpy(buffer, gbk.data(), gbk.size());
  buffer[gbk.size()] = '\0';
  *bufferLength = static_cast<std::uint16_t>(gbk.size());
  return kOk;
}

std::uint32_t UsbKeyEngine::SetConfiguration(int value) {
  configuration_ = value;
  return kOk;
}

std::uint32_t UsbKeyEngine::VerifyCertificate(const unsigned char* der, std::uint16_t length) const {
  auto cert = parseDer(der, length);
  if (!cert) return kCertError;
  if (config_.caFile.empty()) return kChainError;
  Owned<X509_STORE> store(X509_STORE_new());
  if (!store || X509_STORE_load_file(store.get(), config_.caFile.c_str()) != 1) {
    ERR_clear_error();
    return kChainError;
  }
  if (!config_.crlFile.empty()) {
    auto bio = openFile(config_.crlFile);
    Owned<X509_CRL> crl(bio ? PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // The store takes its own reference to the list, so crl may be released at the end of this
    // block.
    if (!crl || X509_STORE_add_crl(store.get(), crl.get()) != 1) {
      ERR_clear_error();
      return kCrlFileError;
    }
    // This flag has the list checked for the certificate itself, not for the CAs above it.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_CRL_CHECK);
  }
  Owned<X509_STORE_CTX> ctx(X509_STORE_CTX_new());
  // No extra certificates are passed (the null), so any intermediate CA has to be in the CA file.
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), cert.get(), nullptr) != 1)
    return kChainVerifyFailed;
  const int ok = X509_verify_cert(ctx.get());
  // The reason is held in ctx, so it is read before ctx goes.
  const int error = X509_STORE_CTX_get_error(ctx.get());
  ERR_clear_error();
  if (ok == 1) return kOk;
  switch (error) {
    case X509_V_ERR_CERT_REVOKED:
      return kRevoked;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return kCertExpired;
    // A list that is missing for this issuer, out of date or wrongly signed counts as a list
    // problem and is kept apart from a real revocation.
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE:
      return kCrlFileError;
    // The chain did not reach a CA from the file: an issuer was not found, or the chain ends in a
    // self-signed certificate that is not trusted.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      return kChainError;
    default:
      return kChainVerifyFailed;
  }
}

}  // namespace platform::safeengine
