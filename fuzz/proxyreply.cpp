// Fuzz target for the proxy reply readers (SOCKS4, SOCKS5 with and without
// authentication, HTTP CONNECT): the input is what the proxy answers, written
// into a socket pair whose other end then closes. Whatever the reply, the
// tunnel set-up must end with a result, never a fault or a wait.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/r4sdk/Proxy.h"
#include "platform/r4sdk/R4Sdk.h"

using namespace r4sdk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 32 * 1024) return 0;
  static const char* const kTypes[] = {"socks4", "socks5", "http"};
  static const char* const kHosts[] = {"127.0.0.1", "trade.example", "::1"};
  net::ProxySettings proxy;
  proxy.type = kTypes[data[0] % 3];
  proxy.host = "127.0.0.1";
  proxy.port = 1080;
  if (data[0] & 4) {
    proxy.user = "user";
    proxy.password = "secret";
  }
  const std::string host = kHosts[(data[0] >> 3) % 3];
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const ssize_t put = ::send(fds[1], data + 1, size - 1, MSG_NOSIGNAL);
  if (put == static_cast<ssize_t>(size - 1)) {
    ::shutdown(fds[1], SHUT_WR);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const net::Status st =
        net::proxyConnect(fds[0], proxy, host, 9001, net::Clock::now() + std::chrono::seconds(2));
    if (!st.ok() && st.code == 0) std::abort();
    if (st.code == kErrTimeout) std::abort();  // the reply ended: waiting is a fault
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return 0;
}
