#pragma once
// The server side of the link, for the simulated broker and for tests.
//
// A Server listens on one address. One thread of its own, an event loop,
// accepts connections and takes each through its start-up (TLS, the session
// start); a session then runs on a thread of its own, unless the application
// decides who is served where (ServerOptions::standing): then a session runs
// on the event loop until the application says it proved who it is, and on
// a thread of its own from then on, so that connections that proved
// nothing, however many, never hold a thread or wait beside the sessions
// that did. The handlers are called on the thread that serves the
// session (onOpened, onRequest, onClosed) or on the event loop:
//   onOpened   a client finished the session start (login name known)
//   onRequest  a client sent a message; answer it with Answer(packetId, ...)
//              (the packet id ties the answer to the client's request)
//   onClosed   the client went away or the link failed, or the server closed
//              the session to make room or because it proved nothing in time
//              (not after Close/Stop)
//   onRefused  a connection failed before it became a session (TLS refused,
//              wrong communication password, malformed start-up, too many
//              connections, ...; not a client that left before its session
//              start was served); on the event loop
// Handlers may call Answer/Push/Close on any session, PushAll and Review (not
// Stop: Stop waits for the session threads). Answer and Push are thread-safe
// and never block on the socket (bounded queue). A handler that runs on the
// event loop holds every connection the loop serves while it runs.
//
// Against hostile or broken peers the server bounds what each connection may
// cost: start-up frames are at most wire::kMaxHandshakeFrame bytes and must
// arrive within startupTimeoutMs; at most maxStarting connections may be
// logging in: a new one expires the oldest of them that has sent nothing yet
// (else the oldest), taken from the network address that has the most of
// them, its connections closed to make room in the last seconds counted too,
// so that a crowd of idle connections, of one address or of many that each
// re-open theirs, cannot keep a client from logging in; a network address
// (an IPv6 /64 counts as one, AddressGroup) may open newConnectionBurst
// connections at once and then newConnectionsPerSecond: a connection beyond
// them waits, before any work is done for it, until its
// turn comes; at most maxConnectionsPerAddress connections of one address
// and maxConnections in all may be open: a new one beyond makes room by
// closing a connection that has not proved itself, taken from that address,
// or for the total by what each did: the oldest session that is surplus to
// its client's places, else the oldest connection still starting or session
// not proved yet, and of those that did alike the one of the address that
// holds the most of them (counted as above); the new one is closed itself when
// there is none; sessions that have not proved themselves unprovedLimitMs after
// they opened are closed; each of these is reported to onRefused or
// onClosed. What waits for a client that does not read is
// bounded by sendQueueSize frames and sendQueueBytes bytes; what the sessions
// hold for frames still incomplete is bounded, over all sessions together, by
// partialFrameBudget bytes: a frame takes its whole size from it once its
// length has arrived, and a session whose frame cannot have it yet is not
// read until it can (its client's sends wait; a frame larger than the whole
// budget closes the session); a session whose incomplete frame holds part of
// that budget and sends nothing for partialFrameSilenceMs is closed, so that
// silent peers cannot keep the budget from the others; a session silent for
// its silence limit is dropped (three of the client's heart-beats, never
// beyond maxSilenceMs, which also holds for a client that announces none; the
// server pings idle clients so that live ones always have something to
// answer). When the process runs out of descriptors the server closes the
// connections it cannot serve instead of spinning on them, and a connection
// whose thread or memory cannot be had is closed while the server goes on.
//
// Security levels mirror the client's "safe_level": "" (plain), "pwd" (the
// client proves commPwd with HMAC-SHA256 over nonces, and the server proves it
// back) and "ssl" (TLS; the server presents certFile/keyFile and requires a
// client certificate that chains to caFile; all PEM).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/r4sdk/R4Sdk.h"

namespace r4sdk {

class ServerSession;
class ServerRoom;

// What the application says of a session (ServerOptions::standing): it
// proved who it is; it has not (yet); or it proved itself where its client
// has no place left (beyond the links the application grants one client),
// so that it goes before all others when room is made.
enum class SessionStanding { Proved, Unproved, Surplus };

// The places several servers share: the connections of all of them count
// together against the limits, and the pacing of new connections is per
// address over all of them (a client's links to two ports of one back end).
struct ServerRoomLimits {
  std::size_t maxConnections = 512;          // open connections in all, starting ones included
  std::size_t maxConnectionsPerAddress = 0;  // 0: no limit of its own
  double newConnectionsPerSecond = 0;        // per address, once its burst is spent; 0: no pacing
  std::size_t newConnectionBurst = 0;        // per address, at once (at least 1 when paced)
  // Passes (ServerOptions::passOwner): how many connections that have not
  // proved themselves yet one pass vouches for at a time, and how long a
  // pass lasts after the last proof of its owner from its address.
  std::size_t vouchedPerPass = 4;
  int passLifetimeMs = 24 * 60 * 60 * 1000;
};
std::shared_ptr<ServerRoom> MakeServerRoom(const ServerRoomLimits& limits);

// The network address a connection counts under for places and pacing: an
// IPv4 address itself, an IPv6 address its /64 ("2001:db8:1:2::/64").
std::string AddressGroup(const std::string& address);

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0 = an ephemeral port; Port() tells which
  std::string safeLevel;   // "", "none", "pwd" or "ssl"
  std::string commPwd;     // UTF-8
  std::string certFile;    // PEM certificate (chain) of the server
  std::string keyFile;     // PEM private key
  std::string keyPassword;
  std::string caFile;                          // PEM CA(s) that client certificates must chain to
  std::uint32_t maxFrameSize = 16u << 20;      // largest frame accepted or sent
  std::size_t sendQueueSize = 100000;          // frames waiting for a client's socket
  std::size_t sendQueueBytes = 32u << 20;      // bytes waiting for a client's socket (a client that
                                               // does not read costs no more; one frame always may wait)
  int startupTimeoutMs = 10000;                // TLS + session start must finish within this
  std::size_t maxStarting = 64;                // connections in TLS / session start at a time
  std::size_t maxConnections = 512;            // open connections, starting ones included
  std::size_t maxConnectionsPerAddress = 0;    // of one address (AddressGroup); 0: no limit of its own
  double newConnectionsPerSecond = 0;          // per address once its burst is spent; 0: no pacing
  std::size_t newConnectionBurst = 0;          // per address at once
  int maxSilenceMs = 120000;                   // longest silence of a client before it is dropped
  std::size_t partialFrameBudget = 64u << 20;  // bytes all sessions may hold of incomplete frames
  int partialFrameSilenceMs = 5000;            // longest silence of a client in the middle of a large frame
  // The application's word on a session. Set, sessions run on the event
  // loop until they have Proved themselves (asked after each of their
  // requests and at Review) and on a thread of their own from then on; when
  // room must be made, Surplus sessions go first, then Unproved ones and
  // connections still starting, never Proved ones; and sessions not Proved
  // unprovedLimitMs after they opened are closed (0: never). Called on the
  // server's threads, and on those of the servers that share its room,
  // without their locks. Empty: every session runs on a thread of its own at
  // once and counts as proved.
  std::function<SessionStanding(const ServerSession&)> standing;
  int unprovedLimitMs = 0;
  // What a session that proved itself proved (an account), for which its
  // client, when it keeps passes, is given its address's pass of that owner
  // (FrameKind::Pass); "" for nothing. A connection whose session start
  // shows a pass of its address that a server of its room gave (at levels
  // whose session start is read as it comes: not at "ssl"), on whichever
  // of the room's servers, is served at once, before the address's turn,
  // and goes after every connection that shows none when room is made,
  // until it proved itself; one pass vouches for at most vouchedPerPass
  // such connections at a time, so that an owner's pass buys no more than
  // the places an owner has. Called on the server's threads without their
  // locks, only for sessions that proved themselves.
  std::function<std::string(const ServerSession&)> passOwner;
  // What a session that has not proved itself may cost while the event loop
  // serves it (with `standing` only): each turn of the loop hands on one of
  // its requests at most, and reads nothing more while one waits or while
  // its answers wait for its socket (its further requests wait in the
  // socket); its first unprovedRequestsAtOnce requests (its log-in's) are
  // handed on as they come, the others at most unprovedRequestsPerSecond
  // per session and unprovedAddressRequestsPerSecond per address over its
  // sessions of this server (0: no bound of that kind); its answers and
  // pushes may hold unprovedSendQueueBytes waiting for its socket (one
  // frame always may), sendQueueBytes once it proved itself.
  std::size_t unprovedRequestsAtOnce = 4;
  double unprovedRequestsPerSecond = 2;
  double unprovedAddressRequestsPerSecond = 8;
  std::size_t unprovedSendQueueBytes = 64u << 10;
  // Places shared with other servers; null: the server's own, as the limits
  // above set them (which a shared room's replace).
  std::shared_ptr<ServerRoom> room;
};

class ServerSession {
 public:
  virtual ~ServerSession() = default;
  virtual std::uint64_t Id() const = 0;
  virtual std::string LoginName() const = 0;  // UTF-8
  // The client's network address as text, without its port ("127.0.0.1",
  // "::1"; an IPv4 peer of an IPv6 socket as its IPv4 text); "" when unknown.
  virtual std::string PeerAddress() const = 0;
  virtual int Lang() const = 0;
  // 0 or an error code (kErrNotConnected, kErrQueueFull, kErrConnectionLost).
  virtual int Answer(std::uint32_t packetId, const void* data, std::size_t length) = 0;
  virtual int Push(const void* data, std::size_t length) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  int Answer(std::uint32_t packetId, IESBMessage& message) {
    const std::string_view b = message.GetBuffer();
    return Answer(packetId, b.data(), b.size());
  }
  int Push(IESBMessage& message) {
    const std::string_view b = message.GetBuffer();
    return Push(b.data(), b.size());
  }
};
using SessionPtr = std::shared_ptr<ServerSession>;

struct ServerHandlers {
  std::function<void(const SessionPtr&)> onOpened;
  // data is the serialised message (valid during the call).
  std::function<void(const SessionPtr&, std::uint32_t packetId, const char* data, std::size_t length)>
      onRequest;
  std::function<void(const SessionPtr&, int code, const std::string& reason)> onClosed;
  std::function<void(int code, const std::string& reason)> onRefused;
};

class Server {
 public:
  Server(ServerOptions options, ServerHandlers handlers);
  ~Server();  // Stop()
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds, listens and starts accepting. 0 or an error code (ErrorText / LastError).
  int Start();
  std::uint16_t Port() const;
  // Stops accepting, closes every session and joins every thread.
  void Stop();
  std::vector<SessionPtr> Sessions() const;
  // Asks the event loop to see at once which of the sessions it serves have
  // proved themselves by now (a session's proof may come from elsewhere).
  // Thread-safe.
  void Review();
  // Pushes to every open session; returns how many took it.
  int PushAll(const void* data, std::size_t length);
  int PushAll(IESBMessage& message) {
    const std::string_view b = message.GetBuffer();
    return PushAll(b.data(), b.size());
  }
  std::string LastError() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace r4sdk
