#include "sim/LoginServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "sim/FxSim.h"
#include "tradelink/toolkit/uLoginFrame.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxsim {
namespace {

using Clock = std::chrono::steady_clock;

// Connections the system keeps waiting for the loop to take them: enough
// that a flood of connections, taken at once, drops no client's connection
// while the loop waits for its core.
constexpr int kListenBacklog = 1024;
// The pause between the two halves of a split reply.
constexpr std::chrono::milliseconds kSplitPause{100};

std::string Join(const std::vector<std::string>& parts, char sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(sep);
    out += parts[i];
  }
  return out;
}

// Closes a connection's socket, its peer seeing the end at once.
void CloseSocket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace

bool ParseLoginReplyMode(std::string_view text, LoginReplyMode& mode) {
  static const std::pair<std::string_view, LoginReplyMode> names[] = {
      {"normal", LoginReplyMode::Normal},        {"refuse0", LoginReplyMode::RefuseMode0},
      {"refuse1", LoginReplyMode::RefuseMode1},  {"refuse2", LoginReplyMode::RefuseOtherMode},
      {"bad-magic", LoginReplyMode::WrongMagic}, {"garbage", LoginReplyMode::GarbageBody},
      {"split", LoginReplyMode::SplitReply},     {"close", LoginReplyMode::CloseWithoutReply},
      {"silent", LoginReplyMode::NoReply}};
  for (const auto& [name, m] : names)
    if (name == text) {
      mode = m;
      return true;
    }
  return false;
}

bool LoadLoginServerSettings(const std::filesystem::path& scenarioFile, LoginServerOptions& options,
                             std::string* error) {
  const platform::IniFile ini(scenarioFile);
  constexpr std::string_view kSection = "LoginServer";
  if (!ini.sectionExists(kSection)) return true;
  for (const std::string& key : ini.keys(kSection)) {
    const std::string value = ini.readString(kSection, key);
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "mode") {
      if (!ParseLoginReplyMode(value, options.mode)) {
        if (error) *error = "[LoginServer] Mode: unknown mode \"" + value + "\"";
        return false;
      }
    } else if (lower == "minversion") {
      options.minVersion = value;
    } else if (lower == "downloadtype") {
      options.downloadType = value;
    } else if (lower == "updateurl") {
      options.updateUrl = value;
    } else if (lower == "maxconnections" || lower == "requestwaitms") {
      const auto number = platform::parseInt32(value);
      if (!number || *number < 1) {
        if (error) *error = "[LoginServer] " + key + ": not a positive whole number";
        return false;
      }
      if (lower == "maxconnections")
        options.maxConnections = static_cast<std::size_t>(*number);
      else
        options.requestWait = std::chrono::milliseconds(*number);
    } else if (lower.starts_with("field")) {
      const auto index = platform::parseInt32(lower.substr(5));
      if (!index || *index < 0 || *index > 63) {
        if (error) *error = "[LoginServer] " + key + ": not a reply field";
        return false;
      }
      options.fields[*index] = value;
    } else {
      if (error) *error = "[LoginServer] unknown key " + key;
      return false;
    }
  }
  return true;
}

std::vector<std::string> LoginServer::NormalReplyFields(const LoginServerOptions& o) {
  // Items 0 to 7 of the trade link and 10 to 17 of the push link: name,
  // address, port and the security texts, alike for both.
  auto link = [&o](const char* name, std::uint16_t port) {
    return std::vector<std::string>{name,        o.tradeHost, std::to_string(port), "",
                                    o.safeLevel, o.commPwd,   o.certFile,           o.certPwd};
  };
  std::vector<std::string> links = link("模拟交易站点", o.tradePort);
  links.insert(links.end(), {"", ""});
  const std::vector<std::string> push = link("模拟主推站点", o.pushPort);
  links.insert(links.end(), push.begin(), push.end());
  std::vector<std::string> fields = {Join(links, ';'),
                                     "",
                                     "127.0.0.1",                       // station prefix
                                     "http://127.0.0.1/cfmmc",          // margin centre site
                                     "0",                               // its automatic log-in
                                     "1",                               // monthly bill query kind
                                     "commfield-1",                     // common-field text
                                     "欢迎使用模拟期货交易",            // scrolling notice
                                     "1",                               // download kind
                                     "http://127.0.0.1/fxdesk/update",  // update address
                                     "1",                               // picture code in use
                                     "0;1.0.0.0",                       // version notice
                                     "0",                               // picture code alphabet
                                     "1",                               // booked services
                                     "1",                               // history queries
                                     "1",                               // token reuse
                                     "",
                                     "",
                                     "",
                                     "",
                                     "0",  // ask before the VIP hand-over
                                     "是否转到VIP版？"};
  for (const auto& [index, value] : o.fields) {
    if (static_cast<std::size_t>(index) >= fields.size()) fields.resize(static_cast<std::size_t>(index) + 1);
    fields[static_cast<std::size_t>(index)] = value;
  }
  return fields;
}

std::vector<std::string> LoginServer::RefusalFields(const LoginServerOptions& o, std::string_view mode) {
  return {"FALSE", o.minVersion, std::string(mode), o.downloadType, o.updateUrl};
}

struct LoginServer::Connection {
  enum class State {
    Reading,  // the request is on its way
    Sending,  // the reply is on its way
    Pausing,  // between the two halves of a split reply
    Holding,  // answered (or never to be) and held open as the mode says
  };
  int fd = -1;
  std::uint64_t order = 0;  // the connections' accepting order
  std::uint64_t turn = 0;   // the loop's turn that accepted it
  State state = State::Reading;
  bool sentAny = false;  // the peer has sent a byte
  bool holdAfter = false;
  Clock::time_point deadline;
  fxdesk::TLoginFrameReader reader;
  std::string raw;    // the request's bytes as they came
  std::string out;    // what waits to be sent
  std::string later;  // the second half of a split reply
};

LoginServer::LoginServer(LoginServerOptions options) : options_(std::move(options)) {}

LoginServer::~LoginServer() { Stop(); }

int LoginServer::Start() {
  std::lock_guard lock(mutex_);
  if (listenFd_ >= 0) return 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(options_.port);
  const int one = 1;
  if (fd < 0 || ::inet_pton(AF_INET, options_.host.c_str(), &addr.sin_addr) != 1 ||
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, kListenBacklog) != 0) {
    lastError_ = "log-in server cannot listen on " + options_.host + ":" + std::to_string(options_.port) +
                 ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  listenFd_ = fd;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  port_ = ntohs(addr.sin_port);
  loop_ = std::thread([this] { Loop(); });
  return 0;
}

void LoginServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (listenFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
  }
  loop_.join();
  std::lock_guard lock(mutex_);
  ::close(listenFd_);
  ::close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
  open_ = 0;
}

std::string LoginServer::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

void LoginServer::SetMode(LoginReplyMode mode) {
  std::lock_guard lock(mutex_);
  options_.mode = mode;
}

LoginServerOptions LoginServer::Options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

std::vector<std::string> LoginServer::Requests() const {
  std::lock_guard lock(mutex_);
  return {requests_.begin(), requests_.end()};
}

std::vector<std::string> LoginServer::RequestFrames() const {
  std::lock_guard lock(mutex_);
  return {frames_.begin(), frames_.end()};
}

bool LoginServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return requestCount_ >= count; });
}

std::size_t LoginServer::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

std::size_t LoginServer::OpenConnections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void LoginServer::Loop() {
  std::vector<std::unique_ptr<Connection>> open;
  std::uint64_t nextOrder = 0;
  std::size_t maxConnections = 1;
  std::chrono::milliseconds requestWait{};
  {
    std::lock_guard lock(mutex_);
    maxConnections = std::max<std::size_t>(1, options_.maxConnections);
    requestWait = std::max(options_.requestWait, std::chrono::milliseconds(1));
  }
  // Connections accepted in one turn; a connection accepted in this turn is
  // never closed to make room for another of it (the new one is closed
  // instead), so that a client is read before newer ones could push it out.
  constexpr std::size_t kAcceptsPerTurn = 64;
  std::uint64_t turn = 0;
  // Out of descriptors, the listening socket rests a while instead of
  // waking the loop for connections it cannot take.
  Clock::time_point acceptRest{};
  // How soon a connection is closed to make room for a new one: what it has
  // done decides, its age only among equals.
  const auto roomRank = [](const Connection& c) {
    switch (c.state) {
      case Connection::State::Holding:
        return 0;  // served already
      case Connection::State::Reading:
        return c.sentAny ? 2 : 1;  // silent before slow
      default:
        return 3;  // its reply on the way
    }
  };
  std::vector<pollfd> fds;
  for (;;) {
    auto now = Clock::now();
    const bool accepting = now >= acceptRest;
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listenFd_, static_cast<short>(accepting ? POLLIN : 0), 0});
    auto wakeAt = accepting ? Clock::time_point::max() : acceptRest;
    for (const auto& c : open) {
      short events = 0;
      if (c->state == Connection::State::Reading || c->state == Connection::State::Holding) events = POLLIN;
      if (c->state == Connection::State::Sending) events = POLLOUT;
      fds.push_back({c->fd, events, 0});
      wakeAt = std::min(wakeAt, c->deadline);
    }
    int timeout = -1;
    if (wakeAt != Clock::time_point::max())
      timeout = static_cast<int>(std::clamp<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count() + 1, 0, 60000));
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) break;
    now = Clock::now();

    // What the connections did, then their time limits.
    for (std::size_t i = 0; i < open.size(); ++i) {
      Connection& c = *open[i];
      const short revents = fds[i + 2].revents;
      bool alive = true;
      if (revents != 0) {
        if (c.state == Connection::State::Reading) {
          alive = Read(c);
        } else if (c.state == Connection::State::Sending) {
          alive = Flush(c);
        } else if (c.state == Connection::State::Holding) {
          char sink[4096];
          const ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
          alive = n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
        }
      }
      if (alive && c.deadline <= now) {
        if (c.state == Connection::State::Pausing) {
          c.out = std::move(c.later);
          c.later.clear();
          c.state = Connection::State::Sending;
          c.deadline = now + requestWait;
          alive = Flush(c);
        } else {
          alive = false;  // the request, the reply or the hold took too long
        }
      }
      if (!alive) {
        CloseSocket(c.fd);
        c.fd = -1;
      }
    }
    std::erase_if(open, [](const auto& c) { return c->fd < 0; });

    // New connections, each making room when every place is taken.
    if (accepting && (fds[1].revents & POLLIN) != 0) {
      ++turn;
      for (std::size_t n = 0; n < kAcceptsPerTurn; ++n) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
          if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            acceptRest = Clock::now() + std::chrono::milliseconds(100);
          break;
        }
        {
          std::lock_guard lock(mutex_);
          ++connections_;
        }
        if (open.size() >= maxConnections) {
          auto victim = open.end();
          for (auto it = open.begin(); it != open.end(); ++it)
            if ((*it)->turn != turn &&
                (victim == open.end() ||
                 std::pair(roomRank(**it), (*it)->order) < std::pair(roomRank(**victim), (*victim)->order)))
              victim = it;
          if (victim == open.end()) {
            CloseSocket(fd);
            continue;
          }
          CloseSocket((*victim)->fd);
          open.erase(victim);
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->order = nextOrder++;
        c->turn = turn;
        c->deadline = Clock::now() + requestWait;
        // A client sends its request as soon as it is connected: it is
        // often here already.
        if (Read(*c))
          open.push_back(std::move(c));
        else
          CloseSocket(fd);
      }
    }
    std::lock_guard lock(mutex_);
    open_ = open.size();
  }
  for (const auto& c : open) CloseSocket(c->fd);
}

bool LoginServer::Read(Connection& c) {
  char buffer[fxdesk::kLoginBufferSize];
  const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (n == 0) return false;
  c.sentAny = true;
  c.raw.append(buffer, static_cast<std::size_t>(n));
  const auto result = c.reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  if (result == fxdesk::TLoginFrameReader::TResult::NeedMore) return c.raw.size() <= fxdesk::kLoginBufferSize;
  if (result != fxdesk::TLoginFrameReader::TResult::Frame || c.reader.Code() != fxdesk::kLoginRequestCode)
    return false;
  Reply(c);
  return c.state == Connection::State::Holding || Flush(c);
}

void LoginServer::Reply(Connection& c) {
  const std::string text = TToolKit::UnscrambleText(c.reader.TakeBody());
  LoginServerOptions o;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(text);
    frames_.push_back(std::move(c.raw));
    while (requests_.size() > kLoginRequestsKept) requests_.pop_front();
    while (frames_.size() > kLoginRequestsKept) frames_.pop_front();
    ++requestCount_;
    o = options_;
  }
  c.raw.clear();
  cv_.notify_all();

  auto reply = [](const std::vector<std::string>& fields) {
    return *fxdesk::BuildLoginFrame(0, fxdesk::EncodeLoginReplyBody(Join(fields, '#')));
  };
  c.state = Connection::State::Sending;
  c.deadline = Clock::now() + o.requestWait;
  switch (o.mode) {
    case LoginReplyMode::Normal:
      c.out = reply(NormalReplyFields(o));
      break;
    case LoginReplyMode::RefuseMode0:
    case LoginReplyMode::RefuseMode1:
    case LoginReplyMode::RefuseOtherMode: {
      const char* mode = o.mode == LoginReplyMode::RefuseMode0   ? "0"
                         : o.mode == LoginReplyMode::RefuseMode1 ? "1"
                                                                 : "2";
      c.out = reply(RefusalFields(o, mode));
      c.holdAfter = true;
      break;
    }
    case LoginReplyMode::WrongMagic:
      c.out = reply(NormalReplyFields(o));
      c.out[0] = 'x';
      c.holdAfter = true;
      break;
    case LoginReplyMode::GarbageBody:
      c.out = *fxdesk::BuildLoginFrame(0, "this body is not compressed data");
      break;
    case LoginReplyMode::SplitReply: {
      // The halves a pause apart, so that the client sees two reads.
      const std::string frame = reply(NormalReplyFields(o));
      const std::size_t half = frame.size() / 2;
      c.out = frame.substr(0, half);
      c.later = frame.substr(half);
      break;
    }
    case LoginReplyMode::CloseWithoutReply:
      break;
    case LoginReplyMode::NoReply:
      c.state = Connection::State::Holding;
      c.deadline = Clock::now() + kLoginHoldLimit;
      break;
  }
}

bool LoginServer::Flush(Connection& c) {
  while (!c.out.empty()) {
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // on POLLOUT
    if (n <= 0) return false;
    c.out.erase(0, static_cast<std::size_t>(n));
  }
  if (!c.later.empty()) {
    c.state = Connection::State::Pausing;
    c.deadline = Clock::now() + kSplitPause;
    return true;
  }
  if (c.holdAfter) {
    c.state = Connection::State::Holding;
    c.deadline = Clock::now() + kLoginHoldLimit;
    return true;
  }
  return false;  // answered: closed
}

LoginServerOptions LoginServerOptionsFor(const FxSim& sim) {
  LoginServerOptions o;
  o.tradePort = sim.TradePort();
  o.pushPort = sim.PushPort();
  o.safeLevel = sim.Options().safeLevel;
  o.commPwd = sim.Options().commPwd;
  return o;
}

}  // namespace fxsim
