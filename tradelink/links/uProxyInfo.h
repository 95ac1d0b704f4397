#pragma once
// The proxy settings of Client.ini as the main window keeps them (FProxy) and
// hands them to the link configuration.

#include <cstdint>
#include <string>

namespace fxdesk {

// Proxy kinds; the link configuration turns them into "socks4", "socks5" and
// "http". Any other kind writes no proxy type.
inline constexpr std::int32_t kProxySocks4 = 0;
inline constexpr std::int32_t kProxySocks5 = 1;
inline constexpr std::int32_t kProxyHttp = 2;

struct TProxyInfo {
  std::uint8_t Enabled = 0;  // the proxy is in use
  std::int32_t Kind = kProxySocks4;
  std::string Address;
  std::int32_t Port = 0;
  std::string UserName;
  std::string Password;
};

}  // namespace fxdesk
