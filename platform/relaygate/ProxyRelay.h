#pragma once
// The proxy relay the log-in dialog puts between itself and the log-in
// server when a proxy is configured: StartRelay opens a listener on a free
// port of 127.0.0.1; every connection accepted there is dialled through the
// proxy to the one destination and piped both ways on its own thread until
// either side closes. StopRelay closes the listener and every piped
// connection.
//
// The listener never takes the proxy's own port number (a proxy on this
// machine, typically 127.0.0.1:1080, already has it): the caller connects to
// the port StartRelay returns.

#include <cstdint>
#include <memory>

namespace relaygate {

// Proxy kinds of StartRelay.
inline constexpr std::uint16_t kRelaySocks4 = 0;
inline constexpr std::uint16_t kRelaySocks5 = 1;
inline constexpr std::uint16_t kRelayHttp = 2;

// Negative results of StartRelay.
inline constexpr int kRelayBadArgument = -1;  // unknown kind, missing address, port 0
inline constexpr int kRelayProxyDown = -2;    // nothing accepts connections at the proxy's address
inline constexpr int kRelayListenFailed = -3;

class TProxyRelay {
 public:
  virtual ~TProxyRelay() = default;
  // user and password may be null (no authentication). Returns the local
  // listening port (1..65535) or a negative code. A relay already running is
  // stopped first.
  virtual int StartRelay(const char* proxyAddress, std::uint16_t proxyPort, const char* destAddress,
                         std::uint16_t destPort, const char* user, const char* password,
                         std::uint16_t kind) = 0;
  virtual void StopRelay() = 0;
  // The listening port while running, else 0.
  virtual std::uint16_t LocalPort() const = 0;
  // Connections accepted since the last start (for the curious and tests).
  virtual int AcceptedCount() const = 0;
};

// The relay's one entry: a new relay object.
std::unique_ptr<TProxyRelay> RegProxy();

}  // namespace relaygate
