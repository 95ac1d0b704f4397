#pragma once
// A loopback port whose connects neither open nor fail: a listening socket
// with a full accept queue (room for none, holding one connection nobody
// accepts), so the kernel drops every further connection request and the
// client keeps trying until its own time-out gives up. Stands for a server
// behind a firewall that drops instead of refusing.

#include <poll.h>
#include <unistd.h>

#include <cstdint>

#include "support/Loopback.h"

namespace fxtest {

class SilentPort {
 public:
  SilentPort() {
    listener_ = ListenLoopback(0, port_);
    if (listener_ < 0) return;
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
