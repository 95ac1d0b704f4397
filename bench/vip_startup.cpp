// The hand-over of a VIP account from fxdesk to a usable VIP window, a fresh
// pair of processes per sample. The parent runs fxsim and its log-in server
// on loopback (200 contracts, 50 positions of the VIP account) and starts
// this program again as fxdesk for every sample: it starts as the fxdesk
// program does (application, default font, the toolkit's Chinese texts,
// main-thread dispatcher, main window kept unmapped, its log-in from the
// event loop's first turn), the VIP account and password are typed into its
// real log-in dialog and the log-in button clicked (offscreen). fxdesk logs
// in, learns that the account lives on the other subsystem, and its own
// launcher starts "fxdeskvip" from the program folder with the hand-over on
// standard input: there that name leads to this program again, which then
// does what the fxdeskvip program does: it reads the hand-over before
// anything else, builds its application object, default font, the
// toolkit's texts and the language module, main-thread dispatcher and VIP
// main window, keeps the window unmapped and lets its hidden log-in run from
// the event loop's first turn; then it runs the post-login steps to their end
// and waits for the frame that shows the window as the steps left it.
//
// Figures, each sample split at what the processes tell:
//   fxdesk's half   from the click on fxdesk's log-in button to the moment its
//                   launcher starts the VIP program: fxdesk's log-in, then
//                   its steps up to the switch; the spawn itself is printed
//                   beside it.
//   the VIP half    from that moment to the last post-login step done and
//                   painted, split into process start (to main: loading the
//                   program and its libraries, static initialisation), Qt
//                   (application, font, toolkit texts, language module),
//                   window build (to InitMainForm's end), hidden log-in (to
//                   the log-in dialog's end), post-login steps (to the last
//                   one done) and the first frame (the frame that shows the
//                   window as the steps left it).
// Floors, in the same run: a child that starts the same way and shows a
// plain dialog with one label (what any Qt program of this kind pays to
// paint), before each sample; the hidden log-in's own round trips, measured
// after each sample, each part the best of three passes: the same request
// frame to the log-in server (connect, request, reply), a new trade session
// for the same login name (the SDK's session start) and the trade requests
// fxsim answered during the hidden log-in, sent again one at a time; the
// same log-in dialog built again, unshown, by the VIP program once its
// steps are done (its posted events run, then destroyed); and the VIP
// program's trade requests of the last sample sent again (the best of five
// passes). And the VIP child's peak resident size.
//
// The hidden log-in holds more than its round trips and its dialog: it
// starts from the event loop's first turn, which first runs what building
// the main window left for it (the window's polish, its item views'
// deferred layouts: some 2.5 ms at a load of 5), and it is the process's
// first socket and the link's first thread and session. Its floor, the
// run's best round trips (a fraction of a millisecond that comes out
// anywhere from 0.58 to 0.80 ms on a quiet machine) and the dialog, is
// printed beside it, not judged: a ratio to so small and so swinging a
// figure says more about the floor than about the log-in.
//
// Goals: every sample's hand-over, from the click on fxdesk's log-in button
// to the usable VIP window, within 250 ms (a goal on a figure alone: judged
// on a quiet machine only, bench/Rounds.h); the median of the samples'
// hand-over beside the bare Qt dialog of the same round at most 3 times
// (judged at any load); and the hidden log-in within one frame of a 60 Hz
// screen (median of the samples, judged on a quiet machine only): the
// trader sees nothing of it and can do nothing meanwhile, three requests on
// the local link and a dialog never shown, so it must not cost the
// hand-over a frame.
//
// One hand-over runs first and is not judged: fxsim answers the first
// log-in from an address that never proved the account only after its guess
// delay (GuessDelayMs, 500 ms), which the trader's own machine, having
// logged in before, does not meet. Its figures are printed as that.
//
// Left out: fxsim's own cost (it runs in the parent), a window manager and a
// real display; "cold" means fresh processes with a warm page cache.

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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowLogIn.h"
#include "Rounds.h"
#include "StartupRun.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/startup/uMainTimers.h"
#include "mainwindow/startup/uProgramEntry.h"
#include "platform/core/LocalTime.h"
#include "platform/core/Paths.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/answers/Orders.h"
#include "tradelink/session/uTokenSession.h"
#include "vip/dialogs/login/ufrmLogin.h"
#include "vip/toolkit/uTranslation.h"
#include "vip/window/settings/uTradeSettings.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/startup/uLoginSteps.h"
#include "vip/window/ufrmMain.h"

namespace {

constexpr char kAccount[] = "80009001";
constexpr char kPassword[] = "123456";
constexpr int kContracts = 200;
constexpr int kPositions = 50;
constexpr double kGoalMs = 250;
constexpr double kHandOverToBareGoal = 3.0;
constexpr double kHiddenLogInGoalMs = 1000.0 / 60;  // one frame of a 60 Hz screen
// A child that has not got there by then is stuck: it ends itself.
constexpr int kChildLimitMs = 60000;

// ---------------------------------------------------------------- fxdeskvip

// The language module for the program's run, as fxdeskvip loads it.
struct LanguageModule {
  LanguageModule() {
    std::string error;
    if (!vip::LoadLanguageLibrary({}, &error) && !error.empty())
      std::fprintf(stderr, "fxdeskvip: %s\n", error.c_str());
  }
  ~LanguageModule() { vip::FreeLanguageLibrary(); }
  LanguageModule(const LanguageModule&) = delete;
  LanguageModule& operator=(const LanguageModule&) = delete;
};

// fxdeskvip's start in the program folder `dir`, then the steps to their
// end. Tells "ready" when the window is usable and "vip_rc" with what this
// process ends with (not 0: what failed).
int VipProcess(int argc, char** argv, const std::filesystem::path& dir) {
  fxbench::Tell("main", fxbench::NowNs());
  const char* const handOverArgs[] = {"fxdeskvip", "--handover-stdin"};
  std::optional<vip::THandOver> handOver =
      vip::ReadHandOver(2, handOverArgs, STDIN_FILENO, platform::localNow());
  platform::setProgramFolder(dir);
  fxdesk::TFxApplication app(argc, argv);
  fxdesk::SetUpApplication("fxdeskvip");
  if (!handOver) return 4;
  std::optional<LanguageModule> language;
  language.emplace();
  platform::ui::ScopedQtDispatcher mainThread;
  QTimer::singleShot(kChildLimitMs, [] { std::_Exit(9); });
  fxbench::Tell("qt", fxbench::NowNs());

  int rc = 0;
  {
    vip::TfrmMain form(nullptr, dir);
    form.SetHandOver(std::move(*handOver));
    handOver.reset();
    if (!form.InitMainForm()) return 5;
    fxbench::Tell("built", fxbench::NowNs());
    // The window stays unmapped until the step that shows it; the log-in
    // runs from the event loop's first turn.
    fxbench::FirstPaint painted(form);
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
    fxbench::Tell("steps", fxbench::NowNs());
    // Usable once a frame shows the window as the steps left it.
    painted.painted = false;
    form.update();
    done = fxbench::WaitUntil([&] { return painted.painted; }, kChildLimitMs, 0) && done;
    fxbench::Tell("ready", fxbench::NowNs());
    if (!done) rc = 7;
    if (!form.isVisible()) rc = 10;
    if (form.StatusText().contains(QStringLiteral("应答超时"))) rc = 8;
    fxbench::Tell("contracts", static_cast<std::int64_t>(form.Lists().FContractList.size()));
    fxbench::Tell("peak_kb", fxtest::PeakRssKb());
    // The floor of the log-in's own work: the same dialog built as the
    // hidden log-in builds it, its posted events run, left unshown and
    // destroyed.
    const std::int64_t dialogFrom = fxbench::NowNs();
    {
      vip::TfrmLogin login(form);
      login.FillServerList();
      login.SetConfigFile(dir / vip::kClientIniFile);
      login.LoadBackground(dir / "res" / "Login.jpg");
      QCoreApplication::sendPostedEvents();
    }
    fxbench::Tell("dialog_ns", fxbench::NowNs() - dialogFrom);
  }
  return rc;
}

// ------------------------------------------------------------------- fxdesk

// fxdesk's launcher, telling when it starts the VIP program and when that
// call has returned.
class TellingLauncher : public fxdesk::IVipLauncher {
 public:
  bool Launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
              const std::vector<std::string>& arguments, const std::string& input) override {
    fxbench::Tell("spawn", fxbench::NowNs());
    launched = real_.Launch(program, workDir, arguments, input);
    fxbench::Tell("spawned", fxbench::NowNs());
    return launched;
  }
  bool launched = false;

 private:
  fxdesk::TProcessVipLauncher real_;
};

// fxdesk's start in the program folder `dir`, the VIP account typed into its
// log-in dialog; ends once fxdesk has started the VIP program and closed.
int DeskProcess(int argc, char** argv, const std::filesystem::path& dir) {
  platform::setProgramFolder(dir);
  fxdesk::TFxApplication app(argc, argv);
  fxdesk::SetUpApplication("fxdesk");
  platform::ui::ScopedQtDispatcher mainThread;
  fxbench::ScriptedUi ui;
  QTimer::singleShot(kChildLimitMs, [] { std::_Exit(9); });

  int rc = 0;
  {
    TellingLauncher launcher;
    bool loggedIn = false;
    fxbench::ScriptLogIn(
        ui.modals, kAccount, kPassword, [&] { loggedIn = true; }, {},
        [] { fxbench::Tell("clicking", fxbench::NowNs()); });
    fxdesk::TfrmMain form(nullptr, dir);
    if (!form.InitMainForm()) {
      rc = 4;
    } else {
      form.Shell().Timers().SetLauncher(&launcher);
      QTimer::singleShot(0, &form, [&] { form.FormShow(); });
      fxbench::WaitUntil([&] { return loggedIn; }, kChildLimitMs, 0);
      fxbench::Tell("desk_loggedin", fxbench::NowNs());
      // fxdesk's steps find the account on the other subsystem, hand it
      // over and close the window.
      const bool handedOver =
          fxbench::WaitUntil([&] { return launcher.launched && !form.isVisible(); }, kChildLimitMs, 0);
      if (!handedOver) rc = 5;
    }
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

// The phases of the VIP half, by what the VIP process tells at each one's
// end, counted from fxdesk's "spawn".
constexpr const char* kPhases[] = {"main", "qt", "built", "loggedin", "steps", "ready"};
constexpr const char* kPhaseNames[] = {"process start",    "Qt",         "window build", "hidden log-in",
                                       "post-login steps", "first frame"};
constexpr int kPhaseCount = 6;
constexpr int kLogInPhase = 3;

struct Figures {
  std::vector<double> readyMs, bareMs;  // the VIP half; the bare Qt start
  std::vector<double> clickToReadyMs;   // the whole hand-over
  std::vector<double> phaseMs[kPhaseCount];
  std::vector<double> deskLogInMs, deskSwitchMs, spawnMs, deskHalfMs;
  std::vector<double> hiddenLogInMs;
  fxbench::RunRoundTrips runTrips;
  std::vector<double> roundTripsMs;
  // Parts of the round trips, by sample.
  std::vector<double> loginServerMs, sessionStartMs, requestsMs;
  std::vector<std::size_t> logInRequests;
  // The same log-in dialog built unshown in the VIP program, by sample.
  std::vector<double> dialogMs;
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
    std::string error = StartSim(BenchScenario(), [](fxsim::FxSim& sim) {
      const auto& contracts = sim.GetScenario().contracts;
      for (int i = 0; i < kPositions; ++i) {
        const auto& c = contracts[static_cast<std::size_t>(i) % contracts.size()];
        fxsim::AddSimPosition(sim, kAccount, c.code, i % 2 == 0 ? "1" : "2", "0", 1 + i % 5, c.preSettlement);
      }
    });
    if (!error.empty()) return error;
    // fxdesk starts "fxdeskvip" from its program folder: there, that name
    // leads to this program.
    std::error_code ec;
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), dir_ / "fxdeskvip", ec);
    return ec ? "fxdeskvip link: " + ec.message() : std::string();
  }

  // A cold hand-over: fxdesk started, the VIP account typed in, the VIP
  // program started by fxdesk; then the hidden log-in's round trips.
  bool ColdHandOver(Figures& f) {
    sim_->ClearRequests();
    TakeStamped();
    const fxbench::ChildRun run = fxbench::RunChild({"--child", "desk", dir_.string()});
    const auto& told = run.told;
    const auto at = [&](const char* key) { return told.count(key) ? told.at(key)[0] : std::int64_t{-1}; };
    if (run.status != 0 || at("ready") < 0 || at("spawn") < 0 || at("clicking") < 0) {
      f.error = "the hand-over failed (fxdesk " + std::to_string(run.status) + ", fxdeskvip " +
                std::to_string(at("vip_rc")) + ")";
      return false;
    }
    if (at("vip_rc") != 0) {
      f.error = "fxdeskvip failed (" + std::to_string(at("vip_rc")) + ")";
      return false;
    }
    const auto ms = [](std::int64_t from, std::int64_t to) { return static_cast<double>(to - from) / 1e6; };
    f.deskLogInMs.push_back(ms(at("clicking"), at("desk_loggedin")));
    f.deskSwitchMs.push_back(ms(at("desk_loggedin"), at("spawn")));
    f.spawnMs.push_back(ms(at("spawn"), at("spawned")));
    f.deskHalfMs.push_back(ms(at("clicking"), at("spawn")));
    f.readyMs.push_back(ms(at("spawn"), at("ready")));
    f.clickToReadyMs.push_back(ms(at("clicking"), at("ready")));
    std::int64_t from = at("spawn");
    for (int i = 0; i < kPhaseCount; ++i) {
      const std::int64_t to = at(kPhases[i]);
      f.phaseMs[i].push_back(ms(from, to));
      from = to;
    }
    if (at("dialog_ns") < 0) {
      f.error = "the VIP program did not build the log-in dialog again";
      return false;
    }
    f.dialogMs.push_back(static_cast<double>(at("dialog_ns")) / 1e6);
    f.contracts = at("contracts");
    f.peakMb = std::max(f.peakMb, static_cast<double>(at("peak_kb")) / 1024.0);

    // The VIP program's trade requests, and those of its hidden log-in.
    const std::int64_t built = at("built"), loggedIn = at("loggedin");
    std::vector<fxsim::SimRequest> logIn;
    std::string loginName;
    for (const Stamped& s : TakeStamped()) {
      const fxsim::SimRequest& r = s.request;
      if (r.packetType != 0 || r.session.link != fxsim::Link::Trade ||
          r.session.edition != fxsim::Edition::Vip)
        continue;
      if (s.ns >= built && s.ns <= loggedIn) {
        logIn.push_back(r);
        loginName = r.session.loginName;
      }
    }
    lastRun_.clear();
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade &&
          r.session.edition == fxsim::Edition::Vip)
        lastRun_.push_back(r);
    const std::vector<std::string> frames = loginServer_->RequestFrames();
    if (frames.empty() || logIn.empty()) {
      f.error = "no log-in server request or no trade request in the hidden log-in";
      return false;
    }
    // Its round trips, right after the sample.
    fxbench::LogInRoundTrips trips;
    if (!fxbench::MeasureLogInRoundTrips(loginServer_->Port(), frames.back(), sim_->TradePort(), loginName,
                                         logIn, trips, f.error))
      return false;
    f.loginServerMs.push_back(trips.server);
    f.sessionStartMs.push_back(trips.sessionStart);
    f.requestsMs.push_back(trips.requests);
    f.logInRequests.push_back(logIn.size());
    f.hiddenLogInMs.push_back(f.phaseMs[kLogInPhase].back());
    f.roundTripsMs.push_back(trips.Sum());
    f.runTrips.Take(trips);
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
    const std::string name = lastRun_.empty() ? std::string(kAccount) : lastRun_.front().session.loginName;
    return fxbench::RequestFloor(sim_->TradePort(), name, lastRun_, error);
  }
  std::size_t LastRunRequests() const { return lastRun_.size(); }
  int GuessDelayMs() const { return sim_->GetScenario().guessDelayMs; }

 private:
  std::vector<fxsim::SimRequest> lastRun_;
};

VipStartupBench* gBench = nullptr;
// The first hand-over of the run, not judged (see above).
Figures gFirstHandOver;

// A bare start and a cold hand-over per iteration, one after the other, so
// that both meet the same load.
void BM_ColdHandOverToUsableWindow(benchmark::State& state) {
  if (!fxbench::MeasureColdStarts(state, *gBench, gFigures, gFigures.readyMs,
                                  [](Figures& f) { return gBench->ColdHandOver(f); }))
    return;
  state.counters["median_ms"] = fxbench::Median(gFigures.readyMs);
  state.counters["worst_ms"] = *std::max_element(gFigures.readyMs.begin(), gFigures.readyMs.end());
  state.counters["bare_ms"] = fxbench::Median(gFigures.bareMs);
  state.counters["login_ms"] = fxbench::Median(gFigures.phaseMs[kLogInPhase]);
  state.counters["fxdesk_half_ms"] = fxbench::Median(gFigures.deskHalfMs);
}

void PrintSamples(const char* what, const std::vector<double>& ms) {
  std::printf("  %s, median %.1f ms:", what, fxbench::Median(ms));
  for (double v : ms) std::printf(" %.1f", v);
  std::printf("\n");
}

}  // namespace

BENCHMARK(BM_ColdHandOverToUsableWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Started by fxdesk as its VIP program, in the program folder.
  if (argc == 2 && std::strcmp(argv[1], "--handover-stdin") == 0) {
    const int rc = VipProcess(argc, argv, std::filesystem::current_path());
    fxbench::Tell("vip_rc", rc);
    return rc;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
    const std::string mode = argv[2];
    if (mode == "bare") return fxbench::BareChild(argc, argv);
    if (argc >= 4 && mode == "desk") return DeskProcess(argc, argv, argv[3]);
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
  // One hand-over first, not judged: the first log-in of the address waits
  // for fxsim's guess delay.
  if (!bench.ColdHandOver(gFirstHandOver)) {
    std::fprintf(stderr, "bench_vip_startup: the first hand-over: %s\n", gFirstHandOver.error.c_str());
    return 1;
  }
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("load average before: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Figures& f = gFigures;
  if (f.readyMs.empty()) return 1;
  getloadavg(load, 3);
  const double worst = *std::max_element(f.readyMs.begin(), f.readyMs.end());
  std::printf(
      "\nthe hand-over of a VIP account from fxdesk to a usable VIP window, fresh processes per sample (%d "
      "contracts, %d positions, offscreen; load average %.2f %.2f %.2f):\n",
      kContracts, kPositions, load[0], load[1], load[2]);
  std::printf(
      "  the run's first hand-over (not judged): fxsim held the answers to this address's first log-in for "
      "its guess delay (%d ms), as it holds any machine's that never proved the account: the click to a "
      "usable VIP window %.1f ms, of which fxdesk's log-in %.1f ms\n",
      gBench->GuessDelayMs(),
      gFirstHandOver.clickToReadyMs.empty() ? 0.0 : gFirstHandOver.clickToReadyMs.front(),
      gFirstHandOver.deskLogInMs.empty() ? 0.0 : gFirstHandOver.deskLogInMs.front());
  PrintSamples("fxdesk's half, the click on its log-in button to the start of the VIP program", f.deskHalfMs);
  PrintSamples("  of which fxdesk's log-in (the click to its dialog's end)", f.deskLogInMs);
  PrintSamples("  of which its steps up to the switch", f.deskSwitchMs);
  PrintSamples("the spawn (fxdesk's launcher call, beside the VIP half)", f.spawnMs);
  PrintSamples("the VIP half, the start of the program to the last post-login step done and painted",
               f.readyMs);
  std::printf("  worst %.1f ms\n", worst);
  PrintSamples("the whole hand-over, the click on fxdesk's log-in button to a usable VIP window",
               f.clickToReadyMs);
  std::printf("  medians of the VIP half by phase:");
  for (int i = 0; i < kPhaseCount; ++i)
    std::printf("%s %s %.1f ms", i == 0 ? "" : ",", kPhaseNames[i], fxbench::Median(f.phaseMs[i]));
  std::printf("\n  floor: a bare Qt program to its first dialog painted, median %6.1f ms\n",
              fxbench::Median(f.bareMs));
  std::printf("  floor: the VIP program's %zu trade requests again, one at a time, %6.1f ms\n",
              f.floorRequests, f.floorMs);
  std::printf(
      "  the hidden log-in's round trips by sample (log-in server + session start + %zu trade request(s)), "
      "medians %.2f + %.2f + %.2f ms\n",
      f.logInRequests.empty() ? std::size_t{0} : f.logInRequests.back(), fxbench::Median(f.loginServerMs),
      fxbench::Median(f.sessionStartMs), fxbench::Median(f.requestsMs));
  // Each sample's hidden log-in beside the floor of its own round: its
  // round trips measured right after it (each part the best of three
  // passes) and the same dialog built unshown after its steps.
  const double runTripsMs = f.runTrips.Measured() ? f.runTrips.best.Sum() : 0;
  std::printf(
      "  the hidden log-in beside its own round trips and the dialog built unshown (the log-in floor):\n");
  fxbench::RoundPairs logInRounds{"hidden log-in", "ms", {}, {}};
  for (std::size_t i = 0; i < f.hiddenLogInMs.size(); ++i)
    logInRounds.Add(f.hiddenLogInMs[i], i < f.roundTripsMs.size() && i < f.dialogMs.size()
                                            ? f.roundTripsMs[i] + f.dialogMs[i]
                                            : 0);
  // Judged on the figure, what the trader needs; the ratio to the floor is
  // printed beside it.
  const fxbench::Outcome logInMet =
      fxbench::PrintRoundsFigure(logInRounds, fxbench::Goal::AtMost, kHiddenLogInGoalMs, "log-in floor");
  std::printf(
      "    the run's round trips, each part the best of its %d passes (three right after each sample): "
      "log-in server %.2f + session start %.2f + trade requests %.2f = %.2f ms; the samples' own best of "
      "three, median %.2f ms\n",
      f.runTrips.passes, f.runTrips.best.server, f.runTrips.best.sessionStart, f.runTrips.best.requests,
      runTripsMs, fxbench::Median(f.roundTripsMs));
  PrintSamples("  the log-in dialog built again unshown after the steps (the floor takes the best)",
               f.dialogMs);
  // The whole hand-over as the trader waits for it, beside the bare Qt
  // start of the same round.
  fxbench::RoundPairs handOver{"hand-over, the click in fxdesk to a usable VIP window", "ms", {}, {}};
  for (std::size_t i = 0; i < f.clickToReadyMs.size() && i < f.bareMs.size(); ++i)
    handOver.Add(f.clickToReadyMs[i], f.bareMs[i]);
  const bool handOverMet =
      fxbench::PrintRounds(handOver, fxbench::Goal::AtMost, kHandOverToBareGoal, "bare Qt dialog");
  const double worstClick = *std::max_element(f.clickToReadyMs.begin(), f.clickToReadyMs.end());
  std::printf(
      "  goal: every hand-over, the click on fxdesk's log-in button to a usable VIP window, <= %.0f ms "
      "(worst %.1f ms; %zu of %zu samples within; judged quiet): %s\n",
      kGoalMs, worstClick,
      static_cast<std::size_t>(std::count_if(f.clickToReadyMs.begin(), f.clickToReadyMs.end(),
                                             [](double ms) { return ms <= kGoalMs; })),
      f.clickToReadyMs.size(), fxbench::Verdict(fxbench::Absolute(worstClick <= kGoalMs)).c_str());
  std::printf(
      "  goal: the hand-over <= %.1f x the bare Qt dialog of its round (median ratio, any load): %s\n",
      kHandOverToBareGoal, fxbench::Verdict(handOverMet));
  std::printf(
      "  goal: the hidden log-in <= %.1f ms, one frame of a 60 Hz screen (median, judged quiet): %s\n",
      kHiddenLogInGoalMs, fxbench::Verdict(logInMet).c_str());
  std::printf("  loaded: %lld contracts; the VIP child's peak resident size %.1f MB\n",
              static_cast<long long>(f.contracts), f.peakMb);
  fxbench::PrintLoadAverage();
  return 0;
}
