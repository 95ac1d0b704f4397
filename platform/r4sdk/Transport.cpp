/*
 * Moves bytes over TCP, plain or under TLS, for both ends of the link. A connected socket becomes
 * a plain transport at once, or passes through a TLS handshake that ends in a TLS transport with
 * the same read and write calls. The handshake can be stepped by an event loop or run to its end
 * on the calling thread. Transports expect non-blocking sockets: they report that they would block
 * and in which direction, and the helpers with a deadline poll for that direction and retry.
 * Descriptors and TLS objects have one owner at a time, so an early return releases them.
 */
#include "platform/r4sdk/Transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/r4sdk/R4Sdk.h"

namespace r4sdk::net {

// Needed beside MSG_NOSIGNAL because OpenSSL writes to the socket without that flag, so a TLS
// write to a closed peer would raise SIGPIPE and end the process. A handler that the application
// installed earlier is kept: only the default action is replaced, once per process.
void ignoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  });
}

std::string errnoText(int err) { return std::strerror(err); }

// getrandom may return fewer bytes than asked or be interrupted, so the loop goes on from what it
// got. On any other error RAND_bytes refills the whole buffer from its start. False means that
// both sources failed and the buffer must not be used.
bool randomBytes(void* out, std::size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(p + got, n - got, 0);
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r < 0 && errno != EINTR) {
      break;
    }
  }
  return got == n || RAND_bytes(p, static_cast<int>(n)) == 1;
}

// OPENSSL_cleanse is used because the compiler may drop a plain memset of memory that is not read
// again. It must run before clear(), which sets the size to 0 but leaves the characters in the
// buffer.
void wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

// Takes the errors off this thread's OpenSSL queue, oldest first, joined by "; ". The queue is
// empty afterwards, so a second call for the same failure yields only the fallback text.
std::string sslErrorText() {
  std::string text;
  while (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text.empty() ? std::string("unknown TLS error") : text;
}

// "[::1]:8080" gives host "::1" and port 8080. Without brackets the last colon separates the port,
// so "::1:80" gives "::1" and 80. Host may already be overwritten when the result is false; port
// is written only once it is known to be valid.
bool splitHostPort(std::string_view text, std::string& host, std::uint16_t& port) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t colon;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    host.assign(text.substr(1, close - 1));
    colon = close + 1;
  } else {
    colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    host.assign(text.substr(0, colon));
  }
  const std::string_view p = text.substr(colon + 1);
  // Five digits at most keep v at or below 99999, so the sum cannot overflow before the range
  // check.
  if (p.empty() || p.size() > 5) return false;
  unsigned v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v == 0 || v > 65535) return false;
  port = static_cast<std::uint16_t>(v);
  // Catches "[]:80", whose brackets hold nothing; the other branch has already refused a colon in
  // first place.
  return !host.empty();
}

// The descriptor held so far is closed before the new one is taken. Without the self-check, a move
// onto itself would close the descriptor and then keep its number.
Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

// Milliseconds for poll, never negative, because poll takes a negative timeout as "wait for ever".
// The cap keeps the value within an int. Fractions are cut off: with 0.9 ms left the result is 0
// and poll only looks.
static int msLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 1000000 ? 1000000 : static_cast<int>(left);
}

// True means only that a call on the descriptor will not block: poll also returns for errors and
// hang-ups, which the caller learns from its next read or write. After a signal the remaining time
// is computed anew, so interruptions do not extend the deadline.
bool waitFd(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, msLeft(deadline));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Tries the resolved addresses in order and hands out the first that connects, still non-blocking.
// All attempts share one deadline. When none connects, the status is that of the last attempt; out
// is set only on success.
Status connectTcp(const std::string& host, std::uint16_t port, Deadline deadline, Fd& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0)
    return Status::fail(kErrResolve, "cannot resolve " + host + ": " + gai_strerror(rc));
  Status last = Status::fail(kErrConnectFailed, "no address for " + host);
  for (addrinfo* a = list; a; a = a->ai_next) {
    Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd) {
      last = Status::fail(kErrConnectFailed, "socket: " + errnoText(errno));
      continue;
    }
    int one = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        last = Status::fail(kErrConnectFailed, host + ":" + service + ": " + errnoText(errno));
        continue;
      }
      if (!waitFd(fd.get(), POLLOUT, deadline)) {
        last = Status::fail(kErrTimeout, "connect to " + host + ":" + service + " timed out");
        // The deadline is used up, so further addresses would have no time left; other failures go
        // on to the next address.
        break;
      }
      // A socket polls writable when its connect failed as well as when it succeeded; SO_ERROR
      // tells which.
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) {
        last = Status::fail(kErrConnectFailed, host + ":" + service + ": " + errnoText(err));
        continue;
      }
    }
    out = std::move(fd);
    ::freeaddrinfo(list);
    return {};
  }
  ::freeaddrinfo(list);
  return last;
}

// The deadline is consulted only when the socket's buffer is full, so the descriptor must be
// non-blocking for it to hold. After a failure part of the data may already be on its way, so the
// stream cannot be resumed by sending the same data again.
Status sendAll(int fd, std::string_view data, Deadline deadline) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFd(fd, POLLOUT, deadline)) return Status::fail(kErrTimeout, "send timed out");
      continue;
    }
    return Status::fail(kErrConnectionLost, "send: " + errnoText(errno));
  }
  return {};
}

// Takes no byte beyond the n asked for, so what follows stays in the socket for the next reader. A
// peer that closes before n bytes arrived is an error here, even if it closed in an orderly way.
Status recvExact(int fd, char* buf, std::size_t n, Deadline deadline) {
  while (n > 0) {
    const ssize_t r = ::recv(fd, buf, n, 0);
    if (r > 0) {
      buf += r;
      n -= static_cast<std::size_t>(r);
      continue;
    }
    if (r == 0) return Status::fail(kErrConnectionLost, "connection closed by peer");
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitFd(fd, POLLIN, deadline)) return Status::fail(kErrTimeout, "receive timed out");
      continue;
    }
    return Status::fail(kErrConnectionLost, "recv: " + errnoText(errno));
  }
  return {};
}

namespace {

class PlainTransport final : public Transport {
 public:
  explicit PlainTransport(Fd fd) : fd_(std::move(fd)) {}
  // n must be above 0: recv also returns 0 for an empty buffer, which would be reported as a close
  // by the peer.
  IoResult read(char* buf, std::size_t n) override {
    for (;;) {
      const ssize_t r = ::recv(fd_.get(), buf, n, 0);
      if (r > 0) return IoResult::ok(static_cast<std::size_t>(r));
      if (r == 0) return IoResult::closed();
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return IoResult::wouldBlock(false);
      return IoResult::error("recv: " + errnoText(errno));
    }
  }
  IoResult write(const char* buf, std::size_t n) override {
    for (;;) {
      const ssize_t r = ::send(fd_.get(), buf, n, MSG_NOSIGNAL);
      // The count may be smaller than n; the caller sends the rest.
      if (r >= 0) return IoResult::ok(static_cast<std::size_t>(r));
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return IoResult::wouldBlock(true);
      return IoResult::error("send: " + errnoText(errno));
    }
  }
  int fd() const override { return fd_.get(); }
  // Ends both directions but keeps the descriptor open until the destructor, so its number cannot
  // be reused by another socket while this object still refers to it.
  void shutdown() override { ::shutdown(fd_.get(), SHUT_RDWR); }

 private:
  Fd fd_;
};

class TlsTransport final : public Transport {
 public:
  TlsTransport(Fd fd, SSL* ssl) : fd_(std::move(fd)), ssl_(ssl) {}
  // The SSL object goes first and fd_ closes the socket afterwards. SSL_set_fd does not make the
  // SSL object the socket's owner, so the socket is closed only once.
  ~TlsTransport() override { SSL_free(ssl_); }
  IoResult read(char* buf, std::size_t n) override {
    // SSL_get_error also looks at this thread's error queue, so an error left by another
    // connection would make this call's result look like a failure of its own.
    ERR_clear_error();
    std::size_t got = 0;
    const int r = SSL_read_ex(ssl_, buf, n, &got);
    if (r == 1) return IoResult::ok(got);
    return failure(r);
  }
  IoResult write(const char* buf, std::size_t n) override {
    if (n == 0) return IoResult::ok(0);
    ERR_clear_error();
    std::size_t put = 0;
    const int r = SSL_write_ex(ssl_, buf, n, &put);
    if (r == 1) return IoResult::ok(put);
    return failure(r);
  }
  // Bytes that OpenSSL has decrypted but not yet handed out. Poll on the socket does not see them,
  // so a caller must read them before it waits, or it may wait for data it already has.
  bool hasBuffered() const override { return SSL_pending(ssl_) > 0; }
  int fd() const override { return fd_.get(); }
  void shutdown() override {
    ERR_clear_error();
    SSL_shutdown(ssl_);  // one close-notify attempt; the socket is non-blocking
    ::shutdown(fd_.get(), SHUT_RDWR);
  }

 private:
  // Must directly follow the failed call, while errno and the error queue still belong to it. A
  // read can want to write and a write can want to read, since TLS exchanges messages of its own,
  // so the direction comes from OpenSSL and not from the call made.
  IoResult failure(int r) {
    const int e = SSL_get_error(ssl_, r);
    switch (e) {
      case SSL_ERROR_WANT_READ:
        return IoResult::wouldBlock(false);
      case SSL_ERROR_WANT_WRITE:
        return IoResult::wouldBlock(true);
      case SSL_ERROR_ZERO_RETURN:
        return IoResult::closed();
      case SSL_ERROR_SYSCALL:
        // A peer that drops the connection without a close-notify counts as closed, like an
        // orderly end.
        if (errno == 0 || errno == ECONNRESET || errno == EPIPE) return IoResult::closed();
        return IoResult::error("TLS I/O: " + errnoText(errno));
      default:
        return IoResult::error("TLS: " + sslErrorText(), true);
    }
  }

  Fd fd_;
  SSL* ssl_;
};

// Carries a pointer to the const password through OpenSSL's void* without casting const away.
struct PasswordArg {
  const std::string* password;
};

// OpenSSL uses the returned length, so no terminating zero is written; a password longer than the
// buffer is cut to size.
int pemPassword(char* buf, int size, int, void* arg) {
  const std::string& pwd = *static_cast<PasswordArg*>(arg)->password;
  const int n = static_cast<int>(pwd.size()) < size ? static_cast<int>(pwd.size()) : size;
  std::memcpy(buf, pwd.data(), static_cast<std::size_t>(n));
  return n;
}

SSL_CTX* newContext(bool server) {
  SSL_CTX* ctx = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
  if (!ctx) return nullptr;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Partial writes let a large buffer go out piece by piece, with the count returned. The moving
  // buffer lets a blocked write be repeated from another address, as when a queue's storage has
  // moved; the bytes must still be the same.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // Both sides check the peer's certificate. A server also needs the second flag, as without it a
  // client that presents no certificate would be accepted.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | (server ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0), nullptr);
  return ctx;
}

}  // namespace

std::unique_ptr<Transport> makePlainTransport(Fd fd) {
  return std::make_unique<PlainTransport>(std::move(fd));
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

Status TlsContext::client(const std::string& pkcs12File, const std::string& password, bool checkHost,
                          std::shared_ptr<TlsContext>& out) {
  ERR_clear_error();
  if (pkcs12File.empty()) return Status::fail(kErrCertFile, "no certificate file (cert_file) set");
  BIO* bio = BIO_new_file(pkcs12File.c_str(), "rb");
  if (!bio) return Status::fail(kErrCertFile, "cannot open certificate file " + pkcs12File);
  PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
  BIO_free(bio);
  if (!p12) return Status::fail(kErrCertFile, "not a PKCS#12 file: " + pkcs12File);
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* cas = nullptr;
  const int parsed = PKCS12_parse(p12, password.c_str(), &key, &cert, &cas);
  PKCS12_free(p12);
  // Runs on success too: the context and its store take references of their own. The pointers
  // start as null, which the free functions accept.
  auto cleanup = [&] {
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(cas, X509_free);
  };
  if (parsed != 1 || !key || !cert) {
    cleanup();
    return Status::fail(kErrCertFile, "cannot read " + pkcs12File + " (wrong cert_pwd?)");
  }
  // These CA certificates are the only trust anchors, as the system's store is not loaded; without
  // them no server could pass the check.
  if (!cas || sk_X509_num(cas) == 0) {
    cleanup();
    return Status::fail(kErrCertFile, pkcs12File + " carries no CA certificate to check the server with");
  }
  SSL_CTX* ctx = newContext(false);
  if (!ctx) {
    cleanup();
    return Status::fail(kErrTls, sslErrorText());
  }
  // The server's certificate must be one made for server use.
  bool ok = SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1 &&
            SSL_CTX_check_private_key(ctx) == 1 && SSL_CTX_set_purpose(ctx, X509_PURPOSE_SSL_SERVER) == 1;
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  for (int i = 0; ok && i < sk_X509_num(cas); ++i)
    ok = X509_STORE_add_cert(store, sk_X509_value(cas, i)) == 1;
  cleanup();
  if (!ok) {
    SSL_CTX_free(ctx);
    return Status::fail(kErrCertFile, "certificate file " + pkcs12File + " unusable: " + sslErrorText());
  }
  out.reset(new TlsContext(ctx, false, checkHost));
  return {};
}

Status TlsContext::server(const std::string& certFile, const std::string& keyFile,
                          const std::string& keyPassword, const std::string& caFile,
                          std::shared_ptr<TlsContext>& out) {
  ERR_clear_error();
  SSL_CTX* ctx = newContext(true);
  if (!ctx) return Status::fail(kErrTls, sslErrorText());
  PasswordArg arg{&keyPassword};
  SSL_CTX_set_default_passwd_cb(ctx, pemPassword);
  SSL_CTX_set_default_passwd_cb_userdata(ctx, &arg);
  bool ok = SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
            SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
            SSL_CTX_check_private_key(ctx) == 1 &&
            SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) == 1;
  // arg lives on this function's stack, so the context must not keep its address after the return.
  SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
  if (ok) {
    // The list only tells clients which CAs to choose a certificate from; the check itself uses
    // the locations loaded above. The context takes ownership of names.
    if (STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(caFile.c_str()))
      SSL_CTX_set_client_CA_list(ctx, names);
  }
  if (!ok) {
    const std::string why = sslErrorText();
    SSL_CTX_free(ctx);
    return Status::fail(kErrCertFile, "server certificate, key or CA unusable: " + why);
  }
  out.reset(new TlsContext(ctx, true, false));
  return {};
}

namespace {

class TlsSteps final : public TlsHandshake {
 public:
  TlsSteps(std::unique_ptr<TlsTransport> transport, SSL* ssl, bool server)
      : transport_(std::move(transport)), ssl_(ssl), server_(server) {}
  // Advances the handshake as far as it goes without blocking. Working sets events to what to poll
  // for before the next step; Failed sets why and ends the handshake.
  State step(short& events, Status& why) override {
    ERR_clear_error();
    const int r = server_ ? SSL_accept(ssl_) : SSL_connect(ssl_);
    if (r == 1) return State::Done;
    const int e = SSL_get_error(ssl_, r);
    if (e == SSL_ERROR_WANT_READ) {
      events = POLLIN;
      return State::Working;
    }
    if (e == SSL_ERROR_WANT_WRITE) {
      events = POLLOUT;
      return State::Working;
    }
    std::string text;
    // The verify result names the cause, such as an expired certificate, more clearly than the
    // error queue. A client that sent no certificate leaves it at X509_V_OK, so that refusal is
    // described from the queue.
    const long verify = SSL_get_verify_result(ssl_);
    if (verify != X509_V_OK)
      text = std::string("certificate check failed: ") + X509_verify_cert_error_string(verify);
    else if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
      text = "peer closed the connection during the TLS handshake";
    else
      text = sslErrorText();
    why = Status::fail(kErrTls, "TLS handshake failed: " + text);
    return State::Failed;
  }
  // Call it after Done. The SSL object leaves with the transport, so step must not be called
  // afterwards; fd() then returns -1.
  std::unique_ptr<Transport> take() override { return std::move(transport_); }
  int fd() const override { return transport_ ? transport_->fd() : -1; }

 private:
  std::unique_ptr<TlsTransport> transport_;
  SSL* ssl_;  // owned by the transport
  bool server_;
};

}  // namespace

// Only prepares the SSL object; nothing is sent until the first step. host matters on the client
// side alone. On an early failure the fd parameter still owns the socket and closes it.
Status TlsContext::beginHandshake(Fd fd, const std::string& host, std::unique_ptr<TlsHandshake>& out) {
  ERR_clear_error();
  SSL* ssl = SSL_new(ctx_);
  if (!ssl) return Status::fail(kErrTls, sslErrorText());
  if (SSL_set_fd(ssl, fd.get()) != 1) {
    SSL_free(ssl);
    return Status::fail(kErrTls, sslErrorText());
  }
  if (!server_) {
    // Large enough for either family, as inet_pton writes 4 bytes for IPv4 and 16 for IPv6; only
    // its verdict is used.
    in6_addr probe{};
    const bool isIp =
        inet_pton(AF_INET, host.c_str(), &probe) == 1 || inet_pton(AF_INET6, host.c_str(), &probe) == 1;
    // The server name extension carries DNS names only, not address literals.
    if (!isIp) SSL_set_tlsext_host_name(ssl, host.c_str());
    // Without this the certificate must still chain to a CA of the client's file, but the name in
    // it is not compared with host.
    if (checkHost_) {
      X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
      const int set = isIp ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                           : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
      if (set != 1) {
        SSL_free(ssl);
        return Status::fail(kErrTls, "cannot check the server's certificate against " + host);
      }
    }
  }
  auto transport = std::make_unique<TlsTransport>(std::move(fd), ssl);  // owns ssl from here
  out = std::make_unique<TlsSteps>(std::move(transport), ssl, server_);
  return {};
}

// Steps the handshake on the calling thread, with one deadline for all its round trips. On failure
// out is untouched and the socket is closed with h.
Status TlsContext::handshake(Fd fd, const std::string& host, Deadline deadline,
                             std::unique_ptr<Transport>& out) {
  std::unique_ptr<TlsHandshake> h;
  if (Status st = beginHandshake(std::move(fd), host, h); !st.ok()) return st;
  for (;;) {
    short events = 0;
    Status why;
    const TlsHandshake::State state = h->step(events, why);
    if (state == TlsHandshake::State::Done) break;
    if (state == TlsHandshake::State::Failed) return why;
    if (!waitFd(h->fd(), events, deadline)) return Status::fail(kErrTimeout, "TLS handshake timed out");
  }
  out = h->take();
  return {};
}

Status writeAll(Transport& t, std::string_view data, Deadline deadline) {
  while (!data.empty()) {
    IoResult r = t.write(data.data(), data.size());
    if (r.status == Io::Ok) {
      data.remove_prefix(r.n);
    } else if (r.status == Io::WouldBlock) {
      if (!waitFd(t.fd(), r.wantWrite ? POLLOUT : POLLIN, deadline))
        return Status::fail(kErrTimeout, "session start-up timed out");
    } else {
      // Under TLS 1.3 a client can finish its handshake before the server has judged its
      // certificate, so a refusal may first appear here or in readFrame; it is reported as a TLS
      // error and not as a lost link.
      return Status::fail(r.tlsAlert ? kErrTls : kErrConnectionLost, r.detail);
    }
  }
  return {};
}

// The reader is asked before the socket, because one read of up to 4096 bytes may have brought
// several frames. Pass the same reader for later frames, or the bytes it holds are lost. Waiting
// only after a read that would block also keeps decrypted bytes inside OpenSSL from being
// overlooked.
Status readFrame(Transport& t, wire::FrameReader& reader, wire::Frame& out, Deadline deadline) {
  for (;;) {
    switch (reader.next(out)) {
      case wire::FrameReader::Result::Frame:
        return {};
      case wire::FrameReader::Result::Error:
        return Status::fail(kErrBadFrame, reader.error());
      case wire::FrameReader::Result::NeedMore:
        break;
    }
    char* p = reader.prepare(4096);
    IoResult r = t.read(p, 4096);
    if (r.status == Io::Ok) {
      reader.commit(r.n);
    } else if (r.status == Io::WouldBlock) {
      if (!waitFd(t.fd(), r.wantWrite ? POLLOUT : POLLIN, deadline))
        return Status::fail(kErrTimeout, "session start-up timed out");
    } else {
      return Status::fail(r.tlsAlert ? kErrTls : kErrConnectionLost, r.detail);
    }
  }
}

}  // namespace r4sdk::net
