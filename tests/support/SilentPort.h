#pragma once
// A loopback port whose connects neither open nor fail: a listening socket
// with a full accept queue (room for none, holding one connection nobody
// accepts), so the kernel drops every further connection request and the
// client keeps trying until its own time-out gives up. Stands for a server
// behind a firewall that drops instead of refusing.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "support/ProxyServers.h"

namespace fxtest {

class SilentPort {
 public:
  SilentPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 0) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    filler_ = ConnectLoopback(port_);
    // The queue is full once the listener holds the filler for accepting.
    pollfd waiting{listener_, POLLIN, 0};
    full_ = filler_ >= 0 && ::poll(&waiting, 1, 5000) == 1;
  }
  ~SilentPort() {
    if (filler_ >= 0) ::close(filler_);
    if (listener_ >= 0) ::close(listener_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  // False when the port could not be set up.
  bool ok() const { return full_; }
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  std::uint16_t port_ = 0;
  bool full_ = false;
};

}  // namespace fxtest
