#pragma once
// Peers on 127.0.0.1 for the tests and the flood tool (each from 127.0.0.1
// unless given another loopback address to come from, host order): plain connections,
// sessions that log in and fall silent, connections that open with an
// oversized start-up frame, connections that stay idle (also a crowd of them
// that comes back as soon as the server closes one), and a count of the ones
// the server has closed. Every flood is bounded and ends by itself (a byte
// budget, a send time-out) or when its owner stops it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Handshake.h"
#include "tests/support/Loopback.h"

namespace fxtest {

// 5 s send and receive time-outs and no delay on a blocking socket.
inline void SetTestTimeouts(int fd) {
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A blocking TCP connection to 127.0.0.1:port with the test time-outs; -1
// when it cannot be made.
inline int ConnectLoopbackTimed(std::uint16_t port, std::uint32_t from = 0) {
  const int fd = ConnectLoopback(port, from);
  if (fd >= 0) SetTestTimeouts(fd);
  return fd;
}

// A plain connection to 127.0.0.1:port that went through the client's session
// start announcing heartbeatSeconds, then stays as the caller leaves it
// (silent unless written to); nullptr when the server refused it.
inline std::unique_ptr<r4sdk::net::Transport> LoggedInSession(std::uint16_t port, int heartbeatSeconds,
                                                              const std::string& loginName = "hostile",
                                                              std::uint32_t from = 0) {
  using namespace r4sdk;
  const auto deadline = net::Clock::now() + std::chrono::seconds(3);
  net::Fd fd;
  if (from == 0) {
    if (!net::connectTcp("127.0.0.1", port, deadline, fd).ok()) return nullptr;
  } else {
    // As connectTcp leaves it: non-blocking, no delay.
    fd = net::Fd(ConnectLoopback(port, from));
    if (!fd) return nullptr;
    int one = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  }
  auto transport = net::makePlainTransport(std::move(fd));
  wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kClientHandshakeKinds);
  net::ClientHello hello;
  hello.loginName = loginName;
  hello.heartbeatSeconds = heartbeatSeconds;
  if (!net::clientHandshake(*transport, reader, hello, deadline).ok()) return nullptr;
  return transport;
}

// Opens a connection with the header of a Hello frame of frameBytes and sends
// its payload until the server closes the connection or all of it is sent.
// Returns the bytes the socket took (header included).
inline std::size_t FloodOpeningFrame(std::uint16_t port, std::uint32_t frameBytes, std::uint32_t from = 0) {
  const int fd = ConnectLoopbackTimed(port, from);
  if (fd < 0) return 0;
  std::string header(r4sdk::wire::kHeaderSize, '\0');
  r4sdk::wire::putU32(header.data(), frameBytes);
  header[4] = static_cast<char>(r4sdk::wire::kFrameVersion);
  header[5] = static_cast<char>(r4sdk::wire::FrameKind::Hello);
  const std::string chunk(64 * 1024, 'x');
  std::size_t sent = 0;
  const std::size_t total = r4sdk::wire::kLengthSize + std::size_t{frameBytes};
  bool first = true;
  while (sent < total) {
    const std::string& piece = first ? header : chunk;
    const std::size_t n = std::min(piece.size(), total - sent);
    const ssize_t r = ::send(fd, piece.data(), n, MSG_NOSIGNAL);
    if (r <= 0) break;
    sent += static_cast<std::size_t>(r);
    first = false;
  }
  ::close(fd);
  return sent;
}

// Connections that send nothing.
inline std::vector<int> OpenIdle(std::uint16_t port, int count, std::uint32_t from = 0) {
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    const int fd = ConnectLoopbackTimed(port, from);
    if (fd >= 0) fds.push_back(fd);
  }
  return fds;
}

// How many of the connections the peer has closed (end of stream or reset);
// data that arrived is read and dropped.
inline int ClosedByPeer(const std::vector<int>& fds) {
  int closed = 0;
  for (int fd : fds) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) continue;
    char buf[512];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT | MSG_PEEK);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
  }
  return closed;
}

inline void CloseAll(std::vector<int>& fds) {
  for (int fd : fds) ::close(fd);
  fds.clear();
}

// A session that logs in and sends one request frame of `bytes` payload bytes
// (no message the server can read); true when the server read all of it:
// its answer to the frame's packet id came back. A socket that took every
// byte proves no more than that the kernels buffered them.
inline bool SendRequestFrame(std::uint16_t port, std::size_t bytes) {
  using namespace r4sdk;
  auto t = LoggedInSession(port, 30, "hostile_T_AABBCCDDEEFF_1");
  if (!t) return false;
  constexpr std::uint32_t kId = 0x51464C44;
  std::string frame(wire::kHeaderSize + bytes, 'q');
  wire::putU32(frame.data(), static_cast<std::uint32_t>(wire::kHeaderRest + bytes));
  frame[4] = static_cast<char>(wire::kFrameVersion);
  frame[5] = static_cast<char>(wire::FrameKind::Request);
  wire::putU32(frame.data() + 6, kId);
  const auto deadline = net::Clock::now() + std::chrono::seconds(20);
  if (!net::writeAll(*t, frame, deadline).ok()) return false;
  wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kClientLinkKinds);
  wire::Frame answer;
  while (net::readFrame(*t, reader, answer, deadline).ok())
    if (answer.kind == wire::FrameKind::Answer && answer.id == kId) return true;
  return false;
}

// Keeps `count` idle connections to the port open: each one the server
// closes is opened again at once, until the crowd is destroyed.
class IdleCrowd {
 public:
  IdleCrowd(std::uint16_t port, int count) : port_(port), fds_(OpenIdle(port, count)), opened_(fds_.size()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~IdleCrowd() {
    stop_ = true;
    thread_.join();
    CloseAll(fds_);
  }
  IdleCrowd(const IdleCrowd&) = delete;
  IdleCrowd& operator=(const IdleCrowd&) = delete;
  // Connections opened at the start.
  std::size_t Opened() const { return opened_; }
  int Reopened() const { return reopened_.load(); }

 private:
  void Run() {
    while (!stop_) {
      std::vector<pollfd> polls;
      for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
      if (::poll(polls.data(), polls.size(), 20) <= 0) continue;
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if (polls[i].revents == 0) continue;
        char buf[512];
        const ssize_t n = ::recv(fds_[i], buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) continue;
        ::close(fds_[i]);
        fds_[i] = ConnectLoopbackTimed(port_);
        ++reopened_;
      }
      fds_.erase(std::remove(fds_.begin(), fds_.end(), -1), fds_.end());
    }
  }

  std::uint16_t port_;
  std::vector<int> fds_;
  const std::size_t opened_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

}  // namespace fxtest
