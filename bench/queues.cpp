// Items through one worker queue from a producer thread to handling on the
// main thread, beside a bare mutex + condition-variable queue in the same run.
//
//   Ring/...          TQueueWorkerThread: the producer puts quote-sized items,
//                     the worker hands them to the main thread by synchronised
//                     calls (each call takes what is waiting, for at most the
//                     worker's hand-over budget of 4 ms).
//   Bare/...          std::deque under a mutex and a condition variable,
//                     drained by the main thread itself: no worker, no
//                     hand-over, the floor of any design.
//   BareHandOver/...  the same bare queue with a consumer thread that hands
//                     each item to the main thread by its own synchronised
//                     call, the plain form of the worker design.
//
// The main thread of Ring and BareHandOver runs either the plain dispatcher
// the tests pump ("Plain") or the Qt dispatcher in a Qt event loop, as the
// programs do ("Qt"). A run whose items are not all handled within a minute
// stops with an error instead of counting as done.
//
// "Flood" puts as fast as the producer can (throughput; latency then counts
// the backlog), "Paced100k" puts one item every 10 us (latency at the rate the
// goal names). Counters: items/s, p50_us and p99_us from put to handling on the
// main thread.
//
// After the table the program prints, per pace and dispatcher, the worker
// design (Ring) beside its plain form (BareHandOver, the peer) and the bare
// queue (the floor), with the ratios. Goals: on the Qt dispatcher, as the
// programs run, the ring is no slower than its plain form when flooded
// (items/s at least the peer's) and, at 100,000 items/s, its p99 is within
// the hand-over budget (4 ms) and at most 1.10 times the peer's.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/ui/QtDispatcher.h"
#include "tradelink/threads/uCommThread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kQuoteSize = 312;
constexpr int kItemsPerRun = 20000;
constexpr std::chrono::seconds kRunTimeout{60};

using Item = std::array<char, kQuoteSize>;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

Item makeItem() {
  Item item{};
  const std::int64_t t = nowNs();
  std::memcpy(item.data(), &t, sizeof t);
  return item;
}

std::int64_t latencyOf(const char* data) {
  std::int64_t t = 0;
  std::memcpy(&t, data, sizeof t);
  return nowNs() - t;
}

// Runs the producer: kItemsPerRun items, paced every intervalNs when > 0.
template <typename Put>
void produce(Put put, std::int64_t intervalNs) {
  std::int64_t next = nowNs();
  for (int i = 0; i < kItemsPerRun; ++i) {
    if (intervalNs > 0) {
      while (nowNs() < next) {
      }
      next += intervalNs;
    }
    put(makeItem());
  }
}

void report(benchmark::State& state, std::vector<std::int64_t>& latencies) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kItemsPerRun);
  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) {
    return static_cast<double>(
               latencies[static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1))]) /
           1000.0;
  };
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["max_us"] = pct(1.0);
}

class BareQueue {
 public:
  void put(const Item& item) {
    {
      std::lock_guard lock(mutex_);
      items_.push_back(item);
    }
    cv_.notify_one();
  }
  // Blocks until an item or stop; false on stop with nothing queued.
  bool take(Item& out) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !items_.empty() || stop_; });
    if (items_.empty()) return false;
    out = items_.front();
    items_.pop_front();
    return true;
  }
  bool tryTake(Item& out) {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return false;
    out = items_.front();
    items_.pop_front();
    return true;
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Item> items_;
  bool stop_ = false;
};

// The main thread as the tests run it: a plain dispatcher pumped until done.
class PlainMain {
 public:
  PlainMain() { platform::setDispatcher(&dispatcher_); }
  ~PlainMain() { platform::setDispatcher(nullptr); }
  // Runs main-thread tasks until done() holds; false when the time ran out.
  bool runUntil(const std::function<bool()>& done) { return dispatcher_.pumpUntil(done, kRunTimeout); }

 private:
  platform::PlainDispatcher dispatcher_;
};

// The main thread as the programs run it: the Qt dispatcher, served by the
// Qt event loop. A timer wakes the loop now and then so that a run that
// stalls still ends at its deadline.
class QtMain {
 public:
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kRunTimeout;
    QTimer wake;
    wake.start(100);
    while (!done()) {
      if (Clock::now() >= deadline) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
  }

 private:
  platform::ui::ScopedQtDispatcher dispatcher_;
};

template <typename Main>
void BM_Ring(benchmark::State& state) {
  const std::int64_t interval = state.range(0);
  Main main;
  std::vector<std::int64_t> latencies;
  latencies.reserve(static_cast<std::size_t>(kItemsPerRun) * 64);
  int handled = 0;
  {
    TQueueWorkerThread worker("行情应答处理异常: ", [&](const TQueueNode& node) {
      latencies.push_back(latencyOf(node.data.get()));
      ++handled;
    });
    for (auto _ : state) {
      handled = 0;
      std::thread producer([&] {
        produce([&](const Item& item) { worker.PushKind(item.data(), item.size(), qkQuote); }, interval);
      });
      const bool done = main.runUntil([&] { return handled == kItemsPerRun; });
      producer.join();
      if (!done) {
        state.SkipWithError("items not handled within the time-out");
        break;
      }
    }
    worker.Stop();
  }
  report(state, latencies);
}

template <typename Main>
void BM_BareHandOver(benchmark::State& state) {
  const std::int64_t interval = state.range(0);
  Main main;
  std::vector<std::int64_t> latencies;
  latencies.reserve(static_cast<std::size_t>(kItemsPerRun) * 64);
  int handled = 0;
  BareQueue queue;
  std::atomic<bool> consumerDone{false};
  std::thread consumer([&] {
    Item item{};
    while (queue.take(item)) {
      platform::dispatcher().invoke([&] {
        latencies.push_back(latencyOf(item.data()));
        ++handled;
      });
    }
    consumerDone = true;
  });
  bool complete = true;
  for (auto _ : state) {
    handled = 0;
    std::thread producer([&] { produce([&](const Item& item) { queue.put(item); }, interval); });
    complete = main.runUntil([&] { return handled == kItemsPerRun; });
    producer.join();
    if (!complete) {
      state.SkipWithError("items not handled within the time-out");
      break;
    }
  }
  // Once every item has been handled the consumer waits in take(); after a
  // time-out it may still be handing items over, served here until it ends.
  queue.stop();
  while (!complete && !main.runUntil([&] { return consumerDone.load(); })) {
  }
  consumer.join();
  report(state, latencies);
}

void BM_Bare(benchmark::State& state) {
  const std::int64_t interval = state.range(0);
  std::vector<std::int64_t> latencies;
  latencies.reserve(static_cast<std::size_t>(kItemsPerRun) * 64);
  BareQueue queue;
  for (auto _ : state) {
    std::thread producer([&] { produce([&](const Item& item) { queue.put(item); }, interval); });
    Item item{};
    for (int handled = 0; handled < kItemsPerRun; ++handled) {
      queue.take(item);
      latencies.push_back(latencyOf(item.data()));
    }
    producer.join();
  }
  report(state, latencies);
}

template <void (*Bench)(benchmark::State&)>
void Register(const char* name, std::int64_t interval) {
  benchmark::RegisterBenchmark(name, Bench)->Arg(interval)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

// What each run measured, by benchmark name.
struct Figures {
  double itemsPerSecond = 0, p50 = 0, p99 = 0;
};
std::map<std::string, Figures> gFigures;

class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const auto value = [&](const char* name) {
        const auto found = run.counters.find(name);
        return found == run.counters.end() ? 0.0 : found->second.value;
      };
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/real_time"));
      name = name.substr(0, name.rfind('/'));  // the interval argument
      gFigures[name] = {value("items_per_second"), value("p50_us"), value("p99_us")};
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSummary() {
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  const auto get = [](const std::string& name) {
    const auto found = gFigures.find(name);
    return found == gFigures.end() ? Figures{} : found->second;
  };
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "\nworker queue (Ring) beside its plain form (BareHandOver, the peer) and the bare queue (floor):\n");
  for (const char* pace : {"Flood", "Paced100k"})
    for (const char* main : {"Plain", "Qt"}) {
      const Figures ring = get(std::string("Ring/") + main + "/" + pace);
      const Figures peer = get(std::string("BareHandOver/") + main + "/" + pace);
      const Figures floor = get(std::string("Bare/") + pace);
      std::printf(
          "  %-9s %-5s ring %9.0f items/s p50 %8.1f us p99 %8.1f us; peer %9.0f items/s p99 %8.1f us; floor "
          "%9.0f items/s p99 %8.1f us; ring/peer: items/s x%.2f, p99 x%.2f; ring/floor p99 x%.2f\n",
          pace, main, ring.itemsPerSecond, ring.p50, ring.p99, peer.itemsPerSecond, peer.p99,
          floor.itemsPerSecond, floor.p99, ratio(ring.itemsPerSecond, peer.itemsPerSecond),
          ratio(ring.p99, peer.p99), ratio(ring.p99, floor.p99));
    }
  const Figures floodRing = get("Ring/Qt/Flood"), floodPeer = get("BareHandOver/Qt/Flood");
  const Figures pacedRing = get("Ring/Qt/Paced100k"), pacedPeer = get("BareHandOver/Qt/Paced100k");
  const bool ran =
      floodRing.itemsPerSecond > 0 && floodPeer.itemsPerSecond > 0 && pacedRing.p99 > 0 && pacedPeer.p99 > 0;
  const bool met = ran && floodRing.itemsPerSecond >= floodPeer.itemsPerSecond && pacedRing.p99 <= 4000 &&
                   pacedRing.p99 <= 1.10 * pacedPeer.p99;
  std::printf(
      "  goal (Qt dispatcher): flooded, ring items/s >= the peer's (x%.2f); at 100k/s ring p99 <= 4000 us "
      "(%.1f) and <= 1.10 x the peer's (x%.2f): %s\n",
      ratio(floodRing.itemsPerSecond, floodPeer.itemsPerSecond), pacedRing.p99,
      ratio(pacedRing.p99, pacedPeer.p99), ran ? (met ? "met" : "NOT MET") : "not run");
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  for (const auto& [pace, interval] : {std::pair{"Flood", 0}, std::pair{"Paced100k", 10000}}) {
    const std::string p(pace);
    Register<BM_Ring<PlainMain>>(("Ring/Plain/" + p).c_str(), interval);
    Register<BM_Ring<QtMain>>(("Ring/Qt/" + p).c_str(), interval);
    Register<BM_Bare>(("Bare/" + p).c_str(), interval);
    Register<BM_BareHandOver<PlainMain>>(("BareHandOver/Plain/" + p).c_str(), interval);
    Register<BM_BareHandOver<QtMain>>(("BareHandOver/Qt/" + p).c_str(), interval);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
