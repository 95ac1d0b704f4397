// Quotes from fxsim to the price page a trader looks at: an in-process fxsim
// pushes quotes for 200 subscribed contracts through the real push link, its
// callback, the market-price thread and the main window's self-select page
// (offscreen). The page is scrolled so that rows lie above the window, in it
// and below it; the other codes are subscribed as a plug-in would subscribe
// them, so every quote takes the whole path. Each pushed quote carries a last
// price of its own.
//
// Latency: from the push to the paint of the cell that shows that price (the
// frame that shows it), for rows in the window; it takes in the link, the
// queue, the hand-over to the main thread, the main thread's wake-up, the
// coalesced repaint and the paint. A price overtaken by a newer one for the
// same contract before its cell was painted is counted as merged, apart from
// the latencies. Lost: a row of the page that does not end showing its last
// price: rows in the window must have painted it, rows above must hold it;
// rows below are left as they were until they come into view and are quoted
// again, so after the run the page is scrolled down a window at a time (the
// trader's scroll, which subscribes the rows then in view), each contract now
// in view is quoted once more and must be painted. Drain: from the last push
// until every row in the window painted its last price.
//
// The harness adds no work to the main thread but what it measures: the main
// thread runs its event loop and sleeps when idle; a paint hook on the grid
// notes what each frame shows. Main-thread busy: its CPU time over the wall
// time of the run.
//
// Floor, in the same run at the same rate: the same prices handed from a
// thread to the main thread by a posted task each, written into the same
// cell of a plain string grid of the page's size, which repaints the changed
// cells alone, and painted, latency measured the same way: the hand-over and
// the paint a price needs at least.
//
// Left out: the order entry's follow price and the depth frame beyond what
// the market-price thread does for every quote anyway, fxsim's own cost (it
// runs in this process on other threads).
//
// Goals: at 20,000 quotes/s, p99 <= 20 ms, the main thread at most 35 % busy,
// nothing lost; at 50,000 quotes/s the page keeps up (prices merge, the drain
// stays short).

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
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowLogIn.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FileIo.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "tradelink/links/uPushNumbers.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::ui::StringGrid;
constexpr int kContracts = 200;
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr double kRunSeconds = 2.0;
constexpr int kDrainLimitMs = 5000;

struct RateResult {
  double rate = 0;
  double pushed = 0;  // quotes/s the pusher managed
  std::size_t painted = 0;
  std::size_t merged = 0;
  double p50 = 0, p99 = 0;
  double busy = 0;
  double drainMs = 0;
  int lost = 0;
  // The floor at the same rate.
  double floorP50 = 0, floorP99 = 0, floorBusy = 0;
};
std::vector<RateResult> gResults;

std::string CodeOf(int i) { return "bz" + std::to_string(3000 + i); }

fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  for (int i = 0; i < kContracts; ++i) {
    fxsim::SimContract c;
    c.code = CodeOf(i);
    c.exchange = "F2";
    c.name = "合约" + std::to_string(i);
    c.priceStep = 1.0;
    c.multiplier = 10;
    c.preSettlement = 100000;
    c.longMargin = c.shortMargin = 0.08;
    s.contracts.push_back(std::move(c));
  }
  return s;
}

// The prices in flight per contract (pushed, not yet painted) and what the
// painted frames showed. Pushed on the pusher thread, Painted on the main
// thread from the grid's paint hook.
class Tracker {
 public:
  Tracker() { Reset(); }
  void Reset() {
    std::lock_guard lock(mu_);
    inFlight_.assign(kContracts, {});
    samples_.clear();
    merged_ = 0;
    shown_.assign(kContracts, 0);
    last_.assign(kContracts, 0);
  }
  void Pushed(int contract, std::int64_t price, Clock::time_point t) {
    std::lock_guard lock(mu_);
    inFlight_[static_cast<std::size_t>(contract)].emplace(price, t);
    last_[static_cast<std::size_t>(contract)] = price;
  }
  // A frame painted the contract's cell with this price. Returns whether it
  // was a price in flight.
  bool Painted(int contract, std::int64_t price, Clock::time_point t) {
    std::lock_guard lock(mu_);
    shown_[static_cast<std::size_t>(contract)] = price;
    auto& m = inFlight_[static_cast<std::size_t>(contract)];
    const auto it = m.find(price);
    if (it == m.end()) return false;
    samples_.push_back(std::chrono::duration<double, std::milli>(t - it->second).count());
    merged_ += static_cast<std::size_t>(std::distance(m.begin(), it));  // older prices never painted
    m.erase(m.begin(), std::next(it));
    return true;
  }
  // The last price pushed, and whether a frame painted it.
  std::int64_t Last(int contract) {
    std::lock_guard lock(mu_);
    return last_[static_cast<std::size_t>(contract)];
  }
  bool PaintedLast(int contract) {
    std::lock_guard lock(mu_);
    return shown_[static_cast<std::size_t>(contract)] == last_[static_cast<std::size_t>(contract)];
  }
  std::vector<double> Samples() {
    std::lock_guard lock(mu_);
    return samples_;
  }
  std::size_t Merged() {
    std::lock_guard lock(mu_);
    return merged_;
  }

 private:
  std::mutex mu_;
  std::vector<std::map<std::int64_t, Clock::time_point>> inFlight_;
  std::vector<double> samples_;
  std::size_t merged_ = 0;
  std::vector<std::int64_t> shown_;
  std::vector<std::int64_t> last_;
};

// The cell's text as a price; 0 when it holds none.
std::int64_t PriceIn(const QString& text) {
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok);
  return ok ? v : 0;
}

// Paces `total` items at `rate` a second from a thread of its own; each
// item is `send(n)`. `done` runs on that thread after the last one.
std::thread Pace(double rate, long total, std::function<void(long)> send, std::function<void()> done) {
  return std::thread([=] {
    const auto start = Clock::now();
    for (long n = 0; n < total; ++n) {
      const auto due =
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
      if (Clock::now() < due) std::this_thread::sleep_until(due);
      send(n);
    }
    done();
  });
}

class PricesBench : public fxbench::MainWindowHarness {
 public:
  PricesBench() : MainWindowHarness("prices") {}
  ~PricesBench() { form_.reset(); }

  // fxsim, the log-in, the self-select page with the 200 contracts.
  std::string Start() {
    if (std::string error = StartSim(BenchScenario()); !error.empty()) return error;
    std::filesystem::create_directories(dir_ / kAccount);
    std::vector<std::string> lines;
    for (int i = 0; i < kContracts; ++i) lines.push_back(CodeOf(i) + "|合约" + std::to_string(i) + "|F2");
    if (!platform::writeGbkLines(dir_ / kAccount / "SelectPriceCode.ini", lines))
      return "SelectPriceCode.ini";

    form_ = std::make_unique<fxdesk::TfrmMain>(nullptr, dir_);
    if (!form_->InitMainForm()) return "InitMainForm failed";
    form_->resize(1280, 1000);
    form_->SetPanelExtent(form_->Panels().pnlPrice, 600);
    form_->show();
    fxbench::ScriptLogIn(modals_, kAccount, kPassword);
    form_->FormShow();
    if (!form_->LoggedIn()) return "log-in failed";
    if (!fxbench::RunSteps(*form_)) return "steps stuck";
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
    StringGrid& grid = Page();
    col_ = grid.columnByName("CurrentPrice");
    grid.setCellPaintHook([this](QPainter&, const QRect&, int row, int col) {
      if (col == col_ && row >= 1 && row <= kContracts) OnPaint(row - 1);
      return false;
    });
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

  RateResult Run(double rate) {
    RateResult r;
    r.rate = rate;
    tracker_.Reset();
    const long total = static_cast<long>(rate * kRunSeconds);
    std::atomic<bool> pushedAll{false};
    QEventLoop loop;
    waitLoop_ = &loop;
    waitFor_ = [&] { return pushedAll.load() && AllInViewPainted(); };
    const double cpu0 = fxbench::ThreadCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    Clock::time_point lastPush;
    std::thread pusher = Pace(
        rate, total,
        [&](long n) {
          const int i = static_cast<int>(n % kContracts);
          fxdesk::TQuoteRecord q = records_[static_cast<std::size_t>(i)];
          const std::int64_t price = ++priceSeq_;
          q.CurrentPrice = static_cast<double>(price);
          tracker_.Pushed(i, price, Clock::now());
          sim_->PushQuote(q);
        },
        [&] {
          lastPush = Clock::now();
          pushedAll = true;
          QMetaObject::invokeMethod(&loop, [this] { CheckWait(); });
        });
    QTimer::singleShot(static_cast<int>(kRunSeconds * 1000) + kDrainLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const Clock::time_point t1 = Clock::now();
    const double cpu1 = fxbench::ThreadCpuSeconds();
    pusher.join();
    waitLoop_ = nullptr;
    const double wall = std::chrono::duration<double>(t1 - t0).count();
    r.pushed = static_cast<double>(total) / std::chrono::duration<double>(lastPush - t0).count();
    r.busy = (cpu1 - cpu0) / wall;
    r.drainMs = std::chrono::duration<double, std::milli>(t1 - lastPush).count();
    const std::vector<double> samples = tracker_.Samples();
    r.painted = samples.size();
    r.merged = tracker_.Merged();
    fxbench::Percentiles(samples, r.p50, r.p99);
    // Rows in the window painted their last price, rows above hold it.
    StringGrid& grid = Page();
    for (int i = 0; i < top_ - 1 + visible_; ++i) {
      if (i >= top_ - 1 ? !tracker_.PaintedLast(i) : PriceIn(grid.cellText(col_, i + 1)) != tracker_.Last(i))
        ++r.lost;
    }
    r.lost += CheckRowsBelow();
    return r;
  }

  // The floor: the same prices handed over by a posted task each and
  // written into a plain grid of the page's size.
  void RunFloor(double rate, RateResult& r) {
    StringGrid plain;
    plain.setColumns({{"Code", 0, "代码", 70},
                      {"Name", 1, "名称", 90},
                      {"CurrentPrice", 2, "最新价", 70},
                      {"Rest", 3, "", 600}});
    plain.setRowCount(kContracts + 1);
    plain.setRepaintChangedCellsOnly(true);  // a frame paints the changed cells alone
    for (int i = 0; i < kContracts; ++i) {
      plain.setCell(0, i + 1, CodeOf(i));
      plain.setCell(2, i + 1, "0");
    }
    plain.resize(Page().size());
    plain.show();
    QCoreApplication::processEvents();
    plain.setTopRow(top_);
    QCoreApplication::processEvents();
    const int firstInView = plain.topRow() - 1;
    const int inView = plain.visibleRowCount();
    Tracker tracker;
    tracker.Reset();
    std::atomic<bool> pushedAll{false};
    QEventLoop loop;
    const auto allPainted = [&] {
      for (int i = firstInView; i < firstInView + inView; ++i)
        if (!tracker.PaintedLast(i)) return false;
      return true;
    };
    plain.setCellPaintHook([&](QPainter&, const QRect&, int row, int col) {
      if (col != 2 || row < 1 || row > kContracts) return false;
      tracker.Painted(row - 1, PriceIn(plain.cellText(2, row)), Clock::now());
      if (pushedAll && allPainted()) QTimer::singleShot(0, &loop, &QEventLoop::quit);
      return false;
    });
    const long total = static_cast<long>(rate * kRunSeconds);
    const double cpu0 = fxbench::ThreadCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    std::int64_t seq = 0;
    std::thread pusher = Pace(
        rate, total,
        [&](long n) {
          const int i = static_cast<int>(n % kContracts);
          const std::int64_t price = ++seq;
          tracker.Pushed(i, price, Clock::now());
          platform::dispatcher().post([&plain, i, price] { plain.setCell(2, i + 1, std::to_string(price)); });
        },
        [&] {
          pushedAll = true;
          QMetaObject::invokeMethod(&loop, [&] {
            if (allPainted()) loop.quit();
          });
        });
    QTimer::singleShot(static_cast<int>(kRunSeconds * 1000) + kDrainLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const Clock::time_point t1 = Clock::now();
    const double cpu1 = fxbench::ThreadCpuSeconds();
    pusher.join();
    QCoreApplication::processEvents();  // tasks still queued run while the grid lives
    fxbench::Percentiles(tracker.Samples(), r.floorP50, r.floorP99);
    r.floorBusy = (cpu1 - cpu0) / std::chrono::duration<double>(t1 - t0).count();
  }

  int visible() const { return visible_; }
  int top() const { return top_; }

 private:
  double BookPrice(int i) const { return records_[static_cast<std::size_t>(i)].CurrentPrice; }

  void OnPaint(int contract) {
    tracker_.Painted(contract, PriceIn(Page().cellText(col_, contract + 1)), Clock::now());
    CheckWait();
  }
  void CheckWait() {
    if (waitLoop_ && waitFor_ && waitFor_()) {
      QEventLoop* loop = waitLoop_;
      QTimer::singleShot(0, loop, &QEventLoop::quit);
    }
  }

  bool AllInViewPainted() {
    for (int i = top_ - 1; i < top_ - 1 + visible_; ++i)
      if (!tracker_.PaintedLast(i)) return false;
    return true;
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
            if (PriceIn(grid.cellText(col_, i + 1)) != static_cast<std::int64_t>(price(i))) return false;
          return true;
        },
        timeoutMs);
  }

  // The rows below the window, brought into view a window at a time and
  // quoted once more; how many did not paint their new price.
  int CheckRowsBelow() {
    StringGrid& grid = Page();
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
          if (round == 0 || (!tracker_.PaintedLast(i) &&
                             PriceIn(grid.cellText(col_, i + 1)) == static_cast<std::int64_t>(BookPrice(i))))
            quote.push_back(i);
        if (quote.empty()) break;
        QEventLoop loop;
        waitLoop_ = &loop;
        waitFor_ = [&] {
          for (int i = first; i < end; ++i)
            if (!tracker_.PaintedLast(i)) return false;
          return true;
        };
        for (int i : quote) {
          fxdesk::TQuoteRecord q = records_[static_cast<std::size_t>(i)];
          const std::int64_t price = ++priceSeq_;
          q.CurrentPrice = static_cast<double>(price);
          tracker_.Pushed(i, price, Clock::now());
          sim_->PushQuote(q);
        }
        QTimer::singleShot(kDrainLimitMs, &loop, &QEventLoop::quit);
        CheckWait();
        loop.exec();
        waitLoop_ = nullptr;
        // What lands after the wait ended (a late snapshot) shows too.
        QCoreApplication::processEvents();
      }
      for (int i = std::max(first, next); i < end; ++i)
        if (!tracker_.PaintedLast(i)) ++lost;
      next = end;
    }
    return lost;
  }

  std::unique_ptr<fxdesk::TfrmMain> form_;
  Tracker tracker_;
  std::vector<fxdesk::TQuoteRecord> records_;
  std::atomic<std::int64_t> priceSeq_{200000};
  int col_ = -1;
  int top_ = 1;
  int visible_ = 0;
  QEventLoop* waitLoop_ = nullptr;
  std::function<bool()> waitFor_;
};

PricesBench* gBench = nullptr;

void BM_QuotesToPricePage(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  RateResult r;
  for (auto _ : state) {
    if (std::string error = gBench->PreparePage(); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    r = gBench->Run(rate);
    gBench->RunFloor(rate, r);
    state.SetIterationTime(kRunSeconds);
  }
  state.counters["p50_ms"] = r.p50;
  state.counters["p99_ms"] = r.p99;
  state.counters["main_busy"] = r.busy;
  state.counters["merged"] = static_cast<double>(r.merged);
  state.counters["lost"] = r.lost;
  state.counters["floor_p99_ms"] = r.floorP99;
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  PricesBench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    std::fprintf(stderr, "bench_prices: %s\n", error.c_str());
    return 1;
  }
  gBench = &bench;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "\nquotes pushed by fxsim to the self-select page, push to painted cell (%d contracts subscribed; rows "
      "%d-%d in the window, %d above, %d below; offscreen; load average %.2f %.2f %.2f):\n",
      kContracts, bench.top(), bench.top() + bench.visible() - 1, bench.top() - 1,
      kContracts - (bench.top() + bench.visible() - 1), load[0], load[1], load[2]);
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  for (const RateResult& r : gResults) {
    std::printf(
        "  %6.0f/s (%6.0f/s pushed): p50 %6.2f ms, p99 %6.2f ms, main thread %4.1f %% busy; %zu painted, %zu "
        "merged, %d lost; drain %.1f ms\n",
        r.rate, r.pushed, r.p50, r.p99, r.busy * 100, r.painted, r.merged, r.lost, r.drainMs);
    std::printf(
        "          floor (posted task, plain grid): p50 %6.2f ms, p99 %6.2f ms, main thread %4.1f %% busy; "
        "ratio p99 %.2f, busy %.2f\n",
        r.floorP50, r.floorP99, r.floorBusy * 100, ratio(r.p99, r.floorP99), ratio(r.busy, r.floorBusy));
  }
  std::printf(
      "  goal at 20000/s: p99 <= 20 ms, main thread <= 35 %% busy, 0 lost; at 50000/s: keeps up (merges, "
      "short "
      "drain)\n");
  return 0;
}
