#pragma once
// Session start-up after the transport is up:
//   client -> Hello  (login name, lang, heart-beat seconds, security level, client nonce)
//   server -> Challenge (server nonce)          only at level "pwd"
//   client -> Auth   (client proof)            only at level "pwd"
//   server -> Welcome (server proof at "pwd") or Reject (code, text)
// At level "pwd" each side proves that it knows the communication password
// with HMAC-SHA256 over both nonces; the password itself never travels.

#include <string>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Transport.h"

namespace r4sdk::net {

enum class Level { Plain, Pwd, Ssl };
// "", "none", "0": Plain; "pwd"; "ssl"; false for anything else.
bool parseLevel(std::string_view text, Level& out);
const char* levelName(Level level);

struct ClientHello {
  std::string loginName;  // UTF-8
  int lang = 0;
  int heartbeatSeconds = 0;
  Level level = Level::Plain;
  std::string commPwd;  // UTF-8
};

Status clientHandshake(Transport& t, wire::FrameReader& reader, const ClientHello& hello, Deadline deadline);

struct ServerAuth {
  Level level = Level::Plain;
  std::string commPwd;  // UTF-8
};

struct PeerInfo {
  std::string loginName;
  int lang = 0;
  int heartbeatSeconds = 0;
};

// Runs the server side; on failure a Reject has been sent when possible.
Status serverHandshake(Transport& t, wire::FrameReader& reader, const ServerAuth& auth, Deadline deadline,
                       PeerInfo& peer);

}  // namespace r4sdk::net
