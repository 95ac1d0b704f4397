#pragma once
// Shared by the start-up benchmarks of both editions: the built-in market
// grown to a number of contracts, the peak resident size, the floor (the
// trade-link requests of one run sent again, one at a time and
// synchronously, their round trips summed), the measured run with its
// report, and a fresh process per sample: the benchmark starts itself again
// as a child, which tells the parent what it measured in "key value" lines.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Measure.h"
#include "mainwindow/startup/uFxApplication.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "platform/ui/DefaultFont.h"
#include "sim/FxSim.h"
#include "sim/Scenario.h"
#include "tests/support/LoopbackFlood.h"
#include "tests/support/ProcessStats.h"
#include "tradelink/toolkit/uLoginFrame.h"

extern char** environ;

namespace fxbench {

// The steady clock in nanoseconds: the same clock in parent and child.
inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---------------------------------------------------------------- the child

// Writes one "key value" line to the parent.
inline void Tell(const char* key, std::int64_t value) {
  std::printf("%s %lld\n", key, static_cast<long long>(value));
  std::fflush(stdout);
}

// Waits for the parent's go-ahead line.
inline void AwaitParent() {
  char line[16];
  if (std::fgets(line, sizeof line, stdin) == nullptr) std::exit(3);
}

// Notes when the widget has painted a frame.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget& w) { w.installEventFilter(this); }
  bool painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return false;
  }
};

// A plain Qt program of the same kind: application, font, one dialog; tells
// "shown" once the dialog has painted.
inline int BareChild(int argc, char** argv) {
  Tell("main", NowNs());
  fxdesk::TFxApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("资金账号")));
  dialog.resize(400, 300);
  FirstPaint paint(dialog);
  dialog.show();
  WaitUntil([&] { return paint.painted; }, 10000, 0);
  Tell("shown", NowNs());
  return 0;
}

// --------------------------------------------------------------- the parent

struct ChildRun {
  std::int64_t startNs = 0;  // before the child was started
  std::map<std::string, std::vector<std::int64_t>> told;
  int status = -1;
};

// Starts this program with the arguments, `input` on its standard input
// first; `onLine` sees each line the child tells and may answer it through
// the writer it is given.
inline ChildRun RunChild(const std::vector<std::string>& args,
                         const std::function<void(const std::string&, std::int64_t, FILE*)>& onLine = {},
                         const std::string& input = {}) {
  ChildRun run;
  int out[2];
  int in[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  std::vector<char*> argv;
  static std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // FXBENCH_CHILD_WRAPPER names a program the child runs under (a heap
  // profiler, say), to find what a log-in leaves behind.
  static std::string wrapper =
      std::getenv("FXBENCH_CHILD_WRAPPER") ? std::getenv("FXBENCH_CHILD_WRAPPER") : "";
  if (!wrapper.empty()) argv.push_back(wrapper.data());
  argv.push_back(self.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  run.startNs = NowNs();
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(in[0]);
  FILE* fromChild = fdopen(out[0], "r");
  FILE* toChild = fdopen(in[1], "w");
  if (spawned == 0) {
    if (!input.empty()) {
      std::fwrite(input.data(), 1, input.size(), toChild);
      std::fflush(toChild);
    }
    char line[256];
    while (std::fgets(line, sizeof line, fromChild) != nullptr) {
      char key[64];
      long long value = 0;
      if (std::sscanf(line, "%63s %lld", key, &value) != 2) continue;
      run.told[key].push_back(value);
      if (onLine) onLine(key, value, toChild);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  std::fclose(fromChild);
  std::fclose(toChild);
  return run;
}

// The iterations of a cold-start benchmark: per iteration a bare start
// (bench.BareStart(f)) and a cold one (cold(f)), one after the other so that
// both meet the same load (the bare one first in even iterations, last in
// odd ones), each iteration timed by the last of `samples` (milliseconds);
// then the floor of the last cold run (bench.Floor, bench.LastRunRequests)
// into f.floorMs and f.floorRequests. False when a step failed; the state
// then says why (f.error).
template <typename Bench, typename Figures, typename Cold>
bool MeasureColdStarts(benchmark::State& state, Bench& bench, Figures& f, const std::vector<double>& samples,
                       Cold cold) {
  std::int64_t round = 0;
  for (auto _ : state) {
    const bool bareFirst = round++ % 2 == 0;
    if ((bareFirst && !bench.BareStart(f)) || !cold(f) || (!bareFirst && !bench.BareStart(f))) {
      state.SkipWithError(f.error.c_str());
      return false;
    }
    state.SetIterationTime(samples.back() / 1000.0);
  }
  f.floorMs = bench.Floor(f.error);
  if (f.floorMs < 0) {
    state.SkipWithError(f.error.c_str());
    return false;
  }
  f.floorRequests = bench.LastRunRequests();
  return true;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The built-in market grown to `contracts` contracts, spread over the four
// exchanges.
inline fxsim::Scenario GrownScenario(int contracts) {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  static const char* const kExchanges[] = {"F1", "F2", "F3", "F4"};
  for (int i = static_cast<int>(s.contracts.size()); i < contracts; ++i) {
    fxsim::SimContract c;
    c.code = "bz" + std::to_string(2000 + i);
    c.exchange = kExchanges[i % 4];
    c.name = "合约" + std::to_string(i);
    c.priceStep = 1.0;
    c.multiplier = 10;
    c.preSettlement = 3000 + i;
    c.longMargin = c.shortMargin = 0.08;
    s.contracts.push_back(std::move(c));
  }
  return s;
}

// The requests sent again over a new trade link logged in as loginName (the
// name decides the edition fxsim answers in), one at a time, waiting for
// each answer; the best sum of their round trips over `passes` passes (the
// floor, not the noise). With sessionStartMs the link's own start (the
// SDK's connect and session start) is timed into it. Negative when
// something failed (`error` says what).
inline double RequestRoundTrips(int tradePort, const std::string& loginName,
                                const std::vector<fxsim::SimRequest>& requests, std::string& error,
                                int passes, double* sessionStartMs = nullptr) {
  class NullCallback : public r4sdk::ICallbackInterface {
   public:
    void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
    void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {}
    void OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char*, std::size_t) override {}
  };
  using Clock = std::chrono::steady_clock;
  auto cfg = r4sdk::NewConfig();
  cfg->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(tradePort));
  cfg->SetString("r4sdk", "login_name", loginName);
  auto conn = r4sdk::NewConnection(cfg);
  conn->Create(std::make_shared<NullCallback>());
  const auto t0 = Clock::now();
  if (conn->Connect(3000) != 0) {
    error = "no link to fxsim";
    return -1;
  }
  if (sessionStartMs) *sessionStartMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::vector<std::string> buffers;
  for (const auto& r : requests) {
    auto m = r4sdk::NewESBMessage();
    m->Prepare(r4sdk::PACKET_REQUEST, r.functionNo);
    if (!r.body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(r.body.data(), r.body.size());
    buffers.emplace_back(m->GetBuffer());
  }
  double best = -1;
  std::string answer;
  for (int pass = 0; pass < passes; ++pass) {
    double sum = 0;
    for (const auto& b : buffers) {
      const auto t1 = Clock::now();
      const int h = conn->Send(b.data(), b.size(), r4sdk::kSendReceive);
      if (h <= 0 || conn->Receive(h, answer, 3000) != 0) {
        error = "a request was not answered";
        conn->Close();
        return -1;
      }
      sum += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    }
    if (best < 0 || sum < best) best = sum;
  }
  conn->Close();
  return best;
}

// The floor of a run's requests: the best of five passes over one link.
inline double RequestFloor(int tradePort, const std::string& loginName,
                           const std::vector<fxsim::SimRequest>& requests, std::string& error) {
  return RequestRoundTrips(tradePort, loginName, requests, error, 5);
}

// The log-in server exchange sent again: connect, the request frame, the
// whole reply. Milliseconds; negative when it failed.
inline double LoginServerRoundTrip(std::uint16_t port, const std::string& frame) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const int fd = fxtest::ConnectLoopbackTimed(port);  // 5 s time-outs
  if (fd < 0) return -1;
  double ms = -1;
  if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())) {
    fxdesk::TLoginFrameReader reader;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
      if (reader.Feed(std::string_view(buf, static_cast<std::size_t>(n))) ==
          fxdesk::TLoginFrameReader::TResult::Frame) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        break;
      }
  }
  ::close(fd);
  return ms;
}

// A log-in's own round trips, sent again right after it: the log-in
// server's exchange (frame, its last request), a new trade link's session
// start and the log-in's trade requests one at a time. Milliseconds, each
// the best of kLogInRoundTripPasses passes: a floor, which one pass swollen
// by a busy machine would not be.
struct LogInRoundTrips {
  double server = -1, sessionStart = -1, requests = -1;
  double Sum() const { return server + sessionStart + requests; }
};
// False when one of them failed (`error` says what).
inline constexpr int kLogInRoundTripPasses = 3;
inline bool MeasureLogInRoundTrips(std::uint16_t loginServerPort, const std::string& frame, int tradePort,
                                   const std::string& loginName,
                                   const std::vector<fxsim::SimRequest>& requests, LogInRoundTrips& trips,
                                   std::string& error) {
  const auto best = [](double& kept, double ms) {
    if (kept < 0 || ms < kept) kept = ms;
  };
  trips = {};
  for (int pass = 0; pass < kLogInRoundTripPasses; ++pass) {
    const double server = LoginServerRoundTrip(loginServerPort, frame);
    double sessionStart = -1;
    const double requestsMs = RequestRoundTrips(tradePort, loginName, requests, error, 1, &sessionStart);
    if (server < 0 || requestsMs < 0 || sessionStart < 0) {
      if (error.empty()) error = "the log-in server did not answer again";
      return false;
    }
    best(trips.server, server);
    best(trips.sessionStart, sessionStart);
    best(trips.requests, requestsMs);
  }
  return true;
}

// The floor of a run's log-ins: each part's best over every pass of the
// run, the passes made right after each sample (MeasureLogInRoundTrips) and
// so spread over the whole run. One pass right after a sample meets the
// machine as that moment left it, and a busy spell swells it: the best of
// them all is the round trips the machine can give, which moves far less
// from run to run than any one sample's.
struct RunRoundTrips {
  LogInRoundTrips best;
  int passes = 0;
  void Take(const LogInRoundTrips& trips) {
    const auto keep = [](double& kept, double ms) {
      if (ms >= 0 && (kept < 0 || ms < kept)) kept = ms;
    };
    keep(best.server, trips.server);
    keep(best.sessionStart, trips.sessionStart);
    keep(best.requests, trips.requests);
    passes += kLogInRoundTripPasses;
  }
  bool Measured() const { return best.server >= 0 && best.sessionStart >= 0 && best.requests >= 0; }
};

}  // namespace fxbench
