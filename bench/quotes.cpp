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
// Goal: at least 50,000 quotes/s.

#include <benchmark/benchmark.h>

#include <atomic>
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
  w.pricePage = 0;
  w.depthVisible = true;
}

void BM_QuotesThroughPriceAndCalculation(benchmark::State& state) {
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
    }
    if (window.fundRefills != expectedFund) state.SkipWithError("the calculation fell behind");
    price.Stop();
    calc.Stop();
  }
  platform::setDispatcher(nullptr);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQuotesPerRun);
}
BENCHMARK(BM_QuotesThroughPriceAndCalculation)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
