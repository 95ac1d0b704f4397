// Quotes from fxsim to the price page a trader looks at: an in-process fxsim
// pushes quotes for 200 subscribed contracts through the real push link, its
// callback, the market-price thread and the main window's self-select page
// (offscreen). The page is scrolled so that rows lie above the window, in it
// and below it; the other codes are subscribed as a plug-in would subscribe
// them, so every quote takes the whole path. Each pushed quote carries a last
// price of its own.
//
// Latency, the longest wait, the backlog at the last push, drain,
// main-thread busy and the floor beside each rate: as PricePaint.h measures
// them, every price pushed for a row in the window counted from when its
// push was due to the first frame that paints it or a newer price of its
// contract; it takes in the link, the queue, the hand-over to the main
// thread, the main thread's wake-up, the coalesced repaint and the paint.
// Lost: every quote fxsim dropped because the client's send queue was full
// (fxsim never waits for a client; but the client's link copies each quote
// into a ring that grows as it must, so a page that falls behind is seen by
// its waits, not by lost quotes), and a
// row of the page that does not end showing its last price: rows in the
// window must have painted it, rows above must hold it; rows below are left
// as they were until they come into view and are quoted again, so after the
// run the page is scrolled down a window at a time (the trader's scroll,
// which subscribes the rows then in view), each contract now in view is
// quoted once more and must be painted.
//
// Left out: the order entry's follow price and the depth frame beyond what
// the market-price thread does for every quote anyway, fxsim's own cost (it
// runs in this process on other threads).
//
// The page and the floor run in interleaved rounds at each rate (the order
// turned round every other round), each round printed with its ratios.
//
// Goals, each on the median over the rounds unless said: at 20,000
// quotes/s, p99 over every price <= 1.10 x the floor's p99 in the same
// round, the page keeps up (the longest wait of a price <= 3 x the floor's
// longest in the same round), the main thread at most 35 % busy, nothing
// lost; at 50,000 quotes/s the page keeps up in every round (its longest
// wait <= 3 x the floor's in each: a page that falls behind in one round of
// nine fell behind, whatever the others did), p99 <= 1.5 x the floor's, the
// drain (last push to every row in the window painted) within kDrainGoalMs,
// three frames of the grid's 17 ms cadence, and nothing lost. The busy share
// and the drain are goals on a figure alone: judged on a quiet machine only
// (bench/Rounds.h).

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchMain.h"
#include "MainWindowLogIn.h"
#include "PricePaint.h"
#include "Rounds.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/Dispatcher.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/threads/uCommThread.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::ui::StringGrid;
constexpr int kContracts = 200;
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr double kRunSeconds = 1.5;
constexpr double kWarmUpSeconds = 0.3;
constexpr int kRounds = 9;
constexpr int kDrainLimitMs = 5000;
constexpr double kDrainGoalMs = 51;
constexpr double kFloorP99Goal50k = 1.5;    // at 50,000/s
constexpr double kBusyGoalPercent20k = 35;  // at 20,000/s

struct RateResult {
  double rate = 0;
  fxbench::PaintRun run;
  int lost = 0;
  fxbench::PaintRun floor;  // at the same rate
  // The most quotes seen waiting in the market-price queue during the run
  // (sampled at every 64th push): quotes the link had taken that the
  // hand-over to the main thread had not.
  std::size_t queuePeak = 0;
  std::vector<RateResult> rounds;  // every run, when this is their sum
};
std::vector<RateResult> gResults;

std::string CodeOf(int i) { return "bz" + std::to_string(3000 + i); }

fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  fxbench::AddBenchContracts(s, kContracts, CodeOf);
  return s;
}

// The real window; a quote its price-row write takes is noted on the
// price's way to the screen (the part of the wait spent before the page:
// link, queue, hand-over to the main thread): contract n's code ends in
// 3000 + n.
class ProbedMain : public fxdesk::TfrmMain {
 public:
  using TfrmMain::TfrmMain;
  fxbench::PaintProbe* probe = nullptr;
  void UpdatePriceRow(int page, const fxdesk::TQuoteRecord& q) override {
    if (probe != nullptr) {
      const std::string code(q.ContractCode, strnlen(q.ContractCode, sizeof q.ContractCode));
      const int i = code.size() > 2 ? std::atoi(code.c_str() + 2) - 3000 : -1;
      if (i >= 0 && i < kContracts)
        probe->Tracker().Handed(i, static_cast<std::int64_t>(q.CurrentPrice), Clock::now());
    }
    TfrmMain::UpdatePriceRow(page, q);
  }
};

class PricesBench : public fxbench::MainWindowHarness {
 public:
  PricesBench() : MainWindowHarness("prices") {}
  ~PricesBench() {
    if (form_) form_->probe = nullptr;
    probe_.reset();
    form_.reset();
  }

  // fxsim, the log-in, the self-select page with the 200 contracts.
  std::string Start() {
    if (std::string error = StartSim(BenchScenario()); !error.empty()) return error;
    if (std::string error = WriteSelfSelectPage(kAccount, kContracts, CodeOf); !error.empty()) return error;

    form_ = std::make_unique<ProbedMain>(nullptr, dir_);
    if (!form_->InitMainForm()) return "InitMainForm failed";
    form_->resize(1280, 1000);
    form_->SetPanelExtent(form_->Panels().pnlPrice, 600);
    form_->show();
    if (std::string error = LogIn(*form_, kAccount, kPassword); !error.empty()) return error;
    // The log-in lays the window out from the trader's settings: a tall
    // price page again.
    form_->resize(1280, 1000);
    form_->SetPanelExtent(form_->Panels().pnlPrice, 600);
    QCoreApplication::processEvents();
    for (int i = 0; i < kContracts; ++i) {
      auto q = sim_->Quotes().Quote(CodeOf(i));
      if (!q) return "no quote for " + CodeOf(i);
      records_.push_back(*q);
    }
    probe_ = std::make_unique<fxbench::PaintProbe>(Page(), kContracts);
    form_->probe = probe_.get();
    col_ = probe_->Column();
    return {};
  }

  StringGrid& Page() { return form_->PricePages().Grid(0); }

  // The page scrolled so that rows lie above the window, every code
  // subscribed, the snapshot in.
  std::string PreparePage() {
    StringGrid& grid = Page();
    grid.setTopRow(1 + kContracts / 4);
    QCoreApplication::processEvents();
    top_ = grid.topRow();
    visible_ = grid.visibleRowCount();
    window_ = fxbench::GridWindow::Of(grid);
    if (top_ <= 1 || top_ + visible_ > kContracts) return "the page does not scroll as planned";
    std::string all;
    for (int i = 0; i < kContracts; ++i) all += CodeOf(i) + ",";
    form_->PricePages().SubscribeVisibleQuotes(all, true);
    if (!WaitSubscribed(0, kContracts)) return "not every row is subscribed";
    // The snapshot the scroll asked for lands before the run.
    if (!WaitShown(
            top_ - 1, top_ - 1 + visible_, [&](int i) { return BookPrice(i); }, 5000))
      return "the snapshot did not reach the page";
    return {};
  }

  // A short run that warms the path up: nothing of it is kept.
  void WarmUp(double rate) {
    fxbench::RunPaced(
        *probe_, rate, kWarmUpSeconds, kContracts, top_ - 1, top_ - 1 + visible_, priceSeq_,
        [this](int i, std::int64_t price) { return PushPrice(i, price); }, kDrainLimitMs);
    fxbench::RunFloor(rate, kWarmUpSeconds, kContracts, window_, kDrainLimitMs);
  }

  RateResult Run(double rate) {
    RateResult r;
    r.rate = rate;
    queuePeak_ = 0;
    r.run = fxbench::RunPaced(
        *probe_, rate, kRunSeconds, kContracts, top_ - 1, top_ - 1 + visible_, priceSeq_,
        [this](int i, std::int64_t price) { return PushPrice(i, price); }, kDrainLimitMs);
    r.queuePeak = queuePeak_;
    // Every quote fxsim dropped is lost to the client.
    r.lost = static_cast<int>(r.run.dropped);
    // Rows in the window painted their last price, rows above hold it.
    fxbench::PaintTracker& tracker = probe_->Tracker();
    StringGrid& grid = Page();
    for (int i = 0; i < top_ - 1 + visible_; ++i) {
      if (i >= top_ - 1 ? !tracker.PaintedLast(i)
                        : fxbench::PriceIn(grid.cellText(col_, i + 1)) != tracker.Last(i))
        ++r.lost;
    }
    r.lost += CheckRowsBelow();
    return r;
  }

  // The floor at the same rate.
  void RunFloor(double rate, RateResult& r) {
    r.floor = fxbench::RunFloor(rate, kRunSeconds, kContracts, window_, kDrainLimitMs);
  }

  int visible() const { return visible_; }
  int top() const { return top_; }

 private:
  double BookPrice(int i) const { return records_[static_cast<std::size_t>(i)].CurrentPrice; }

  // The contract's quote with this last price, pushed by fxsim; false when
  // fxsim dropped it (the client's one push session, the only one that
  // subscribed the code, did not take it: its send queue was full).
  bool PushPrice(int i, std::int64_t price) {
    if (++pushes_ % 64 == 0)
      if (TBaseProessThread* queue = form_->MarketPriceQueue())
        queuePeak_ = std::max(queuePeak_.load(), queue->QueuedCount());
    fxdesk::TQuoteRecord q = records_[static_cast<std::size_t>(i)];
    q.CurrentPrice = static_cast<double>(price);
    return sim_->PushQuote(q) > 0;
  }

  // Waits until the push session has subscribed the codes of contracts
  // [first, end), among others (the plug-in's codes stay subscribed).
  bool WaitSubscribed(int first, int end) {
    return fxbench::WaitUntil(
        [&] {
          const auto sessions = sim_->Sessions(fxsim::Link::Push);
          if (sessions.empty()) return false;
          const auto codes = sim_->Subscriptions(sessions.back().id, fxdesk::ISSUE_QUOTE);
          const std::set<std::string> have(codes.begin(), codes.end());
          for (int i = first; i < end; ++i)
            if (!have.count(CodeOf(i))) return false;
          return true;
        },
        5000);
  }

  // Waits until rows [first, end) (contract numbers) show price(i) in the
  // model.
  template <typename Price>
  bool WaitShown(int first, int end, Price price, int timeoutMs) {
    StringGrid& grid = Page();
    return fxbench::WaitUntil(
        [&] {
          for (int i = first; i < end; ++i)
            if (fxbench::PriceIn(grid.cellText(col_, i + 1)) != static_cast<std::int64_t>(price(i)))
              return false;
          return true;
        },
        timeoutMs);
  }

  // The rows below the window, brought into view a window at a time and
  // quoted once more; how many did not paint their new price.
  int CheckRowsBelow() {
    StringGrid& grid = Page();
    fxbench::PaintTracker& tracker = probe_->Tracker();
    int lost = 0;
    for (int next = top_ - 1 + visible_; next < kContracts;) {
      grid.setTopRow(std::min(next + 1, kContracts - visible_ + 1));
      QCoreApplication::processEvents();
      const int first = grid.topRow() - 1;
      const int end = std::min(kContracts, first + grid.visibleRowCount());
      if (end <= next) {
        // The page scrolls no further: rows it never shows in full are
        // never written, and never show their last price.
        lost += kContracts - next;
        break;
      }
      // The scroll subscribes the rows in view and asks for their snapshot;
      // the new quotes follow once it is in. Rows that showed the snapshot's
      // prices before the scroll pass that wait at once, and then the
      // snapshot may land after the new quotes: fxsim answers from its own
      // book, which the quotes pushed here never change, so it takes the
      // rows back to their older price. Those rows are quoted once more.
      WaitSubscribed(first, end);
      WaitShown(
          first, end, [&](int i) { return BookPrice(i); }, 5000);
      for (int round = 0; round < 2; ++round) {
        std::vector<int> quote;
        for (int i = first; i < end; ++i)
          if (round == 0 || (!tracker.PaintedLast(i) && fxbench::PriceIn(grid.cellText(col_, i + 1)) ==
                                                            static_cast<std::int64_t>(BookPrice(i))))
            quote.push_back(i);
        if (quote.empty()) break;
        for (int i : quote) {
          const std::int64_t price = ++priceSeq_;
          tracker.Pushed(i, price, Clock::now());
          if (!PushPrice(i, price)) {
            tracker.Dropped(i, price);
            ++lost;
          }
        }
        probe_->RunUntil([&] { return tracker.PaintedLast(first, end); }, kDrainLimitMs);
        // What lands after the wait ended (a late snapshot) shows too.
        QCoreApplication::processEvents();
      }
      for (int i = std::max(first, next); i < end; ++i)
        if (!tracker.PaintedLast(i)) ++lost;
      next = end;
    }
    return lost;
  }

  std::unique_ptr<ProbedMain> form_;
  std::vector<fxdesk::TQuoteRecord> records_;
  std::atomic<std::int64_t> priceSeq_{200000};
  std::uint64_t pushes_ = 0;               // the pusher thread's
  std::atomic<std::size_t> queuePeak_{0};  // written by the pusher thread
  std::unique_ptr<fxbench::PaintProbe> probe_;
  int col_ = -1;
  int top_ = 1;
  int visible_ = 0;
  fxbench::GridWindow window_;  // the page's window while a run measures it
};

PricesBench* gBench = nullptr;

void BM_QuotesToPricePage(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  RateResult r;
  r.rate = rate;
  for (auto _ : state) {
    // A short run first, then rounds of the page and the floor in turn: a
    // stall of the shared machine meets one run, not one path.
    if (std::string error = gBench->PreparePage(); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    gBench->WarmUp(rate);
    std::vector<fxbench::PaintRun> runs, floors;
    for (int round = 0; round < kRounds; ++round) {
      // Each run ends scrolled down (its check of the rows below); the page
      // goes back to the top row and its snapshot for the next.
      if (std::string error = round == 0 ? std::string() : gBench->PreparePage(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      // The floor shows the page's window as it stood before the run.
      RateResult one;
      if (round % 2 == 0) {
        one = gBench->Run(rate);
        gBench->RunFloor(rate, one);
      } else {
        RateResult floor;
        gBench->RunFloor(rate, floor);
        one = gBench->Run(rate);
        one.floor = floor.floor;
      }
      r.lost += one.lost;
      runs.push_back(one.run);
      floors.push_back(one.floor);
      r.rounds.push_back(std::move(one));
    }
    r.run = fxbench::Pool(runs);
    r.floor = fxbench::Pool(floors);
    state.SetIterationTime(2 * kRounds * kRunSeconds);
  }
  state.counters["p50_ms"] = r.run.p50;
  state.counters["p99_ms"] = r.run.p99;
  state.counters["main_busy"] = r.run.busy;
  state.counters["merged"] = static_cast<double>(r.run.merged);
  state.counters["lost"] = r.lost;
  state.counters["floor_p99_ms"] = r.floor.p99;
  gResults.push_back(r);
}

}  // namespace

BENCHMARK(BM_QuotesToPricePage)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  fxbench::WidgetApp app(argc, argv);
  PricesBench bench;
  gBench = &bench;
  if (!fxbench::RunBenchmarks(argc, argv, "bench_prices", bench.Start())) return 1;
  std::printf(
      "\nquotes pushed by fxsim to the self-select page (%d contracts subscribed; rows %d-%d in the window, "
      "%d "
      "above, %d below; offscreen); latency: every price to a row in the window, from when its push was due "
      "to "
      "the first "
      "frame that paints it or a newer price of its contract:\n",
      kContracts, bench.top(), bench.top() + bench.visible() - 1, bench.top() - 1,
      kContracts - (bench.top() + bench.visible() - 1));
  for (const RateResult& r : gResults) {
    for (std::size_t i = 0; i < r.rounds.size(); ++i) {
      std::printf(" round %zu of %zu:\n", i + 1, r.rounds.size());
      fxbench::PrintRun("fxdesk", r.rate, r.rounds[i].run, r.rounds[i].lost, r.rounds[i].floor);
      std::printf("  %-6s %6s   the market-price queue held at most %zu quotes (sampled every 64th push)\n",
                  "", "", r.rounds[i].queuePeak);
      fxbench::PrintFloor(r.rate, r.rounds[i].floor);
    }
    std::printf(" all %d rounds at %.0f/s (percentiles over every sample; lost summed, the longest drain):\n",
                kRounds, r.rate);
    fxbench::PrintRun("fxdesk", r.rate, r.run, r.lost, r.floor);
    fxbench::PrintFloor(r.rate, r.floor);
  }
  bool ran20k = false, ran50k = false;
  for (const RateResult& r : gResults) {
    // Per round: the page beside the floor of the same round.
    const auto pairs = [&](const char* figure, const char* unit, const auto& page, const auto& floor) {
      fxbench::RoundPairs p{figure, unit, {}, {}};
      for (const RateResult& one : r.rounds) p.Add(page(one), floor(one));
      return p;
    };
    const auto p99 = pairs(
        "p99", "ms", [](const RateResult& one) { return one.run.p99; },
        [](const RateResult& one) { return one.floor.p99; });
    const auto busy = pairs(
        "main thread busy", "%", [](const RateResult& one) { return one.run.busy * 100; },
        [](const RateResult& one) { return one.floor.busy * 100; });
    // Kept up: no price waited much longer than the floor's longest wait.
    const auto worst = pairs(
        "longest wait of a price (kept up)", "ms", [](const RateResult& one) { return one.run.worstMs; },
        [](const RateResult& one) { return one.floor.worstMs; });
    if (r.rate == 20000) {
      ran20k = true;
      std::printf(" goals at 20000/s (medians over the rounds):\n");
      const bool latency = fxbench::PrintRounds(p99, fxbench::Goal::AtMost, fxbench::kFloorP99Goal);
      const bool keptUp = fxbench::PrintRounds(worst, fxbench::Goal::AtMost, fxbench::kKeepUpGoal);
      const fxbench::Outcome idle =
          fxbench::PrintRoundsFigure(busy, fxbench::Goal::AtMost, kBusyGoalPercent20k);
      std::printf(
          "  goal at 20000/s: p99 <= %.2f x floor, longest wait <= %.1f x floor's, main thread <= %.0f %% "
          "busy, 0 lost (%d): %s\n",
          fxbench::kFloorP99Goal, fxbench::kKeepUpGoal, kBusyGoalPercent20k, r.lost,
          fxbench::Verdict(fxbench::AllParts({fxbench::OutcomeOf(latency && keptUp && r.lost == 0), idle}))
              .c_str());
    } else if (r.rate == 50000) {
      ran50k = true;
      std::printf(" goals at 50000/s (kept up in every round; the others on the medians over the rounds):\n");
      const bool keptUp = fxbench::PrintRoundsEvery(worst, fxbench::Goal::AtMost, fxbench::kKeepUpGoal);
      const bool latency = fxbench::PrintRounds(p99, fxbench::Goal::AtMost, kFloorP99Goal50k);
      const auto drain = pairs(
          "drain", "ms", [](const RateResult& one) { return one.run.drainMs; },
          [](const RateResult& one) { return one.floor.drainMs; });
      const fxbench::Outcome drained = fxbench::PrintRoundsFigure(drain, fxbench::Goal::AtMost, kDrainGoalMs);
      std::printf(
          "  goal at 50000/s: longest wait <= %.1f x floor's in every round, p99 <= %.2f x floor, drain <= "
          "%.0f ms, 0 lost (%d): %s\n",
          fxbench::kKeepUpGoal, kFloorP99Goal50k, kDrainGoalMs, r.lost,
          fxbench::Verdict(fxbench::AllParts({fxbench::OutcomeOf(keptUp && latency && r.lost == 0), drained}))
              .c_str());
    } else {
      std::printf(" at %.0f/s (no goal):\n", r.rate);
      fxbench::PrintRoundLines(p99);
      std::printf("    median ratio %.3f\n", fxbench::MedianOf(p99.Ratios()));
    }
  }
  if (!ran20k) std::printf("  goal at 20000/s: not run\n");
  if (!ran50k) std::printf("  goal at 50000/s: not run\n");
  fxbench::PrintLoadAverage();
  return 0;
}
