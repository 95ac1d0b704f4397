// The fxsim program: ephemeral ports printed on start-up, a client can use
// them, SIGTERM ends it; a bad scenario ends it with a reason.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/SourceTree.h"
#include "tests/sim/SimTestClient.h"
#include "tradelink/records/uFunctionNumbers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// FXSIM_BIN when set; else the program where the build puts it beside the
// test programs (<build>/sim/fxsim next to <build>/tests/test_sim).
std::string ProgramPath() {
  if (const char* p = std::getenv("FXSIM_BIN"); p && *p) return p;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  const fs::path beside = self.parent_path().parent_path() / "sim" / "fxsim";
  return fs::exists(beside, ec) ? beside.string() : "";
}

// A child process with its stdout and stderr on one pipe.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool Running() const { return pid_ > 0; }

  // Output until a full line arrived, the pipe closed or the deadline passed.
  std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + timeout;
    while (out_.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buf[512];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      out_.append(buf, static_cast<std::size_t>(n));
    }
    const auto nl = out_.find('\n');
    std::string line = out_.substr(0, nl);
    out_.erase(0, nl == std::string::npos ? out_.size() : nl + 1);
    return line;
  }

  // Waits for the exit; the exit status, or -1 when it did not end in time.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Wait for output or the pipe's close rather than sleeping blind.
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, 20);
      char buf[512];
      if (p.revents & POLLIN) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return -1;
  }
  void Signal(int sig) { ::kill(pid_, sig); }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
};

TEST(FxSimProgram, StartsOnEphemeralPortsPrintsThemAndEndsOnSigterm) {
  const std::string bin = ProgramPath();
  if (bin.empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  Child child({bin, "--trade-port", "0", "--push-port", "0", "--scenario",
               (fxtest::SourceRoot() / "sim" / "demo-scenario.ini").string(), "--quote-interval-ms", "0"});
  ASSERT_TRUE(child.Running());
  const std::string line = child.ReadLine();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+))"))) << line;
  const auto tradePort = static_cast<std::uint16_t>(std::stoi(m[1]));
  const auto pushPort = static_cast<std::uint16_t>(std::stoi(m[2]));
  EXPECT_NE(tradePort, 0);
  EXPECT_NE(pushPort, 0);
  EXPECT_NE(tradePort, pushPort);

  // The catalogue answers are there: a snapshot of a demo contract.
  simtest::Client push;
  ASSERT_EQ(push.Connect(pushPort, "80001234_H_AABBCCDDEEFF_1"), 0);
  auto answer =
      push.Call(fxdesk::FN_QUERY_QUOTE_SNAPSHOT,
                simtest::ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::QueryQuoteSnapshot), {"m2601"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, 0) << answer->errorInfo;
  simtest::Client trade;
  EXPECT_EQ(trade.Connect(tradePort, "80001234_T_AABBCCDDEEFF_1"), 0);

  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
}

TEST(FxSimProgram, BadArgumentsAndScenariosEndWithAReason) {
  const std::string bin = ProgramPath();
  if (bin.empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--scenario", "/nonexistent/scenario.ini"}, 1, "no such file"},
      {{"--trade-port", "70000"}, 2, "not a port"},
      {{"--bogus", "1"}, 2, "unknown option --bogus"},
      {{"--trade-port"}, 2, "needs a value"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{bin};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child child(args);
    ASSERT_TRUE(child.Running());
    const std::string line = child.ReadLine();
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(child.Wait(), c.exitCode) << c.says;
  }
}

}  // namespace
