#pragma once
// A session with the simulated broker from a chosen loopback address
// ("127.0.0.5"): its socket is bound to that address before it connects, so
// that the broker sees each link's network address as the test picks it (a
// stranger with many machines, the trader's own machine). It speaks the
// wire directly: requests go out as the client's do, answers are read in
// the order they come, pings are answered.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/Tags.h"
#include "platform/r4sdk/Transport.h"
#include "tests/sim/SimTestClient.h"

namespace simtest {

class SourceLink {
 public:
  // Connects from `from` to 127.0.0.1:port and starts the session under the
  // login name within the timeout; false when either fails.
  bool Open(std::uint16_t port, const std::string& loginName, const std::string& from,
            std::chrono::milliseconds timeout = kWait) {
    using namespace r4sdk;
    const int raw = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (raw < 0) return false;
    net::Fd fd(raw);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr) != 1)
      return false;
    // The send time-out bounds the connect as well.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    timeval tv{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    ::setsockopt(raw, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int one = 1;
    ::setsockopt(raw, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::bind(raw, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(raw, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
      return false;
    ::fcntl(raw, F_SETFL, ::fcntl(raw, F_GETFL) | O_NONBLOCK);
    transport_ = net::makePlainTransport(std::move(fd));
    reader_ = std::make_unique<wire::FrameReader>(wire::kDefaultMaxFrame, wire::kClientHandshakeKinds);
    net::ClientHello hello;
    hello.loginName = loginName;
    if (!net::clientHandshake(*transport_, *reader_, hello, Deadline(timeout)).ok()) {
      transport_.reset();
      return false;
    }
    reader_->setAccepted(wire::kClientLinkKinds);
    return true;
  }

  // Sends a request (its body in the tag given, then whatever extra adds);
  // false when the link is gone.
  bool Send(int functionNo, std::string_view body, int tag = r4sdk::TAG_BODY,
            const std::function<void(r4sdk::IESBMessage&)>& extra = {}) {
    if (!transport_) return false;
    const std::string frame = r4sdk::wire::makeFrame(r4sdk::wire::FrameKind::Request, ++packet_,
                                                     Client::Request(functionNo, body, tag, extra));
    return r4sdk::net::writeAll(*transport_, frame, Deadline(kWait)).ok();
  }

  // The next answer; nullopt when none came within the timeout or the link
  // closed (Closed() tells which).
  std::optional<Received> Next(std::chrono::milliseconds timeout = kWait) {
    using namespace r4sdk;
    if (!transport_) return std::nullopt;
    const auto deadline = Deadline(timeout);
    for (;;) {
      wire::Frame frame;
      const net::Status st = net::readFrame(*transport_, *reader_, frame, deadline);
      if (!st.ok()) {
        if (st.code != kErrTimeout) closed_ = true;
        return std::nullopt;
      }
      if (frame.kind == wire::FrameKind::Ping) {
        const std::string pong = wire::makeFrame(wire::FrameKind::Pong, 0, {});
        (void)net::writeAll(*transport_, pong, deadline);
        continue;
      }
      if (frame.kind == wire::FrameKind::Push) {
        pushes_.push_back(ReadMessage(frame.payload.data(), frame.payload.size()));
        continue;
      }
      if (frame.kind != wire::FrameKind::Answer) continue;
      return ReadMessage(frame.payload.data(), frame.payload.size());
    }
  }

  std::optional<Received> Call(int functionNo, std::string_view body, int tag = r4sdk::TAG_BODY,
                               const std::function<void(r4sdk::IESBMessage&)>& extra = {}) {
    if (!Send(functionNo, body, tag, extra)) return std::nullopt;
    return Next();
  }

  // Whether the broker closed the link within the timeout (what else comes
  // is read and dropped).
  bool WaitClosed(std::chrono::milliseconds timeout = kWait) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && std::chrono::steady_clock::now() < until) Next(std::chrono::milliseconds(100));
    return closed_;
  }
  bool Closed() const { return closed_; }
  // The pushes read so far (Next reads them on its way to an answer).
  const std::vector<Received>& Pushes() const { return pushes_; }
  void Close() { transport_.reset(); }
  // The socket, to wait for with poll; -1 when there is none.
  int Fd() const { return transport_ ? transport_->fd() : -1; }

 private:
  static r4sdk::net::Deadline Deadline(std::chrono::milliseconds in) { return r4sdk::net::Clock::now() + in; }

  std::unique_ptr<r4sdk::net::Transport> transport_;
  std::unique_ptr<r4sdk::wire::FrameReader> reader_;
  std::uint32_t packet_ = 0;
  bool closed_ = false;
  std::vector<Received> pushes_;
};

}  // namespace simtest
