/*
 * Gives the SDK tests both ends of a link: a callback that records events, a server that echoes
 * requests, a set of certificates, and raw sockets for speaking the protocol by hand. The recorder
 * and TestServer work alike: handlers add to counters or lists under a mutex and notify a
 * condition variable, wait functions sleep until a total is reached, and getters return copies.
 * The certificates are made on the first call of certs() and their directory is removed when the
 * program ends.
 */
#include "R4TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform/r4sdk/Handshake.h"
#include "support/LoopbackFlood.h"
#include "support/TestCertificates.h"

namespace r4test {

// ---------------------------------------------------------------------------
// RecordingCallback

void RecordingCallback::OnConnectionReady(const r4sdk::ConnectionPtr&) {
  std::lock_guard lock(m_);
  ++ready_;
  cv_.notify_all();
}

void RecordingCallback::OnConnectionClosed(const r4sdk::ConnectionPtr& connection) {
  // The connection is questioned before the lock is taken, so no call into the SDK happens while
  // m_ is held. The values belong to the moment of the callback, which is what the tests want to
  // see.
  const int err = connection->GetLastError();
  const std::string text = connection->GetErrorMsg(err);
  const bool usable = (connection->GetStatus() & r4sdk::kStatusUsable) != 0;
  std::lock_guard lock(m_);
  ++closed_;
  closedError_ = err;
  closedText_ = text;
  usableWhenClosed_ = usable;
  cv_.notify_all();
}

void RecordingCallback::OnReceiveMessage(const r4sdk::ConnectionPtr& connection, int, const char* buffer,
                                         std::size_t length) {
  auto msg = r4sdk::NewESBMessage();
  Received r;
  if (msg->SetBuffer(buffer, length)) {
    r.functionNo = msg->GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt();
    r.packetType = msg->GetItem(r4sdk::TAG_PACKET_TYPE)->GetInt();
    r.returnCode = msg->GetItem(r4sdk::TAG_RETURN_CODE)->GetInt();
    r.body = std::string(msg->GetItem(r4sdk::TAG_BODY)->GetRawData());
  } else {
    // A malformed message is recorded too, with function number -1, so waitMessages still wakes up
    // and the test sees what arrived.
    r.functionNo = -1;
  }
  // Kept so that a test can check on which thread messages are delivered.
  r.thread = std::this_thread::get_id();
  {
    // The lock ends before onMessage runs, so the hook may call the getters or wait functions of
    // this object without deadlock. The message is already in the list by then.
    std::lock_guard lock(m_);
    messages_.push_back(std::move(r));
    cv_.notify_all();
  }
  // Runs on the delivering thread, and for a malformed buffer as well; the hook then gets the
  // message as the failed SetBuffer left it.
  if (onMessage) onMessage(connection, *msg);
}

// Counts are totals since this object was made, not events since the last wait. A test expecting a
// second connection passes 2, and an event that came before the call is not missed.
bool RecordingCallback::waitReady(int count, std::chrono::milliseconds timeout) {
  return waitUntil(
      m_, cv_, [&] { return ready_ >= count; }, timeout);
}
bool RecordingCallback::waitClosed(int count, std::chrono::milliseconds timeout) {
  return waitUntil(
      m_, cv_, [&] { return closed_ >= count; }, timeout);
}
bool RecordingCallback::waitMessages(std::size_t count, std::chrono::milliseconds timeout) {
  return waitUntil(
      m_, cv_, [&] { return messages_.size() >= count; }, timeout);
}
std::vector<RecordingCallback::Received> RecordingCallback::messages() {
  std::lock_guard lock(m_);
  return messages_;
}
int RecordingCallback::ready() {
  std::lock_guard lock(m_);
  return ready_;
}
int RecordingCallback::closed() {
  std::lock_guard lock(m_);
  return closed_;
}
// Holds the details of the latest closing; an earlier one is overwritten, while closed() keeps
// counting.
int RecordingCallback::closedError() {
  std::lock_guard lock(m_);
  return closedError_;
}
std::string RecordingCallback::closedText() {
  std::lock_guard lock(m_);
  return closedText_;
}
bool RecordingCallback::usableWhenClosed() {
  std::lock_guard lock(m_);
  return usableWhenClosed_;
}

// Builds the serialised form, ready for Send or a raw frame. The return code is written even when
// it is 0, so the item is present in requests too. The result is a string of its own, since the
// message ends with this function.
std::string makeMessage(int functionNo, int packetType, std::string_view body, int returnCode) {
  auto msg = r4sdk::NewESBMessage();
  msg->Prepare(packetType, functionNo);
  msg->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(returnCode);
  msg->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  return std::string(msg->GetBuffer());
}

// ---------------------------------------------------------------------------
// TestServer

TestServer::TestServer(r4sdk::ServerOptions options) : options_(std::move(options)) {}

// The handlers capture this, so the server is stopped while the lists, mutex and condition
// variable they use still exist.
TestServer::~TestServer() { stop(); }

bool TestServer::start() {
  r4sdk::ServerHandlers h;
  h.onOpened = [this](const r4sdk::SessionPtr& s) {
    std::lock_guard lock(m_);
    loginNames_.push_back(s->LoginName());
    cv_.notify_all();
  };
  h.onRequest = [this](const r4sdk::SessionPtr& s, std::uint32_t id, const char* data, std::size_t len) {
    auto msg = r4sdk::NewESBMessage();
    // A request that does not parse is recorded as <malformed> and gets no answer, so waitRequests
    // still counts it while the sender is left waiting.
    const bool ok = msg->SetBuffer(data, len);
    {
      std::lock_guard lock(m_);
      requests_.emplace_back(ok ? std::string(msg->GetItem(r4sdk::TAG_BODY)->GetRawData()) : "<malformed>");
      cv_.notify_all();
    }
    if (!ok) return;
    if (answer) {
      // The hook changes the message in place and returns true to have it sent. With false nothing
      // is sent here, so it can answer later by id or not at all. It is read without the lock, so
      // set it before requests can arrive.
      if (answer(s, id, *msg)) s->Answer(id, *msg);
      return;
    }
    // The body is copied before the message is reused as the answer: a request with ping comes
    // back as echo:ping. ChangeReqToAns keeps the other items, so the function number returns to
    // the client unchanged.
    const std::string body = "echo:" + std::string(msg->GetItem(r4sdk::TAG_BODY)->GetRawData());
    msg->ChangeReqToAns();
    msg->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(0);
    msg->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
    s->Answer(id, *msg);
  };
  h.onClosed = [this](const r4sdk::SessionPtr&, int code, const std::string&) {
    std::lock_guard lock(m_);
    closedCodes_.push_back(code);
    cv_.notify_all();
  };
  h.onRefused = [this](int code, const std::string&) {
    std::lock_guard lock(m_);
    refusedCodes_.push_back(code);
    cv_.notify_all();
  };
  server_ = std::make_unique<r4sdk::Server>(options_, std::move(h));
  return server_->Start() == 0;
}

// Does nothing before start(). After a stop by hand the destructor comes through here again and
// calls Stop a second time.
void TestServer::stop() {
  if (server_) server_->Stop();
}

// Counts sessions ever opened: each opening adds a login name and a closing takes none away, so
// the total does not fall when clients leave.
bool TestServer::waitSessions(std::size_t n, std::chrono::milliseconds t) {
  return waitUntil(
      m_, cv_, [&] { return loginNames_.size() >= n; }, t);
}
bool TestServer::waitRequests(std::size_t n, std::chrono::milliseconds t) {
  return waitUntil(
      m_, cv_, [&] { return requests_.size() >= n; }, t);
}
bool TestServer::waitClosedSessions(std::size_t n, std::chrono::milliseconds t) {
  return waitUntil(
      m_, cv_, [&] { return closedCodes_.size() >= n; }, t);
}
// Refused connections are counted apart from closed sessions, so a test can tell a client that was
// turned away from one that got in and left.
bool TestServer::waitRefused(std::size_t n, std::chrono::milliseconds t) {
  return waitUntil(
      m_, cv_, [&] { return refusedCodes_.size() >= n; }, t);
}
std::vector<std::string> TestServer::loginNames() {
  std::lock_guard lock(m_);
  return loginNames_;
}
std::vector<int> TestServer::closedCodes() {
  std::lock_guard lock(m_);
  return closedCodes_;
}
std::vector<int> TestServer::refusedCodes() {
  std::lock_guard lock(m_);
  return refusedCodes_;
}
std::vector<std::string> TestServer::requestBodies() {
  std::lock_guard lock(m_);
  return requests_;
}

// The common starting point: a direct link with an empty safe level and a heartbeat time of 0.
// Tests change single values afterwards, as viaProxy does with the proxy section.
r4sdk::ConfigPtr plainConfig(const std::string& address, const std::string& loginName) {
  auto cfg = r4sdk::NewConfig();
  cfg->SetString("r4sdk", "servers", address);
  cfg->SetString("r4sdk", "login_name", loginName);
  cfg->SetInt("r4sdk", "lang", 2052);
  cfg->SetInt("r4sdk", "send_queue_size", 1000);
  cfg->SetString("r4sdk", "heartbeat_time", "0");
  cfg->SetString("safe", "safe_level", "");
  return cfg;
}

// ---------------------------------------------------------------------------
// Certificates

namespace {

using fxtest::NewTestCert;
using fxtest::NewTestKey;
using fxtest::WriteP12;
using fxtest::WritePem;

// The certificates live as long as the test program.
constexpr long kValidDays = 30;

// Creates the keys and certificates once and writes them to files, since the SDK is configured
// with file names. Each faulty certificate differs from a good one in a single respect, so a
// refusal can be traced to that one cause.
struct CertsHolder {
  Certs certs;
  CertsHolder() {
    std::random_device rd;
    // Process id and random number together keep test programs that run at the same time out of
    // each other's directories.
    certs.dir = std::filesystem::temp_directory_path() /
                ("r4sdk-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(certs.dir);
    const auto& d = certs.dir;
    const auto caKey = NewTestKey();
    const auto ca = NewTestCert(caKey.get(), "Test CA", nullptr, nullptr, true, 1, kValidDays);
    const auto rogueKey = NewTestKey();
    // Same name as the CA, other key.
    const auto rogue = NewTestCert(rogueKey.get(), "Test CA", nullptr, nullptr, true, 2, kValidDays);
    const auto serverKey = NewTestKey();
    const auto server =
        NewTestCert(serverKey.get(), "localhost", ca.get(), caKey.get(), false, 3, kValidDays);
    // Same key and host name as the good server certificate, but signed by the rogue CA. As that
    // CA bears the same name as the real one, comparing issuer names is not enough; the signature
    // has to be checked.
    const auto rogueServer =
        NewTestCert(serverKey.get(), "localhost", rogue.get(), rogueKey.get(), false, 4, kValidDays);
    // Signed by the real CA, but issued for another host, so what is left to object to is the
    // name.
    const auto otherHost = NewTestCert(serverKey.get(), "evil.example", ca.get(), caKey.get(), false, 7,
                                       kValidDays, "DNS:evil.example");
    // Right CA and right names, but its extended key usage is for clients, so a server must not
    // get by with it.
    const auto clientUse = NewTestCert(serverKey.get(), "localhost", ca.get(), caKey.get(), false, 8,
                                       kValidDays, fxtest::kLoopbackNames, "clientAuth");
    const auto clientKey = NewTestKey();
    const auto client = NewTestCert(clientKey.get(), "client", ca.get(), caKey.get(), false, 5, kValidDays);
    const auto rogueClient =
        NewTestCert(clientKey.get(), "client", rogue.get(), rogueKey.get(), false, 6, kValidDays);

    certs.caPem = (d / "ca.pem").string();
    WritePem(certs.caPem, ca.get(), nullptr);
    certs.serverPem = (d / "server.pem").string();
    certs.serverKey = (d / "server.key").string();
    WritePem(certs.serverPem, server.get(), nullptr);
    WritePem(certs.serverKey, nullptr, serverKey.get());
    certs.rogueServerPem = (d / "rogue-server.pem").string();
    // The rogue certificate was issued for the same server key, so no second key file is needed.
    certs.rogueServerKey = certs.serverKey;
    WritePem(certs.rogueServerPem, rogueServer.get(), nullptr);
    certs.otherHostServerPem = (d / "other-host.pem").string();
    WritePem(certs.otherHostServerPem, otherHost.get(), nullptr);
    certs.clientUseServerPem = (d / "client-use.pem").string();
    WritePem(certs.clientUseServerPem, clientUse.get(), nullptr);
    certs.clientP12 = (d / "client.p12").string();
    WriteP12(certs.clientP12, certs.p12Password, clientKey.get(), client.get(), ca.get());
    certs.rogueClientP12 = (d / "rogue-client.p12").string();
    // The bundle carries the real CA and not the rogue one. The client can therefore still check
    // the server, and just its own certificate comes from the wrong issuer.
    WriteP12(certs.rogueClientP12, certs.p12Password, clientKey.get(), rogueClient.get(), ca.get());
    certs.noCaP12 = (d / "no-ca.p12").string();
    // A good client certificate without the CA, for the case where the client has nothing in the
    // bundle to check the server against.
    WriteP12(certs.noCaP12, certs.p12Password, clientKey.get(), client.get(), nullptr);
  }
  ~CertsHolder() {
    // The error_code form does not throw on file system errors, which a destructor must not do; a
    // directory that cannot be removed is simply left behind.
    std::error_code ec;
    std::filesystem::remove_all(certs.dir, ec);
  }
};

}  // namespace

const Certs& certs() {
  // A function-local static is built on the first call, once even if several threads arrive
  // together, and destroyed at normal program exit. Runs that need no certificates do not pay for
  // making keys.
  static CertsHolder holder;
  return holder.certs;
}

// ---------------------------------------------------------------------------
// Raw sockets

RawPeer::~RawPeer() {
  // A descriptor of -1 stands for no connection, as accept() returns after a timeout, and there is
  // nothing to close then.
  if (fd_ >= 0) ::close(fd_);
}

RawPeer RawPeer::connectTo(std::uint16_t port) { return RawPeer(fxtest::ConnectLoopbackTimed(port)); }

bool RawPeer::sendBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take just part of the data, so the loop goes on with the rest. MSG_NOSIGNAL makes a
    // closed peer show up as a false result instead of a SIGPIPE that would end the test program.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Collects bytes until a whole frame is there. The length sits at offset 0, the kind at 5 and the
// id at 6; the length counts all that follows its own four bytes, so a two-byte payload gives
// kHeaderRest + 2. Bytes of a following frame stay in buf_ for the next call.
bool RawPeer::readFrame(r4sdk::wire::FrameKind& kind, std::uint32_t& id, std::string& payload) {
  for (;;) {
    if (buf_.size() >= r4sdk::wire::kHeaderSize) {
      const std::uint32_t len = r4sdk::wire::getU32(buf_.data());
      // Widened before adding: in 32 bits a length of 0xFFFFFFFF plus 4 would wrap to 3 and pass
      // as a complete frame.
      if (buf_.size() >= 4 + std::size_t{len}) {
        // Goes through an unsigned byte, since char may be signed and a value above 127 would turn
        // negative.
        kind = static_cast<r4sdk::wire::FrameKind>(static_cast<std::uint8_t>(buf_[5]));
        id = r4sdk::wire::getU32(buf_.data() + 6);
        payload = buf_.substr(r4sdk::wire::kHeaderSize, len - r4sdk::wire::kHeaderRest);
        buf_.erase(0, 4 + std::size_t{len});
        return true;
      }
    }
    char tmp[4096];
    const ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
    // The peer has closed or recv failed; out parameters are untouched and the start of a frame
    // stays in buf_.
    if (n <= 0) return false;
    buf_.append(tmp, static_cast<std::size_t>(n));
  }
}

// Reads and discards until the peer closes. A reset counts as closed too, because that is what
// arrives when the other side closes with unread data. Any other error gives false, including a
// receive timeout with the connection still open.
bool RawPeer::waitClosed() {
  char tmp[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

RawListener::RawListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so the kernel picks a free one at bind; getsockname then tells which.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd_, 8);
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

RawListener::~RawListener() { ::close(fd_); }

RawPeer RawListener::accept() {
  pollfd p{fd_, POLLIN, 0};
  // Waits at most five seconds, so a client that does not connect gives an invalid peer and a
  // failed check, not a hanging test.
  if (::poll(&p, 1, 5000) != 1) return RawPeer(-1);
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) fxtest::SetTestTimeouts(fd);
  return RawPeer(fd);
}

// The listener is closed again on return, so nobody listens on the port afterwards. It was free at
// that moment but is not reserved, so use it soon.
std::uint16_t freePort() {
  RawListener l;
  return l.port();
}

std::unique_ptr<r4sdk::net::Transport> sessionFrom(const std::string& from, std::uint16_t port,
                                                   const std::string& loginName,
                                                   std::chrono::milliseconds wait, const std::string* pass) {
  using namespace r4sdk;
  // Fixed before connecting, so time spent on the connect is taken from what the handshake may
  // use.
  const auto deadline = net::Clock::now() + wait;
  net::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return nullptr;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  // The chain stops at the first failure. The local port is left zero, so the kernel picks one and
  // several sessions may share an address.
  if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
      ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr) != 1 ||
      ::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd.get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
    return nullptr;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  // The connect above was blocking, which keeps it simple. The socket is switched to non-blocking
  // just before the transport takes it over, since the handshake has to watch its deadline.
  auto transport = net::makePlainTransport(std::move(fd));
  wire::FrameReader reader(wire::kMaxHandshakeFrame, wire::kClientHandshakeKinds);
  net::ClientHello hello;
  hello.loginName = loginName;
  // A null pointer and an empty string differ: with null, hello keeps its defaults, while a
  // pointer to an empty string still sets takesPass.
  if (pass) {
    hello.takesPass = true;
    hello.pass = *pass;
  }
  if (!net::clientHandshake(*transport, reader, hello, deadline).ok()) return nullptr;
  return transport;
}

}  // namespace r4test
