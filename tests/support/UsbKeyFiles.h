#pragma once
// The certificate engine's "USB key" for tests: a CA with a revocation list,
// PIN-protected PKCS#12 files holding a leaf whose common name and validity
// the test chooses, and the engine's SafeEngine.ini naming them. Every file
// is made at test time.

#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestCertificates.h"

namespace fxtest {

struct CrlFree {
  void operator()(X509_CRL* c) const { X509_CRL_free(c); }
};

class UsbKeyFiles {
 public:
  static constexpr long kRevokedSerial = 66;

  explicit UsbKeyFiles(std::filesystem::path folder)
      : folder_(std::move(folder)),
        caKey_(NewTestKey()),
        ca_(NewTestCert(caKey_.get(), "Test CA", nullptr, nullptr, true, 1, 3650)) {
    WritePem(folder_ / "ca.pem", ca_.get(), nullptr);
    WriteCrl(folder_ / "crl.pem", {kRevokedSerial});
  }

  // A leaf for the UTF-8 common name, valid from a year ago until validSeconds
  // from now, signed by this CA (or by a stranger), written as a PKCS#12 file
  // under pin; with otherKey the file holds a key that is not the
  // certificate's.
  std::filesystem::path MakeKey(const std::string& name, const std::string& cn, long validSeconds,
                                const std::string& pin, long serial = 2, bool strangerCa = false,
                                bool otherKey = false) {
    auto key = NewTestKey();
    TestKey strangerKey;
    TestCert stranger;
    X509* issuer = ca_.get();
    EVP_PKEY* issuerKey = caKey_.get();
    if (strangerCa) {
      strangerKey = NewTestKey();
      stranger = NewTestCert(strangerKey.get(), "Other CA", nullptr, nullptr, true, 1, 3650);
      issuer = stranger.get();
      issuerKey = strangerKey.get();
    }
    TestCert cert(X509_new());
    X509* c = cert.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600L * 24 * 365);
    X509_gmtime_adj(X509_getm_notAfter(c), validSeconds);
    X509_set_pubkey(c, key.get());
    X509_NAME* subject = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(c, X509_get_subject_name(issuer));
    checkCertStep(X509_sign(c, issuerKey, EVP_sha256()) > 0, "sign leaf");
    auto path = folder_ / (name + ".p12");
    auto wrongKey = otherKey ? NewTestKey() : TestKey();
    // PKCS12_create refuses a key that does not match; the mismatching file
    // is made from the certificate alone plus a second key bag.
    if (otherKey) {
      WriteMismatchedP12(path, pin, wrongKey.get(), c);
    } else {
      WriteP12(path, pin, key.get(), c, nullptr);
    }
    return path;
  }

  // The engine's settings beside the module.
  void WriteEngineIni(const std::filesystem::path& moduleFolder, const std::filesystem::path& keyFile,
                      bool withCrl = true) const {
    std::ofstream out(moduleFolder / "SafeEngine.ini", std::ios::binary | std::ios::trunc);
    out << "[UsbKey]\r\nKeyFile=" << keyFile.string() << "\r\nCAFile=" << (folder_ / "ca.pem").string()
        << "\r\n";
    if (withCrl) out << "CRLFile=" << (folder_ / "crl.pem").string() << "\r\n";
  }

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  void WriteCrl(const std::filesystem::path& path, const std::vector<long>& revoked) {
    std::unique_ptr<X509_CRL, CrlFree> crl(X509_CRL_new());
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(ca_.get()));
    ASN1_TIME* now = ASN1_TIME_adj(nullptr, time(nullptr), 0, -3600);
    ASN1_TIME* next = ASN1_TIME_adj(nullptr, time(nullptr), 30, 0);
    X509_CRL_set1_lastUpdate(crl.get(), now);
    X509_CRL_set1_nextUpdate(crl.get(), next);
    for (long serial : revoked) {
      X509_REVOKED* r = X509_REVOKED_new();
      ASN1_INTEGER* s = ASN1_INTEGER_new();
      ASN1_INTEGER_set(s, serial);
      X509_REVOKED_set_serialNumber(r, s);
      X509_REVOKED_set_revocationDate(r, now);
      X509_CRL_add0_revoked(crl.get(), r);
      ASN1_INTEGER_free(s);
    }
    ASN1_TIME_free(now);
    ASN1_TIME_free(next);
    checkCertStep(X509_CRL_sign(crl.get(), caKey_.get(), EVP_sha256()) > 0, "sign CRL");
    FILE* f = std::fopen(path.c_str(), "wb");
    checkCertStep(f != nullptr, "open CRL");
    PEM_write_X509_CRL(f, crl.get());
    std::fclose(f);
  }

  static void WriteMismatchedP12(const std::filesystem::path& path, const std::string& pin, EVP_PKEY* key,
                                 X509* cert) {
    STACK_OF(PKCS7)* safes = sk_PKCS7_new_null();
    STACK_OF(PKCS12_SAFEBAG)* certBags = sk_PKCS12_SAFEBAG_new_null();
    // One key id on both bags, as a matching pair would carry.
    unsigned char id[] = {1, 2, 3, 4};
    PKCS12_add_localkeyid(PKCS12_add_cert(&certBags, cert), id, sizeof id);
    PKCS12_add_safe(&safes, certBags, -1, 0, pin.c_str());
    STACK_OF(PKCS12_SAFEBAG)* keyBags = sk_PKCS12_SAFEBAG_new_null();
    PKCS12_add_localkeyid(PKCS12_add_key(&keyBags, key, 0, PKCS12_DEFAULT_ITER, -1, pin.c_str()), id,
                          sizeof id);
    PKCS12_add_safe(&safes, keyBags, -1, 0, nullptr);
    PKCS12* p12 = PKCS12_add_safes(safes, 0);
    PKCS12_set_mac(p12, pin.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, nullptr);
    sk_PKCS12_SAFEBAG_pop_free(certBags, PKCS12_SAFEBAG_free);
    sk_PKCS12_SAFEBAG_pop_free(keyBags, PKCS12_SAFEBAG_free);
    sk_PKCS7_pop_free(safes, PKCS7_free);
    FILE* f = std::fopen(path.c_str(), "wb");
    checkCertStep(f != nullptr && p12 != nullptr, "mismatched p12");
    i2d_PKCS12_fp(f, p12);
    std::fclose(f);
    PKCS12_free(p12);
  }

  std::filesystem::path folder_;
  TestKey caKey_;
  TestCert ca_;
};

}  // namespace fxtest
