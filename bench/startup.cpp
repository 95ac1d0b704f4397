// From the back-end log-in's success to the last post-login step done: the
// main window offscreen against an in-process fxsim and its log-in server on
// loopback, with 200 contracts and 50 positions. Each iteration starts a new
// main window, logs in through the real dialog and runs the steps; the
// windows that wait for the user are closed at once, as a user would.
//
// Besides the median it reports the floor: the trade-link requests of one run
// sent again, one at a time and synchronously, to the same fxsim, their round
// trips summed. And the peak resident size once the steps are done.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowLogIn.h"
#include "StartupRun.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "sim/answers/Orders.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr int kContracts = 200;
constexpr int kPositions = 50;

fxbench::StartupFigures gFigures;

class StartupBench : public fxbench::MainWindowHarness {
 public:
  StartupBench() : MainWindowHarness("startup") {}
  ~StartupBench() { form_.reset(); }

  std::string Start() {
    return StartSim(fxbench::GrownScenario(kContracts), [](fxsim::FxSim& sim) {
      const auto& contracts = sim.GetScenario().contracts;
      for (int i = 0; i < kPositions; ++i) {
        const auto& c = contracts[static_cast<std::size_t>(i) % contracts.size()];
        fxsim::AddSimPosition(sim, kAccount, c.code, i % 2 == 0 ? "1" : "2", "0", 1 + i % 5, c.preSettlement);
      }
    });
  }

  // One start: a new main window, the log-in through its dialog, the steps
  // to their end. The time from the dialog's successful end to the last
  // step; negative when something failed (`error` says what).
  double RunOnce(std::string& error) {
    form_ = std::make_unique<fxdesk::TfrmMain>(nullptr, dir_);
    if (!form_->InitMainForm()) {
      error = "InitMainForm failed";
      return -1;
    }
    form_->show();
    Clock::time_point loggedIn{};
    fxbench::ScriptLogIn(modals_, kAccount, kPassword, [&] {
      loggedIn = Clock::now();
      sim_->ClearRequests();  // what follows belongs to the steps
    });
    form_->FormShow();
    if (!form_->LoggedIn() || loggedIn == Clock::time_point{}) {
      error = "log-in failed";
      return -1;
    }
    fxdesk::TLoginSteps& steps = form_->Steps();
    const bool done = fxbench::RunSteps(*form_);
    const Clock::time_point end = Clock::now();
    if (!done) {
      error = "steps stuck at " + std::to_string(steps.CurrentStep());
      return -1;
    }
    if (form_->StatusText().contains(QStringLiteral("应答超时"))) {
      error = "a step timed out: " + form_->StatusText().toStdString();
      return -1;
    }
    contracts_ = form_->Lists().FContractList.size();
    holds_ = form_->Lists().FHoldList.size();
    lastRun_.clear();
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade) lastRun_.push_back(r);
    peakMb_ = std::max(peakMb_, fxbench::PeakRssMb());
    form_.reset();
    return std::chrono::duration<double, std::milli>(end - loggedIn).count();
  }

  // The trade-link requests of the last run sent again over one link, one
  // at a time, waiting for each answer; the sum of their round trips.
  double Floor(std::string& error) {
    return fxbench::RequestFloor(sim_->TradePort(), "bench", lastRun_, error);
  }

  std::size_t LastRunRequests() const { return lastRun_.size(); }
  double PeakMb() const { return peakMb_; }
  // What the last run loaded into the shared lists.
  std::size_t Contracts() const { return contracts_; }
  std::size_t Holds() const { return holds_; }

 private:
  std::unique_ptr<fxdesk::TfrmMain> form_;
  std::vector<fxsim::SimRequest> lastRun_;
  double peakMb_ = 0;
  std::size_t contracts_ = 0;
  std::size_t holds_ = 0;
};

void BM_LoginToLastStep(benchmark::State& state) {
  StartupBench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!fxbench::MeasureStartup(state, bench, gFigures)) return;
  state.counters["contracts"] = static_cast<double>(bench.Contracts());
  state.counters["holds"] = static_cast<double>(bench.Holds());
}

}  // namespace

BENCHMARK(BM_LoginToLastStep)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fxbench::PrintStartupReport("log-in success to last post-login step", kContracts, kPositions, gFigures);
  return 0;
}
