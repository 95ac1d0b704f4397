#pragma once
// The server side of the link, for the simulated broker and for tests.
//
// A Server listens on one address, runs one thread per session, and reports
// to its handlers on that session's thread:
//   onOpened   a client finished the session start (login name known)
//   onRequest  a client sent a message; answer it with Answer(packetId, ...)
//              (the packet id ties the answer to the client's request)
//   onClosed   the client went away or the link failed (not after Close/Stop)
//   onRefused  a connection failed before it became a session (TLS refused,
//              wrong communication password, malformed start-up, too many
//              connections, ...); may come on the accepting thread
// Handlers may call Answer/Push/Close on any session and PushAll (not Stop:
// Stop waits for the session threads). Answer and Push are thread-safe and
// never block on the socket (bounded queue).
//
// Against hostile or broken peers the server bounds what each connection may
// cost: start-up frames are at most wire::kMaxHandshakeFrame bytes and must
// arrive within startupTimeoutMs; at most maxStarting connections may be
// logging in: a new one expires the oldest of them that has sent nothing yet
// (else the oldest), so that a crowd of idle connections cannot keep a client
// from logging in; at most maxConnections may be open at all (more are closed
// at once); both are reported to onRefused. What waits for a client that
// does not read is bounded by sendQueueSize frames and sendQueueBytes bytes;
// what the sessions hold for frames still incomplete is bounded, over all
// sessions together, by partialFrameBudget bytes: a frame takes its whole
// size from it once its length has arrived, and a session whose frame cannot
// have it yet is not read until it can (its client's sends wait; a frame
// larger than the whole budget closes the session); a session whose
// incomplete frame holds part of that budget and sends nothing for
// partialFrameSilenceMs is closed, so that silent peers cannot keep the
// budget from the others; a session silent for its silence limit is
// dropped (three of the client's heart-beats, never beyond maxSilenceMs,
// which also holds for a client that announces none; the server pings idle
// clients so that live ones always have something to answer). When the process runs out of descriptors the
// server closes the connections it cannot serve instead of spinning on them, and a connection whose thread
// cannot be started is closed while the server goes on.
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
  std::size_t maxConnections = 512;            // open connections (one thread each), starting ones included
  int maxSilenceMs = 120000;                   // longest silence of a client before it is dropped
  std::size_t partialFrameBudget = 64u << 20;  // bytes all sessions may hold of incomplete frames
  int partialFrameSilenceMs = 5000;            // longest silence of a client in the middle of a large frame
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
