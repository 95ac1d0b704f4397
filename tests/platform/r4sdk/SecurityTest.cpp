#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

#include "R4TestSupport.h"
#include "platform/core/TextCodec.h"
#include "platform/r4sdk/Handshake.h"

using namespace r4sdk;
using namespace r4test;
using r4sdk::wire::FrameKind;

namespace {

ServerOptions tlsServer(bool rogueCert = false) {
  const Certs& c = certs();
  ServerOptions o;
  o.safeLevel = "ssl";
  o.certFile = rogueCert ? c.rogueServerPem : c.serverPem;
  o.keyFile = rogueCert ? c.rogueServerKey : c.serverKey;
  o.caFile = c.caPem;
  return o;
}

ConfigPtr tlsClient(const std::string& address, const std::string& p12, const std::string& password) {
  auto cfg = plainConfig(address);
  cfg->SetString("safe", "safe_level", "ssl");
  cfg->SetString("safe", "cert_file", p12);
  cfg->SetString("safe", "cert_pwd", password);
  return cfg;
}

std::string roundTrip(IConnectionInterface& c, const std::string& text) {
  const std::string buf = makeMessage(1000, PACKET_REQUEST, text);
  const int h = c.Send(buf.data(), buf.size(), kSendReceive);
  std::string answer;
  if (h <= 0 || c.Receive(h, answer, 3000) != 0) return "<no answer>";
  auto m = NewESBMessage();
  m->SetBuffer(answer.data(), answer.size());
  return std::string(m->GetItem(TAG_BODY)->GetRawData());
}

// A transport that keeps a copy of every byte the peer sent.
class RecordingTransport : public net::Transport {
 public:
  explicit RecordingTransport(std::unique_ptr<net::Transport> inner) : inner_(std::move(inner)) {}
  net::IoResult read(char* buf, std::size_t n) override {
    net::IoResult r = inner_->read(buf, n);
    if (r.status == net::Io::Ok) seen.append(buf, r.n);
    return r;
  }
  net::IoResult write(const char* buf, std::size_t n) override { return inner_->write(buf, n); }
  int fd() const override { return inner_->fd(); }
  void shutdown() override { inner_->shutdown(); }
  std::string seen;

 private:
  std::unique_ptr<net::Transport> inner_;
};

}  // namespace

TEST(TlsLink, ClientAndServerCheckEachOthersCertificates) {
  const Certs& c = certs();
  const struct {
    const char* what;
    bool rogueServer;
    std::string p12;
    std::string password;
    bool checkHost;
    int expected;
    bool serverRefuses;
  } cases[] = {
      {"both certificates from the CA", false, c.clientP12, c.p12Password, false, 0, false},
      {"host name checked as well", false, c.clientP12, c.p12Password, true, 0, false},
      {"client certificate from another CA", false, c.rogueClientP12, c.p12Password, false, kErrTls, true},
      {"server certificate from another CA", true, c.clientP12, c.p12Password, false, kErrTls, true},
      {"wrong certificate password", false, c.clientP12, "wrong", false, kErrCertFile, false},
      {"file without a CA to check the server", false, c.noCaP12, c.p12Password, false, kErrCertFile, false},
      {"no such file", false, (c.dir / "missing.p12").string(), c.p12Password, false, kErrCertFile, false},
  };
  for (const auto& k : cases) {
    TestServer server(tlsServer(k.rogueServer));
    ASSERT_TRUE(server.start()) << server.server().LastError();
    auto cfg = tlsClient(server.address(), k.p12, k.password);
    if (k.checkHost) cfg->SetInt("safe", "check_host", 1);
    auto cb = std::make_shared<RecordingCallback>();
    auto conn = NewConnection(cfg);
    conn->Create(cb);
    const int rc = conn->Connect(3000);
    EXPECT_EQ(rc, k.expected) << k.what << ": " << conn->GetErrorMsg(rc);
    if (rc == 0) {
      EXPECT_EQ(roundTrip(*conn, "over tls"), "echo:over tls") << k.what;
      ASSERT_TRUE(server.waitSessions(1));
      EXPECT_EQ(server.loginNames()[0], "880001_T_AABBCCDDEEFF_42");
    } else {
      EXPECT_EQ(conn->GetStatus() & kStatusUsable, 0) << k.what;
      EXPECT_TRUE(server.loginNames().empty()) << k.what;
    }
    if (k.serverRefuses) {
      EXPECT_TRUE(server.waitRefused(1)) << k.what;
    }
  }
}

TEST(TlsLink, PlainClientIsRefusedByATlsServer) {
  TestServer server(tlsServer());
  ASSERT_TRUE(server.start());
  auto conn = NewConnection(plainConfig(server.address()));
  conn->Create(nullptr);
  EXPECT_NE(conn->Connect(3000), 0);
  EXPECT_TRUE(server.waitRefused(1));
  EXPECT_TRUE(server.loginNames().empty());
}

TEST(TlsLink, ServerRefusesToStartWithoutItsCertificate) {
  ServerOptions o = tlsServer();
  o.keyFile = (certs().dir / "missing.key").string();
  Server server(o, {});
  EXPECT_EQ(server.Start(), kErrCertFile);
  EXPECT_FALSE(server.LastError().empty());
}

TEST(PasswordLink, TheServerChecksTheCommunicationPassword) {
  const std::string password = "s3cret-口令";
  const struct {
    const char* what;
    std::string serverLevel;
    std::string clientLevel;
    std::string clientPassword;
    int expected;
  } cases[] = {
      {"right password", "pwd", "pwd", password, 0},
      {"wrong password", "pwd", "pwd", "s3cret-口令!", kErrAuthFailed},
      {"empty password", "pwd", "pwd", "", kErrAuthFailed},
      {"client without password level", "pwd", "", "", kErrSecurity},
      {"password client, plain server", "", "pwd", password, kErrSecurity},
  };
  for (const auto& k : cases) {
    ServerOptions o;
    o.safeLevel = k.serverLevel;
    o.commPwd = password;
    TestServer server(o);
    ASSERT_TRUE(server.start());
    auto cfg = plainConfig(server.address());
    cfg->SetString("safe", "safe_level", k.clientLevel);
    cfg->SetString("safe", "comm_pwd", k.clientPassword);
    auto conn = NewConnection(cfg);
    conn->Create(nullptr);
    const int rc = conn->Connect(3000);
    EXPECT_EQ(rc, k.expected) << k.what << ": " << conn->GetErrorMsg(rc);
    if (rc == 0) {
      EXPECT_EQ(roundTrip(*conn, "with password"), "echo:with password") << k.what;
    } else {
      ASSERT_TRUE(server.waitRefused(1)) << k.what;
      EXPECT_EQ(server.refusedCodes()[0], k.expected) << k.what;
      EXPECT_TRUE(server.loginNames().empty()) << k.what;
    }
  }
}

TEST(PasswordLink, ThePasswordNeverTravels) {
  const std::string password = "s3cret-口令";
  RawListener listener;
  auto cfg = plainConfig(listener.address());
  cfg->SetString("safe", "safe_level", "pwd");
  cfg->SetString("safe", "comm_pwd", password);
  auto conn = NewConnection(cfg);
  conn->Create(nullptr);
  auto rc = std::async(std::launch::async, [&] { return conn->Connect(3000); });
  RawPeer peer = listener.accept();
  ASSERT_TRUE(peer.valid());
  RecordingTransport recorder(net::makePlainTransport(net::Fd(::dup(peer.fd()))));
  wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kServerHandshakeKinds);
  net::PeerInfo info;
  const net::Status st = net::serverHandshake(recorder, reader, net::ServerAuth{net::Level::Pwd, password},
                                              net::Clock::now() + 3s, info);
  ASSERT_TRUE(st.ok()) << st.detail;
  ASSERT_EQ(rc.get(), 0);
  EXPECT_EQ(info.loginName, "880001_T_AABBCCDDEEFF_42");
  EXPECT_EQ(recorder.seen.find(platform::utf8ToGbk(password)), std::string::npos);
  EXPECT_EQ(recorder.seen.find("s3cret"), std::string::npos);
}

TEST(PasswordLink, ServerThatSkipsTheChallengeIsNotTrusted) {
  RawListener listener;
  auto cfg = plainConfig(listener.address());
  cfg->SetString("safe", "safe_level", "pwd");
  cfg->SetString("safe", "comm_pwd", "pw");
  auto conn = NewConnection(cfg);
  conn->Create(nullptr);
  auto rc = std::async(std::launch::async, [&] { return conn->Connect(3000); });
  RawPeer peer = listener.accept();
  FrameKind kind{};
  std::uint32_t id = 0;
  std::string payload;
  ASSERT_TRUE(peer.readFrame(kind, id, payload));
  ASSERT_TRUE(peer.sendBytes(wire::makeFrame(FrameKind::Welcome, 0, std::string("\0\0", 2))));
  EXPECT_EQ(rc.get(), kErrAuthFailed);
}
