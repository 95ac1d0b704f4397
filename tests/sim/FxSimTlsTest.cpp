// The simulated broker's TLS level: both servers present the certificate
// they are given and take only clients whose certificate chains to the CA.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "sim/FxSim.h"
#include "tests/sim/SimTestClient.h"

namespace {

namespace fs = std::filesystem;

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key NewKey() { return Key(EVP_EC_gen("P-256")); }

Cert NewCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, bool ca, long serial) {
  Cert cert(X509_new());
  X509* c = cert.get();
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24);
  X509_set_pubkey(c, key);
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : c, c, nullptr, nullptr, 0);
  auto add = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(c, ext, -1);
    X509_EXTENSION_free(ext);
  };
  if (ca) {
    add(NID_basic_constraints, "critical,CA:TRUE");
    add(NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add(NID_basic_constraints, "CA:FALSE");
    add(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

void WritePem(const fs::path& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (cert) PEM_write_X509(f, cert);
  if (key) PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
}

void WriteP12(const fs::path& path, const char* password, EVP_PKEY* key, X509* cert, X509* ca) {
  STACK_OF(X509)* cas = sk_X509_new_null();
  sk_X509_push(cas, ca);
  PKCS12* p12 = PKCS12_create(password, "client", key, cert, cas, 0, 0, 0, 0, 0);
  sk_X509_free(cas);
  ASSERT_NE(p12, nullptr);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  i2d_PKCS12_fp(f, p12);
  std::fclose(f);
  PKCS12_free(p12);
}

class FxSimTls : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fxsim-tls-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    Key caKey = NewKey(), rogueKey = NewKey(), serverKey = NewKey(), clientKey = NewKey();
    Cert ca = NewCert(caKey.get(), "Sim CA", nullptr, nullptr, true, 1);
    Cert rogue = NewCert(rogueKey.get(), "Sim CA", nullptr, nullptr, true, 2);
    Cert server = NewCert(serverKey.get(), "localhost", ca.get(), caKey.get(), false, 3);
    Cert client = NewCert(clientKey.get(), "client", ca.get(), caKey.get(), false, 4);
    Cert rogueClient = NewCert(clientKey.get(), "client", rogue.get(), rogueKey.get(), false, 5);
    WritePem(dir_ / "ca.pem", ca.get(), nullptr);
    WritePem(dir_ / "server.pem", server.get(), nullptr);
    WritePem(dir_ / "server.key", nullptr, serverKey.get());
    WriteP12(dir_ / "client.p12", "p12pw", clientKey.get(), client.get(), ca.get());
    WriteP12(dir_ / "rogue.p12", "p12pw", clientKey.get(), rogueClient.get(), ca.get());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int ConnectWith(simtest::Client& c, std::uint16_t port, const std::string& p12) {
    c.config->SetString("safe", "cert_file", (dir_ / p12).string());
    c.config->SetString("safe", "cert_pwd", "p12pw");
    return c.Connect(port, "80001234_T_AABBCCDDEEFF_1", "ssl");
  }

  fs::path dir_;
};

TEST_F(FxSimTls, BothLinksTakeClientsOfTheCaAndRefuseOthers) {
  fxsim::FxSimOptions o;
  o.catalogueAnswers = false;
  o.safeLevel = "ssl";
  o.certFile = (dir_ / "server.pem").string();
  o.keyFile = (dir_ / "server.key").string();
  o.caFile = (dir_ / "ca.pem").string();
  fxsim::FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  ASSERT_EQ(sim.Start(), 0) << sim.LastError();
  sim.SetHandler(990002, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Fail("tls ok"); });
  for (std::uint16_t port : {sim.TradePort(), sim.PushPort()}) {
    simtest::Client good;
    ASSERT_EQ(ConnectWith(good, port, "client.p12"), 0)
        << good.connection->GetErrorMsg(good.connection->GetLastError());
    auto answer = good.Call(990002, {});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorInfo, "tls ok");
    simtest::Client foreign;
    EXPECT_NE(ConnectWith(foreign, port, "rogue.p12"), 0);
    simtest::Client plain;
    EXPECT_NE(plain.Connect(port, "80001234_T_AABBCCDDEEFF_1"), 0);
  }
}

TEST_F(FxSimTls, MissingServerCertificateFailsTheStart) {
  fxsim::FxSimOptions o;
  o.catalogueAnswers = false;
  o.safeLevel = "ssl";
  o.certFile = (dir_ / "absent.pem").string();
  o.keyFile = (dir_ / "server.key").string();
  o.caFile = (dir_ / "ca.pem").string();
  fxsim::FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  EXPECT_NE(sim.Start(), 0);
  EXPECT_NE(sim.LastError().find("trade server"), std::string::npos) << sim.LastError();
}

}  // namespace
