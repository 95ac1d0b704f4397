/*
 * Runs a loopback TCP listener and carries each connection accepted there through a configured
 * proxy to one fixed destination. StartRelay checks that the proxy answers, opens the listener and
 * starts the accept thread, which gives every client its own pipe thread. The settings are written
 * before the accept thread starts and change only after StopRelay has joined the threads, so the
 * threads read them without a lock. One eventfd tells them all to end.
 */
#include "platform/relaygate/ProxyRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "platform/r4sdk/Proxy.h"
#include "platform/r4sdk/Transport.h"

namespace relaygate {
namespace {

using namespace std::chrono_literals;
namespace net = r4sdk::net;

// How long dialling the proxy (and its hand-shake) may take.
constexpr auto kDialTimeout = 10s;
// How long one write to a side that does not read may block the pipe.
constexpr auto kWriteTimeout = 30s;

class Relay final : public TProxyRelay {
 public:
  // The threads use this object, and destroying a joinable std::thread ends the process, so they
  // are joined before the members go.
  ~Relay() override { StopRelay(); }

  int StartRelay(const char* proxyAddress, std::uint16_t proxyPort, const char* destAddress,
                 std::uint16_t destPort, const char* user, const char* password,
                 std::uint16_t kind) override {
    // Stopping comes before the argument check, so a call that returns kRelayBadArgument has still
    // ended a running relay.
    StopRelay();
    static const char* const kinds[] = {"socks4", "socks5", "http"};
    // The kind is checked before it indexes kinds: 0 gives "socks4", 2 gives "http", 3 is refused.
    if (kind > kRelayHttp || proxyAddress == nullptr || *proxyAddress == '\0' || proxyPort == 0 ||
        destAddress == nullptr || *destAddress == '\0' || destPort == 0)
      return kRelayBadArgument;
    proxy_.type = kinds[kind];
    proxy_.host = proxyAddress;
    proxy_.port = proxyPort;
    proxy_.user = user != nullptr ? user : "";
    proxy_.password = password != nullptr ? password : "";
    destHost_ = destAddress;
    destPort_ = destPort;
    net::ignoreSigpipe();

    // The proxy must at least accept connections now.
    {
      // The probe closes at the end of this block; each pipe dials the proxy again for itself.
      net::Fd probe;
      if (!net::connectTcp(proxy_.host, proxy_.port, net::Clock::now() + 3s, probe).ok())
        return kRelayProxyDown;
    }

    net::Fd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) return kRelayListenFailed;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // a free port
    socklen_t len = sizeof addr;
    // getsockname replaces the port 0 in addr with the one the system chose.
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener.get(), 16) != 0 ||
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return kRelayListenFailed;
    net::Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return kRelayListenFailed;

    // The members are set only after the last step that returns a failure code; before that the
    // locals close their descriptors and port_ stays 0.
    listener_ = std::move(listener);
    wake_ = std::move(wake);
    port_ = ntohs(addr.sin_port);
    accepted_ = 0;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return port_;
  }

  void StopRelay() override {
    if (!acceptThread_.joinable()) return;
    // Nobody reads the counter back, so wake_ stays readable and this one write reaches the accept
    // loop and every pipe.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_.get(), &one, sizeof one);
    // Once the accept thread is joined nothing can add to pipes_, so the swap below catches every
    // pipe thread.
    acceptThread_.join();
    std::list<std::thread> pipes;
    {
      std::lock_guard lock(mutex_);
      pipes.swap(pipes_);
    }
    // A pipe looks at wake_ only in its poll, so a join may wait for a dial or write in progress.
    for (auto& t : pipes) t.join();
    listener_ = net::Fd();
    wake_ = net::Fd();
    port_ = 0;
  }

  std::uint16_t LocalPort() const override { return port_; }
  int AcceptedCount() const override { return accepted_.load(); }

 private:
  void AcceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      net::Fd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) continue;
      ++accepted_;
      std::lock_guard lock(mutex_);
      // The descriptor travels as a plain int; the Fd handed to Pipe owns it from there and closes
      // it when Pipe returns.
      pipes_.emplace_back([this, fd = client.release()] { Pipe(net::Fd(fd)); });
    }
  }

  // Dials the destination through the proxy and copies bytes both ways.
  void Pipe(net::Fd client) {
    net::Fd server;
    // One deadline covers the connection and the proxy handshake: 10 seconds together, not each.
    const auto deadline = net::Clock::now() + kDialTimeout;
    if (!net::connectTcp(proxy_.host, proxy_.port, deadline, server).ok()) return;
    if (!net::proxyConnect(server.get(), proxy_, destHost_, destPort_, deadline).ok()) return;
    char buffer[16384];
    for (;;) {
      pollfd fds[3] = {{client.get(), POLLIN, 0}, {server.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      if (::poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[2].revents != 0) return;
      for (int side = 0; side < 2; ++side) {
        // Any event counts, not just POLLIN, so that recv also reports a hang-up or a socket
        // error.
        if (fds[side].revents == 0) continue;
        const int from = fds[side].fd;
        const int to = fds[1 - side].fd;
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // One side ended: what it sent is passed on, then both are closed.
        if (n <= 0) return;
        // Each chunk is sent whole before the next read, so one buffer serves both directions.
        if (!net::sendAll(to, std::string_view(buffer, static_cast<std::size_t>(n)),
                          net::Clock::now() + kWriteTimeout)
                 .ok())
          return;
      }
    }
  }

  net::ProxySettings proxy_;
  std::string destHost_;
  std::uint16_t destPort_ = 0;
  net::Fd listener_;
  net::Fd wake_;
  std::uint16_t port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::list<std::thread> pipes_;
};

}  // namespace

std::unique_ptr<TProxyRelay> RegProxy() { return std::make_unique<Relay>(); }

}  // namespace relaygate
