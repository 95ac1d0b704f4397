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
#include "platform/r4sdk/R4Sdk.h"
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
  // The client keeps the passes the server gives it (FrameKind::Pass), and
  // shows the one it holds for the server, if any.
  bool takesPass = false;
  std::string pass;
};

// The size of a pass.
inline constexpr std::size_t kPassSize = 32;

Status clientHandshake(Transport& t, wire::FrameReader& reader, const ClientHello& hello, Deadline deadline);

struct ServerAuth {
  Level level = Level::Plain;
  std::string commPwd;  // UTF-8
};

struct PeerInfo {
  std::string loginName;
  int lang = 0;
  int heartbeatSeconds = 0;
  bool takesPass = false;  // the client keeps a pass when it is given one
};

// The pass shown in the Hello frame at the start of `bytes` (what arrived
// of a connection so far, read without taking it, before the transport's
// security: only where the Hello travels as it is); "" when it shows none.
// `whole` tells whether the Hello frame was there whole (else more may come).
std::string passInHello(std::string_view bytes, bool& whole);

// The server side, one step at a time over a non-blocking transport, so that
// one thread can take many clients through it: step() reads what has come,
// writes what the socket takes and returns Working with the events it waits
// for (POLLIN / POLLOUT), until the start-up is Done (peer() filled in) or
// Failed (status() says why; a Reject has been sent when possible).
class ServerHandshake {
 public:
  explicit ServerHandshake(ServerAuth auth) : auth_(std::move(auth)) {}
  enum class State { Working, Done, Failed };
  State step(Transport& t, wire::FrameReader& reader, short& events);
  const Status& status() const { return status_; }
  const PeerInfo& peer() const { return peer_; }

 private:
  enum class Phase { Hello, Auth, Writing };
  State fail(Status st);
  // Queues a Reject (sent before Failed) or the next message.
  void reject(int code, std::string text);
  void queue(wire::FrameKind kind, IESBMessage& msg, Phase next, State after);

  ServerAuth auth_;
  bool started_ = false;
  Phase phase_ = Phase::Hello;
  Phase next_ = Phase::Hello;  // after Writing
  State after_ = State::Working;
  std::string out_;  // what Writing still has to send
  std::size_t outPos_ = 0;
  std::string clientNonce_;
  std::string serverNonce_;
  Status status_;
  Status rejected_;  // why, once a Reject is queued
  PeerInfo peer_;
};

// Runs the server side, waiting on the transport's socket until the
// deadline; on failure a Reject has been sent when possible.
Status serverHandshake(Transport& t, wire::FrameReader& reader, const ServerAuth& auth, Deadline deadline,
                       PeerInfo& peer);

}  // namespace r4sdk::net
