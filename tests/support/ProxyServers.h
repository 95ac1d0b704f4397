#pragma once
// Real proxy servers on loopback for the tests that go through a proxy:
// microsocks (SOCKS5 with user/password), dante (SOCKS4 and SOCKS5 without
// authentication) and tinyproxy (HTTP CONNECT with basic authorisation). Each
// runs as a child process on a free port and is stopped, with whatever it
// forked, when its object goes. A missing program skips the test, or fails it
// when the environment variable CI is set (see MissingProxyProgram).

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Eventually.h"
#include "support/Loopback.h"

namespace fxtest {

using namespace std::chrono_literals;

// The user name and password the authenticating proxies accept.
inline const std::string kProxyUser = "fxuser";
inline const std::string kProxyPassword = "fx-pass-1";

// True when a TCP connection to 127.0.0.1:port opens now.
inline bool LoopbackAccepts(std::uint16_t port) {
  const int fd = ConnectLoopback(port);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// A loopback port that was free when asked.
inline std::uint16_t FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline std::string FindProgram(std::initializer_list<const char*> names) {
  std::vector<std::string> dirs{"/usr/sbin",      "/usr/bin", "/usr/local/sbin",
                                "/usr/local/bin", "/sbin",    "/bin"};
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    std::string d;
    while (std::getline(ss, d, ':'))
      if (!d.empty()) dirs.push_back(d);
  }
  for (const char* n : names)
    for (const auto& d : dirs) {
      const std::string p = d + "/" + n;
      if (::access(p.c_str(), X_OK) == 0) return p;
    }
  return {};
}

// True (and a failure under CI) when the proxy program is not installed.
inline bool MissingProxyProgram(const std::string& program, const char* package) {
  if (!program.empty()) return false;
  if (std::getenv("CI"))
    ADD_FAILURE() << "proxy program of package " << package << " is not installed (needed under CI)";
  return true;
}

// One proxy server process, stopped (with the children it forked) on destruction.
class ProxyProcess {
 public:
  ~ProxyProcess() { stop(); }

  // Starts argv (the first entry is the program) and waits until port accepts.
  bool start(const std::vector<std::string>& argv, std::uint16_t port, const std::filesystem::path& log) {
    log_ = log;
    // Children that the proxy forks become ours when it ends, so we can reap them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    if (pid_ < 0) return false;
    ::setpgid(pid_, pid_);
    // Until the port accepts, or the proxy has ended (a bad configuration).
    bool ended = false;
    const bool done = fxdesk::testing::eventually([&] {
      int status = 0;
      ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
      return ended || LoopbackAccepts(port);
    });
    if (ended) pid_ = -1;
    return done && !ended;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::kill(-pid_, SIGKILL);  // whatever the proxy forked and left behind
    while (::waitpid(-pid_, &status, 0) > 0) {
    }
    pid_ = -1;
  }

  std::string log() const {
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  pid_t pid_ = -1;
  std::filesystem::path log_;
};

struct ProxyServer {
  std::string type;  // "socks4", "socks5", "http"
  std::uint16_t port = 0;
  std::unique_ptr<ProxyProcess> process;
};

inline void WriteTextFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p);
  out << text;
}

// scratch: a folder for the configuration and log files.
inline bool StartMicrosocks(ProxyServer& p, const std::filesystem::path& scratch) {
  const std::string bin = FindProgram({"microsocks"});
  p.type = "socks5";
  p.port = FreeLoopbackPort();
  p.process = std::make_unique<ProxyProcess>();
  return p.process->start(
      {bin, "-i", "127.0.0.1", "-p", std::to_string(p.port), "-u", kProxyUser, "-P", kProxyPassword}, p.port,
      scratch / "microsocks.log");
}

inline bool StartDante(ProxyServer& p, const std::string& type, const std::filesystem::path& scratch) {
  const std::string bin = FindProgram({"danted", "sockd"});
  p.type = type;
  p.port = FreeLoopbackPort();
  std::string conf =
      "logoutput: stderr\n"
      "internal: 127.0.0.1 port = " +
      std::to_string(p.port) +
      "\n"
      "external: 127.0.0.1\n"
      "clientmethod: none\n"
      "socksmethod: none\n";
  if (::geteuid() == 0) conf += "user.privileged: root\nuser.unprivileged: nobody\n";
  conf +=
      "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
      "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n  protocol: tcp\n}\n";
  const auto confPath = scratch / ("danted-" + std::to_string(p.port) + ".conf");
  WriteTextFile(confPath, conf);
  p.process = std::make_unique<ProxyProcess>();
  return p.process->start({bin, "-f", confPath.string(), "-p",
                           (scratch / ("danted-" + std::to_string(p.port) + ".pid")).string(), "-N", "1"},
                          p.port, scratch / "danted.log");
}

inline bool StartTinyproxy(ProxyServer& p, const std::filesystem::path& scratch) {
  const std::string bin = FindProgram({"tinyproxy"});
  p.type = "http";
  p.port = FreeLoopbackPort();
  std::string conf = "Port " + std::to_string(p.port) +
                     "\nListen 127.0.0.1\nTimeout 30\nMaxClients 16\nAllow 127.0.0.1\nLogLevel Error\n"
                     "BasicAuth " +
                     kProxyUser + " " + kProxyPassword + "\n";
  if (::geteuid() == 0) conf += "User nobody\nGroup nogroup\n";
  const auto confPath = scratch / ("tinyproxy-" + std::to_string(p.port) + ".conf");
  WriteTextFile(confPath, conf);
  p.process = std::make_unique<ProxyProcess>();
  return p.process->start({bin, "-d", "-c", confPath.string()}, p.port, scratch / "tinyproxy.log");
}

}  // namespace fxtest
