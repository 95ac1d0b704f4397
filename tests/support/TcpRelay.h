#pragma once
// The network between a client and a server on loopback, for tests of faults
// on the line: a relay that listens on a port of its own and passes the bytes
// of every connection to the server's port and back. The test can hold back
// what the server sends (it reaches the client only when released), cut every
// connection at once (what was held back is lost, as a dropped line loses
// it), and point new connections at another port (a server restarted
// elsewhere). One thread polls every socket. Like a line, it keeps nothing
// of what it carried: passed bytes are overwritten (a test may look for a
// secret in this process's memory).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ProxyServers.h"

namespace fxtest {

class TcpRelay {
 public:
  TcpRelay() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ::close(listen_);
      listen_ = -1;
      return;
    }
    port_ = ntohs(a.sin_port);
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    thread_ = std::thread([this] { Run(); });
  }
  ~TcpRelay() {
    stop_ = true;
    Wake();
    if (thread_.joinable()) thread_.join();
    for (Pair& p : pairs_) Close(p);
    for (int fd : {listen_, wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
  }
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  std::uint16_t Port() const { return port_; }
  // Where connections accepted from now on go.
  void SetTarget(std::uint16_t port) { target_ = port; }
  // While on, the server's bytes wait in the relay; off sends them on.
  void HoldReplies(bool hold) {
    hold_ = hold;
    Wake();
  }
  // Closes every connection on both sides; held bytes are dropped.
  void CutAll() {
    cut_ = true;
    Wake();
    while (cut_ && !stop_) std::this_thread::yield();
  }
  // Connections passed on since the start.
  int Accepted() const { return accepted_; }

 private:
  struct Pair {
    int client = -1;
    int server = -1;
    std::string toServer;  // bytes not yet written
    std::string toClient;
  };

  void Wake() {
    const char c = 1;
    if (wake_[1] >= 0) (void)!::write(wake_[1], &c, 1);
  }
  static int ConnectTo(std::uint16_t port) {
    const int fd = ConnectLoopback(port);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
  }
  static constexpr std::size_t kBuffer = 1 << 20;  // reserved once: no copy left by a growing buffer

  static void Blank(char* p, std::size_t n) {
    auto* v = reinterpret_cast<volatile char*>(p);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0;
  }
  // Reads what fd has into out; false when the peer closed or failed.
  static bool Drain(int fd, std::string& out) {
    char buf[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        Blank(buf, static_cast<std::size_t>(n));
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
  }
  // Writes what it can of data; false when fd failed.
  static bool Flush(int fd, std::string& data) {
    while (!data.empty()) {
      const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n > 0) {
        const std::size_t before = data.size();
        Blank(data.data(), static_cast<std::size_t>(n));
        data.erase(0, static_cast<std::size_t>(n));
        Blank(data.data() + data.size(), before - data.size());
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
  }
  static void Close(Pair& p) {
    Blank(p.toServer.data(), p.toServer.capacity());
    Blank(p.toClient.data(), p.toClient.capacity());
    if (p.client >= 0) ::close(p.client);
    if (p.server >= 0) ::close(p.server);
    p.client = p.server = -1;
  }

  void Run() {
    while (!stop_) {
      if (cut_) {
        for (Pair& p : pairs_) Close(p);
        pairs_.clear();
        cut_ = false;
      }
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const Pair& p : pairs_) {
        fds.push_back(
            {p.client, static_cast<short>(POLLIN | (p.toClient.empty() || hold_ ? 0 : POLLOUT)), 0});
        fds.push_back({p.server, static_cast<short>(POLLIN | (p.toServer.empty() ? 0 : POLLOUT)), 0});
      }
      if (::poll(fds.data(), fds.size(), 200) < 0) continue;
      if (fds[0].revents & POLLIN) {
        char drain[64];
        while (::read(wake_[0], drain, sizeof drain) > 0) {
        }
      }
      if (fds[1].revents & POLLIN) {
        for (int c; (c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
          const int s = ConnectTo(target_);
          if (s < 0) {
            ::close(c);  // nothing listens there now: the client sees the refusal
            continue;
          }
          Pair& p = pairs_.emplace_back(Pair{c, s, {}, {}});
          p.toServer.reserve(kBuffer);
          p.toClient.reserve(kBuffer);
          ++accepted_;
        }
      }
      for (std::size_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        bool ok = true;
        const short cr = i * 2 + 2 < fds.size() ? fds[i * 2 + 2].revents : 0;
        const short sr = i * 2 + 3 < fds.size() ? fds[i * 2 + 3].revents : 0;
        if (cr & (POLLIN | POLLHUP | POLLERR)) ok = Drain(p.client, p.toServer) && ok;
        if (sr & (POLLIN | POLLHUP | POLLERR)) ok = Drain(p.server, p.toClient) && ok;
        ok = Flush(p.server, p.toServer) && ok;
        if (!hold_) ok = Flush(p.client, p.toClient) && ok;
        if (!ok) Close(p);
      }
      std::erase_if(pairs_, [](const Pair& p) { return p.client < 0; });
    }
  }

  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<std::uint16_t> target_{0};
  std::atomic<bool> hold_{false};
  std::atomic<bool> cut_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<Pair> pairs_;  // the relay thread's own
  std::thread thread_;
};

}  // namespace fxtest
