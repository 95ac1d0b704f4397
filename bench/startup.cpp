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
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowLogIn.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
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

double gMedianMs = 0;
double gFloorMs = 0;
std::size_t gFloorRequests = 0;
double gPeakRssMb = 0;

// The built-in market grown to kContracts contracts, spread over the four
// exchanges.
fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  static const char* const kExchanges[] = {"F1", "F2", "F3", "F4"};
  for (int i = static_cast<int>(s.contracts.size()); i < kContracts; ++i) {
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

double PeakRssMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

class StartupBench : public fxbench::MainWindowHarness {
 public:
  StartupBench() : MainWindowHarness("startup") {}
  ~StartupBench() { form_.reset(); }

  std::string Start() {
    return StartSim(BenchScenario(), [](fxsim::FxSim& sim) {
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
    peakMb_ = std::max(peakMb_, PeakRssMb());
    form_.reset();
    return std::chrono::duration<double, std::milli>(end - loggedIn).count();
  }

  // The trade-link requests of the last run sent again over one link, one
  // at a time, waiting for each answer; the sum of their round trips.
  double Floor(std::string& error) {
    auto cfg = r4sdk::NewConfig();
    cfg->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(sim_->TradePort()));
    cfg->SetString("r4sdk", "login_name", "bench");
    auto conn = r4sdk::NewConnection(cfg);
    conn->Create(std::make_shared<NullCallback>());
    if (conn->Connect(3000) != 0) {
      error = "no link to fxsim";
      return -1;
    }
    std::vector<std::string> buffers;
    for (const auto& r : lastRun_) {
      auto m = r4sdk::NewESBMessage();
      m->Prepare(r4sdk::PACKET_REQUEST, r.functionNo);
      if (!r.body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(r.body.data(), r.body.size());
      buffers.emplace_back(m->GetBuffer());
    }
    // The best of a few passes: the floor, not the noise.
    double best = -1;
    std::string answer;
    for (int pass = 0; pass < 5; ++pass) {
      double sum = 0;
      for (const auto& b : buffers) {
        const auto t0 = Clock::now();
        const int h = conn->Send(b.data(), b.size(), r4sdk::kSendReceive);
        if (h <= 0 || conn->Receive(h, answer, 3000) != 0) {
          error = "a request was not answered";
          conn->Close();
          return -1;
        }
        sum += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      }
      if (best < 0 || sum < best) best = sum;
    }
    conn->Close();
    return best;
  }

  std::size_t LastRunRequests() const { return lastRun_.size(); }
  double PeakMb() const { return peakMb_; }
  // What the last run loaded into the shared lists.
  std::size_t Contracts() const { return contracts_; }
  std::size_t Holds() const { return holds_; }

 private:
  class NullCallback : public r4sdk::ICallbackInterface {
   public:
    void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
    void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {}
    void OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char*, std::size_t) override {}
  };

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
  std::vector<double> ms;
  for (auto _ : state) {
    std::string error;
    const double t = bench.RunOnce(error);
    if (t < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    ms.push_back(t);
    state.SetIterationTime(t / 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  gMedianMs = ms[ms.size() / 2];
  std::string error;
  gFloorMs = bench.Floor(error);
  if (gFloorMs < 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  gFloorRequests = bench.LastRunRequests();
  gPeakRssMb = bench.PeakMb();
  state.counters["median_ms"] = gMedianMs;
  state.counters["floor_ms"] = gFloorMs;
  state.counters["requests"] = static_cast<double>(gFloorRequests);
  state.counters["peak_rss_mb"] = gPeakRssMb;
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
  std::printf("\nlog-in success to last post-login step (%d contracts, %d positions, offscreen):\n",
              kContracts, kPositions);
  std::printf("  median                 %8.1f ms   (goal <= 250)\n", gMedianMs);
  std::printf("  floor: %3zu round trips %8.1f ms   (the run's trade requests again, one at a time)\n",
              gFloorRequests, gFloorMs);
  std::printf("  peak resident size     %8.1f MB   (goal <= 150)\n", gPeakRssMb);
  return 0;
}
