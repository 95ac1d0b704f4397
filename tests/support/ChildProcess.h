#pragma once
// A child program for the tests and tools that drive one (fxsim above all):
// spawned with its output on a pipe, read line by line, waited for with a
// deadline, killed when the object goes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace fxtest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// FXSIM_BIN when set; else the program where the build puts it beside the
// test programs (<build>/sim/fxsim next to <build>/tests/test_sim).
inline std::string FxSimProgramPath() {
  if (const char* p = std::getenv("FXSIM_BIN"); p && *p) return p;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  const fs::path beside = self.parent_path().parent_path() / "sim" / "fxsim";
  return fs::exists(beside, ec) ? beside.string() : "";
}

// A child process with its stdout and stderr on one pipe.
class ChildProcess {
 public:
  // input: what the child reads on its standard input, then the end of the
  // file (a few kilobytes at most); without it the child shares the test's.
  explicit ChildProcess(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    int in[2] = {-1, -1};
    if (input && (::pipe2(in, O_CLOEXEC) != 0 ||
                  ::write(in[1], input->data(), input->size()) != static_cast<ssize_t>(input->size()))) {
      for (int fd : {fds[0], fds[1], in[0], in[1]})
        if (fd >= 0) ::close(fd);
      return;
    }
    if (in[1] >= 0) ::close(in[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    if (in[0] >= 0) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (in[0] >= 0) ::close(in[0]);
    fd_ = fds[0];
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // True while the process has not ended (it is not reaped here).
  bool Alive() const {
    siginfo_t info{};
    return pid_ > 0 && ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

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

}  // namespace fxtest
