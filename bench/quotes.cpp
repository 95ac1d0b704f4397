// Quotes through the market-price and calculation threads, as the push
// callback feeds them: every quote is put on both queues; the market-price
// handler shows it (entry follow, active page row, depth frame) and the
// calculation handler recomputes the positions of its contract and refills
// the fund table, both on the main thread.
//
// The position book holds 200 contracts (one long and one short position
// each, 400 rows); every quote names one of them, so every quote walks the
// whole book, recomputes two rows and sums the book. A run ends when both
// threads have handled every quote of the batch: items/s is the rate at which
// the calculation keeps up with the market price.
//
// Floor, in the same run: the same quotes through two queue threads of the
// same kind (TQueueWorkerThread) whose handlers on the main thread only
// count them: the queues and hand-overs any design pays, without showing or
// calculating anything.
//
// Goal: at least 50,000 quotes/s; printed with the floor, the ratio and the
// verdict after the benchmarks.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace {

using fxdesk::TQuoteRecord;

constexpr int kContracts = 200;
constexpr int kQuotesPerRun = 20000;

// A main window whose quote and grid operations only count.
class CountingWindow : public fxdesk::testing::FakeMainWindowServices {
 public:
  std::atomic<long> shown{0};
  long fundRefills = 0;
  void FollowEntrustPrice(const TQuoteRecord&) override {}
  void UpdatePriceRow(int, const TQuoteRecord&) override {}
  void ShowLevelQuote(const TQuoteRecord&) override { ++shown; }
  void UpdateHoldRows(const std::vector<std::string>&) override {}
  void FillFundGrid(const std::vector<std::string>&) override { ++fundRefills; }
};

std::string codeOf(int i) { return "c" + std::to_string(2601 + i); }

void fillBook(CountingWindow& w) {
  for (int i = 0; i < kContracts; ++i) {
    auto c = std::make_unique<fxdesk::TContractInfo>();
    std::memset(c.get(), 0, sizeof *c);
    platform::writeFixed(c->contract_code, codeOf(i));
    c->amount_per_hand = 10;
    std::string key = codeOf(i);
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    w.lists.FContractList.emplace(key, std::move(c));
    for (const char* bs : {"1", "2"}) {
      auto h = std::make_unique<fxdesk::THoldsinfo>();
      platform::writeFixed(h->contract_code, codeOf(i));
      platform::writeFixed(h->entrust_bs, bs);
      h->current_amount = 3;
      h->today_busin_balance = 1000;
      h->his_busin_balance = 2000;
      h->his_current_amount = 1;
      w.lists.FHoldList.emplace_back(codeOf(i), std::move(h));
    }
  }
  // The fund answer is in: every recalculation refills the fund table.
  w.lists.FFundValues.answered = true;
  w.pricePage = 0;
  w.depthVisible = true;
}

double gPathPerSecond = 0, gFloorPerSecond = 0;
constexpr double kGoalPerSecond = 50000;

// Quotes a second over the benchmark's iterations.
double PerSecond(const benchmark::State& state, double seconds) {
  return seconds > 0 ? static_cast<double>(state.iterations()) * kQuotesPerRun / seconds : 0;
}

void BM_QuotesThroughPriceAndCalculation(benchmark::State& state) {
  double seconds = 0;
  platform::PlainDispatcher main;
  platform::setDispatcher(&main);
  CountingWindow window;
  fillBook(window);
  std::vector<TQuoteRecord> quotes(kContracts);
  for (int i = 0; i < kContracts; ++i) {
    TQuoteRecord& q = quotes[static_cast<std::size_t>(i)];
    std::memset(&q, 0, sizeof q);
    std::strncpy(q.ContractCode, codeOf(i).c_str(), sizeof q.ContractCode - 1);
    q.PreSquarePrice = 5000;
    q.CurrentPrice = 5001;
  }
  {
    fxdesk::TMarketPriceProessThread price(window);
    fxdesk::TCalculateProessThread calc(window);
    long expectedFund = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      const long shownBefore = window.shown.load();
      for (int n = 0; n < kQuotesPerRun; ++n) {
        TQuoteRecord& q = quotes[static_cast<std::size_t>(n % kContracts)];
        q.CurrentPrice += 1;
        price.PushKind(&q, sizeof q, qkQuote);
        calc.PushKind(&q, sizeof q, qkQuote);
      }
      expectedFund += kQuotesPerRun;
      main.pumpUntil([&] {
        return window.shown.load() - shownBefore >= kQuotesPerRun && window.fundRefills >= expectedFund;
      });
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (window.fundRefills != expectedFund) state.SkipWithError("the calculation fell behind");
    price.Stop();
    calc.Stop();
  }
  platform::setDispatcher(nullptr);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQuotesPerRun);
  gPathPerSecond = PerSecond(state, seconds);
}
BENCHMARK(BM_QuotesThroughPriceAndCalculation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same puts on two queue threads whose handlers count.
void BM_Floor(benchmark::State& state) {
  platform::PlainDispatcher main;
  platform::setDispatcher(&main);
  std::vector<TQuoteRecord> quotes(kContracts);
  for (int i = 0; i < kContracts; ++i) {
    TQuoteRecord& q = quotes[static_cast<std::size_t>(i)];
    std::memset(&q, 0, sizeof q);
    std::strncpy(q.ContractCode, codeOf(i).c_str(), sizeof q.ContractCode - 1);
    q.CurrentPrice = 5001;
  }
  double seconds = 0;
  {
    long priced = 0, calculated = 0;
    TQueueWorkerThread price("", [&](const TQueueNode&) { ++priced; });
    TQueueWorkerThread calc("", [&](const TQueueNode&) { ++calculated; });
    long expected = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int n = 0; n < kQuotesPerRun; ++n) {
        TQuoteRecord& q = quotes[static_cast<std::size_t>(n % kContracts)];
        q.CurrentPrice += 1;
        price.PushKind(&q, sizeof q, qkQuote);
        calc.PushKind(&q, sizeof q, qkQuote);
      }
      expected += kQuotesPerRun;
      main.pumpUntil([&] { return priced >= expected && calculated >= expected; });
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    price.Stop();
    calc.Stop();
  }
  platform::setDispatcher(nullptr);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQuotesPerRun);
  gFloorPerSecond = PerSecond(state, seconds);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "\nquotes through the market-price and calculation threads (%d contracts, 400 positions):\n"
      "  path  %10.0f quotes/s\n  floor %10.0f quotes/s (the same queues, handlers that count)\n"
      "  ratio to the floor %.2f\n  goal: path >= %.0f quotes/s: %s\n  load average %.2f %.2f %.2f\n",
      kContracts, gPathPerSecond, gFloorPerSecond,
      gFloorPerSecond > 0 ? gPathPerSecond / gFloorPerSecond : 0.0, kGoalPerSecond,
      gPathPerSecond >= kGoalPerSecond ? "met" : "NOT MET", load[0], load[1], load[2]);
  return 0;
}
