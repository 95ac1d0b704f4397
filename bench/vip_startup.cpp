// From the hand-over read to the last post-login step done: the VIP main
// window offscreen against an in-process fxsim and its log-in server on
// loopback, with 200 contracts and 50 positions of the VIP account. Each
// iteration writes the line fxdesk hands over into a pipe, reads it as
// fxdeskvip's entry does, starts a new VIP main window, lets its hidden
// log-in run and runs the steps to their end.
//
// Besides the median it reports the floor: the trade-link requests of one run
// sent again, one at a time and synchronously, on a VIP session of the same
// fxsim, their round trips summed. And the peak resident size once the steps
// are done.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowLogIn.h"
#include "StartupRun.h"
#include "platform/core/LocalTime.h"
#include "platform/ui/DefaultFont.h"
#include "sim/answers/Orders.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/startup/uLoginSteps.h"
#include "vip/window/ufrmMain.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAccount[] = "80009001";
constexpr char kPassword[] = "123456";
constexpr int kContracts = 200;
constexpr int kPositions = 50;

fxbench::StartupFigures gFigures;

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
  vip.dbToken = std::string("DB") + kAccount;
  vip.sessionToken = std::string("TK") + kAccount;
  vip.subsystem = 2;
  vip.balance = 5000000;
  s.accounts.push_back(std::move(vip));
  return s;
}

// The line fxdesk's hand-over writes for the account, in a pipe whose read
// end stands in for fxdeskvip's standard input; -1 when it failed.
int HandOverPipe() {
  fxdesk::TSessionRecord desk{};
  fxdesk::SetSessionFundAccount(desk, kAccount);
  fxdesk::SetSessionPassword(desk, ::EncryptText(kPassword));
  const auto line = fxdesk::HandOverArguments(desk, platform::localNow());
  int fds[2];
  if (!line || ::pipe(fds) != 0) return -1;
  const std::string input = *line + "\n";
  const bool written = ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(fds[1]);
  if (!written) {
    ::close(fds[0]);
    return -1;
  }
  return fds[0];
}

class VipStartupBench : public fxbench::MainWindowHarness {
 public:
  VipStartupBench() : MainWindowHarness("vip_startup") {}
  ~VipStartupBench() { form_.reset(); }

  std::string Start() {
    return StartSim(BenchScenario(), [](fxsim::FxSim& sim) {
      const auto& contracts = sim.GetScenario().contracts;
      for (int i = 0; i < kPositions; ++i) {
        const auto& c = contracts[static_cast<std::size_t>(i) % contracts.size()];
        fxsim::AddSimPosition(sim, kAccount, c.code, i % 2 == 0 ? "1" : "2", "0", 1 + i % 5, c.preSettlement);
      }
    });
  }

  // One start: the hand-over read, a new VIP main window, its hidden log-in,
  // the steps to their end. The time from before the read to the last step;
  // negative when something failed (`error` says what).
  double RunOnce(std::string& error) {
    const int input = HandOverPipe();
    if (input < 0) {
      error = "no hand-over line";
      return -1;
    }
    sim_->ClearRequests();
    // The hidden log-in dialog runs to its end by itself; it shows itself
    // only when it fails, which ends the run.
    modals_.answerWith([](QDialog& d) {
      d.show();
      fxbench::WaitUntil([&] { return d.result() != 0 || d.windowOpacity() > 0; }, 10000);
      const int result = d.result();
      d.hide();
      return result;
    });
    const Clock::time_point start = Clock::now();
    const char* args[] = {"fxdeskvip", "--handover-stdin"};
    std::optional<vip::THandOver> handOver = vip::ReadHandOver(2, args, input, platform::localNow());
    ::close(input);
    if (!handOver) {
      error = "the hand-over was refused";
      return -1;
    }
    form_ = std::make_unique<vip::TfrmMain>(nullptr, dir_);
    form_->SetHandOver(std::move(*handOver));
    handOver.reset();
    if (!form_->InitMainForm()) {
      error = "InitMainForm failed";
      return -1;
    }
    form_->show();
    form_->FormShow();
    if (!form_->LoggedIn()) {
      error = "the hidden log-in failed";
      return -1;
    }
    vip::TLoginSteps& steps = form_->Steps();
    const bool done =
        fxbench::WaitUntil([&] { return steps.Remaining() == 0 && steps.CurrentStep() == 0; }, 30000);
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
    lastRun_.clear();
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.session.link == fxsim::Link::Trade &&
          r.session.edition == fxsim::Edition::Vip)
        lastRun_.push_back(r);
    peakMb_ = std::max(peakMb_, fxbench::PeakRssMb());
    form_.reset();
    return std::chrono::duration<double, std::milli>(end - start).count();
  }

  // The trade-link requests of the last run sent again over one VIP session,
  // one at a time, waiting for each answer; the sum of their round trips.
  double Floor(std::string& error) {
    return fxbench::RequestFloor(sim_->TradePort(), kAccount, lastRun_, error);
  }

  std::size_t LastRunRequests() const { return lastRun_.size(); }
  double PeakMb() const { return peakMb_; }
  std::size_t Contracts() const { return contracts_; }

 private:
  std::unique_ptr<vip::TfrmMain> form_;
  std::vector<fxsim::SimRequest> lastRun_;
  double peakMb_ = 0;
  std::size_t contracts_ = 0;
};

void BM_HandOverToLastStep(benchmark::State& state) {
  VipStartupBench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!fxbench::MeasureStartup(state, bench, gFigures)) return;
  state.counters["contracts"] = static_cast<double>(bench.Contracts());
}

}  // namespace

BENCHMARK(BM_HandOverToLastStep)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fxbench::PrintStartupReport("VIP hand-over read to last post-login step", kContracts, kPositions, gFigures);
  return 0;
}
