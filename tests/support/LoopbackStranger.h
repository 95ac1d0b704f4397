#pragma once
// A stranger at full speed on loopback, for the tests and benchmarks that
// measure what connections that proved nothing cost a server: a crowd of
// connections from chosen 127.x.y.z addresses (each socket bound to its
// address before it connects), each doing one thing (nothing, a session
// start, requests as fast as the socket takes them, read or never read, a
// byte a second, garbage, connect and close) and each opened again as soon as the server closes it, on a few
// threads pinned to the cores given, until stopped. Also the split of this
// process's cores between the stranger and the rest.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/Transport.h"

namespace fxtest {

// The cores this process may use, split as the stranger's (the last third,
// at least one) and the rest for the server and its traders; the
// stranger's part is empty with a single core.
struct CoreSplit {
  std::vector<int> traders;
  std::vector<int> stranger;

  static CoreSplit Split() {
    CoreSplit c;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return c;
    std::vector<int> all;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) all.push_back(cpu);
    if (all.size() < 2) {
      c.traders = all;
      return c;
    }
    const std::size_t his = std::max<std::size_t>(1, all.size() / 3);
    c.traders.assign(all.begin(), all.end() - static_cast<std::ptrdiff_t>(his));
    c.stranger.assign(all.end() - static_cast<std::ptrdiff_t>(his), all.end());
    return c;
  }
  bool Apart() const { return !stranger.empty(); }

  // Pins the calling thread (and the threads and programs it starts later)
  // to the cores given; false when that failed.
  static bool Pin(const std::vector<int>& cpus) {
    if (cpus.empty()) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    return ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
  }
  static std::string Text(const std::vector<int>& cpus) {
    std::string out;
    for (int cpu : cpus) out += (out.empty() ? "" : ",") + std::to_string(cpu);
    return out.empty() ? std::string("none") : out;
  }
};

// The bytes of a client's session start under the login name, as the
// client sends them before it reads anything.
inline std::string ClientHelloBytes(const std::string& name) {
  using namespace r4sdk;
  class Recorder final : public net::Transport {
   public:
    std::string out;
    net::IoResult read(char*, std::size_t) override { return net::IoResult::closed(); }
    net::IoResult write(const char* data, std::size_t n) override {
      out.append(data, n);
      return net::IoResult::ok(n);
    }
    int fd() const override { return -1; }
    void shutdown() override {}
  };
  Recorder recorder;
  wire::FrameReader reader(wire::kMaxHandshakeFrame, wire::kClientHandshakeKinds);
  net::ClientHello hello;
  hello.loginName = name;
  net::clientHandshake(recorder, reader, hello, std::chrono::steady_clock::now());  // ends at the answer
  return recorder.out;
}

// What each of the stranger's connections does.
enum class StrangerAct {
  Silent,        // connects and sends nothing
  Hello,         // the session start (and the request once, when there is one), then nothing
  Flood,         // the session start, then the request as fast as the socket takes it
  ConnectClose,  // connects and closes at once
  Drip,          // the session start, then the request a byte a second
  HugeFrame,     // the session start, then a frame declaring 16 MiB, a byte every 0.5 s
  Garbage,       // bytes that are no frame, as fast as the socket takes them
};

struct StrangerCrowd {
  StrangerAct act = StrangerAct::Hello;
  int links = 1;
  int addresses = 1;                        // 0: 127.0.0.1 only
  bool reads = true;                        // whether what the server sends is read
  std::string firstAddress = "127.70.0.1";  // the k-th address counts on from it (x.y.z.1-250)
  // The login name of the i-th connection, and the request it sends (after
  // the session start), by its name.
  std::function<std::string(int)> name = [](int i) { return "EVIL_T_" + std::to_string(i); };
  std::function<std::string(const std::string&)> request = {};

  // The address of the k-th machine: firstAddress, then on, 250 to a /24.
  std::string Address(int k) const {
    if (addresses == 0) return "127.0.0.1";
    in_addr a{};
    ::inet_pton(AF_INET, firstAddress.c_str(), &a);
    const std::uint32_t first = ntohl(a.s_addr);
    const std::uint32_t base = first & 0xffffff00u;
    const std::uint32_t n = (first & 0xffu) - 1 + static_cast<std::uint32_t>(k % addresses);
    a.s_addr = htonl(base + (n / 250) * 256 + n % 250 + 1);
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
  }
};

class LoopbackStranger {
 public:
  LoopbackStranger(StrangerCrowd crowd, std::uint16_t port, const std::vector<int>& cores,
                   int mostThreads = 4)
      : crowd_(std::move(crowd)), port_(port), slots_(static_cast<std::size_t>(crowd_.links)) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      Slot& s = slots_[i];
      const int k = static_cast<int>(i);
      s.from = crowd_.Address(k);
      const std::string name = crowd_.name(k);
      s.hello = ClientHelloBytes(name);
      if (crowd_.request) s.request = crowd_.request(name);
    }
    if (crowd_.act == StrangerAct::HugeFrame) {
      for (Slot& s : slots_) {
        s.request.assign(r4sdk::wire::kHeaderSize, '\0');
        r4sdk::wire::putU32(s.request.data(), (16u << 20) - 11);
        s.request[4] = static_cast<char>(r4sdk::wire::kFrameVersion);
        s.request[5] = static_cast<char>(r4sdk::wire::FrameKind::Request);
      }
    }
    const int threads = std::clamp(static_cast<int>(cores.size()), 1, mostThreads);
    for (int t = 0; t < threads; ++t)
      threads_.emplace_back([this, t, threads, cores] {
        CoreSplit::Pin(cores);
        Run(t, threads);
      });
  }
  ~LoopbackStranger() { Stop(); }
  LoopbackStranger(const LoopbackStranger&) = delete;
  LoopbackStranger& operator=(const LoopbackStranger&) = delete;

  // Stops and closes every connection, as the stranger's program ending does.
  void Stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

  // Connections made, closed by the server, not made; requests sent whole
  // or in part, answers read.
  std::atomic<long> connections{0}, closedByServer{0}, failed{0}, requests{0}, answers{0};

 private:
  using Clock = std::chrono::steady_clock;
  struct Slot {
    int fd = -1;
    bool connected = false;
    std::string from;
    std::string hello;
    std::string request;
    std::string out;  // waiting to be written from `written` on
    std::size_t written = 0;
    std::unique_ptr<r4sdk::wire::FrameReader> reader;
    Clock::time_point nextByte{};
    std::size_t dripped = 0;
  };

  bool Endless() const { return crowd_.act == StrangerAct::Flood || crowd_.act == StrangerAct::Garbage; }
  bool Slow() const { return crowd_.act == StrangerAct::Drip || crowd_.act == StrangerAct::HugeFrame; }

  void Open(Slot& s) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, s.from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port_);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef IP_BIND_ADDRESS_NO_PORT
    // The port is chosen at the connect, per destination: many short
    // connections from one address do not run out of ports at the bind.
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
#endif
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
      ::close(fd);
      ++failed;
      return;
    }
    s.fd = fd;
    s.connected = false;
    s.out.clear();
    s.written = 0;
    s.dripped = 0;
    s.reader.reset();
  }
  static void Close(Slot& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
  }
  static void Queue(Slot& s, const std::string& bytes) {
    if (s.written == s.out.size()) {
      s.out.clear();
      s.written = 0;
    }
    s.out += bytes;
  }
  void Connected(Slot& s) {
    s.connected = true;
    ++connections;
    switch (crowd_.act) {
      case StrangerAct::Silent:
        break;
      case StrangerAct::ConnectClose:
        Close(s);
        break;
      case StrangerAct::Garbage:
        Queue(s, std::string(4096, '\x7f'));
        break;
      case StrangerAct::Hello:
        Queue(s, s.hello + s.request);
        if (!s.request.empty()) ++requests;
        break;
      case StrangerAct::Drip:
      case StrangerAct::HugeFrame:
        Queue(s, s.hello);
        s.nextByte = Clock::now() + (crowd_.act == StrangerAct::HugeFrame ? std::chrono::milliseconds(500)
                                                                          : std::chrono::milliseconds(1000));
        break;
      case StrangerAct::Flood:
        Queue(s, s.hello + s.request);
        ++requests;
        break;
    }
    if (crowd_.reads)
      s.reader = std::make_unique<r4sdk::wire::FrameReader>(
          r4sdk::wire::kDefaultMaxFrame, r4sdk::wire::kClientHandshakeKinds | r4sdk::wire::kClientLinkKinds);
  }
  // Writes what waits (a flood: a next batch whenever the last went);
  // false when the connection is gone.
  bool Write(Slot& s) {
    for (;;) {
      if (s.written == s.out.size()) {
        if (!Endless()) return true;
        s.out.clear();
        s.written = 0;
        if (crowd_.act == StrangerAct::Garbage) {
          s.out.assign(4096, '\x7f');
        } else {
          for (int i = 0; i < 16; ++i) s.out += s.request;
          requests += 16;
        }
      }
      const ssize_t n = ::send(s.fd, s.out.data() + s.written, s.out.size() - s.written, MSG_NOSIGNAL);
      if (n > 0) {
        s.written += static_cast<std::size_t>(n);
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
  // Reads what came, counting the answers; false when the server closed
  // the connection.
  bool Read(Slot& s) {
    char buf[64 * 1024];
    for (;;) {
      const ssize_t n = ::recv(s.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (!s.reader) continue;
      s.reader->feed(buf, static_cast<std::size_t>(n));
      r4sdk::wire::Frame frame;
      while (s.reader->next(frame) == r4sdk::wire::FrameReader::Result::Frame) {
        if (frame.kind != r4sdk::wire::FrameKind::Answer) continue;
        ++answers;
      }
      s.reader->compact();
    }
  }

  void Run(int t, int threads) {
    std::vector<std::size_t> mine;
    for (std::size_t i = static_cast<std::size_t>(t); i < slots_.size();
         i += static_cast<std::size_t>(threads))
      mine.push_back(i);
    // A connection that never reads is still told apart when it closes.
    const bool reads = crowd_.reads || !Endless();
    std::vector<pollfd> polls;
    std::vector<std::size_t> which;
    while (!stop_) {
      polls.clear();
      which.clear();
      const auto now = Clock::now();
      for (std::size_t i : mine) {
        Slot& s = slots_[i];
        if (s.fd < 0) Open(s);
        if (s.fd < 0) continue;
        if (s.connected && Slow() && now >= s.nextByte) {
          // The next byte of a request that never ends.
          Queue(s, std::string(1, s.dripped < s.request.size() ? s.request[s.dripped] : 'x'));
          ++s.dripped;
          s.nextByte = now + (crowd_.act == StrangerAct::HugeFrame ? std::chrono::milliseconds(500)
                                                                   : std::chrono::milliseconds(1000));
        }
        short events = 0;
        if (!s.connected || s.written < s.out.size() || Endless()) events |= POLLOUT;
        if (s.connected && reads) events |= POLLIN;
        polls.push_back({s.fd, events, 0});
        which.push_back(i);
      }
      if (polls.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      ::poll(polls.data(), polls.size(), 10);
      for (std::size_t k = 0; k < polls.size(); ++k) {
        const short re = polls[k].revents;
        if (re == 0) continue;
        Slot& s = slots_[which[k]];
        if (!s.connected) {
          int err = 0;
          socklen_t len = sizeof err;
          ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len);
          if (err != 0) {
            ++failed;
            Close(s);
            continue;
          }
          Connected(s);
          if (s.fd < 0) continue;
        }
        bool alive = true;
        if (re & POLLIN) alive = Read(s);
        if (alive && (re & (POLLHUP | POLLERR)) && !(re & POLLIN)) alive = false;
        if (alive) alive = Write(s);
        if (!alive) {
          ++closedByServer;
          Close(s);
        }
      }
    }
    for (std::size_t i : mine) Close(slots_[i]);
  }

  const StrangerCrowd crowd_;
  const std::uint16_t port_;
  std::vector<Slot> slots_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace fxtest
