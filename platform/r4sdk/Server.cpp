#include "platform/r4sdk/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <list>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/LinkEngine.h"

namespace r4sdk {

namespace {

using net::Status;

class Session final : public ServerSession,
                      public net::LinkSink,
                      public std::enable_shared_from_this<Session> {
 public:
  Session(std::uint64_t id, net::PeerInfo peer, std::string address, const ServerHandlers& handlers)
      : id_(id), peer_(std::move(peer)), address_(std::move(address)), handlers_(handlers) {}

  std::uint64_t Id() const override { return id_; }
  std::string LoginName() const override { return peer_.loginName; }
  std::string PeerAddress() const override { return address_; }
  int Lang() const override { return peer_.lang; }
  int Answer(std::uint32_t packetId, const void* data, std::size_t length) override {
    auto e = engine();
    return e ? e->send(wire::FrameKind::Answer, packetId, static_cast<const char*>(data), length)
             : kErrNotConnected;
  }
  int Push(const void* data, std::size_t length) override {
    auto e = engine();
    return e ? e->send(wire::FrameKind::Push, 0, static_cast<const char*>(data), length) : kErrNotConnected;
  }
  void Close() override {
    if (auto e = engine()) e->stop();
  }
  bool IsOpen() const override {
    auto e = engine();
    return e && e->isOpen();
  }

  void setEngine(std::shared_ptr<net::LinkEngine> e) {
    std::lock_guard lock(mutex_);
    engine_ = std::move(e);
  }
  std::shared_ptr<net::LinkEngine> engine() const {
    std::lock_guard lock(mutex_);
    return engine_;
  }

  void onLinkFrame(net::LinkEngine&, const wire::Frame& frame) override {
    if (frame.kind == wire::FrameKind::Request && handlers_.onRequest)
      handlers_.onRequest(shared_from_this(), frame.id, frame.payload.data(), frame.payload.size());
  }
  void onLinkClosed(net::LinkEngine&, int code, const std::string& detail) override {
    if (handlers_.onClosed) handlers_.onClosed(shared_from_this(), code, detail);
  }

 private:
  const std::uint64_t id_;
  const net::PeerInfo peer_;
  const std::string address_;
  const ServerHandlers& handlers_;
  mutable std::mutex mutex_;
  std::shared_ptr<net::LinkEngine> engine_;
};

struct Worker {
  std::thread thread;
  std::atomic<bool> finished{false};
};

// Longest heart-beat a client may announce, as the client side clamps it.
constexpr int kMaxHeartbeatSeconds = 3600;
// Waits of the accept loop while descriptors are exhausted and none can be freed.
constexpr int kFirstBackoffMs = 10;
constexpr int kLastBackoffMs = 500;

// Silence limit of a session: three heart-beats of the client, never more
// than the server's own limit (which also holds when the client sends none).
int silenceLimitMs(int heartbeatSeconds, int serverLimitMs) {
  const long long hb = std::clamp(heartbeatSeconds, 0, kMaxHeartbeatSeconds);
  long long limit = hb > 0 ? hb * 3000 : serverLimitMs;
  if (serverLimitMs > 0 && limit > serverLimitMs) limit = serverLimitMs;
  return static_cast<int>(limit);
}

}  // namespace

struct Server::Impl {
  ServerOptions options;
  ServerHandlers handlers;
  net::Level level = net::Level::Plain;
  std::shared_ptr<net::TlsContext> tls;

  net::Fd listenFd;
  int wakeFd = -1;
  std::uint16_t port = 0;
  std::thread acceptThread;
  std::atomic<bool> stopping{false};

  // A socket still in TLS / session start, oldest first.
  struct Starting {
    int fd = -1;
    bool heard = false;    // the peer has sent something
    bool expired = false;  // shut down to make room for a newer one
  };

  mutable std::mutex mutex;
  std::map<std::uint64_t, std::shared_ptr<Session>> sessions;
  std::list<Starting> starting;
  std::list<Worker> workers;
  std::shared_ptr<net::ByteBudget> receiveBudget;
  std::uint64_t nextId = 1;
  std::string lastError;

  ~Impl() {
    if (wakeFd >= 0) ::close(wakeFd);
  }

  int fail(int code, std::string detail) {
    std::lock_guard lock(mutex);
    lastError = ErrorText(code) + ": " + detail;
    return code;
  }

  void refused(const Status& st) {
    if (handlers.onRefused && !stopping.load()) handlers.onRefused(st.code, st.detail);
  }

  void reapLocked() {
    for (auto it = workers.begin(); it != workers.end();) {
      if (it->finished.load()) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A descriptor kept open so that one can be freed to accept and close a
  // connection when the process has none left.
  int reserveFd = -1;

  void openReserve() {
    if (reserveFd < 0) reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  // Waits for the wake descriptor at most ms; false when stopping.
  bool pause(int ms) {
    pollfd wake{wakeFd, POLLIN, 0};
    ::poll(&wake, 1, ms);
    return !stopping.load();
  }

  // Accepts and closes one waiting connection with the reserve descriptor;
  // false when that is not possible now.
  bool shedOne() {
    if (reserveFd < 0) return false;
    ::close(reserveFd);
    reserveFd = -1;
    const int fd = ::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
    openReserve();
    if (fd < 0) return false;
    refused(Status::fail(kErrRejected, "out of descriptors: connection closed"));
    return true;
  }

  void acceptLoop() {
    int backoffMs = 0;
    while (!stopping.load()) {
      if (backoffMs > 0) {
        if (!pause(backoffMs)) break;
      } else {
        pollfd fds[2] = {{listenFd.get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (stopping.load()) break;
        if (!(fds[0].revents & POLLIN)) continue;
      }
      const int fd = ::accept4(listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // The connection stays in the backlog, so polling again would spin:
          // close it with the reserve descriptor, or wait a little.
          if (shedOne()) {
            backoffMs = 0;
          } else {
            backoffMs = backoffMs == 0 ? kFirstBackoffMs : std::min(backoffMs * 2, kLastBackoffMs);
          }
        } else {
          backoffMs = 0;
        }
        continue;
      }
      backoffMs = 0;
      openReserve();
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::string why;
      {
        std::lock_guard lock(mutex);
        reapLocked();
        if (stopping.load()) {
          ::close(fd);
          break;
        }
        if (workers.size() >= options.maxConnections) {
          why = "too many connections";
        } else {
          if (waitingLocked() >= options.maxStarting) expireOldestLocked();
          why = startWorker(fd);
        }
      }
      if (!why.empty()) {
        ::close(fd);
        refused(Status::fail(kErrRejected, why));
      }
    }
    if (reserveFd >= 0) ::close(reserveFd);
    reserveFd = -1;
  }

  // Connections logging in that have not been expired; under mutex.
  std::size_t waitingLocked() const {
    return static_cast<std::size_t>(
        std::count_if(starting.begin(), starting.end(), [](const Starting& s) { return !s.expired; }));
  }

  // Makes room for a new connection: shuts down the oldest one logging in
  // that has sent nothing yet, else the oldest; its thread ends and reports
  // it. Under mutex.
  void expireOldestLocked() {
    // Heard: marked by its thread before it reads, or bytes still waiting unread.
    auto heard = [](const Starting& s) {
      char b;
      return s.heard || ::recv(s.fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    };
    auto victim = std::find_if(starting.begin(), starting.end(),
                               [&](const Starting& s) { return !s.expired && !heard(s); });
    if (victim == starting.end())
      victim = std::find_if(starting.begin(), starting.end(), [](const Starting& s) { return !s.expired; });
    if (victim == starting.end()) return;
    victim->expired = true;
    ::shutdown(victim->fd, SHUT_RDWR);
  }

  std::list<Starting>::iterator findStartingLocked(int fd) {
    return std::find_if(starting.begin(), starting.end(), [fd](const Starting& s) { return s.fd == fd; });
  }

  // The address of the socket's peer as text; "" when it cannot be read.
  static std::string peerAddress(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&addr);
      return ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) ? text : "";
    }
    if (addr.ss_family != AF_INET6) return {};
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    // An IPv4 client of a dual-stack socket is the same source as over IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr))
      return ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text) ? text : "";
    return ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) ? text : "";
  }

  // Starts the thread of a new connection; under mutex. Empty, or why not.
  std::string startWorker(int fd) {
    const std::size_t before = workers.size();
    try {
      starting.push_back({fd});
      Worker& w = workers.emplace_back();
      w.thread = std::thread([this, fd, &w] {
        // A connection whose session fails (the process out of memory, say)
        // is closed; the server and its other sessions go on.
        try {
          serve(net::Fd(fd));
        } catch (const std::exception& e) {
          try {
            refused(Status::fail(kErrRejected, std::string("the connection failed: ") + e.what()));
          } catch (const std::exception&) {  // no memory to tell it with either
          }
        }
        w.finished.store(true);
      });
    } catch (const std::exception& e) {
      if (workers.size() > before) workers.pop_back();
      if (auto it = findStartingLocked(fd); it != starting.end()) starting.erase(it);
      return std::string("cannot start a thread for the connection: ") + e.what();
    }
    return {};
  }

  // Ends what serve() registered for a connection when it ends, however it
  // ends: its place among the starting ones (before its socket closes, whose
  // number may come again: serve's transport goes after this), its session
  // and the session's engine.
  struct ServeCleanup {
    Impl& d;
    int fd;
    std::shared_ptr<Session> session;
    ~ServeCleanup() {
      {
        std::lock_guard lock(d.mutex);
        if (auto it = d.findStartingLocked(fd); it != d.starting.end()) d.starting.erase(it);
        if (session) d.sessions.erase(session->Id());
      }
      // Its buffers go now, not when the last handle to the session does.
      if (session) session->setEngine(nullptr);
    }
  };

  void serve(net::Fd fd) {
    const int raw = fd.get();
    const std::string address = peerAddress(raw);
    std::unique_ptr<net::Transport> transport;  // goes after the cleanup below
    ServeCleanup cleanup{*this, raw, nullptr};
    const auto deadline = net::Clock::now() + std::chrono::milliseconds(options.startupTimeoutMs);
    // A client speaks first (TLS or the session start): once it has, it is no
    // longer the first to make room for newer connections.
    if (net::waitFd(raw, POLLIN, deadline)) {
      std::lock_guard lock(mutex);
      if (auto it = findStartingLocked(raw); it != starting.end()) it->heard = true;
    }
    Status st;
    if (tls) {
      st = tls->handshake(std::move(fd), {}, deadline, transport);
    } else {
      transport = net::makePlainTransport(std::move(fd));
    }
    // Until the client has logged in it may send no more than a start-up frame.
    wire::FrameReader reader(wire::kMaxHandshakeFrame, wire::kServerHandshakeKinds, 1024);
    net::PeerInfo peer;
    if (st.ok())
      st = net::serverHandshake(*transport, reader, net::ServerAuth{level, options.commPwd}, deadline, peer);
    bool expired = false;
    {
      std::lock_guard lock(mutex);
      // Before the transport closes the socket, whose number may come again.
      if (auto it = findStartingLocked(raw); it != starting.end()) {
        expired = it->expired;
        starting.erase(it);
      }
    }
    if (expired) st = Status::fail(kErrRejected, "expired to let a newer connection log in");
    if (!st.ok()) {
      refused(st);
      return;
    }
    reader.setAccepted(wire::kServerLinkKinds);
    reader.setMaxFrame(options.maxFrameSize);

    net::LinkOptions linkOptions;
    linkOptions.sendQueueSize = options.sendQueueSize;
    linkOptions.sendQueueBytes = options.sendQueueBytes;
    linkOptions.maxFrame = options.maxFrameSize;
    linkOptions.silenceLimitMs = silenceLimitMs(peer.heartbeatSeconds, options.maxSilenceMs);
    // Idle clients are pinged so that a live one always has something to answer.
    linkOptions.pingIntervalMs = linkOptions.silenceLimitMs / 3;
    linkOptions.receiveBudget = receiveBudget;
    linkOptions.partialFrameSilenceMs = options.partialFrameSilenceMs;
    std::shared_ptr<Session> session;
    {
      std::lock_guard lock(mutex);
      if (stopping.load()) return;
      session = std::make_shared<Session>(nextId++, peer, address, handlers);
      sessions.emplace(session->Id(), session);
      cleanup.session = session;
    }
    auto engine = std::make_shared<net::LinkEngine>(std::move(transport), std::move(reader), linkOptions,
                                                    std::weak_ptr<net::LinkSink>(session));
    if (!engine->usable()) {
      refused(Status::fail(kErrRejected, "out of descriptors: session closed"));
      return;
    }
    session->setEngine(engine);
    if (stopping.load()) engine->stop();
    if (handlers.onOpened) handlers.onOpened(session);
    engine->run();
  }
};

Server::Server(ServerOptions options, ServerHandlers handlers) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
  impl_->handlers = std::move(handlers);
}

Server::~Server() { Stop(); }

int Server::Start() {
  Impl& d = *impl_;
  if (d.acceptThread.joinable()) return d.fail(kErrBadArgument, "server already started");
  net::ignoreSigpipe();
  if (!net::parseLevel(d.options.safeLevel, d.level))
    return d.fail(kErrSecurity, "unknown security level \"" + d.options.safeLevel + "\"");
  if (d.level == net::Level::Ssl) {
    Status st = net::TlsContext::server(d.options.certFile, d.options.keyFile, d.options.keyPassword,
                                        d.options.caFile, d.tls);
    if (!st.ok()) return d.fail(st.code, st.detail);
  }
  if (d.level == net::Level::Pwd && d.options.commPwd.empty())
    return d.fail(kErrSecurity, "security level \"pwd\" needs a communication password");
  if (d.options.maxStarting == 0) d.options.maxStarting = 1;
  if (d.options.maxConnections == 0) d.options.maxConnections = 1;
  if (d.options.maxFrameSize < wire::kMinMaxFrame) d.options.maxFrameSize = wire::kMinMaxFrame;
  if (d.options.maxFrameSize > wire::kMaxMaxFrame) d.options.maxFrameSize = wire::kMaxMaxFrame;
  d.receiveBudget = std::make_shared<net::ByteBudget>(d.options.partialFrameBudget);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(d.options.port);
  if (int rc = ::getaddrinfo(d.options.host.c_str(), service.c_str(), &hints, &list); rc != 0)
    return d.fail(kErrResolve, d.options.host + ": " + gai_strerror(rc));
  std::string why = "no address";
  for (addrinfo* a = list; a && !d.listenFd; a = a->ai_next) {
    net::Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd) continue;
    int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd.get(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd.get(), 128) != 0) {
      why = net::errnoText(errno);
      continue;
    }
    d.listenFd = std::move(fd);
  }
  ::freeaddrinfo(list);
  if (!d.listenFd)
    return d.fail(kErrConnectFailed, "cannot listen on " + d.options.host + ":" + service + ": " + why);
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(d.listenFd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  d.port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  d.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (d.wakeFd < 0) {
    d.listenFd = net::Fd();
    return d.fail(kErrConnectFailed, "eventfd: " + net::errnoText(errno));
  }
  d.openReserve();
  d.stopping = false;
  d.acceptThread = std::thread([impl = impl_] { impl->acceptLoop(); });
  return kOk;
}

std::uint16_t Server::Port() const { return impl_->port; }

void Server::Stop() {
  Impl& d = *impl_;
  if (!d.acceptThread.joinable()) return;
  d.stopping = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(d.wakeFd, &one, sizeof one);
  d.acceptThread.join();
  d.listenFd = net::Fd();
  {
    std::lock_guard lock(d.mutex);
    for (const auto& st : d.starting) ::shutdown(st.fd, SHUT_RDWR);
    for (auto& [id, s] : d.sessions) s->Close();
  }
  // Sessions that finish their start-up now see `stopping` and end at once.
  std::list<Worker> workers;
  {
    std::lock_guard lock(d.mutex);
    workers.splice(workers.end(), d.workers);
  }
  for (auto& w : workers) w.thread.join();
  std::lock_guard lock(d.mutex);
  d.sessions.clear();
  ::close(d.wakeFd);
  d.wakeFd = -1;
}

std::vector<SessionPtr> Server::Sessions() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<SessionPtr> out;
  for (auto& [id, s] : impl_->sessions) out.push_back(s);
  return out;
}

int Server::PushAll(const void* data, std::size_t length) {
  int reached = 0;
  for (auto& s : Sessions())
    if (s->Push(data, length) == kOk) ++reached;
  return reached;
}

std::string Server::LastError() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lastError;
}

}  // namespace r4sdk
