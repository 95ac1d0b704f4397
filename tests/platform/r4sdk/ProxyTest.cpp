// Links through real proxy servers started on loopback: microsocks (SOCKS5
// with user/password), dante (SOCKS4 and SOCKS5) and tinyproxy (HTTP CONNECT
// with basic authorisation). A missing proxy program skips the test, or fails
// it when the environment variable CI is set.

#include <gtest/gtest.h>

#include "R4TestSupport.h"
#include "support/ProxyServers.h"

using namespace r4sdk;
using namespace r4test;

namespace {

using fxtest::ProxyServer;

const std::string& kUser = fxtest::kProxyUser;
const std::string& kPass = fxtest::kProxyPassword;

std::filesystem::path scratch() { return certs().dir; }

bool missing(const std::string& program, const char* package) {
  return fxtest::MissingProxyProgram(program, package);
}
std::string findProgram(std::initializer_list<const char*> names) { return fxtest::FindProgram(names); }

bool startMicrosocks(ProxyServer& p) { return fxtest::StartMicrosocks(p, scratch()); }
bool startDante(ProxyServer& p, const std::string& type) { return fxtest::StartDante(p, type, scratch()); }
bool startTinyproxy(ProxyServer& p) { return fxtest::StartTinyproxy(p, scratch()); }

ConfigPtr viaProxy(const std::string& server, const ProxyServer& p, const std::string& user,
                   const std::string& pass) {
  auto cfg = plainConfig(server);
  cfg->SetString("proxy", "proxy_type", p.type);
  cfg->SetString("proxy", "ip", "127.0.0.1");
  cfg->SetInt("proxy", "port", p.port);
  cfg->SetString("proxy", "user_name", user);
  cfg->SetString("proxy", "password", pass);
  return cfg;
}

// Connects through the proxy; on success a request must round-trip.
int connectThrough(TestServer& server, ConfigPtr cfg, std::string& why) {
  auto conn = NewConnection(cfg);
  conn->Create(nullptr);
  const int rc = conn->Connect(5000);
  why = conn->GetErrorMsg(rc);
  if (rc != 0) return rc;
  const std::string buf = makeMessage(1000, PACKET_REQUEST, "via proxy");
  const int h = conn->Send(buf.data(), buf.size(), kSendReceive);
  std::string answer;
  if (h <= 0 || conn->Receive(h, answer, 3000) != 0) {
    why = "no answer through the proxy";
    return -1;
  }
  auto m = NewESBMessage();
  m->SetBuffer(answer.data(), answer.size());
  if (m->GetItem(TAG_BODY)->GetRawData() != "echo:via proxy") {
    why = "wrong answer through the proxy";
    return -1;
  }
  return 0;
}

class ProxyLink : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()); }
  TestServer server;
};

}  // namespace

TEST_F(ProxyLink, Socks5WithUserAndPasswordThroughMicrosocks) {
  if (missing(findProgram({"microsocks"}), "microsocks")) GTEST_SKIP() << "microsocks not installed";
  ProxyServer p;
  ASSERT_TRUE(startMicrosocks(p)) << p.process->log();
  std::string why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, kPass), why), 0) << why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, "wrong"), why), kErrProxyAuth) << why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, "", ""), why), kErrProxyAuth) << why;

  // TLS rides inside the tunnel as well.
  const Certs& c = certs();
  ServerOptions o;
  o.safeLevel = "ssl";
  o.certFile = c.serverPem;
  o.keyFile = c.serverKey;
  o.caFile = c.caPem;
  TestServer tlsServer(o);
  ASSERT_TRUE(tlsServer.start());
  auto cfg = viaProxy(tlsServer.address(), p, kUser, kPass);
  cfg->SetString("safe", "safe_level", "ssl");
  cfg->SetString("safe", "cert_file", c.clientP12);
  cfg->SetString("safe", "cert_pwd", c.p12Password);
  EXPECT_EQ(connectThrough(tlsServer, cfg, why), 0) << why;
}

TEST_F(ProxyLink, Socks4AndSocks5ThroughDante) {
  if (missing(findProgram({"danted", "sockd"}), "dante-server")) GTEST_SKIP() << "dante-server not installed";
  for (const std::string type : {"socks4", "socks5"}) {
    ProxyServer p;
    ASSERT_TRUE(startDante(p, type)) << p.process->log();
    std::string why;
    EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, "fxdesk", ""), why), 0)
        << type << ": " << why;
    // A port with nobody behind it: the proxy reports the failure.
    const std::string dead = "127.0.0.1:" + std::to_string(freePort());
    EXPECT_EQ(connectThrough(server, viaProxy(dead, p, "fxdesk", ""), why), kErrProxy) << type << ": " << why;
  }
}

TEST_F(ProxyLink, HttpConnectWithBasicAuthThroughTinyproxy) {
  if (missing(findProgram({"tinyproxy"}), "tinyproxy")) GTEST_SKIP() << "tinyproxy not installed";
  ProxyServer p;
  ASSERT_TRUE(startTinyproxy(p)) << p.process->log();
  std::string why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, kPass), why), 0) << why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, "wrong"), why), kErrProxyAuth) << why;
}

TEST_F(ProxyLink, UnreachableProxyIsAProxyError) {
  ProxyServer p;
  p.type = "socks5";
  p.port = freePort();
  std::string why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, "", ""), why), kErrProxy) << why;
}
