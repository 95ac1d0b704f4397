// The client connection: settings, start-up (TCP, proxy, TLS, session
// start), the link thread, and matching answers to requests by packet id.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/LinkEngine.h"
#include "platform/r4sdk/Proxy.h"
#include "platform/r4sdk/R4Sdk.h"

namespace r4sdk {
namespace {

using net::Status;

constexpr int kDefaultWaitMs = 5000;
constexpr int kDefaultHeartbeatSeconds = 30;
constexpr int kDefaultSendQueue = 1000;
constexpr std::size_t kPurgeAbandonedAbove = 10000;

struct Settings {
  Settings() = default;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  ~Settings() { net::wipe(hello.commPwd); }

  std::vector<std::pair<std::string, std::uint16_t>> servers;
  net::ClientHello hello;
  int sendQueueSize = kDefaultSendQueue;
  std::size_t initRecvBuf = 4096;
  std::uint32_t maxFrame = wire::kDefaultMaxFrame;
  std::shared_ptr<net::TlsContext> tls;
  bool useProxy = false;
  net::ProxySettings proxy;
  std::string passFile;
};

// The passes the servers gave this program, one per server host (a back
// end's ports share it), shown in the session start of the next connection
// to that host so that the back end can tell the program's connections from
// others of its machine before it serves them. Kept in memory for the
// running program and, where the program names a file (r4sdk/pass_file, in
// the user's own settings folder), there too for its next start: readable
// by the user alone, and read back only when it is his and nobody else's.
class PassBook {
 public:
  static PassBook& instance() {
    static PassBook book;
    return book;
  }

  // A file is loaded at the first request that names it, and its path is noted even if loading
  // yields nothing, so it is tried once per run. openOne calls this before a server can send a
  // pass, and that order matters: save writes out only what is in passes_, so putting a pass
  // before the file was loaded would drop the other hosts kept in it.
  std::string get(const std::string& host, const std::string& file) {
    std::lock_guard lock(mutex_);
    if (!file.empty() && loaded_.insert(file).second) load(file);
    auto it = passes_.find(host);
    return it == passes_.end() ? std::string() : it->second;
  }

  void put(const std::string& host, std::string_view pass, const std::string& file) {
    std::lock_guard lock(mutex_);
    std::string& held = passes_[host];
    if (held == pass) return;
    held.assign(pass);
    if (!file.empty()) save(file);
  }

 private:
  // Two lower-case digits a byte, high half first: byte 171 is 10 and 11, giving "ab". unhex takes
  // no upper case.
  static std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    return out;
  }
  static std::string unhex(std::string_view text) {
    auto value = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      const int hi = value(text[i]), lo = value(text[i + 1]);
      if (hi < 0 || lo < 0) return {};
      out += static_cast<char>(hi * 16 + lo);
    }
    return out;
  }

  // "host pass" lines; a file another user owns or may read is not used.
  void load(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat st {};
    // Checked on the open descriptor, not on the path, so the file examined is the one read. The
    // size must stay under 1 << 20 = 1048576 bytes. If a test fails, text stays empty and the loop
    // below has nothing to do.
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                     (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size < (1 << 20);
    std::string text;
    if (own) {
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t to = text.find('\n', from);
      if (to == std::string::npos) to = text.size();
      const std::string_view line(text.data() + from, to - from);
      from = to + 1;
      const std::size_t space = line.rfind(' ');
      if (space == std::string_view::npos) continue;
      const std::string pass = unhex(line.substr(space + 1));
      // try_emplace keeps an entry already in memory, so a pass received in this run outlasts the
      // one on disk, and of two lines for one host the first counts.
      if (pass.size() == net::kPassSize) passes_.try_emplace(std::string(line.substr(0, space)), pass);
    }
  }

  // Written whole beside the file, readable by the user alone, then put in
  // its place.
  void save(const std::string& file) {
    std::string text;
    for (const auto& [host, pass] : passes_) text += host + " " + hex(pass) + "\n";
    const std::string temporary = file + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    // close comes first in the test so that it runs even after a failed write. Its own failure
    // counts too, and then the old file stays in place.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) ::unlink(temporary.c_str());
  }

  std::mutex mutex_;
  std::map<std::string, std::string> passes_;  // by host
  std::set<std::string> loaded_;
};

Status readSettings(const IConfigInterface& cfg, Settings& s) {
  const std::string list = cfg.GetString("r4sdk", "servers");
  std::size_t from = 0;
  // With <= a list that is empty or ends in a separator gets a last round with an empty piece,
  // which is skipped: "a:1;b:2," gives a:1, b:2 and an empty piece.
  while (from <= list.size()) {
    std::size_t to = list.find_first_of(";,", from);
    if (to == std::string::npos) to = list.size();
    const std::string one = list.substr(from, to - from);
    if (one.find_first_not_of(' ') != std::string::npos) {
      std::string host;
      std::uint16_t port = 0;
      if (!net::splitHostPort(one, host, port))
        return Status::fail(kErrResolve, "bad server address \"" + one + "\" (expected host:port)");
      s.servers.emplace_back(host, port);
    }
    from = to + 1;
  }
  if (s.servers.empty()) return Status::fail(kErrResolve, "no server address (r4sdk/servers) set");

  s.hello.loginName = cfg.GetString("r4sdk", "login_name");
  s.hello.takesPass = true;
  s.passFile = cfg.GetString("r4sdk", "pass_file");
  s.hello.lang = cfg.GetInt("r4sdk", "lang", 0);
  const int hb = cfg.GetInt("r4sdk", "heartbeat_time", kDefaultHeartbeatSeconds);
  // Held to 0 to 3600 seconds; Connect multiplies this by up to 3000, giving at most 10800000 ms,
  // which fits an int.
  s.hello.heartbeatSeconds = hb < 0 ? 0 : (hb > 3600 ? 3600 : hb);
  const int q = cfg.GetInt("r4sdk", "send_queue_size", kDefaultSendQueue);
  s.sendQueueSize = q > 0 ? q : kDefaultSendQueue;
  const int rb = cfg.GetInt("r4sdk", "init_recv_buf_size", 4096);
  s.initRecvBuf = static_cast<std::size_t>(rb < 256 ? 256 : (rb > (1 << 20) ? (1 << 20) : rb));
  const long long mf = cfg.GetInt("r4sdk", "max_frame_size", static_cast<int>(wire::kDefaultMaxFrame));
  s.maxFrame = static_cast<std::uint32_t>(mf < wire::kMinMaxFrame   ? wire::kMinMaxFrame
                                          : mf > wire::kMaxMaxFrame ? wire::kMaxMaxFrame
                                                                    : mf);

  const std::string level = cfg.GetString("safe", "safe_level");
  if (!net::parseLevel(level, s.hello.level))
    return Status::fail(kErrSecurity, "unknown safe_level \"" + level + "\"");
  if (s.hello.level == net::Level::Pwd) {
    s.hello.commPwd = cfg.GetString("safe", "comm_pwd");
    if (s.hello.commPwd.empty())
      return Status::fail(kErrSecurity, "safe_level \"pwd\" needs a communication password (comm_pwd)");
  }
  if (s.hello.level == net::Level::Ssl) {
    std::string certPwd = cfg.GetString("safe", "cert_pwd");
    Status st = net::TlsContext::client(cfg.GetString("safe", "cert_file"), certPwd,
                                        cfg.GetInt("safe", "check_host", 1) != 0, s.tls);
    net::wipe(certPwd);
    if (!st.ok()) return st;
  }

  s.proxy.type = cfg.GetString("proxy", "proxy_type");
  s.useProxy = !s.proxy.type.empty();
  if (s.useProxy) {
    if (s.proxy.type != "socks4" && s.proxy.type != "socks5" && s.proxy.type != "http")
      return Status::fail(kErrBadArgument, "unknown proxy_type \"" + s.proxy.type + "\"");
    s.proxy.host = cfg.GetString("proxy", "ip");
    const int port = cfg.GetInt("proxy", "port", 0);
    if (s.proxy.host.empty() || port <= 0 || port > 65535)
      return Status::fail(kErrBadArgument, "proxy address (proxy/ip, proxy/port) missing or invalid");
    s.proxy.port = static_cast<std::uint16_t>(port);
    s.proxy.user = cfg.GetString("proxy", "user_name");
    s.proxy.password = cfg.GetString("proxy", "password");
  }
  return {};
}

// One attempt at one server: TCP (through the proxy), TLS, session start.
Status openOne(const Settings& s, const std::string& host, std::uint16_t port, net::Deadline deadline,
               std::unique_ptr<net::Transport>& transport, wire::FrameReader& reader) {
  net::ClientHello hello = s.hello;
  hello.pass = PassBook::instance().get(host, s.passFile);
  net::Fd fd;
  if (s.useProxy) {
    // A timeout keeps its own code; other failures to reach the proxy become kErrProxy, so they
    // are not taken for a failure of the server.
    if (Status st = net::connectTcp(s.proxy.host, s.proxy.port, deadline, fd); !st.ok())
      return Status::fail(st.code == kErrTimeout ? kErrTimeout : kErrProxy, "proxy: " + st.detail);
    if (Status st = net::proxyConnect(fd.get(), s.proxy, host, port, deadline); !st.ok()) return st;
  } else {
    if (Status st = net::connectTcp(host, port, deadline, fd); !st.ok()) return st;
  }
  if (s.tls) {
    // The server's host goes to the handshake even when the socket leads to a proxy, since TLS
    // runs end to end through the tunnel.
    if (Status st = s.tls->handshake(std::move(fd), host, deadline, transport); !st.ok()) return st;
  } else {
    transport = net::makePlainTransport(std::move(fd));
  }
  // Until the session is accepted the server may send no more than a start-up frame.
  reader.setMaxFrame(wire::kMaxHandshakeFrame);
  const Status started = net::clientHandshake(*transport, reader, hello, deadline);
  net::wipe(hello.commPwd);
  if (Status st = started; !st.ok()) {
    // With TLS 1.3 the server checks our certificate after our side of the
    // handshake is done; a refusal then shows as the link closing at once.
    if (s.tls && st.code == kErrConnectionLost)
      return Status::fail(
          kErrTls, "the server closed the TLS session at start-up (certificate refused?): " + st.detail);
    return st;
  }
  // The accepted kinds and the frame limit switch only after the handshake has succeeded. Connect
  // moves this same reader into the engine, so bytes it has already buffered are not lost.
  reader.setAccepted(wire::kClientLinkKinds);
  reader.setMaxFrame(s.maxFrame);
  return {};
}

// One awaited answer. done means that data or rc is final, abandoned that a Receive timed out on
// it and none has taken it up since. Guarded by pendMutex_.
struct Slot {
  bool done = false;
  bool abandoned = false;
  int rc = 0;
  std::string data;
};

// Two kinds of threads meet here: callers of the public methods, and the link thread, which runs
// LinkEngine::run and calls the onLink methods. Before the callback is called or the link state
// changed, the event's engine is compared with engine_, so that a replaced link cannot disturb its
// successor. Callbacks run with no lock of this object held, so they may call back into it
// although its mutexes are not recursive.
class Connection final : public IConnectionInterface,
                         public net::LinkSink,
                         public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(ConfigPtr config) : config_(config ? std::move(config) : NewConfig()) {
    net::ignoreSigpipe();
  }

  // May run on the link thread, when the last reference is dropped there; retire then detaches the
  // thread, because a thread cannot join itself.
  ~Connection() override {
    std::shared_ptr<net::LinkEngine> engine;
    std::thread thread;
    {
      std::lock_guard lock(stateMutex_);
      engine = std::move(engine_);
      thread = std::move(thread_);
    }
    retire(std::move(engine), std::move(thread));
  }

  int Create(CallbackPtr callback) override {
    std::lock_guard lock(stateMutex_);
    callback_ = std::move(callback);
    status_.fetch_or(kStatusCreated);
    return kOk;
  }

  // Refused on the link thread, which cannot wait for its own end while its link is replaced.
  // Otherwise connectMutex_ admits one caller at a time: a second one waits, then finds the first
  // one's link usable and returns kOk without building another.
  int Connect(int waitMs) override {
    if (onLinkThread()) return kErrWrongThread;
    std::lock_guard connectLock(connectMutex_);
    std::shared_ptr<net::LinkEngine> old;
    std::thread oldThread;
    {
      std::lock_guard lock(stateMutex_);
      if ((status_.load() & kStatusUsable) && engine_ && engine_->isOpen()) return kOk;
      // Taken out under the lock but retired after it is released: the old link thread may be
      // waiting for stateMutex_ in an event method, and joining it with the lock held would never
      // end. With engine_ empty, its late events no longer match.
      old = std::move(engine_);
      oldThread = std::move(thread_);
      status_.fetch_and(~kStatusUsable);
    }
    retire(std::move(old), std::move(oldThread));
    // Requests sent over the old link have no answer to expect from the new one, so their waits
    // end here.
    failPending(kErrConnectionLost);

    // One deadline covers all servers. With waitMs 3000 and a first server that uses up 2000, the
    // second has 1000 left; a zero or negative waitMs means 5000.
    const auto deadline = net::Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : kDefaultWaitMs);
    status_.fetch_or(kStatusConnecting);
    Settings settings;
    Status st = readSettings(*config_, settings);
    std::unique_ptr<net::Transport> transport;
    wire::FrameReader reader(settings.maxFrame, wire::kClientHandshakeKinds, settings.initRecvBuf);
    if (st.ok()) {
      for (const auto& [host, port] : settings.servers) {
        reader = wire::FrameReader(settings.maxFrame, wire::kClientHandshakeKinds, settings.initRecvBuf);
        st = openOne(settings, host, port, deadline, transport, reader);
        if (st.ok()) {
          // Stored before the link thread starts, so that a pass arriving at once is filed under
          // the right host.
          std::lock_guard lock(stateMutex_);
          passHost_ = host;
          passFile_ = settings.passFile;
        }
        if (st.ok() || net::Clock::now() >= deadline) break;
      }
    }
    if (!st.ok()) {
      std::lock_guard lock(stateMutex_);
      status_.fetch_and(~kStatusConnecting);
      lastError_ = st.code;
      lastDetail_ = st.detail;
      return st.code;
    }

    net::LinkOptions options;
    options.sendQueueSize = static_cast<std::size_t>(settings.sendQueueSize);
    options.maxFrame = settings.maxFrame;
    options.pingIntervalMs = settings.hello.heartbeatSeconds * 1000;
    // Three ping intervals of silence: 30 seconds give pings every 30000 ms and a limit of 90000
    // ms.
    options.silenceLimitMs = settings.hello.heartbeatSeconds * 3000;
    // The engine gets a weak reference to this object; a shared one would form a cycle with
    // engine_ and keep both alive.
    auto engine = std::make_shared<net::LinkEngine>(std::move(transport), std::move(reader), options,
                                                    std::weak_ptr<net::LinkSink>(shared_from_this()));
    // Held until the return, past the start of the thread: onLinkStarted must wait in callbackFor
    // until engine_ is set, or it would find no match and OnConnectionReady would be skipped.
    std::lock_guard lock(stateMutex_);
    std::string why;
    if (engine->usable()) {
      try {
        // The captured shared pointer keeps the engine alive until run returns, even after engine_
        // has let go of it.
        thread_ = std::thread([engine] { engine->run(); });
      } catch (const std::system_error& e) {
        why = std::string("cannot start the link thread: ") + e.what();
      }
    } else {
      why = "out of descriptors";
    }
    if (!why.empty()) {
      status_.fetch_and(~kStatusConnecting);
      lastError_ = kErrConnectFailed;
      lastDetail_ = why;
      return kErrConnectFailed;
    }
    engine_ = engine;
    status_.store((status_.load() | kStatusUsable) & ~kStatusConnecting);
    linkThreadId_ = thread_.get_id();
    return kOk;
  }

  // From another thread, engine and thread are taken out and the link thread is joined before the
  // return. From a callback both stay in place: the thread is only told to stop, and a later
  // Connect, a Close from elsewhere or the destructor deals with it.
  void Close() override {
    std::shared_ptr<net::LinkEngine> engine;
    std::thread thread;
    {
      std::lock_guard lock(stateMutex_);
      status_.fetch_and(~kStatusUsable);
      engine = engine_;
      if (!onLinkThreadLocked()) {
        engine_.reset();
        thread = std::move(thread_);
      }
    }
    if (thread.joinable() || !engine) {
      retire(std::move(engine), std::move(thread));
    } else {
      engine->stop();  // called from the callback: the thread ends when the callback returns
    }
    failPending(kErrClosed);
  }

  int Send(const void* buffer, std::size_t length, int flag) override {
    if (!buffer && length > 0) return kErrBadArgument;
    std::shared_ptr<net::LinkEngine> engine;
    {
      std::lock_guard lock(stateMutex_);
      if (!(status_.load() & kStatusUsable)) return kErrNotConnected;
      engine = engine_;
    }
    if (!engine) return kErrNotConnected;
    // The remainder plus 1 keeps handles within 1 to 0x7FFFFFFF: counter 0 gives 1, 0x7FFFFFFE
    // gives 0x7FFFFFFF, and 0x7FFFFFFF starts again at 1. The handle doubles as the packet id that
    // the answer comes back with.
    const int handle =
        static_cast<int>(nextHandle_.fetch_add(1, std::memory_order_relaxed) % 0x7FFFFFFFu) + 1;
    // The slot must exist before the send: the answer may arrive before send returns, and without
    // a slot onLinkFrame would hand it to the callback.
    if (flag == kSendReceive) {
      std::lock_guard lock(pendMutex_);
      pending_[handle] = std::make_shared<Slot>();
    }
    const int rc = engine->send(wire::FrameKind::Request, static_cast<std::uint32_t>(handle),
                                static_cast<const char*>(buffer), length);
    if (rc != kOk) {
      if (flag == kSendReceive) {
        std::lock_guard lock(pendMutex_);
        pending_.erase(handle);
      }
      return rc;
    }
    return handle;
  }

  int Receive(int handle, std::string& out, int waitMs) override {
    std::unique_lock lock(pendMutex_);
    auto it = pending_.find(handle);
    if (it == pending_.end()) return kErrUnknownHandle;
    std::shared_ptr<Slot> slot = it->second;
    // A retry after a timeout takes the slot up again, so an answer that comes from now on is
    // kept.
    slot->abandoned = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    pendCv_.wait_until(lock, deadline, [&] { return slot->done; });
    if (!slot->done) {
      slot->abandoned = true;  // a late answer is dropped, not handed to the callback
      if (pending_.size() > kPurgeAbandonedAbove) purgeAbandonedLocked();
      return kErrTimeout;
    }
    // Erases only this very slot: during the wait another Receive may have collected it, or the
    // handle may have come round again for a new request.
    if (auto again = pending_.find(handle); again != pending_.end() && again->second == slot)
      pending_.erase(again);
    if (slot->rc != kOk) return slot->rc;
    out.swap(slot->data);
    return kOk;
  }

  int GetStatus() const override { return status_.load(); }

  std::string GetErrorMsg(int code) const override {
    std::lock_guard lock(stateMutex_);
    // The detail belongs to the last error only. After a Connect without servers, kErrResolve
    // gives its phrase plus "no server address (r4sdk/servers) set"; other codes give the bare
    // phrase.
    if (code == lastError_ && !lastDetail_.empty()) return ErrorText(code) + ": " + lastDetail_;
    return ErrorText(code);
  }

  int GetLastError() const override {
    std::lock_guard lock(stateMutex_);
    return lastError_;
  }

  // LinkSink, on the link thread.
  void onLinkStarted(net::LinkEngine& link) override {
    CallbackPtr cb = callbackFor(link);
    if (cb) cb->OnConnectionReady(shared_from_this());
  }

  void onLinkFrame(net::LinkEngine& link, const wire::Frame& frame) override {
    if (frame.kind == wire::FrameKind::Pass) {
      if (frame.payload.size() != net::kPassSize) return;
      std::string host, file;
      {
        std::lock_guard lock(stateMutex_);
        if (engine_.get() != &link) return;
        host = passHost_;
        file = passFile_;
      }
      PassBook::instance().put(host, frame.payload, file);
      return;
    }
    if (frame.kind == wire::FrameKind::Answer) {
      std::lock_guard lock(pendMutex_);
      auto it = pending_.find(static_cast<int>(frame.id));
      // Without a slot, for example after a Send with another flag, the answer goes on to
      // OnReceiveMessage below.
      if (it != pending_.end()) {
        Slot& slot = *it->second;
        if (slot.abandoned) {
          pending_.erase(it);
        } else if (!slot.done) {
          slot.data.assign(frame.payload);
          slot.done = true;
          // All waits share one condition variable, so each waiter wakes and tests its own slot;
          // notify_one could wake the wrong one.
          pendCv_.notify_all();
        }
        return;
      }
    }
    CallbackPtr cb = callbackFor(link);
    if (cb) cb->OnReceiveMessage(shared_from_this(), 0, frame.payload.data(), frame.payload.size());
  }

  void onLinkClosed(net::LinkEngine& link, int code, const std::string& detail) override {
    CallbackPtr cb;
    {
      std::lock_guard lock(stateMutex_);
      if (engine_.get() != &link) return;
      status_.fetch_and(~kStatusUsable);
      lastError_ = code;
      lastDetail_ = detail;
      cb = callback_;
    }
    failPending(code);
    if (cb) cb->OnConnectionClosed(shared_from_this());
  }

 private:
  CallbackPtr callbackFor(net::LinkEngine& link) {
    std::lock_guard lock(stateMutex_);
    return engine_.get() == &link ? callback_ : nullptr;
  }

  bool onLinkThreadLocked() const {
    return thread_.joinable() && linkThreadId_ == std::this_thread::get_id();
  }
  bool onLinkThread() const {
    std::lock_guard lock(stateMutex_);
    return onLinkThreadLocked();
  }

  // Stops a link and waits for its thread (or lets it go when this is that thread).
  static void retire(std::shared_ptr<net::LinkEngine> engine, std::thread thread) {
    if (engine) engine->stop();
    if (thread.joinable()) {
      if (thread.get_id() == std::this_thread::get_id())
        thread.detach();  // the thread keeps its engine alive and ends by itself
      else
        thread.join();
    }
  }

  // Ends every wait; answers already received stay collectable.
  void failPending(int code) {
    std::lock_guard lock(pendMutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second->done) {
        ++it;
      } else if (it->second->abandoned) {
        it = pending_.erase(it);
      } else {
        // Marked done with an error rather than erased, so that its Receive, now or later, gets
        // this code instead of kErrUnknownHandle.
        it->second->done = true;
        it->second->rc = code;
        ++it;
      }
    }
    pendCv_.notify_all();
  }

  void purgeAbandonedLocked() {
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second->abandoned)
        it = pending_.erase(it);
      else
        ++it;
    }
  }

  ConfigPtr config_;
  std::mutex connectMutex_;
  // Guards the callback, engine, thread, pass and last-error fields. It is not held together with
  // pendMutex_, so those two need no order between them; connectMutex_ is taken before either.
  mutable std::mutex stateMutex_;
  CallbackPtr callback_;
  std::shared_ptr<net::LinkEngine> engine_;
  std::thread thread_;
  std::thread::id linkThreadId_;
  std::atomic<int> status_{0};
  int lastError_ = 0;
  std::string lastDetail_;
  std::string passHost_;  // the server the link goes to, and where its passes are kept
  std::string passFile_;
  std::atomic<std::uint32_t> nextHandle_{0};

  std::mutex pendMutex_;
  std::condition_variable pendCv_;
  std::unordered_map<int, std::shared_ptr<Slot>> pending_;
};

}  // namespace

// The object must be owned by a shared pointer, as Connect and the events use shared_from_this.
ConnectionPtr NewConnection(ConfigPtr config) { return std::make_shared<Connection>(std::move(config)); }

}  // namespace r4sdk
