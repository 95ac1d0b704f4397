#pragma once
// Helpers of the r4sdk tests: a recording callback, an echo server, test
// certificates made with the OpenSSL API, and a raw TCP peer that speaks the
// frame format by hand (to send what a correct peer never would).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Server.h"
#include "platform/r4sdk/Tags.h"
#include "platform/r4sdk/Transport.h"

namespace r4test {

using namespace std::chrono_literals;

// Waits for pred under mutex m, at most timeout.
template <class Pred>
bool waitUntil(std::mutex& m, std::condition_variable& cv, Pred pred,
               std::chrono::milliseconds timeout = 5000ms) {
  std::unique_lock lock(m);
  return cv.wait_for(lock, timeout, pred);
}

// Records every callback event.
class RecordingCallback : public r4sdk::ICallbackInterface {
 public:
  struct Received {
    int functionNo = 0;
    int packetType = 0;
    int returnCode = 0;
    std::string body;
    std::thread::id thread;
  };

  void OnConnectionReady(const r4sdk::ConnectionPtr&) override;
  void OnConnectionClosed(const r4sdk::ConnectionPtr& connection) override;
  void OnReceiveMessage(const r4sdk::ConnectionPtr& connection, int, const char* buffer,
                        std::size_t length) override;

  // Called (on the SDK thread) for each received message after it is recorded.
  std::function<void(const r4sdk::ConnectionPtr&, r4sdk::IESBMessage&)> onMessage;

  bool waitReady(int count, std::chrono::milliseconds timeout = 5000ms);
  bool waitClosed(int count, std::chrono::milliseconds timeout = 5000ms);
  bool waitMessages(std::size_t count, std::chrono::milliseconds timeout = 5000ms);

  std::vector<Received> messages();
  int ready();
  int closed();
  int closedError();  // GetLastError seen inside OnConnectionClosed
  std::string closedText();
  bool usableWhenClosed();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int ready_ = 0;
  int closed_ = 0;
  int closedError_ = 0;
  std::string closedText_;
  bool usableWhenClosed_ = false;
  std::vector<Received> messages_;
};

// A message with the given function number, packet type and body.
std::string makeMessage(int functionNo, int packetType, std::string_view body, int returnCode = 0);

// A server on 127.0.0.1 (ephemeral port unless given) that answers each
// request with its body prefixed by "echo:", unless `answer` is replaced.
class TestServer {
 public:
  explicit TestServer(r4sdk::ServerOptions options = {});
  ~TestServer();
  bool start();
  void stop();
  std::uint16_t port() const { return server_->Port(); }
  r4sdk::Server& server() { return *server_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port()); }

  // Replaces the echo; return false to leave the request unanswered.
  std::function<bool(const r4sdk::SessionPtr&, std::uint32_t, r4sdk::IESBMessage&)> answer;

  bool waitSessions(std::size_t count, std::chrono::milliseconds timeout = 5000ms);
  bool waitRequests(std::size_t count, std::chrono::milliseconds timeout = 5000ms);
  bool waitClosedSessions(std::size_t count, std::chrono::milliseconds timeout = 5000ms);
  bool waitRefused(std::size_t count, std::chrono::milliseconds timeout = 5000ms);
  std::vector<std::string> loginNames();
  std::vector<int> closedCodes();
  std::vector<int> refusedCodes();
  std::vector<std::string> requestBodies();

 private:
  r4sdk::ServerOptions options_;
  std::unique_ptr<r4sdk::Server> server_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> loginNames_;
  std::vector<std::string> requests_;
  std::vector<int> closedCodes_;
  std::vector<int> refusedCodes_;
};

// A config for a plain link to the address, heart-beat off.
r4sdk::ConfigPtr plainConfig(const std::string& address,
                             const std::string& loginName = "880001_T_AABBCCDDEEFF_42");

// Test certificates, made once per test program in a temporary folder.
struct Certs {
  std::filesystem::path dir;
  std::string caPem;                           // the CA that both sides trust
  std::string serverPem, serverKey;            // signed by the CA
  std::string rogueServerPem, rogueServerKey;  // signed by the rogue CA
  std::string otherHostServerPem;              // by the CA, names only evil.example (key: serverKey)
  std::string clientUseServerPem;              // by the CA, names the loopback, made for client use only
  std::string clientP12;                       // client cert by the CA, with the CA
  std::string rogueClientP12;                  // client cert by the rogue CA, with the good CA
  std::string noCaP12;                         // client cert by the CA, without any CA
  std::string p12Password = "p12-secret";
};
const Certs& certs();

// A TCP peer driven by hand: blocking socket with a receive time-out.
class RawPeer {
 public:
  RawPeer() = default;
  ~RawPeer();
  RawPeer(RawPeer&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  RawPeer& operator=(RawPeer&& o) noexcept {
    std::swap(fd_, o.fd_);
    std::swap(buf_, o.buf_);
    return *this;
  }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  static RawPeer connectTo(std::uint16_t port);
  explicit RawPeer(int fd) : fd_(fd) {}
  bool valid() const { return fd_ >= 0; }
  bool sendBytes(std::string_view bytes);
  // Reads one frame (any kind); false on time-out or close.
  bool readFrame(r4sdk::wire::FrameKind& kind, std::uint32_t& id, std::string& payload);
  // Reads until the peer closes; true when it did within the time-out.
  bool waitClosed();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string buf_;
};

// A listening socket whose single connection the test drives with RawPeer.
class RawListener {
 public:
  RawListener();
  ~RawListener();
  std::uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  RawPeer accept();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A free loopback port at the time of asking.
std::uint16_t freePort();

// A session started with the server on 127.0.0.1:port from a chosen
// loopback address ("127.0.0.5"), so that the server sees that address;
// nullptr when the server refused it or did not start it within the wait.
// With `pass`, its session start says that it keeps passes and shows the
// one given (none when empty).
std::unique_ptr<r4sdk::net::Transport> sessionFrom(const std::string& from, std::uint16_t port,
                                                   const std::string& loginName,
                                                   std::chrono::milliseconds wait = 5000ms,
                                                   const std::string* pass = nullptr);

}  // namespace r4test
