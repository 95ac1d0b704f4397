// Links through real proxy servers started on loopback: microsocks (SOCKS5
// with user/password), dante (SOCKS4 and SOCKS5) and tinyproxy (HTTP CONNECT
// with basic authorisation). A missing proxy program skips the test, or fails
// it when the environment variable CI is set.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "R4TestSupport.h"
#include "support/Eventually.h"

using namespace r4sdk;
using namespace r4test;

namespace {

// Looks for each name in all directories before trying the next name, so the order of names
// decides first. The usual system directories come before PATH, because a user's PATH may lack the
// sbin ones. Returns an empty string when nothing executable is found.
std::string findProgram(std::initializer_list<const char*> names) {
  std::vector<std::string> dirs{"/usr/sbin",      "/usr/bin", "/usr/local/sbin",
                                "/usr/local/bin", "/sbin",    "/bin"};
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    std::string d;
    // An empty PATH entry is skipped, as joining it with the name would give a path directly under
    // the root directory.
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

// One proxy server process, stopped (with the children it forked) on destruction.
class ProxyProcess {
 public:
  // Ties the server's life to its owner, so a failed ASSERT that leaves a test early still ends
  // the process.
  ~ProxyProcess() { stop(); }

  // Starts argv (the first entry is the program) and waits until port accepts.
  bool start(const std::vector<std::string>& argv, std::uint16_t port, const std::filesystem::path& log) {
    log_ = log;
    // Children that the proxy forks become ours when it ends, so we can reap them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The child becomes leader of a process group of its own, which lets stop() signal it along
    // with its forks. Parent and child both call setpgid, so the group exists whichever of them
    // runs first.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      // The proxy's output goes to the log, emptied at each start, so log() can explain a failed
      // start. If the file cannot be opened, the output stays on the test's own streams.
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      // execv wants a null-terminated array of mutable char pointers. They point into argv, which
      // stays valid in the child until the program is replaced.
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
    // waitpid with WNOHANG gives 0 while the proxy runs and its pid once it has ended. Checking
    // that first stops the wait at once for a proxy that exits, such as after a failed execv,
    // instead of using up the whole time.
    const bool done = fxdesk::testing::eventually([&] {
      int status = 0;
      ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
      return ended || RawPeer::connectTo(port).valid();
    });
    // The process has already been reaped here, so its number may be given to another one.
    // Forgetting it keeps stop() from signalling a stranger. After a mere timeout pid_ stays set,
    // and stop() still ends the proxy.
    if (ended) pid_ = -1;
    return done && !ended;
  }

  // The order matters: SIGTERM to the whole group, wait for the leader, SIGKILL for the rest, then
  // reap. A negative pid addresses the group. Does nothing when no process was started or it has
  // been stopped already.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::kill(-pid_, SIGKILL);  // whatever the proxy forked and left behind
    // Reaps one group member per round and ends when waitpid returns -1, as no child of that group
    // is left.
    while (::waitpid(-pid_, &status, 0) > 0) {
    }
    pid_ = -1;
  }

  // Reads the file anew at each call, so a failure message shows what the proxy has written up to
  // then.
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

// Returns true even under CI: ADD_FAILURE records the failure but does not leave the function, so
// the caller still gets out of the test before starting a program that is not there.
bool missing(const std::string& program, const char* package) {
  if (!program.empty()) return false;
  if (std::getenv("CI"))
    ADD_FAILURE() << "proxy program of package " << package << " is not installed (needed under CI)";
  return true;
}

const std::string kUser = "fxuser";
const std::string kPass = "fx-pass-1";

// Logs and configurations go into the certificate directory, so they disappear together with it
// when the test program ends.
std::filesystem::path scratch(const std::string& name) { return certs().dir / name; }

void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p);
  out << text;
}

// What viaProxy() needs to point a client at a running proxy. The process is owned here, so the
// proxy stops when this goes out of scope.
struct Proxy {
  std::string type;
  std::uint16_t port = 0;
  std::unique_ptr<ProxyProcess> process;
};

bool startMicrosocks(Proxy& p) {
  const std::string bin = findProgram({"microsocks"});
  p.type = "socks5";
  p.port = freePort();
  // Created before start() is called, because the tests read p.process->log() when this function
  // returns false.
  p.process = std::make_unique<ProxyProcess>();
  return p.process->start({bin, "-i", "127.0.0.1", "-p", std::to_string(p.port), "-u", kUser, "-P", kPass},
                          p.port, scratch("microsocks.log"));
}

// The configuration is the same for both types; type merely decides which protocol the client will
// be told to speak.
bool startDante(Proxy& p, const std::string& type) {
  const std::string bin = findProgram({"danted", "sockd"});
  p.type = type;
  p.port = freePort();
  std::string conf =
      "logoutput: stderr\n"
      "internal: 127.0.0.1 port = " +
      std::to_string(p.port) +
      "\n"
      "external: 127.0.0.1\n"
      "clientmethod: none\n"
      "socksmethod: none\n";
  // These accounts are named just when running as root, where the server is able to switch to
  // another user.
  if (::geteuid() == 0) conf += "user.privileged: root\nuser.unprivileged: nobody\n";
  conf +=
      "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
      "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n  protocol: tcp\n}\n";
  // The port in the name keeps the files of the SOCKS4 and SOCKS5 rounds apart.
  const auto confPath = scratch("danted-" + std::to_string(p.port) + ".conf");
  writeFile(confPath, conf);
  p.process = std::make_unique<ProxyProcess>();
  return p.process->start({bin, "-f", confPath.string(), "-p", scratch("danted.pid").string(), "-N", "1"},
                          p.port, scratch("danted.log"));
}

bool startTinyproxy(Proxy& p) {
  const std::string bin = findProgram({"tinyproxy"});
  p.type = "http";
  p.port = freePort();
  std::string conf = "Port " + std::to_string(p.port) +
                     "\nListen 127.0.0.1\nTimeout 30\nMaxClients 16\nAllow 127.0.0.1\nLogLevel Error\n"
                     "BasicAuth " +
                     kUser + " " + kPass + "\n";
  if (::geteuid() == 0) conf += "User nobody\nGroup nogroup\n";
  const auto confPath = scratch("tinyproxy-" + std::to_string(p.port) + ".conf");
  writeFile(confPath, conf);
  p.process = std::make_unique<ProxyProcess>();
  // With -d tinyproxy stays in the foreground. If it went to the background, the process we
  // started would end at once and start() would take that for a failure.
  return p.process->start({bin, "-d", "-c", confPath.string()}, p.port, scratch("tinyproxy.log"));
}

ConfigPtr viaProxy(const std::string& server, const Proxy& p, const std::string& user,
                   const std::string& pass) {
  // Starts from the direct configuration and adds the proxy section. An empty user or password is
  // written as an empty value, not left out.
  auto cfg = plainConfig(server);
  cfg->SetString("proxy", "proxy_type", p.type);
  cfg->SetString("proxy", "ip", "127.0.0.1");
  cfg->SetInt("proxy", "port", p.port);
  cfg->SetString("proxy", "user_name", user);
  cfg->SetString("proxy", "password", pass);
  return cfg;
}

// Connects through the proxy; on success a request must round-trip.
int connectThrough(TestServer& server, ConfigPtr cfg, std::string& why) {
  auto conn = NewConnection(cfg);
  conn->Create(nullptr);
  // A failed Connect is passed on with its own code, so the tests can tell kErrProxyAuth from
  // kErrProxy.
  const int rc = conn->Connect(5000);
  why = conn->GetErrorMsg(rc);
  if (rc != 0) return rc;
  const std::string buf = makeMessage(1000, PACKET_REQUEST, "via proxy");
  const int h = conn->Send(buf.data(), buf.size(), kSendReceive);
  std::string answer;
  if (h <= 0 || conn->Receive(h, answer, 3000) != 0) {
    why = "no answer through the proxy";
    return -1;
  }
  auto m = NewESBMessage();
  m->SetBuffer(answer.data(), answer.size());
  // The test server puts echo: before the body it received, so this text proves that both
  // directions work through the tunnel.
  if (m->GetItem(TAG_BODY)->GetRawData() != "echo:via proxy") {
    why = "wrong answer through the proxy";
    return -1;
  }
  return 0;
}

// Each test gets a fresh fixture and so its own server, already listening before the proxy is
// started.
class ProxyLink : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()); }
  TestServer server;
};

}  // namespace

TEST_F(ProxyLink, Socks5WithUserAndPasswordThroughMicrosocks) {
  if (missing(findProgram({"microsocks"}), "microsocks")) GTEST_SKIP() << "microsocks not installed";
  Proxy p;
  ASSERT_TRUE(startMicrosocks(p)) << p.process->log();
  std::string why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, kPass), why), 0) << why;
  // Wrong credentials and missing ones must both end as an authorisation error, not as a general
  // proxy error.
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, "wrong"), why), kErrProxyAuth) << why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, "", ""), why), kErrProxyAuth) << why;

  // TLS rides inside the tunnel as well.
  const Certs& c = certs();
  ServerOptions o;
  o.safeLevel = "ssl";
  o.certFile = c.serverPem;
  o.keyFile = c.serverKey;
  o.caFile = c.caPem;
  // The same proxy process is used for a second server, as the client names its target anew with
  // each connection.
  TestServer tlsServer(o);
  ASSERT_TRUE(tlsServer.start());
  auto cfg = viaProxy(tlsServer.address(), p, kUser, kPass);
  cfg->SetString("safe", "safe_level", "ssl");
  cfg->SetString("safe", "cert_file", c.clientP12);
  cfg->SetString("safe", "cert_pwd", c.p12Password);
  EXPECT_EQ(connectThrough(tlsServer, cfg, why), 0) << why;
}

TEST_F(ProxyLink, Socks4AndSocks5ThroughDante) {
  if (missing(findProgram({"danted", "sockd"}), "dante-server")) GTEST_SKIP() << "dante-server not installed";
  for (const std::string type : {"socks4", "socks5"}) {
    // Declared inside the loop, so the first dante is stopped before the second one starts.
    Proxy p;
    ASSERT_TRUE(startDante(p, type)) << p.process->log();
    std::string why;
    EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, "fxdesk", ""), why), 0)
        << type << ": " << why;
    // A port with nobody behind it: the proxy reports the failure.
    const std::string dead = "127.0.0.1:" + std::to_string(freePort());
    EXPECT_EQ(connectThrough(server, viaProxy(dead, p, "fxdesk", ""), why), kErrProxy) << type << ": " << why;
  }
}

TEST_F(ProxyLink, HttpConnectWithBasicAuthThroughTinyproxy) {
  if (missing(findProgram({"tinyproxy"}), "tinyproxy")) GTEST_SKIP() << "tinyproxy not installed";
  Proxy p;
  ASSERT_TRUE(startTinyproxy(p)) << p.process->log();
  std::string why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, kPass), why), 0) << why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, kUser, "wrong"), why), kErrProxyAuth) << why;
}

// Needs no proxy program, because nothing listens on the chosen port. Failing to reach the proxy
// must be reported as a proxy error and not as trouble with the server behind it.
TEST_F(ProxyLink, UnreachableProxyIsAProxyError) {
  Proxy p;
  p.type = "socks5";
  p.port = freePort();
  std::string why;
  EXPECT_EQ(connectThrough(server, viaProxy(server.address(), p, "", ""), why), kErrProxy) << why;
}
