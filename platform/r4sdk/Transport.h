#pragma once
// Sockets and the byte transports under a link: plain TCP and TLS (OpenSSL).
// Every socket is non-blocking; blocking steps (connect, proxy talk, TLS
// handshake, session start-up) wait with poll against a deadline.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/r4sdk/Frame.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace r4sdk::net {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// Result of a step: code 0 or an r4sdk error code, detail for people.
struct Status {
  int code = 0;
  std::string detail;
  bool ok() const { return code == 0; }
  static Status fail(int c, std::string d) { return {c, std::move(d)}; }
};

// Makes writes to a closed socket return EPIPE instead of killing the process
// (once per process; leaves a handler the program installed alone).
void ignoreSigpipe();

// Splits "host:port" (IPv6 as "[addr]:port").
bool splitHostPort(std::string_view text, std::string& host, std::uint16_t& port);

// Owns a socket descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// TCP connection to host:port before the deadline (non-blocking, no delay).
Status connectTcp(const std::string& host, std::uint16_t port, Deadline deadline, Fd& out);
// Waits until fd is ready for events (POLLIN / POLLOUT); false on time-out.
bool waitFd(int fd, short events, Deadline deadline);
// Whole-buffer send / exact receive on a raw socket (proxy talk).
Status sendAll(int fd, std::string_view data, Deadline deadline);
Status recvExact(int fd, char* buf, std::size_t n, Deadline deadline);

enum class Io { Ok, WouldBlock, Closed, Error };
struct IoResult {
  Io status = Io::Ok;
  std::size_t n = 0;
  bool wantWrite = false;  // WouldBlock until the socket is writable
  std::string detail;
  bool tlsAlert = false;  // Error came from the TLS layer (e.g. the peer refused our certificate)

  static IoResult ok(std::size_t n) { return make(Io::Ok, n, false, {}, false); }
  static IoResult wouldBlock(bool wantWrite) { return make(Io::WouldBlock, 0, wantWrite, {}, false); }
  static IoResult closed() { return make(Io::Closed, 0, false, "connection closed by peer", false); }
  static IoResult error(std::string detail, bool tls = false) {
    return make(Io::Error, 0, false, std::move(detail), tls);
  }

 private:
  static IoResult make(Io s, std::size_t n, bool w, std::string d, bool t) {
    IoResult r;
    r.status = s;
    r.n = n;
    r.wantWrite = w;
    r.detail = std::move(d);
    r.tlsAlert = t;
    return r;
  }
};

class Transport {
 public:
  virtual ~Transport() = default;
  virtual IoResult read(char* buf, std::size_t n) = 0;
  virtual IoResult write(const char* buf, std::size_t n) = 0;
  // Bytes already decrypted and waiting inside the transport.
  virtual bool hasBuffered() const { return false; }
  virtual int fd() const = 0;
  // Ends the stream politely where the protocol has a way (TLS close notify).
  virtual void shutdown() = 0;
};

std::unique_ptr<Transport> makePlainTransport(Fd fd);

// A TLS handshake over a non-blocking socket, one try at a time: step()
// returns Working with the events to wait for (POLLIN / POLLOUT) until the
// handshake is Done (take() hands over the transport) or Failed (why says
// why).
class TlsHandshake {
 public:
  virtual ~TlsHandshake() = default;
  enum class State { Working, Done, Failed };
  virtual State step(short& events, Status& why) = 0;
  virtual std::unique_ptr<Transport> take() = 0;
  virtual int fd() const = 0;
};

// TLS settings of one side.
class TlsContext {
 public:
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  // Client: certificate, key and trusted CA(s) from one PKCS#12 file. The
  // server's certificate must chain to a CA of that file and be made for
  // server use; checkHost also requires it to name the host (name or IP
  // address) that was dialled.
  static Status client(const std::string& pkcs12File, const std::string& password, bool checkHost,
                       std::shared_ptr<TlsContext>& out);
  // Server: PEM certificate chain, PEM private key (keyPassword when it is
  // encrypted) and the PEM CA file that client certificates must chain to.
  // Clients without a certificate are refused.
  static Status server(const std::string& certFile, const std::string& keyFile,
                       const std::string& keyPassword, const std::string& caFile,
                       std::shared_ptr<TlsContext>& out);

  // TLS handshake over a connected socket before the deadline.
  Status handshake(Fd fd, const std::string& host, Deadline deadline, std::unique_ptr<Transport>& out);
  // The same handshake, made by its caller one step at a time.
  Status beginHandshake(Fd fd, const std::string& host, std::unique_ptr<TlsHandshake>& out);

 private:
  TlsContext(SSL_CTX* ctx, bool server, bool checkHost) : ctx_(ctx), server_(server), checkHost_(checkHost) {}
  SSL_CTX* ctx_;
  bool server_;
  bool checkHost_;
};

// Session start-up helpers over a transport.
Status writeAll(Transport& t, std::string_view data, Deadline deadline);
Status readFrame(Transport& t, wire::FrameReader& reader, wire::Frame& out, Deadline deadline);

// Overwrites a secret's bytes (in a way the compiler keeps) and empties it.
void wipe(std::string& secret);

// Fills out with n bytes from the system's cryptographic random source
// (OpenSSL's generator when the system's cannot be read), without setting up
// OpenSSL for a link that does not otherwise use it; false when neither gave
// the bytes.
bool randomBytes(void* out, std::size_t n);

// Text of errno / of the OpenSSL error queue.
std::string errnoText(int err);
std::string sslErrorText();

}  // namespace r4sdk::net
