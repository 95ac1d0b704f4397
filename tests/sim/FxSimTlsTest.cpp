// The simulated broker's TLS level: both servers present the certificate
// they are given and take only clients whose certificate chains to the CA.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "sim/FxSim.h"
#include "support/TestCertificates.h"
#include "tests/sim/SimTestClient.h"

namespace {

namespace fs = std::filesystem;

using fxtest::NewTestCert;
using fxtest::NewTestKey;
using fxtest::WriteP12;
using fxtest::WritePem;

// A day is longer than any test run.
constexpr long kValidDays = 1;

// Runs the simulator at level "ssl" against certificates made afresh for each test. SetUp writes a
// CA, a server pair and two client bundles into a private directory, and TearDown deletes it. The
// tests hand those paths to the simulator's options, and ConnectWith hands a bundle to a client
// before it connects.
class FxSimTls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes running side by side from overwriting or deleting
    // each other's files.
    dir_ = fs::temp_directory_path() / ("fxsim-tls-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    const auto caKey = NewTestKey(), rogueKey = NewTestKey(), serverKey = NewTestKey(),
               clientKey = NewTestKey();
    const auto ca = NewTestCert(caKey.get(), "Sim CA", nullptr, nullptr, true, 1, kValidDays);
    // Bears the same name as the real CA but has its own key, so comparing issuer names cannot
    // tell the two apart; only checking the signature can.
    const auto rogue = NewTestCert(rogueKey.get(), "Sim CA", nullptr, nullptr, true, 2, kValidDays);
    const auto server =
        NewTestCert(serverKey.get(), "localhost", ca.get(), caKey.get(), false, 3, kValidDays);
    const auto client = NewTestCert(clientKey.get(), "client", ca.get(), caKey.get(), false, 4, kValidDays);
    const auto rogueClient =
        NewTestCert(clientKey.get(), "client", rogue.get(), rogueKey.get(), false, 5, kValidDays);
    WritePem(dir_ / "ca.pem", ca.get(), nullptr);
    WritePem(dir_ / "server.pem", server.get(), nullptr);
    WritePem(dir_ / "server.key", nullptr, serverKey.get());
    WriteP12(dir_ / "client.p12", "p12pw", clientKey.get(), client.get(), ca.get());
    // Differs from client.p12 only in the client certificate: key, password and CA argument are
    // the same, so a refusal comes down to who signed it.
    WriteP12(dir_ / "rogue.p12", "p12pw", clientKey.get(), rogueClient.get(), ca.get());
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code passed in, a failed removal does not throw and so cannot fail the test.
    fs::remove_all(dir_, ec);
  }

  // Returns what Connect returns, 0 meaning connected.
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
  // The handler answers with a failure whose text the test knows, so reading "tls ok" back proves
  // a request and its answer crossed the link, beyond the handshake.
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
    // No certificate and no "ssl" level.
    simtest::Client plain;
    EXPECT_NE(plain.Connect(port, "80001234_T_AABBCCDDEEFF_1"), 0);
  }
}

TEST_F(FxSimTls, MissingServerCertificateFailsTheStart) {
  fxsim::FxSimOptions o;
  o.catalogueAnswers = false;
  o.safeLevel = "ssl";
  // Never written by SetUp, while the key and CA files exist, so the certificate alone stops the
  // start.
  o.certFile = (dir_ / "absent.pem").string();
  o.keyFile = (dir_ / "server.key").string();
  o.caFile = (dir_ / "ca.pem").string();
  fxsim::FxSim sim(fxsim::Scenario::BuiltinDefault(), o);
  EXPECT_NE(sim.Start(), 0);
  EXPECT_NE(sim.LastError().find("trade server"), std::string::npos) << sim.LastError();
}

}  // namespace
