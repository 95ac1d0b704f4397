// Start-up and log-in as a trader meets them, each sample a fresh process.
//
// The parent runs fxsim and its log-in server on loopback (200 contracts, 50
// positions) and starts this program again as a child for every sample, with
// the program folder and its Client.ini prepared. The child starts as the
// fxdesk program does (its application object, default font, the toolkit's
// Chinese texts, main-thread dispatcher, main window kept unmapped and its
// panels built after the log-in dialog's first frame, FormShow from the
// event loop's first turn with the log-in dialog) with the log-in
// typed into the real dialog and the windows that wait for the user closed
// at once, as a user would, offscreen.
//
//   start to dialog   from the moment before the parent starts the child
//                     until the log-in dialog has painted its first frame:
//                     loading the program, Qt and its fonts, the main
//                     window's start, showing the dialog. Floor: a child that
//                     starts the same way and shows a plain dialog with one
//                     label (what any Qt program of this kind pays), started
//                     in the same round (before the cold child in odd
//                     rounds, after it in even ones). Printed split at what
//                     the child tells: process start (to main), Qt, the
//                     main window's start (its panels follow the dialog's
//                     first frame), the log-in dialog built and painted;
//                     the bare child's process start beside.
//   first log-in      from the click on the dialog's log-in button until
//                     the last post-login step is done and a frame shows
//                     the window as the steps left it, the first log-in of a
//                     cold process: the dialog's own exchange with the log-in
//                     server and the trade link, then the steps (the
//                     dialog's part is printed beside it). The child clicks
//                     once the window's panels were built behind the
//                     dialog, as a trader, who types for a while first, meets
//                     it (the build's time is printed apart). Floor: its own
//                     round trips, measured right after each sample: the
//                     same request frame to the log-in server (connect,
//                     request, reply), a new trade session for the same
//                     login name and the trade requests from the click on
//                     sent again one at a time.
//   ten log-ins       one child logs in ten times, each time with a new main
//                     window that goes away afterwards; its resident size
//                     after each (and the warm log-in times) must stay flat
//                     as the program runs. Two more children show what the
//                     growth there is: one empties Qt's pixmap cache after
//                     each window has gone, one caps that cache at 64 KB (a
//                     limit the program does not set): the style's pixmaps
//                     (scroll bars, combo boxes) are cached under keys that
//                     hold the palette's serial number, which differs from
//                     window to window, so a closed window's entries are
//                     never used again and stay until the cache's own limit
//                     (QPixmapCache::cacheLimit(), 10 MB unless set) evicts
//                     them; the program itself makes one main window per
//                     process. Flat is judged over the last five log-ins
//                     (6th to 10th); the first log-in sets up what stays for
//                     the process (fonts, the allocator's arenas, the
//                     caches). A heap profile of the first child with 3 and
//                     with 8 log-ins (see below) found 14 KB more live after
//                     8, all but a few hundred bytes of it the style's cache
//                     entries and their keys.
//
// One cold start runs first and is not judged: fxsim answers the first
// log-in from an address that never proved the account only after its guess
// delay (GuessDelayMs, 500 ms), which the trader's own machine, having
// logged in before, does not meet. Its figures are printed as that.
//
// Left out: the dynamic loader's work before main of the parent, fxsim's own
// cost (it runs in the parent), a window manager and a real display.
//
// Beside the resident size the child reports the heap in use after each
// log-in (the C library's count), which shows what stays behind without the
// allocator's own slack; it counts the chunks the allocator's per-thread
// caches hold as in use, so it creeps by some KB a log-in where the heap
// profile finds nothing of the program left. To find it: FXBENCH_CHILD_WRAPPER=heaptrack runs the
// child under the heap profiler, FXBENCH_LOGINS sets the number of log-ins
// and FXBENCH_QUICK_EXIT=1 ends the child without freeing anything (two runs
// with different counts, compared with heaptrack_print -d, show what each
// log-in left).
//
// Goals, each on the median of the rounds' ratios: start to dialog at most
// 1.8 times the bare Qt dialog; the first log-in at most 50 times its own
// round trips, measured right after it (each part the best of three passes),
// a floor of the same round, judged at any load. And the resident size
// flat across ten log-ins as the program runs: it grows by at most kFlatMb
// over the last five. The medians of the absolute figures are printed beside
// the goals the project set first for a quiet machine (300 ms and 250 ms),
// judged on a quiet machine only (bench/Rounds.h). The run's round trips,
// each part's best over the passes after every sample, are printed beside
// (StartupRun.h).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPixmapCache>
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

#include "MainWindowLogIn.h"
#include "Rounds.h"
#include "StartupRun.h"
#include "mainwindow/startup/uFxApplication.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/startup/uProgramEntry.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/Paths.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "sim/answers/Orders.h"

namespace {

using fxbench::AwaitParent;
using fxbench::BareChild;
using fxbench::ChildRun;
using fxbench::FirstPaint;
using fxbench::Median;
using fxbench::NowNs;
using fxbench::RunChild;
using fxbench::Tell;

using Clock = std::chrono::steady_clock;

constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr int kContracts = 200;
constexpr int kPositions = 50;
constexpr int kLogIns = 10;
constexpr double kFlatMb = 0.5;
constexpr double kShownRatioGoal = 1.8;
constexpr double kLogInRatioGoal = 50;

// ---------------------------------------------------------------- the child

// The program's start with the log-in; `logIns` log-ins, each with a new
// main window, each timed from the click on the log-in button. With a
// handshake the parent is told of the click and answers before it is made,
// so that it can mark where the log-in's requests begin.
// The pixmap cache limit of the third ten-log-in child.
constexpr int kCappedPixmapsKb = 64;

int MainChild(int argc, char** argv, const std::filesystem::path& dir, int logIns, bool handshake,
              bool clearPixmaps = false, bool capPixmaps = false) {
  Tell("main", NowNs());
  fxdesk::TFxApplication app(argc, argv);
  if (capPixmaps) QPixmapCache::setCacheLimit(kCappedPixmapsKb);
  Tell("pixmap_limit_kb", QPixmapCache::cacheLimit());
  fxdesk::SetUpApplication("fxdesk");
  platform::ui::ScopedQtDispatcher mainThread;
  fxbench::ScriptedUi ui;
  platform::setProgramFolder(dir);
  Tell("qt", NowNs());

  int rc = 0;
  for (int n = 0; n < logIns && rc == 0; ++n) {
    Clock::time_point clicked{}, loggedIn{};
    std::unique_ptr<fxdesk::TfrmMain> form;
    fxbench::ScriptLogIn(
        ui.modals, kAccount, kPassword, [&] { loggedIn = Clock::now(); },
        [&](QDialog& d) {
          if (n == 0) {
            FirstPaint paint(d);
            fxbench::WaitUntil([&] { return paint.painted; }, 10000, 0);
            Tell("shown", NowNs());
          }
          // The trader types for a while before he logs in: the window is
          // built behind the dialog meanwhile (told, not counted in the
          // log-in).
          fxbench::WaitUntil([&] { return form->WindowBuilt(); }, 10000, 0);
          if (n == 0) Tell("window_built", NowNs());
        },
        [&] {
          if (handshake) {
            Tell("clicking", NowNs());
            AwaitParent();
          }
          clicked = Clock::now();
        });
    // As the program makes it: its panels are built after the log-in
    // dialog's first frame, or by the log-in when it comes first.
    form = std::make_unique<fxdesk::TfrmMain>(nullptr, dir, fxdesk::TfrmMain::TWindowBuild::AfterLogInShown);
    if (!form->InitMainForm()) {
      rc = 4;
      break;
    }
    if (n == 0) Tell("built", NowNs());
    // The window stays unmapped until the step that shows it; the program
    // shows the log-in from the event loop's first turn.
    bool formShown = false;
    QTimer::singleShot(0, form.get(), [&] {
      form->FormShow();
      formShown = true;
    });
    fxbench::WaitUntil([&] { return formShown; }, 30000, 0);
    if (!form->LoggedIn() || clicked == Clock::time_point{} || loggedIn == Clock::time_point{}) {
      rc = 5;
      break;
    }
    bool done = fxbench::RunSteps(*form);
    // Usable once a frame shows the window as the steps left it.
    FirstPaint painted(*form);
    form->update();
    done = fxbench::WaitUntil([&] { return painted.painted; }, 30000, 0) && done;
    const Clock::time_point end = Clock::now();
    if (!done || !form->isVisible() || form->StatusText().contains(QStringLiteral("应答超时"))) {
      rc = 6;
      break;
    }
    Tell("login_us", std::chrono::duration_cast<std::chrono::microseconds>(end - clicked).count());
    Tell("dialog_us", std::chrono::duration_cast<std::chrono::microseconds>(loggedIn - clicked).count());
    Tell("contracts", static_cast<std::int64_t>(form->Lists().FContractList.size()));
    Tell("holds", static_cast<std::int64_t>(form->Lists().FHoldList.size()));
    form.reset();
    // What the window left for later deletion goes now, as it would in the
    // program's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The scripted boxes and dialogs keep what they showed: not the
    // program's memory.
    ui.boxes.clear();
    ui.modals.clear();
    if (clearPixmaps) QPixmapCache::clear();
    Tell("rss_kb", fxtest::RssKb());
    Tell("heap_kb", static_cast<std::int64_t>(mallinfo2().uordblks / 1024));
    Tell("peak_kb", fxtest::PeakRssKb());
  }
  return rc;
}

// --------------------------------------------------------------- the parent

struct Figures {
  std::vector<double> shownMs, bareMs, firstLogInMs, dialogMs;
  // Start to dialog by phase, by sample: process start (to main), Qt,
  // main window built, log-in dialog built and painted; the bare start's
  // process start and the rest of it.
  std::vector<double> shownPhaseMs[4];
  std::vector<double> bareProcessMs, bareRestMs;
  // The main window's panels built behind the shown dialog, by sample.
  std::vector<double> builtBehindMs;
  // The first log-in's own round trips, by sample: the log-in server
  // exchange, the trade session's start and its trade requests.
  std::vector<double> roundTripsMs, loginServerMs, sessionStartMs, requestsMs;
  std::vector<std::size_t> logInRequests;
  // The round trips' floor of the run: each part's best over every sample's
  // passes.
  fxbench::RunRoundTrips runTrips;
  double floorMs = 0;
  std::size_t floorRequests = 0;
  // After each of the ten log-ins: as they are, and with Qt's pixmap cache
  // emptied after each window.
  struct LogIns {
    std::vector<double> rssMb, heapMb, ms;
    std::int64_t pixmapLimitKb = 0;
  } logIns, logInsCleared, logInsCapped;
  double peakMb = 0;
  std::int64_t contracts = 0, holds = 0;
  std::string error;
};
Figures gFigures;

class StartupBench : public fxbench::MainWindowHarness {
 public:
  StartupBench() : MainWindowHarness("startup") {}

  std::string Start() {
    return StartSim(fxbench::GrownScenario(kContracts), [](fxsim::FxSim& sim) {
      const auto& contracts = sim.GetScenario().contracts;
      for (int i = 0; i < kPositions; ++i) {
        const auto& c = contracts[static_cast<std::size_t>(i) % contracts.size()];
        fxsim::AddSimPosition(sim, kAccount, c.code, i % 2 == 0 ? "1" : "2", "0", 1 + i % 5, c.preSettlement);
      }
    });
  }

  // A cold child: start to dialog and the first log-in; the trade-link
  // requests from the click on are kept for the floor.
  bool ColdStart(Figures& f) {
    const ChildRun run = RunChild({"--child", "first", dir_.string()},
                                  [&](const std::string& key, std::int64_t, FILE* toChild) {
                                    if (key != "clicking") return;
                                    sim_->ClearRequests();  // what follows belongs to the log-in
                                    std::fputs("go\n", toChild);
                                    std::fflush(toChild);
                                  });
    if (run.status != 0 || !run.told.count("shown") || !run.told.count("login_us")) {
      f.error = "cold child failed (" + std::to_string(run.status) + ")";
      return false;
    }
    f.shownMs.push_back(static_cast<double>(run.told.at("shown")[0] - run.startNs) / 1e6);
    if (run.told.count("main") && run.told.count("qt") && run.told.count("built")) {
      const std::int64_t ends[] = {run.told.at("main")[0], run.told.at("qt")[0], run.told.at("built")[0],
                                   run.told.at("shown")[0]};
      std::int64_t from = run.startNs;
      for (int i = 0; i < 4; ++i) {
        f.shownPhaseMs[i].push_back(static_cast<double>(ends[i] - from) / 1e6);
        from = ends[i];
      }
    }
    if (run.told.count("window_built"))
      f.builtBehindMs.push_back(
          static_cast<double>(run.told.at("window_built")[0] - run.told.at("shown")[0]) / 1e6);
    f.firstLogInMs.push_back(static_cast<double>(run.told.at("login_us")[0]) / 1e3);
    if (run.told.count("dialog_us"))
      f.dialogMs.push_back(static_cast<double>(run.told.at("dialog_us")[0]) / 1e3);
    f.contracts = run.told.at("contracts")[0];
    f.holds = run.told.at("holds")[0];
    f.peakMb = std::max(f.peakMb, static_cast<double>(run.told.at("peak_kb")[0]) / 1024.0);
    lastRun_.clear();
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade) lastRun_.push_back(r);
    // Its own round trips, right after the sample.
    const std::vector<std::string> frames = loginServer_->RequestFrames();
    if (frames.empty() || lastRun_.empty()) {
      f.error = "no log-in server request or no trade request in the first log-in";
      return false;
    }
    fxbench::LogInRoundTrips trips;
    if (!fxbench::MeasureLogInRoundTrips(loginServer_->Port(), frames.back(), sim_->TradePort(),
                                         lastRun_.front().session.loginName, lastRun_, trips, f.error))
      return false;
    f.loginServerMs.push_back(trips.server);
    f.sessionStartMs.push_back(trips.sessionStart);
    f.requestsMs.push_back(trips.requests);
    f.roundTripsMs.push_back(trips.Sum());
    f.runTrips.Take(trips);
    f.logInRequests.push_back(lastRun_.size());
    return true;
  }

  bool BareStart(Figures& f) {
    const ChildRun run = RunChild({"--child", "bare"});
    if (run.status != 0 || !run.told.count("shown")) {
      f.error = "bare child failed";
      return false;
    }
    f.bareMs.push_back(static_cast<double>(run.told.at("shown")[0] - run.startNs) / 1e6);
    if (run.told.count("main")) {
      f.bareProcessMs.push_back(static_cast<double>(run.told.at("main")[0] - run.startNs) / 1e6);
      f.bareRestMs.push_back(static_cast<double>(run.told.at("shown")[0] - run.told.at("main")[0]) / 1e6);
    }
    return true;
  }

  enum class Pixmaps { AsTheyAre, Cleared, Capped };

  bool TenLogIns(Figures& f, Pixmaps pixmaps) {
    std::vector<std::string> args = {"--child", "relogins", dir_.string()};
    if (pixmaps == Pixmaps::Cleared) args.push_back("clear-pixmaps");
    if (pixmaps == Pixmaps::Capped) args.push_back("cap-pixmaps");
    const ChildRun run = RunChild(args);
    if (run.status != 0 || !run.told.count("rss_kb") || run.told.at("rss_kb").size() != kLogIns) {
      f.error = "ten log-ins failed (" + std::to_string(run.status) + ")";
      return false;
    }
    Figures::LogIns& out = pixmaps == Pixmaps::Cleared  ? f.logInsCleared
                           : pixmaps == Pixmaps::Capped ? f.logInsCapped
                                                        : f.logIns;
    out = {};
    if (run.told.count("pixmap_limit_kb")) out.pixmapLimitKb = run.told.at("pixmap_limit_kb")[0];
    for (std::int64_t kb : run.told.at("rss_kb")) out.rssMb.push_back(static_cast<double>(kb) / 1024.0);
    for (std::int64_t kb : run.told.at("heap_kb")) out.heapMb.push_back(static_cast<double>(kb) / 1024.0);
    for (std::int64_t us : run.told.at("login_us")) out.ms.push_back(static_cast<double>(us) / 1e3);
    return true;
  }

  // The trade-link requests of the last cold log-in's steps sent again over
  // one link, one at a time, waiting for each answer; the sum of their round
  // trips, the best of five passes.
  double Floor(std::string& error) {
    return fxbench::RequestFloor(sim_->TradePort(),
                                 lastRun_.empty() ? std::string("bench") : lastRun_.front().session.loginName,
                                 lastRun_, error);
  }

  std::size_t LastRunRequests() const { return lastRun_.size(); }
  int GuessDelayMs() const { return sim_->GetScenario().guessDelayMs; }

 private:
  std::vector<fxsim::SimRequest> lastRun_;
};

StartupBench* gBench = nullptr;
// The first cold start of the run, not judged (see above).
Figures gFirstStart;

// A bare start and a cold start per iteration, one after the other, so that
// both meet the same load.
void BM_ColdStart(benchmark::State& state) {
  if (!fxbench::MeasureColdStarts(state, *gBench, gFigures, gFigures.shownMs,
                                  [](Figures& f) { return gBench->ColdStart(f); }))
    return;
  state.counters["shown_ms"] = Median(gFigures.shownMs);
  state.counters["bare_ms"] = Median(gFigures.bareMs);
  state.counters["first_login_ms"] = Median(gFigures.firstLogInMs);
  state.counters["floor_ms"] = gFigures.floorMs;
}

void BM_TenLogIns(benchmark::State& state) {
  for (auto _ : state) {
    using P = StartupBench::Pixmaps;
    if (!gBench->TenLogIns(gFigures, P::AsTheyAre) || !gBench->TenLogIns(gFigures, P::Cleared) ||
        !gBench->TenLogIns(gFigures, P::Capped)) {
      state.SkipWithError(gFigures.error.c_str());
      return;
    }
  }
  state.counters["rss_first_mb"] = gFigures.logIns.rssMb.front();
  state.counters["rss_last_mb"] = gFigures.logIns.rssMb.back();
}

}  // namespace

BENCHMARK(BM_ColdStart)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenLogIns)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    const std::string mode = argv[2];
    if (mode == "bare") return BareChild(argc, argv);
    if (argc >= 4 && mode == "first") return MainChild(argc, argv, argv[3], 1, true);
    if (argc >= 4 && mode == "relogins") {
      // For a heap profiler run through FXBENCH_CHILD_WRAPPER: another
      // number of log-ins, and an exit that frees nothing, so that whatever
      // the log-ins left behind shows as not freed.
      const char* n = std::getenv("FXBENCH_LOGINS");
      const bool clearPixmaps = argc >= 5 && std::strcmp(argv[4], "clear-pixmaps") == 0;
      const bool capPixmaps = argc >= 5 && std::strcmp(argv[4], "cap-pixmaps") == 0;
      const int rc =
          MainChild(argc, argv, argv[3], n ? std::atoi(n) : kLogIns, false, clearPixmaps, capPixmaps);
      if (std::getenv("FXBENCH_QUICK_EXIT")) std::_Exit(rc);
      return rc;
    }
    return 2;
  }
  QApplication app(argc, argv);
  StartupBench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  gBench = &bench;
  // One cold start first, not judged: fxsim holds the answers to the first
  // log-in of this address for its guess delay.
  if (!bench.ColdStart(gFirstStart)) {
    std::fprintf(stderr, "bench_startup: the first cold start: %s\n", gFirstStart.error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Figures& f = gFigures;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "\nstart-up and log-in, a fresh process per sample (%d contracts, %d positions, offscreen; load "
      "average %.2f %.2f %.2f):\n",
      kContracts, kPositions, load[0], load[1], load[2]);
  std::printf(
      "  the run's first cold start (not judged): fxsim held the answers to this address's first log-in "
      "for its guess delay (%d ms), as it holds any machine's that never proved the account: start to "
      "dialog %.1f ms, first log-in %.1f ms (the dialog's part %.1f ms)\n",
      gBench->GuessDelayMs(), gFirstStart.shownMs.empty() ? 0.0 : gFirstStart.shownMs.front(),
      gFirstStart.firstLogInMs.empty() ? 0.0 : gFirstStart.firstLogInMs.front(),
      gFirstStart.dialogMs.empty() ? 0.0 : gFirstStart.dialogMs.front());
  fxbench::RoundPairs shown{"start to log-in dialog shown", "ms", f.shownMs, f.bareMs};
  const bool shownMet = fxbench::PrintRounds(shown, fxbench::Goal::AtMost, kShownRatioGoal, "bare Qt dialog");
  std::printf("    median %.1f ms (the first goal, 300 ms on a quiet machine: %s)\n", Median(f.shownMs),
              fxbench::Verdict(fxbench::Absolute(!f.shownMs.empty() && Median(f.shownMs) <= 300)).c_str());
  // Where the start goes: the same program file starts both children, so
  // the process start is the same floor in both; what the bare dialog does
  // not pay is the main window's start and the log-in dialog's own build and
  // first frame (the main window's panels follow that frame).
  std::printf(
      "    by phase, medians: process start (to main) %.1f ms, Qt (application, font, toolkit texts, "
      "dispatcher) %.1f ms, main window's start (to InitMainForm's end; its panels follow the dialog's first "
      "frame) %.1f ms, log-in dialog "
      "built and painted %.1f ms; the bare Qt dialog: process start %.1f ms, the rest %.1f ms\n",
      Median(f.shownPhaseMs[0]), Median(f.shownPhaseMs[1]), Median(f.shownPhaseMs[2]),
      Median(f.shownPhaseMs[3]), Median(f.bareProcessMs), Median(f.bareRestMs));
  std::printf(
      "    then, behind the shown dialog while the trader types (not in the figures above or below): the "
      "main window's panels built, median %.1f ms from the dialog's first frame\n",
      Median(f.builtBehindMs));
  // Each sample beside its own round trips, measured right after it (the
  // best of three passes): a floor of the same round, which the machine's
  // load meets as it meets the sample, so the ratio is judged at any load.
  const double runFloorMs = f.runTrips.Measured() ? f.runTrips.best.Sum() : 0;
  fxbench::RoundPairs logIn{"first log-in, click to the last step done and painted", "ms", f.firstLogInMs,
                            f.roundTripsMs};
  const bool logInMet =
      fxbench::PrintRounds(logIn, fxbench::Goal::AtMost, kLogInRatioGoal, "sample's round trips");
  std::printf(
      "    the run's round trips, each part the best of its %d passes (three right after each sample): "
      "log-in server %.2f + session start %.2f + trade requests %.2f = %.2f ms; the samples' own best of "
      "three, median %.2f ms (from %.2f to %.2f)\n",
      f.runTrips.passes, f.runTrips.best.server, f.runTrips.best.sessionStart, f.runTrips.best.requests,
      runFloorMs, Median(f.roundTripsMs),
      f.roundTripsMs.empty() ? 0.0 : *std::min_element(f.roundTripsMs.begin(), f.roundTripsMs.end()),
      f.roundTripsMs.empty() ? 0.0 : *std::max_element(f.roundTripsMs.begin(), f.roundTripsMs.end()));
  std::printf(
      "    median %.1f ms, the dialog's part %.1f ms (the first goal, 250 ms on a quiet machine: %s); its "
      "round "
      "trips (log-in server + session start + %zu trade requests), medians %.2f + %.2f + %.2f ms; the trade "
      "requests again, best of five passes, %.1f ms\n",
      Median(f.firstLogInMs), Median(f.dialogMs),
      fxbench::Verdict(fxbench::Absolute(!f.firstLogInMs.empty() && Median(f.firstLogInMs) <= 250)).c_str(),
      f.logInRequests.empty() ? std::size_t{0} : f.logInRequests.back(), Median(f.loginServerMs),
      Median(f.sessionStartMs), Median(f.requestsMs), f.floorMs);
  std::printf(
      "  goal: start to dialog <= %.1f x the bare Qt dialog (median ratio): %s; first log-in <= %.0f x the "
      "sample's own round trips (median ratio): %s\n",
      kShownRatioGoal, fxbench::Verdict(shownMet), kLogInRatioGoal, fxbench::Verdict(logInMet));
  std::printf("  loaded: %lld contracts, %lld positions; peak resident size %.1f MB\n",
              static_cast<long long>(f.contracts), static_cast<long long>(f.holds), f.peakMb);
  const auto printLogIns = [](const Figures::LogIns& l, const char* what) {
    if (l.rssMb.size() != kLogIns) return;
    std::printf("  %s:\n    resident size after each (MB):", what);
    for (double mb : l.rssMb) std::printf(" %.1f", mb);
    std::printf("\n    heap in use after each (MB):    ");
    for (double mb : l.heapMb) std::printf(" %.2f", mb);
    // The first log-in sets up what stays for the process (fonts, caches,
    // the allocator's arenas); growth from the second on is shown, and flat
    // is judged over the last five, where growth that goes on shows.
    std::printf("\n    growth 2nd to 10th: resident %+.2f MB, heap %+.3f MB (%+.1f KB a log-in)\n",
                l.rssMb.back() - l.rssMb[1], l.heapMb.back() - l.heapMb[1],
                (l.heapMb.back() - l.heapMb[1]) * 1024 / (kLogIns - 2));
    std::printf(
        "    growth over the last five (6th to 10th): resident %+.2f MB, heap %+.3f MB; pixmap cache limit "
        "%lld KB\n",
        l.rssMb.back() - l.rssMb[5], l.heapMb.back() - l.heapMb[5], static_cast<long long>(l.pixmapLimitKb));
    std::printf("    log-in times (ms):");
    for (double ms : l.ms) std::printf(" %.0f", ms);
    std::printf("\n");
  };
  printLogIns(
      f.logIns,
      "ten log-ins in one process, a new main window each, as the program runs (goal: resident size flat)");
  printLogIns(f.logInsCleared, "the same with Qt's pixmap cache emptied after each window has gone");
  printLogIns(
      f.logInsCapped,
      "the same with Qt's pixmap cache capped at 64 KB, a limit the program does not set (reached within "
      "the first log-ins)");
  if (f.logIns.rssMb.size() == kLogIns && f.logInsCapped.rssMb.size() == kLogIns)
    std::printf(
        "  resident growth over the last five log-ins: %+.2f MB as Qt's pixmap cache fills towards its %lld "
        "KB "
        "limit, %+.2f MB with the cache emptied, %+.2f MB with it capped at %lld KB\n",
        f.logIns.rssMb.back() - f.logIns.rssMb[5], static_cast<long long>(f.logIns.pixmapLimitKb),
        f.logInsCleared.rssMb.back() - f.logInsCleared.rssMb[5],
        f.logInsCapped.rssMb.back() - f.logInsCapped.rssMb[5],
        static_cast<long long>(f.logInsCapped.pixmapLimitKb));
  if (f.logIns.rssMb.size() == kLogIns) {
    const double growth = f.logIns.rssMb.back() - f.logIns.rssMb[5];
    std::printf(
        "  goal: resident size flat as the program runs, growth over the last five <= %.1f MB (%+.2f MB): "
        "%s\n",
        kFlatMb, growth, fxbench::Verdict(growth <= kFlatMb));
  } else {
    std::printf("  goal: resident size flat: not run\n");
  }
  fxbench::PrintLoadAverage();
  return 0;
}
