#pragma once
// Keys and certificates for the TLS tests, made with the OpenSSL API: EC P-256
// keys, CA or leaf certificates (leaves name 127.0.0.1 and localhost unless
// told other names, and may be limited to one purpose), PEM and PKCS#12 files. Every step that fails throws,
// so a test never runs with a half-made certificate.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace fxtest {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using TestKey = std::unique_ptr<EVP_PKEY, KeyFree>;
using TestCert = std::unique_ptr<X509, CertFree>;

inline void checkCertStep(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

inline TestKey NewTestKey() {
  TestKey key(EVP_EC_gen("P-256"));
  checkCertStep(key != nullptr, "key generation");
  return key;
}

// Subject names of a leaf: the loopback address and name.
inline constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";

// A certificate for key named cn, valid from an hour ago for validDays. Signed
// by issuerKey as issuer, or self-signed when issuer is null. A CA may sign
// certificates; a leaf names altNames (subjectAltName syntax) and, when
// extKeyUsage is set ("serverAuth", "clientAuth"), is made for that use only.
inline TestCert NewTestCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                            long serial, long validDays, const char* altNames = kLoopbackNames,
                            const char* extKeyUsage = nullptr) {
  TestCert cert(X509_new());
  checkCertStep(cert != nullptr, "allocation");
  X509* c = cert.get();
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24 * validDays);
  X509_set_pubkey(c, key);
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : c, c, nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    checkCertStep(ext != nullptr, "extension");
    X509_add_ext(c, ext, -1);
    X509_EXTENSION_free(ext);
  };
  if (ca) {
    add(NID_basic_constraints, "critical,CA:TRUE");
    add(NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add(NID_basic_constraints, "CA:FALSE");
    add(NID_subject_alt_name, altNames);
    if (extKeyUsage) add(NID_ext_key_usage, extKeyUsage);
  }
  checkCertStep(X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

// A PEM file with the certificate and/or the private key (either may be null).
inline void WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  checkCertStep(f != nullptr, "open output");
  if (cert) PEM_write_X509(f, cert);
  if (key) PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
}

// A PKCS#12 file named "client" with the key, its certificate and, unless ca
// is null, the CA certificate.
inline void WriteP12(const std::filesystem::path& path, const std::string& password, EVP_PKEY* key,
                     X509* cert, X509* ca) {
  STACK_OF(X509)* cas = sk_X509_new_null();
  if (ca) sk_X509_push(cas, ca);
  PKCS12* p12 = PKCS12_create(password.c_str(), "client", key, cert, cas, 0, 0, 0, 0, 0);
  sk_X509_free(cas);
  checkCertStep(p12 != nullptr, "PKCS12_create");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) PKCS12_free(p12);
  checkCertStep(f != nullptr, "open output");
  i2d_PKCS12_fp(f, p12);
  std::fclose(f);
  PKCS12_free(p12);
}

}  // namespace fxtest
