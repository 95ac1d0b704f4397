// Quotes through the market-price and calculation threads into the real main
// window, as the push callback feeds them: every quote is put on both
// queues; the market-price handler gives it to the window (entry follow,
// the active price page's row, the depth frame) and the calculation handler
// recomputes the positions of its contract, writes their rows into the
// window's two position grids and refills the fund table and bar, both on
// the main thread (Qt's event loop), whose grids paint at their own cadence.
//
// The window is fxdesk's TfrmMain, logged in offscreen to an in-process
// fxsim through the real dialog and post-login steps: the account holds a
// long and a short position in each of 200 contracts (400 rows), the
// self-select page lists the 200 contracts, the positions page is shown and
// the fund answer is in. Every quote names one of the contracts, so every
// quote walks the whole book, rewrites two position rows in each position
// grid and the fund table. A run ends when both threads have handled every
// quote of the batch: quotes/s is the rate at which the window keeps up with
// both.
//
// Left out: the push link and its callback (quotes are put on the queues as
// the callback puts them), fxsim pushing nothing meanwhile.
//
// Floor: the same quotes through two queue threads of the same kind
// (TQueueWorkerThread) whose handlers on the same main thread only count
// them: the queues and hand-overs any design pays. Like the window's, the
// floor's two threads are made once and kept, their rings grown by their
// first run: a floor whose rings are freed after every run grows them to
// the whole batch (40,000 nodes and buffers) again each time, and runs two
// to three times slower where it follows another floor run than where it
// follows the window's. Path and floor run in interleaved rounds.
//
// The first run, as a program meets it (the first quotes after the log-in:
// the window's queue threads start, their rings grow to the batch, the
// window paints its first frames of the quotes), is measured and judged as
// a round of its own, beside the floor as every round has it (kept threads,
// the quickest of three runs); the floor's own first run is printed.
// The floor does the floor's work alone: before it (and before every run)
// the window's leftovers of the run before, the frames its last writes asked
// for, are painted untimed; and since the floor waits in the window's event
// loop, where the window's own timers may fire, each round's floor is the
// quickest of three runs.
//
// Each run is timed by the wall clock and by the main thread's CPU time, on
// which both the window's work and the floor's fall. A run of the window
// lasts a quarter of a second and more, the floor's some milliseconds: on a
// busy machine the window's wall-clock rate falls with every slice the
// machine gives to others while the floor's short runs find it idle, so the
// two are compared by their main thread's CPU time, which the others' work
// barely moves.
//
// Goals, on the medians over the rounds, and the same on the first run:
// at least 50,000 quotes/s (wall clock), what the trader needs, a goal on a figure alone, judged on a
// quiet machine only (bench/Rounds.h); and the same need beside the floor,
// judged at any load: per second of the main thread's CPU time, the window
// at least kRatioGoal x the floor in the same round, 50,000 over the
// floor's steady 5,000,000 quotes per CPU second, so that a busy machine
// cannot hide a window that falls short of the need. Printed with every
// round, the floor and the ratios after the benchmarks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "MainWindowLogIn.h"
#include "PricePaint.h"
#include "Rounds.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/ufrmMain.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/threads/uSharedLists.h"

namespace {

using Clock = std::chrono::steady_clock;
using fxdesk::TQuoteRecord;
using platform::ui::StringGrid;

constexpr int kContracts = 200;
constexpr int kQuotesPerRun = 20000;
constexpr int kRounds = 11;
constexpr int kRunTimeoutMs = 60000;
constexpr double kGoalPerSecond = 50000;
constexpr double kRatioGoal = 0.01;   // the window's quotes/s at least this x the floor's
constexpr int kFloorRuns = 3;         // a round's floor: the quickest of these
constexpr int kIdleSpellMs = 20;      // the window is idle after a run once such a spell passes...
constexpr int kSettleLimitMs = 3000;  // ...or this long at the most
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";

std::string CodeOf(int i) { return "qz" + std::to_string(3000 + i); }

fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  fxbench::AddBenchContracts(s, kContracts, CodeOf);
  fxsim::SimAccount* account = s.FindAccount(kAccount);
  for (int i = 0; i < kContracts; ++i)
    for (const char* side : {"1", "2"})
      account->holdings.push_back({CodeOf(i), side, "0", 3, 100000, "20261201"});
  return s;
}

// The real window; what reaches its price-row and fund writes is counted
// after the window did them.
class CountingMain : public fxdesk::TfrmMain {
 public:
  using TfrmMain::TfrmMain;
  long priced = 0;
  long fundRefills = 0;
  void UpdatePriceRow(int page, const TQuoteRecord& quote) override {
    TfrmMain::UpdatePriceRow(page, quote);
    ++priced;
  }
  void FillFundGrid(const std::vector<std::string>& values) override {
    TfrmMain::FillFundGrid(values);
    ++fundRefills;
  }
};

double PerSecond(double seconds) { return seconds > 0 ? kQuotesPerRun / seconds : 0; }

// A run's quotes per second of the wall clock and of the main thread's CPU
// time; 0 when it did not end.
struct Rates {
  double wall = 0, cpu = 0;
};

class QuotesBench : public fxbench::MainWindowHarness {
 public:
  QuotesBench() : MainWindowHarness("quotes") {}
  ~QuotesBench() {
    price_.reset();
    calc_.reset();
    floorPrice_.reset();
    floorCalc_.reset();
    form_.reset();
  }

  // fxsim, the log-in, the self-select page with the 200 contracts, the
  // positions page shown; an error text, empty on success.
  std::string Start() {
    if (std::string error = StartSim(BenchScenario()); !error.empty()) return error;
    if (std::string error = WriteSelfSelectPage(kAccount, kContracts, CodeOf); !error.empty()) return error;

    form_ = std::make_unique<CountingMain>(nullptr, dir_);
    if (!form_->InitMainForm()) return "InitMainForm failed";
    form_->resize(1280, 1000);
    form_->show();
    if (std::string error = LogIn(*form_, kAccount, kPassword); !error.empty()) return error;
    form_->resize(1280, 1000);
    // The positions page, as a trader watching the book would show it.
    form_->Tables().SetActivePage(fxdesk::tpQueryHold);
    fxbench::WaitUntil([] { return false; }, 500);  // what the page asked for lands first
    if (const int page = form_->ActivePricePage(); page < 0 || page > 4)
      return "the active price page is " + std::to_string(page);
    const fxdesk::TSharedLists& lists = form_->Lists();
    holds_ = lists.FHoldList.size();
    if (holds_ != 2 * kContracts) return "the book holds " + std::to_string(holds_) + " positions";
    if (!lists.FFundValues.answered) return "no fund answer";
    for (int i = 0; i < kContracts; ++i) {
      std::lock_guard lock(sim_->StateMutex());
      auto q = sim_->Quotes().Quote(CodeOf(i));
      if (!q) return "no quote for " + CodeOf(i);
      quotes_.push_back(*q);
    }
    price_ = std::make_unique<fxdesk::TMarketPriceProessThread>(*form_);
    calc_ = std::make_unique<fxdesk::TCalculateProessThread>(*form_);
    floorPrice_ = std::make_unique<TQueueWorkerThread>("", [this](const TQueueNode&) { ++floorPriced_; });
    floorCalc_ = std::make_unique<TQueueWorkerThread>("", [this](const TQueueNode&) { ++floorCalculated_; });
    return {};
  }

  // One run through the window: quotes per second of the wall clock and of
  // the main thread's CPU time; 0 when it did not end in time.
  Rates RunPath() {
    const long pricedBefore = form_->priced, fundBefore = form_->fundRefills;
    const double cpu0 = fxbench::ThreadCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    for (int n = 0; n < kQuotesPerRun; ++n) {
      TQuoteRecord& q = quotes_[static_cast<std::size_t>(n % kContracts)];
      q.CurrentPrice += 1;
      price_->PushKind(&q, sizeof q, qkQuote);
      calc_->PushKind(&q, sizeof q, qkQuote);
    }
    const bool done = fxbench::WaitUntil(
        [&] {
          return form_->priced - pricedBefore >= kQuotesPerRun &&
                 form_->fundRefills - fundBefore >= kQuotesPerRun;
        },
        kRunTimeoutMs, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = fxbench::ThreadCpuSeconds() - cpu0;
    Settle();
    return done ? Rates{PerSecond(seconds), PerSecond(cpu)} : Rates{};
  }

  // The frames the window's last writes asked for, painted before the next
  // run, untimed (the grids paint at their own cadence): what a run left
  // behind is paid by no other run.
  void Settle() {
    for (StringGrid* grid : form_->findChildren<StringGrid*>()) fxbench::PaintPending(*grid);
    // Then whatever else the run left the window to do: the event loop runs
    // until a spell of kIdleSpellMs in which the main thread used almost no
    // CPU (kSettleLimitMs at the most).
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kSettleLimitMs);
    while (Clock::now() < until) {
      const double cpu0 = fxbench::ThreadCpuSeconds();
      fxbench::WaitUntil([] { return false; }, kIdleSpellMs);
      if (fxbench::ThreadCpuSeconds() - cpu0 < 0.05 * kIdleSpellMs / 1000.0) break;
    }
  }

  // A round's floor: the quickest of kFloorRuns runs, by either clock.
  Rates RunFloor() {
    Rates best;
    for (int i = 0; i < kFloorRuns; ++i) {
      const Rates rates = RunFloorOnce();
      if (rates.wall <= 0) return {};  // a run that did not end fails the round
      best.wall = std::max(best.wall, rates.wall);
      best.cpu = std::max(best.cpu, rates.cpu);
    }
    return best;
  }

  // One run of the floor: the same puts on the floor's two queue threads,
  // whose handlers count, on the same main thread.
  Rates RunFloorOnce() {
    const long pricedBefore = floorPriced_, calculatedBefore = floorCalculated_;
    const double cpu0 = fxbench::ThreadCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    for (int n = 0; n < kQuotesPerRun; ++n) {
      TQuoteRecord& q = quotes_[static_cast<std::size_t>(n % kContracts)];
      q.CurrentPrice += 1;
      floorPrice_->PushKind(&q, sizeof q, qkQuote);
      floorCalc_->PushKind(&q, sizeof q, qkQuote);
    }
    const bool done = fxbench::WaitUntil(
        [&] {
          return floorPriced_ - pricedBefore >= kQuotesPerRun &&
                 floorCalculated_ - calculatedBefore >= kQuotesPerRun;
        },
        kRunTimeoutMs, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = fxbench::ThreadCpuSeconds() - cpu0;
    // A run that timed out hands the rest over before the next one.
    fxbench::WaitUntil(
        [&] {
          return floorPriced_ - pricedBefore >= kQuotesPerRun &&
                 floorCalculated_ - calculatedBefore >= kQuotesPerRun;
        },
        kRunTimeoutMs);
    return done ? Rates{PerSecond(seconds), PerSecond(cpu)} : Rates{};
  }

  std::size_t Holds() const { return holds_; }

 private:
  std::unique_ptr<CountingMain> form_;
  std::vector<TQuoteRecord> quotes_;
  std::unique_ptr<fxdesk::TMarketPriceProessThread> price_;
  std::unique_ptr<fxdesk::TCalculateProessThread> calc_;
  // The floor's queues and what their handlers counted (main thread).
  std::unique_ptr<TQueueWorkerThread> floorPrice_, floorCalc_;
  long floorPriced_ = 0, floorCalculated_ = 0;
  std::size_t holds_ = 0;
};

QuotesBench* gBench = nullptr;
fxbench::RoundPairs gRounds{"quotes through the window", "quotes/s", {}, {}};
fxbench::RoundPairs gCpuRounds{"quotes through the window", "quotes per main thread CPU second", {}, {}};
// The first run of the window's queues, beside the floor's kept threads.
fxbench::RoundPairs gFirst{"the first run through the window", "quotes/s", {}, {}};
fxbench::RoundPairs gFirstCpu{
    "the first run through the window", "quotes per main thread CPU second", {}, {}};
Rates gFirstFloor;  // the floor's own first run

void BM_QuotesThroughPriceAndCalculation(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    // The first run of each, as a program meets it: the window's beside the
    // floor as the rounds have it, the floor's own first run printed.
    const Rates firstPath = gBench->RunPath();
    gFirstFloor = gBench->RunFloorOnce();
    const Rates floorAfter = gBench->RunFloor();
    gFirst.Add(firstPath.wall, floorAfter.wall);
    gFirstCpu.Add(firstPath.cpu, floorAfter.cpu);
    // Interleaved rounds, the order turned round every other round.
    for (int round = 0; round < kRounds; ++round) {
      Rates path, floor;
      if (round % 2 == 0) {
        path = gBench->RunPath();
        floor = gBench->RunFloor();
      } else {
        floor = gBench->RunFloor();
        path = gBench->RunPath();
      }
      gRounds.Add(path.wall, floor.wall);
      gCpuRounds.Add(path.cpu, floor.cpu);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["path_quotes/s"] = fxbench::MedianOf(gRounds.contender);
  state.counters["floor_quotes/s"] = fxbench::MedianOf(gRounds.floor);
}
BENCHMARK(BM_QuotesThroughPriceAndCalculation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  fxbench::WidgetApp app(argc, argv);
  QuotesBench bench;
  gBench = &bench;
  if (!fxbench::RunBenchmarks(argc, argv, "bench_quotes", bench.Start())) return 1;
  std::printf(
      "\nquotes through the market-price and calculation threads into the logged-in window (%d contracts, "
      "%zu positions, positions page shown, offscreen), %d quotes a run; floor: the same queues, handlers "
      "that count:\n",
      kContracts, bench.Holds(), kQuotesPerRun);
  if (gRounds.contender.empty()) {
    std::printf("  goal: not run\n");
  } else {
    std::printf(
        "  the first run (the window's queue threads started, their rings grown, its first frames), beside "
        "the floor's kept threads; the floor's own first run %.0f quotes/s, %.0f per CPU second:\n",
        gFirstFloor.wall, gFirstFloor.cpu);
    const fxbench::Outcome firstRate =
        fxbench::PrintRoundsFigure(gFirst, fxbench::Goal::AtLeast, kGoalPerSecond);
    const bool firstRatio = fxbench::PrintRounds(gFirstCpu, fxbench::Goal::AtLeast, kRatioGoal);
    std::printf("  the later runs:\n");
    const fxbench::Outcome rate = fxbench::PrintRoundsFigure(gRounds, fxbench::Goal::AtLeast, kGoalPerSecond);
    const bool ratio = fxbench::PrintRounds(gCpuRounds, fxbench::Goal::AtLeast, kRatioGoal);
    std::printf(
        "  goal: the median at least %.0f quotes/s (wall clock, judged quiet), and per second of the main "
        "thread's CPU time the median ratio at least %.3f x the floor's (any load), the first run and the "
        "later ones: %s\n",
        kGoalPerSecond, kRatioGoal,
        fxbench::Verdict(fxbench::AllParts({fxbench::OutcomeOf(ratio && firstRatio), rate, firstRate}))
            .c_str());
  }
  fxbench::PrintLoadAverage();
  return 0;
}
