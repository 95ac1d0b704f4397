/*
 * Checks how a client and a server agree on security before a session opens, first with TLS
 * certificates and then with a shared communication password. The table tests start a server for
 * each row, connect a client set up by its configuration, and compare the result of Connect with
 * the logins and refusals the server recorded. Two password tests play the server themselves on a
 * raw socket, to look at the client's bytes or to answer out of turn. There Connect runs on
 * another thread, because it waits for frames that the test's own thread has to send.
 */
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

// The server's certificate: from the CA, from another CA, for another host,
// or made for client use only (all with the same key).
enum class ServerCert { Good, Rogue, OtherHost, ClientUse };

// The key and the CA stay the same for each choice, so only the certificate differs between
// servers.
ServerOptions tlsServer(ServerCert cert = ServerCert::Good) {
  const Certs& c = certs();
  ServerOptions o;
  o.safeLevel = "ssl";
  o.certFile = cert == ServerCert::Rogue       ? c.rogueServerPem
               : cert == ServerCert::OtherHost ? c.otherHostServerPem
               : cert == ServerCert::ClientUse ? c.clientUseServerPem
                                               : c.serverPem;
  o.keyFile = c.serverKey;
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

// Sends one request and returns the body of its answer. A handle of zero or less, or a Receive
// result other than 0, gives a marker text instead, so the comparison with the expected echo fails
// and prints it.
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
  // Appends r.n bytes, the count actually read, since n is only the room in buf.
  net::IoResult read(char* buf, std::size_t n) override {
    net::IoResult r = inner_->read(buf, n);
    if (r.status == net::Io::Ok) seen.append(buf, r.n);
    return r;
  }
  // Writes are passed on without a copy, so seen holds one direction only.
  net::IoResult write(const char* buf, std::size_t n) override { return inner_->write(buf, n); }
  int fd() const override { return inner_->fd(); }
  void shutdown() override { inner_->shutdown(); }
  std::string seen;

 private:
  std::unique_ptr<net::Transport> inner_;
};

}  // namespace

// Turning the name check off lifts the host comparison and nothing else: with check_host 0 the
// OtherHost certificate connects with 0, while the ClientUse one still ends in kErrTls.
TEST(TlsLink, ClientAndServerCheckEachOthersCertificates) {
  const Certs& c = certs();
  // checkHost: -1 leaves the setting out (the host is checked by default).
  const struct {
    const char* what;
    ServerCert serverCert;
    std::string p12;
    std::string password;
    int checkHost;
    int expected;
    // True makes the test wait for a recorded refusal; false leaves refusals unchecked.
    bool serverRefuses;
  } cases[] = {
      {"both certificates from the CA", ServerCert::Good, c.clientP12, c.p12Password, -1, 0, false},
      {"host name check asked for", ServerCert::Good, c.clientP12, c.p12Password, 1, 0, false},
      {"server certificate for another host", ServerCert::OtherHost, c.clientP12, c.p12Password, -1, kErrTls,
       true},
      {"another host, name check turned off", ServerCert::OtherHost, c.clientP12, c.p12Password, 0, 0, false},
      {"server certificate for client use only", ServerCert::ClientUse, c.clientP12, c.p12Password, -1,
       kErrTls, true},
      {"client use only, name check turned off", ServerCert::ClientUse, c.clientP12, c.p12Password, 0,
       kErrTls, true},
      {"client certificate from another CA", ServerCert::Good, c.rogueClientP12, c.p12Password, -1, kErrTls,
       true},
      {"server certificate from another CA", ServerCert::Rogue, c.clientP12, c.p12Password, -1, kErrTls,
       true},
      {"wrong certificate password", ServerCert::Good, c.clientP12, "wrong", -1, kErrCertFile, false},
      {"file without a CA to check the server", ServerCert::Good, c.noCaP12, c.p12Password, -1, kErrCertFile,
       false},
      {"no such file", ServerCert::Good, (c.dir / "missing.p12").string(), c.p12Password, -1, kErrCertFile,
       false},
  };
  for (const auto& k : cases) {
    // A new server for each row starts with empty lists, so index 0 and the empty() checks below
    // speak of this row's client only.
    TestServer server(tlsServer(k.serverCert));
    ASSERT_TRUE(server.start()) << server.server().LastError();
    auto cfg = tlsClient(server.address(), k.p12, k.password);
    if (k.checkHost >= 0) cfg->SetInt("safe", "check_host", k.checkHost);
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

// Asks only for a result other than 0, not for a particular code. The refusal is awaited first, so
// the login list is read after the server has dealt with the client.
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
    // Consulted only when Connect fails: it tells a client that gave up before dialling from one
    // that the server turned away.
    bool reachesServer;
  } cases[] = {
      {"right password", "pwd", "pwd", password, 0, true},
      {"wrong password", "pwd", "pwd", "s3cret-口令!", kErrAuthFailed, true},
      {"empty password is refused before dialling", "pwd", "pwd", "", kErrSecurity, false},
      {"client without password level", "pwd", "", "", kErrSecurity, true},
      {"password client, plain server", "", "pwd", password, kErrSecurity, true},
  };
  for (const auto& k : cases) {
    ServerOptions o;
    o.safeLevel = k.serverLevel;
    // Set for each row, even with an empty level: the last row shows that a password alone does
    // not put the server on the password level.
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
    } else if (!k.reachesServer) {
      EXPECT_TRUE(server.refusedCodes().empty()) << k.what;
      EXPECT_TRUE(server.loginNames().empty()) << k.what;
    } else {
      ASSERT_TRUE(server.waitRefused(1)) << k.what;
      // Both ends must name the same reason: a wrong password gives kErrAuthFailed from Connect
      // and in the server's list.
      EXPECT_EQ(server.refusedCodes()[0], k.expected) << k.what;
      EXPECT_TRUE(server.loginNames().empty()) << k.what;
    }
  }
}

TEST(PasswordLink, AServerWithoutAPasswordDoesNotStart) {
  ServerOptions o;
  o.safeLevel = "pwd";
  Server server(o, {});
  EXPECT_EQ(server.Start(), kErrSecurity);
  EXPECT_NE(server.LastError().find("communication password"), std::string::npos) << server.LastError();
}

TEST(PasswordLink, ThePasswordNeverTravels) {
  const std::string password = "s3cret-口令";
  RawListener listener;
  auto cfg = plainConfig(listener.address());
  cfg->SetString("safe", "safe_level", "pwd");
  cfg->SetString("safe", "comm_pwd", password);
  auto conn = NewConnection(cfg);
  conn->Create(nullptr);
  // rc is declared after conn, so if an ASSERT returns early, the future's destructor waits for
  // Connect to end before conn, captured by reference, goes away.
  auto rc = std::async(std::launch::async, [&] { return conn->Connect(3000); });
  RawPeer peer = listener.accept();
  ASSERT_TRUE(peer.valid());
  RecordingTransport recorder(net::makePlainTransport(net::Fd(::dup(peer.fd()))));
  wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kServerHandshakeKinds);
  net::PeerInfo info;
  const net::Status st = net::serverHandshake(recorder, reader, net::ServerAuth{net::Level::Pwd, password},
                                              net::Clock::now() + 3s, info);
  ASSERT_TRUE(st.ok()) << st.detail;
  // The searches below mean something only if the whole login went through, so both ends must
  // report success first.
  ASSERT_EQ(rc.get(), 0);
  EXPECT_EQ(info.loginName, "880001_T_AABBCCDDEEFF_42");
  EXPECT_EQ(recorder.seen.find(platform::utf8ToGbk(password)), std::string::npos);
  // The ASCII part has the same bytes in UTF-8 and GBK, so this search would also find the
  // password sent as UTF-8.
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
  // Goes straight from the client's first frame to Welcome. The explicit length 2 keeps both zero
  // bytes; built from the bare literal, the string would end at the first one.
  ASSERT_TRUE(peer.sendBytes(wire::makeFrame(FrameKind::Welcome, 0, std::string("\0\0", 2))));
  EXPECT_EQ(rc.get(), kErrAuthFailed);
}
