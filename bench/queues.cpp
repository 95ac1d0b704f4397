// Items through one worker queue from a producer thread to handling on the
// main thread, beside a bare mutex + condition-variable queue in the same run.
//
//   Ring/...          TQueueWorkerThread: the producer puts quote-sized items,
//                     the worker hands them to the main thread by synchronised
//                     calls (what is waiting, up to 64 items a call).
//   Bare/...          std::deque under a mutex and a condition variable,
//                     drained by the main thread itself: no worker, no
//                     hand-over, the floor of any design.
//   BareHandOver/...  the same bare queue with a consumer thread that hands
//                     each item to the main thread by its own synchronised
//                     call, the plain form of the worker design.
//
// "Flood" puts as fast as the producer can (throughput; latency then counts
// the backlog), "Paced100k" puts one item every 10 us (latency at the rate the
// goal names). Counters: items/s, p50_us and p99_us from put to handling on the
// main thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "tradelink/threads/uCommThread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kQuoteSize = 312;
constexpr int kItemsPerRun = 20000;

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

void BM_Ring(benchmark::State& state) {
  const std::int64_t interval = state.range(0);
  platform::PlainDispatcher main;
  platform::setDispatcher(&main);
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
      main.pumpUntil([&] { return handled == kItemsPerRun; }, std::chrono::seconds(60));
      producer.join();
    }
    worker.Stop();
  }
  platform::setDispatcher(nullptr);
  report(state, latencies);
}

void BM_BareHandOver(benchmark::State& state) {
  const std::int64_t interval = state.range(0);
  platform::PlainDispatcher main;
  platform::setDispatcher(&main);
  std::vector<std::int64_t> latencies;
  latencies.reserve(static_cast<std::size_t>(kItemsPerRun) * 64);
  int handled = 0;
  BareQueue queue;
  std::thread consumer([&] {
    Item item{};
    while (queue.take(item)) {
      platform::dispatcher().invoke([&] {
        latencies.push_back(latencyOf(item.data()));
        ++handled;
      });
    }
  });
  for (auto _ : state) {
    handled = 0;
    std::thread producer([&] { produce([&](const Item& item) { queue.put(item); }, interval); });
    main.pumpUntil([&] { return handled == kItemsPerRun; }, std::chrono::seconds(60));
    producer.join();
  }
  // Every item has been handled, so the consumer waits in take().
  queue.stop();
  consumer.join();
  platform::setDispatcher(nullptr);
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

}  // namespace

BENCHMARK(BM_Ring)->Name("Ring/Flood")->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare)->Name("Bare/Flood")->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHandOver)->Name("BareHandOver/Flood")->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ring)->Name("Ring/Paced100k")->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare)->Name("Bare/Paced100k")->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHandOver)
    ->Name("BareHandOver/Paced100k")
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
