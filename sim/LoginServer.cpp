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

#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "sim/FxSim.h"
#include "tradelink/toolkit/uLoginFrame.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxsim {
namespace {

using Clock = std::chrono::steady_clock;

std::string Join(const std::vector<std::string>& parts, char sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(sep);
    out += parts[i];
  }
  return out;
}

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Waits for data on fd or a wake-up; false on the wake-up, an error or the
// deadline.
bool WaitReadable(int fd, int wakeFd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int rc = ::poll(fds, 2, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0 || fds[1].revents != 0) return false;
    return true;
  }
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

LoginServer::LoginServer(LoginServerOptions options) : options_(std::move(options)) {}

LoginServer::~LoginServer() { Stop(); }

int LoginServer::Start() {
  std::lock_guard lock(mutex_);
  if (listenFd_ >= 0) return 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(options_.port);
  const int one = 1;
  if (fd < 0 || ::inet_pton(AF_INET, options_.host.c_str(), &addr.sin_addr) != 1 ||
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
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
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return 0;
}

void LoginServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (listenFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
  }
  acceptThread_.join();
  std::list<std::thread> sessions;
  {
    std::lock_guard lock(mutex_);
    sessions.swap(sessions_);
  }
  for (auto& t : sessions) t.join();
  std::lock_guard lock(mutex_);
  ::close(listenFd_);
  ::close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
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
  return requests_;
}

std::vector<std::string> LoginServer::RequestFrames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

bool LoginServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::size_t LoginServer::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

void LoginServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    ++connections_;
    sessions_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

void LoginServer::Serve(int fd) {
  fxdesk::TLoginFrameReader reader;
  const auto deadline = Clock::now() + kLoginRequestWait;
  char buffer[fxdesk::kLoginBufferSize];
  std::string raw;
  for (;;) {
    if (!WaitReadable(fd, wakeFd_, deadline)) return;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    raw.append(buffer, static_cast<std::size_t>(n));
    const auto result = reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (result == fxdesk::TLoginFrameReader::TResult::NeedMore) {
      if (raw.size() > fxdesk::kLoginBufferSize) return;
      continue;
    }
    if (result != fxdesk::TLoginFrameReader::TResult::Frame || reader.Code() != fxdesk::kLoginRequestCode)
      return;
    break;
  }
  const std::string text = TToolKit::UnscrambleText(reader.TakeBody());
  LoginServerOptions o;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(text);
    frames_.push_back(raw);
    o = options_;
  }
  cv_.notify_all();

  auto reply = [](const std::vector<std::string>& fields) {
    return *fxdesk::BuildLoginFrame(0, fxdesk::EncodeLoginReplyBody(Join(fields, '#')));
  };
  // Holds the connection until the client closes it or the server stops.
  auto hold = [&] {
    while (WaitReadable(fd, wakeFd_, Clock::now() + std::chrono::hours(1)))
      if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
  };
  switch (o.mode) {
    case LoginReplyMode::Normal:
      SendAll(fd, reply(NormalReplyFields(o)));
      break;
    case LoginReplyMode::RefuseMode0:
    case LoginReplyMode::RefuseMode1:
    case LoginReplyMode::RefuseOtherMode: {
      const char* mode = o.mode == LoginReplyMode::RefuseMode0   ? "0"
                         : o.mode == LoginReplyMode::RefuseMode1 ? "1"
                                                                 : "2";
      SendAll(fd, reply(RefusalFields(o, mode)));
      hold();
      break;
    }
    case LoginReplyMode::WrongMagic: {
      std::string frame = reply(NormalReplyFields(o));
      frame[0] = 'x';
      SendAll(fd, frame);
      hold();
      break;
    }
    case LoginReplyMode::GarbageBody:
      SendAll(fd, *fxdesk::BuildLoginFrame(0, "this body is not compressed data"));
      break;
    case LoginReplyMode::SplitReply: {
      const std::string frame = reply(NormalReplyFields(o));
      const std::size_t half = frame.size() / 2;
      SendAll(fd, std::string_view(frame).substr(0, half));
      // A pause so that the client sees two reads.
      WaitReadable(fd, wakeFd_, Clock::now() + std::chrono::milliseconds(100));
      SendAll(fd, std::string_view(frame).substr(half));
      break;
    }
    case LoginReplyMode::CloseWithoutReply:
      break;
    case LoginReplyMode::NoReply:
      hold();
      break;
  }
  ::shutdown(fd, SHUT_RDWR);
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
