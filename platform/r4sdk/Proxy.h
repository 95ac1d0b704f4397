#pragma once
// Tunnels a TCP connection through a proxy: SOCKS4 (SOCKS4a for host names),
// SOCKS5 (no authentication or user/password, RFC 1929) and HTTP CONNECT
// (basic authorisation when a user name is set).

#include <cstdint>
#include <string>

#include "platform/r4sdk/Transport.h"

namespace r4sdk::net {

struct ProxySettings {
  std::string type;  // "socks4", "socks5", "http"
  std::string host;
  std::uint16_t port = 0;
  std::string user;      // UTF-8; sent as GBK
  std::string password;  // UTF-8; sent as GBK
};

// fd is connected to the proxy; on success it is connected to host:port.
Status proxyConnect(int fd, const ProxySettings& proxy, const std::string& host, std::uint16_t port,
                    Deadline deadline);

}  // namespace r4sdk::net
