// What the price benchmarks' harness sees of a page that does not keep up.
// The client's link never drops a quote (its ring grows), so such a page
// loses nothing: its prices reach the screen late, or never. The harness must
// see that in the longest wait of a price and in the backlog at the last
// push, and the keep-up goal must fail on it.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench/PricePaint.h"
#include "platform/core/Dispatcher.h"
#include "platform/ui/QtDispatcher.h"
#include "tests/support/QtTestApp.h"

namespace {

constexpr int kContracts = 4;
constexpr double kRate = 2000;     // prices a second
constexpr double kSeconds = 0.05;  // 100 prices

// A shown grid whose "CurrentPrice" column holds the contracts' prices.
class PageGrid {
 public:
  PageGrid() {
    grid.setColumns({{"Code", 0, "代码", 70}, {"CurrentPrice", 1, "最新价", 70}});
    grid.setRowCount(kContracts + 1);
    for (int i = 0; i < kContracts; ++i) grid.setCell(0, i + 1, "c" + std::to_string(i));
    grid.resize(300, 300);
    grid.show();
    QCoreApplication::processEvents();
  }
  platform::ui::ScopedQtDispatcher dispatcher;
  platform::ui::StringGrid grid;
};

fxbench::PaintRun RunPage(PageGrid& page, int drainLimitMs,
                          const std::function<bool(int, std::int64_t)>& push) {
  fxbench::PaintProbe probe(page.grid, kContracts);
  std::atomic<std::int64_t> seq{1000};
  return fxbench::RunPaced(probe, kRate, kSeconds, kContracts, 0, kContracts, seq, push, drainLimitMs);
}

// A page whose prices never reach the screen: fxsim dropped none of them, yet
// every one is still waiting at the last push, and the run's longest wait is
// endless, which fails the keep-up goal beside any floor.
TEST(BenchPricePaint, PricesNeverShownFailTheKeepUpGoalThoughNoneWasDropped) {
  PageGrid page;
  const fxbench::PaintRun r = RunPage(page, 200, [](int, std::int64_t) { return true; });
  EXPECT_EQ(r.dropped, 0u);
  EXPECT_EQ(r.counted, 0u);
  EXPECT_EQ(r.backlog, r.inView);
  EXPECT_GT(r.backlog, 0u);
  EXPECT_TRUE(std::isinf(r.worstMs));

  fxbench::RoundPairs keptUp{"longest wait", "ms", {}, {}};
  keptUp.Add(r.worstMs, 20);
  EXPECT_FALSE(fxbench::PrintRounds(keptUp, fxbench::Goal::AtMost, fxbench::kKeepUpGoal));
}

// A page that holds its prices back and writes them all once the last one
// was pushed: every price reaches the screen, none is dropped, but the first
// one waited at least the whole run, and the longest wait says so.
TEST(BenchPricePaint, PricesShownOnlyAfterTheRunWaitAtLeastTheRun) {
  PageGrid page;
  std::mutex mu;
  std::vector<std::pair<int, std::int64_t>> held;
  const long total = static_cast<long>(kRate * kSeconds);
  const fxbench::PaintRun r = RunPage(page, 10000, [&](int i, std::int64_t price) {
    std::lock_guard lock(mu);
    held.emplace_back(i, price);
    if (static_cast<long>(held.size()) == total)
      platform::dispatcher().post([&] {
        std::lock_guard writing(mu);
        for (const auto& [contract, p] : held) page.grid.setCell(1, contract + 1, std::to_string(p));
      });
    return true;
  });
  EXPECT_EQ(r.dropped, 0u);
  EXPECT_EQ(r.counted, r.inView);
  ASSERT_TRUE(std::isfinite(r.worstMs));
  EXPECT_GE(r.worstMs, 1000.0 * static_cast<double>(total - 1) / kRate);
}

}  // namespace
