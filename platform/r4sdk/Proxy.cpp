/*
 * Runs the client side of a proxy handshake on a socket that is already connected to the proxy, so
 * that afterwards the same socket carries the caller's own traffic. proxyConnect picks one of
 * three handshakes by the proxy type, and each sends its request and reads the reply in strict
 * turn, passing the same deadline to every step. Each reads its successful reply to the last byte
 * and no further, because whatever follows belongs to the tunnel. Send and receive failures are
 * rewrapped with the proxy's kind in the text. The descriptor is not closed here, even on failure.
 */
#include "platform/r4sdk/Proxy.h"

#include <arpa/inet.h>
#include <openssl/evp.h>

#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/r4sdk/R4Sdk.h"

namespace r4sdk::net {
namespace {

std::string base64(std::string_view in) {
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // appends. Five bytes give 4 * 2 + 1 = 9; the call returns 8 and the resize drops the NUL.
  std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

void putPort(std::string& out, std::uint16_t port) {
  // High byte first, as both SOCKS versions want it: 8080 is 0x1F90 and goes out as 1F 90.
  out.push_back(static_cast<char>(port >> 8));
  out.push_back(static_cast<char>(port & 0xFF));
}

Status socks4(int fd, const ProxySettings& proxy, const std::string& host, std::uint16_t port,
              Deadline deadline) {
  in_addr ip{};
  const bool literal = inet_pton(AF_INET, host.c_str(), &ip) == 1;
  std::string req{'\x04', '\x01'};
  putPort(req, port);
  if (literal)
    req.append(reinterpret_cast<const char*>(&ip), 4);
  else
    req.append("\x00\x00\x00\x01", 4);  // SOCKS4a: the proxy resolves the name
  const std::string user = platform::utf8ToGbk(proxy.user);
  // The user id ends at the first NUL on the wire, so one inside it would make the proxy take the
  // rest for the next field.
  if (user.find('\0') != std::string::npos)
    return Status::fail(kErrBadArgument, "proxy user name holds a NUL");
  req += user;
  req.push_back('\0');
  if (!literal) {
    req += host;
    req.push_back('\0');
  }
  if (Status s = sendAll(fd, req, deadline); !s.ok())
    return Status::fail(kErrProxy, "SOCKS4 proxy: " + s.detail);
  // The reply is a fixed eight bytes. Only the first two are examined, but the other six must be
  // read too or they would show up as the first tunnel data.
  char reply[8];
  if (Status s = recvExact(fd, reply, sizeof reply, deadline); !s.ok())
    return Status::fail(kErrProxy, "SOCKS4 proxy: " + s.detail);
  const auto code = static_cast<unsigned char>(reply[1]);
  if (reply[0] != 0 || code < 90 || code > 93)
    return Status::fail(kErrProxy, "SOCKS4 proxy sent a bad reply");
  if (code == 90) return {};
  if (code == 92 || code == 93) return Status::fail(kErrProxyAuth, "SOCKS4 proxy refused the user id");
  return Status::fail(kErrProxy, "SOCKS4 proxy refused the connection to " + host);
}

std::string socks5ReplyText(unsigned char rep) {
  static const char* const texts[] = {
      "succeeded",           "general failure",       "connection not allowed by ruleset",
      "network unreachable", "host unreachable",      "connection refused",
      "TTL expired",         "command not supported", "address type not supported"};
  // The bound keeps codes beyond the table from indexing past it; 9 becomes "error 9".
  return rep < 9 ? texts[rep] : "error " + std::to_string(rep);
}

Status socks5(int fd, const ProxySettings& proxy, const std::string& host, std::uint16_t port,
              Deadline deadline) {
  const std::string user = platform::utf8ToGbk(proxy.user);
  const std::string pass = platform::utf8ToGbk(proxy.password);
  const bool withAuth = !user.empty();
  // Both lengths travel in a single byte, so the limit applies to the converted GBK bytes, not to
  // the UTF-8 text.
  if (user.size() > 255 || pass.size() > 255)
    return Status::fail(kErrBadArgument, "SOCKS5 user name or password longer than 255 bytes");
  if (host.size() > 255) return Status::fail(kErrBadArgument, "host name too long for SOCKS5");
  // The explicit lengths matter: the greeting contains zero bytes, at which a plain C string would
  // stop. User/password is offered only when a user name is set, and no authentication is offered
  // either way.
  const std::string hello = withAuth ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
  if (Status s = sendAll(fd, hello, deadline); !s.ok())
    return Status::fail(kErrProxy, "SOCKS5 proxy: " + s.detail);
  char method[2];
  if (Status s = recvExact(fd, method, 2, deadline); !s.ok())
    return Status::fail(kErrProxy, "SOCKS5 proxy: " + s.detail);
  if (method[0] != 5) return Status::fail(kErrProxy, "not a SOCKS5 proxy");
  const auto chosen = static_cast<unsigned char>(method[1]);
  if (chosen == 0xFF)
    return Status::fail(kErrProxyAuth, "SOCKS5 proxy accepts none of our authentication methods");
  // A proxy that picks method 2 without having been offered it falls through to the unknown-method
  // failure.
  if (chosen == 2 && withAuth) {
    std::string auth{'\x01', static_cast<char>(user.size())};
    auth += user;
    auth.push_back(static_cast<char>(pass.size()));
    auth += pass;
    if (Status s = sendAll(fd, auth, deadline); !s.ok())
      return Status::fail(kErrProxy, "SOCKS5 proxy: " + s.detail);
    char status[2];
    // A connection lost at this point is reported as an authentication failure, since a proxy may
    // simply hang up on bad credentials.
    if (Status s = recvExact(fd, status, 2, deadline); !s.ok())
      return Status::fail(kErrProxyAuth, "SOCKS5 proxy: " + s.detail);
    if (status[1] != 0) return Status::fail(kErrProxyAuth, "SOCKS5 proxy refused the user name or password");
  } else if (chosen != 0) {
    return Status::fail(kErrProxy, "SOCKS5 proxy chose an unknown method");
  }
  std::string req{'\x05', '\x01', '\x00'};
  in_addr ip4{};
  in6_addr ip6{};
  // Address literals go as raw bytes, which inet_pton already leaves in network order; anything
  // else goes as a name for the proxy to resolve.
  if (inet_pton(AF_INET, host.c_str(), &ip4) == 1) {
    req.push_back('\x01');
    req.append(reinterpret_cast<const char*>(&ip4), 4);
  } else if (inet_pton(AF_INET6, host.c_str(), &ip6) == 1) {
    req.push_back('\x04');
    req.append(reinterpret_cast<const char*>(&ip6), 16);
  } else {
    req.push_back('\x03');
    req.push_back(static_cast<char>(host.size()));
    req += host;
  }
  putPort(req, port);
  if (Status s = sendAll(fd, req, deadline); !s.ok())
    return Status::fail(kErrProxy, "SOCKS5 proxy: " + s.detail);
  char head[4];
  if (Status s = recvExact(fd, head, 4, deadline); !s.ok())
    return Status::fail(kErrProxy, "SOCKS5 proxy: " + s.detail);
  if (head[0] != 5) return Status::fail(kErrProxy, "SOCKS5 proxy sent a bad reply");
  if (head[1] != 0)
    return Status::fail(kErrProxy, "SOCKS5 proxy: " + socks5ReplyText(static_cast<unsigned char>(head[1])));
  // A success reply ends with the proxy's bound address and a two-byte port. Their length depends
  // on the address type, and they are read only to clear them from the stream.
  std::size_t rest = 0;
  switch (head[3]) {
    case 1:
      rest = 4 + 2;
      break;
    case 4:
      rest = 16 + 2;
      break;
    case 3: {
      char len;
      if (Status s = recvExact(fd, &len, 1, deadline); !s.ok())
        return Status::fail(kErrProxy, "SOCKS5 proxy: " + s.detail);
      // Going through unsigned char keeps lengths above 127 from turning negative where char is
      // signed. The largest, 255 + 2 = 257, fits the skip buffer.
      rest = static_cast<unsigned char>(len) + 2u;
      break;
    }
    default:
      return Status::fail(kErrProxy, "SOCKS5 proxy sent an unknown address type");
  }
  char skip[258];
  if (Status s = recvExact(fd, skip, rest, deadline); !s.ok())
    return Status::fail(kErrProxy, "SOCKS5 proxy: " + s.detail);
  return {};
}

Status httpConnect(int fd, const ProxySettings& proxy, const std::string& host, std::uint16_t port,
                   Deadline deadline) {
  // Only an IPv6 literal holds a colon, and it needs brackets to set it apart from the port: ::1
  // with port 443 becomes [::1]:443.
  const bool v6 = host.find(':') != std::string::npos;
  const std::string target = (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
  // A space would split the request line, and a CR or LF would end it early and start a header of
  // the host's making.
  for (char c : host)
    if (c == '\r' || c == '\n' || c == ' ')
      return Status::fail(kErrBadArgument, "bad host name for HTTP proxy");
  std::string req = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  if (!proxy.user.empty()) {
    req += "Proxy-Authorization: Basic " +
           base64(platform::utf8ToGbk(proxy.user) + ":" + platform::utf8ToGbk(proxy.password)) + "\r\n";
  }
  req += "\r\n";
  if (Status s = sendAll(fd, req, deadline); !s.ok())
    return Status::fail(kErrProxy, "HTTP proxy: " + s.detail);
  // Read the reply head byte by byte so that nothing of the tunnel is consumed.
  std::string head;
  constexpr std::size_t kMaxHead = 16384;
  // The size test comes first because size() - 4 would wrap around on a shorter head.
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    if (head.size() >= kMaxHead) return Status::fail(kErrProxy, "HTTP proxy reply head too long");
    char c;
    if (Status s = recvExact(fd, &c, 1, deadline); !s.ok())
      return Status::fail(kErrProxy, "HTTP proxy: " + s.detail);
    head.push_back(c);
  }
  // "HTTP/1.x NNN reason"
  const std::size_t sp = head.find(' ');
  // Three characters must follow the first space: in "HTTP/1.1 200" it is at index 8, so at least
  // 12 are needed.
  if (head.compare(0, 5, "HTTP/") != 0 || sp == std::string::npos || head.size() < sp + 4)
    return Status::fail(kErrProxy, "HTTP proxy sent a bad reply");
  const std::string code = head.substr(sp + 1, 3);
  if (code == "200") return {};
  const std::string line = head.substr(0, head.find("\r\n"));
  if (code == "407" || code == "401") return Status::fail(kErrProxyAuth, "HTTP proxy: " + line);
  return Status::fail(kErrProxy, "HTTP proxy: " + line);
}

}  // namespace

Status proxyConnect(int fd, const ProxySettings& proxy, const std::string& host, std::uint16_t port,
                    Deadline deadline) {
  // Types match exactly, in lower case; an empty type is an error here, not a direct connection.
  if (proxy.type == "socks4") return socks4(fd, proxy, host, port, deadline);
  if (proxy.type == "socks5") return socks5(fd, proxy, host, port, deadline);
  if (proxy.type == "http") return httpConnect(fd, proxy, host, port, deadline);
  return Status::fail(kErrBadArgument, "unknown proxy_type \"" + proxy.type + "\"");
}

}  // namespace r4sdk::net
