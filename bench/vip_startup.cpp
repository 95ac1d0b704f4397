// A cold hand-over to a usable VIP window, each sample a fresh process: the
// parent runs fxsim and its log-in server on loopback (200 contracts, 50
// positions of the VIP account) and starts this program again as a child for
// every sample, the line fxdesk hands over written on the child's standard
// input. The child does what the fxdeskvip program does: it reads the
// hand-over from standard input before anything else, builds its
// application object, default font, main-thread dispatcher and VIP main
// window, shows it and lets its hidden log-in run from the event loop's first
// turn (offscreen); then it runs the post-login steps to their end.
//
//   hand-over to usable window   from the moment before the parent starts
//                                the child until the last post-login step is
//                                done and the main window has painted a frame
//                                after it:
//                                loading the program, Qt and its fonts, the
//                                window, the log-in and the steps.
//
// Floors, in the same run: a child that starts the same way and shows a
// plain dialog with one label (what any Qt program of this kind pays to
// paint), and the trade-link requests of one run sent again, one at a time
// and synchronously, on a VIP session of the same fxsim, their round trips
// summed (the best of five passes). And the child's peak resident size.
//
// Left out: fxsim's own cost (it runs in the parent), a window manager and a
// real display.
//
// The child tells where it stands, so that each sample splits into process
// start (to main: loading the program and its libraries, static
// initialisation), Qt (the application object and the default font), window
// build (the VIP main window to InitMainForm's end), log-in (shown, the
// hidden log-in from the event loop's first turn) and post-login steps (to
// the last step done and the window painted); the medians of each are
// printed.
//
// Goal: every sample (not the median) within 300 ms; printed with the
// floors beside it and the ratio of the worst sample to their sum.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowLogIn.h"
#include "StartupRun.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/answers/Orders.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/startup/uLoginSteps.h"
#include "vip/window/ufrmMain.h"

namespace {

constexpr char kAccount[] = "80009001";
constexpr char kPassword[] = "123456";
constexpr int kContracts = 200;
constexpr int kPositions = 50;
constexpr double kGoalMs = 300;
// A child that has not got there by then is stuck: it ends itself.
constexpr int kChildLimitMs = 60000;

// ---------------------------------------------------------------- the child

// fxdeskvip's start, then the steps to their end. Tells "ready" when the
// window is usable; a non-zero exit says what failed.
int VipChild(int argc, char** argv, const std::filesystem::path& dir) {
  fxbench::Tell("main", fxbench::NowNs());
  const char* const handOverArgs[] = {"fxdeskvip", "--handover-stdin"};
  std::optional<vip::THandOver> handOver =
      vip::ReadHandOver(2, handOverArgs, STDIN_FILENO, platform::localNow());
  fxdesk::TFxApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("fxdeskvip"));
  platform::ui::applyDefaultUiFont();
  if (!handOver) return 4;
  platform::ui::ScopedQtDispatcher mainThread;
  platform::setProgramFolder(dir);
  QTimer::singleShot(kChildLimitMs, [] { std::_Exit(9); });
  fxbench::Tell("qt", fxbench::NowNs());

  int rc = 0;
  {
    vip::TfrmMain form(nullptr, dir);
    form.SetHandOver(std::move(*handOver));
    handOver.reset();
    if (!form.InitMainForm()) return 5;
    fxbench::Tell("built", fxbench::NowNs());
    fxbench::FirstPaint painted(form);
    form.show();
    bool formShown = false;
    QTimer::singleShot(0, &form, [&] {
      form.FormShow();
      formShown = true;
    });
    fxbench::WaitUntil([&] { return formShown; }, kChildLimitMs, 0);
    if (!form.LoggedIn()) return 6;
    fxbench::Tell("loggedin", fxbench::NowNs());
    vip::TLoginSteps& steps = form.Steps();
    bool done = fxbench::WaitUntil([&] { return steps.Remaining() == 0 && steps.CurrentStep() == 0; },
                                   kChildLimitMs, 0);
    // Usable once a frame shows the window as the steps left it.
    painted.painted = false;
    form.update();
    done = fxbench::WaitUntil([&] { return painted.painted; }, kChildLimitMs, 0) && done;
    fxbench::Tell("ready", fxbench::NowNs());
    if (!done) rc = 7;
    if (form.StatusText().contains(QStringLiteral("应答超时"))) rc = 8;
    fxbench::Tell("contracts", static_cast<std::int64_t>(form.Lists().FContractList.size()));
    fxbench::Tell("peak_kb", fxbench::StatusKb("VmHWM:"));
  }
  return rc;
}

// --------------------------------------------------------------- the parent

// The built-in market grown to kContracts contracts, with one account on the
// VIP edition's subsystem.
fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxbench::GrownScenario(kContracts);
  s.subsystems = {1, 2};
  fxsim::SimAccount vip;
  vip.fundAccount = kAccount;
  vip.password = kPassword;
  vip.fundPassword = "654321";
  vip.clientName = "贵宾客户";
  vip.branch = 1;
  vip.clientRights = "578";
  vip.subsystem = 2;
  vip.balance = 5000000;
  s.accounts.push_back(std::move(vip));
  return s;
}

// The phases of a sample, by what the child tells at each one's end.
constexpr const char* kPhases[] = {"main", "qt", "built", "loggedin", "ready"};
constexpr const char* kPhaseNames[] = {"process start", "Qt", "window build", "log-in", "post-login steps"};
constexpr int kPhaseCount = 5;

struct Figures {
  std::vector<double> readyMs, bareMs;
  std::vector<double> phaseMs[kPhaseCount];
  double floorMs = 0;
  std::size_t floorRequests = 0;
  double peakMb = 0;
  std::int64_t contracts = 0;
  std::string error;
};
Figures gFigures;

class VipStartupBench : public fxbench::MainWindowHarness {
 public:
  VipStartupBench() : MainWindowHarness("vip_startup") {}

  std::string Start() {
    return StartSim(BenchScenario(), [](fxsim::FxSim& sim) {
      const auto& contracts = sim.GetScenario().contracts;
      for (int i = 0; i < kPositions; ++i) {
        const auto& c = contracts[static_cast<std::size_t>(i) % contracts.size()];
        fxsim::AddSimPosition(sim, kAccount, c.code, i % 2 == 0 ? "1" : "2", "0", 1 + i % 5, c.preSettlement);
      }
    });
  }

  // A cold hand-over: a new child with the line fxdesk hands over on its
  // standard input; its trade-link requests are kept for the floor.
  bool ColdHandOver(Figures& f) {
    fxdesk::TSessionRecord desk{};
    fxdesk::SetSessionFundAccount(desk, kAccount);
    fxdesk::SetSessionPassword(desk, ::EncryptText(kPassword));
    const auto line = fxdesk::HandOverArguments(desk, platform::localNow());
    if (!line) {
      f.error = "no hand-over line";
      return false;
    }
    sim_->ClearRequests();
    const fxbench::ChildRun run = fxbench::RunChild({"--child", "vip", dir_.string()}, {}, *line + "\n");
    if (run.status != 0 || !run.told.count("ready")) {
      f.error = "the VIP child failed (" + std::to_string(run.status) + ")";
      return false;
    }
    f.readyMs.push_back(static_cast<double>(run.told.at("ready")[0] - run.startNs) / 1e6);
    std::int64_t from = run.startNs;
    for (int i = 0; i < kPhaseCount; ++i) {
      if (!run.told.count(kPhases[i])) break;
      const std::int64_t to = run.told.at(kPhases[i])[0];
      f.phaseMs[i].push_back(static_cast<double>(to - from) / 1e6);
      from = to;
    }
    f.contracts = run.told.at("contracts")[0];
    f.peakMb = std::max(f.peakMb, static_cast<double>(run.told.at("peak_kb")[0]) / 1024.0);
    lastRun_.clear();
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade &&
          r.session.edition == fxsim::Edition::Vip)
        lastRun_.push_back(r);
    return true;
  }

  bool BareStart(Figures& f) {
    const fxbench::ChildRun run = fxbench::RunChild({"--child", "bare"});
    if (run.status != 0 || !run.told.count("shown")) {
      f.error = "bare child failed";
      return false;
    }
    f.bareMs.push_back(static_cast<double>(run.told.at("shown")[0] - run.startNs) / 1e6);
    return true;
  }

  // The trade-link requests of the last run sent again over one VIP session,
  // one at a time, waiting for each answer; the sum of their round trips.
  double Floor(std::string& error) {
    return fxbench::RequestFloor(sim_->TradePort(), kAccount, lastRun_, error);
  }
  std::size_t LastRunRequests() const { return lastRun_.size(); }

 private:
  std::vector<fxsim::SimRequest> lastRun_;
};

VipStartupBench* gBench = nullptr;

// A bare start and a cold hand-over per iteration, one after the other, so
// that both meet the same load.
void BM_ColdHandOverToUsableWindow(benchmark::State& state) {
  if (!fxbench::MeasureColdStarts(state, *gBench, gFigures, gFigures.readyMs,
                                  [](Figures& f) { return gBench->ColdHandOver(f); }))
    return;
  state.counters["median_ms"] = fxbench::Median(gFigures.readyMs);
  state.counters["worst_ms"] = *std::max_element(gFigures.readyMs.begin(), gFigures.readyMs.end());
  state.counters["bare_ms"] = fxbench::Median(gFigures.bareMs);
  state.counters["floor_ms"] = gFigures.floorMs;
}

}  // namespace

BENCHMARK(BM_ColdHandOverToUsableWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    const std::string mode = argv[2];
    if (mode == "bare") return fxbench::BareChild(argc, argv);
    if (argc >= 4 && mode == "vip") return VipChild(argc, argv, argv[3]);
    return 2;
  }
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  VipStartupBench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    std::fprintf(stderr, "bench_vip_startup: %s\n", error.c_str());
    return 1;
  }
  gBench = &bench;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Figures& f = gFigures;
  if (f.readyMs.empty()) return 1;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  const double worst = *std::max_element(f.readyMs.begin(), f.readyMs.end());
  std::printf(
      "\ncold hand-over to a usable VIP window, a fresh process per sample (%d contracts, %d positions, "
      "offscreen; load average %.2f %.2f %.2f):\n",
      kContracts, kPositions, load[0], load[1], load[2]);
  std::printf("  start of the process to the last post-login step done and the window painted, %zu samples:",
              f.readyMs.size());
  for (double ms : f.readyMs) std::printf(" %.0f", ms);
  std::printf("\n  median %7.1f ms, worst %7.1f ms\n", fxbench::Median(f.readyMs), worst);
  std::printf("  medians by phase:");
  for (int i = 0; i < kPhaseCount; ++i)
    std::printf("%s %s %.1f ms", i == 0 ? "" : ",", kPhaseNames[i], fxbench::Median(f.phaseMs[i]));
  std::printf("\n  floor: a bare Qt program to its first dialog painted, median %6.1f ms\n",
              fxbench::Median(f.bareMs));
  std::printf("  floor: the run's %zu trade requests again, one at a time, %6.1f ms\n", f.floorRequests,
              f.floorMs);
  const double floorSum = fxbench::Median(f.bareMs) + f.floorMs;
  std::printf("  ratio to the floors' sum (%.1f ms): median %.2f, worst %.2f\n", floorSum,
              floorSum > 0 ? fxbench::Median(f.readyMs) / floorSum : 0.0,
              floorSum > 0 ? worst / floorSum : 0.0);
  std::printf("  goal: every sample <= %.0f ms (worst %.1f ms): %s\n", kGoalMs, worst,
              worst <= kGoalMs ? "met" : "NOT MET");
  std::printf("  loaded: %lld contracts; the child's peak resident size %.1f MB\n",
              static_cast<long long>(f.contracts), f.peakMb);
  return 0;
}
