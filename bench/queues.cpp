// Items through one worker queue from a producer thread to handling on the
// main thread, beside a plain form of the same design and a bare queue, in
// interleaved rounds of the same run.
//
//   ring   TQueueWorkerThread: the producer puts quote-sized items, the
//          worker hands them to the main thread by synchronised calls (each
//          call takes what is waiting, for at most the worker's hand-over
//          budget of 4 ms; hand-overs begin at most once a millisecond).
//   peer   the plain form of that design: a std::deque under a mutex and a
//          condition variable, and a consumer thread that takes everything
//          waiting and hands it to the main thread in one synchronised call,
//          its hand-overs paced as the worker's (at most one a millisecond,
//          the first after a quiet spell at once). It carries 100,000
//          items/s and more.
//   floor  the same bare queue drained by the main thread itself: no worker,
//          no hand-over, the floor of any design.
//
// The main thread of ring and peer runs either the plain dispatcher the tests
// pump ("Plain") or the Qt dispatcher in a Qt event loop, as the programs do
// ("Qt"). A run whose items are not all handled within a minute counts as a
// failed round (no items/s, endless latency).
//
// A program meets its queue first at its first burst (the quotes after the
// log-in): the queue's thread starts and the ring grows to the backlog. So
// each pace and dispatcher first runs kFirstRounds rounds of new queues, a
// new ring and a new peer a round, each measured on its first run, in turn
// (the order turned round every other round). Then ring and peer are kept
// for the rest, as a program keeps its queue threads for the session: after
// one more first run, not measured, the rounds meet the queues as a program
// meets them at every later burst.
//
// "Flood" puts as fast as the producer can (throughput; latency then counts
// the backlog), "Paced100k" puts one item every 10 us (latency at the rate the
// goal names). Each run carries kItemsPerRun items; a round runs the three in
// turn, the order turned round every other round, so that a slow spell of the
// shared machine meets all three alike. Figures per run: items/s, and p50 and
// p99 to handling on the main thread, from when the item was due (paced) or
// its put (flooded).
//
// After the table the program prints every round of each pace and dispatcher
// with its ratios. Goals, on the Qt dispatcher as the programs run, each on
// the median over the rounds: flooded, the ring's items/s at least 1.5
// times the peer's (a ring of reused nodes must carry clearly more than a
// queue that allocates for every item, or it does not earn its place) and,
// on the first run of new queues, at least the peer's (there is nothing to
// reuse yet, but the ring's growth must not make the first burst slower
// than the plain form's); at 100,000 items/s the ring's p99 within the
// hand-over budget (median p99 <= 4 ms) and at most 1.10 times the peer's
// (median ratio), on the first run of new queues as on the later ones. The
// 4 ms bound is a goal on a figure alone: judged on a quiet machine only
// (bench/Rounds.h).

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
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Rounds.h"
#include "platform/core/Dispatcher.h"
#include "platform/ui/QtDispatcher.h"
#include "tradelink/threads/uCommThread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kQuoteSize = 312;
constexpr int kItemsPerRun = 20000;
constexpr int kRounds = 15;
constexpr int kFirstRounds = 9;
constexpr std::chrono::seconds kRunTimeout{60};
constexpr double kRingP99GoalUs = 4000;
constexpr double kRingToPeerP99Goal = 1.10;
constexpr double kRingToPeerFloodGoal = 1.5;
constexpr double kFirstRingToPeerFloodGoal = 1.0;

using Item = std::array<char, kQuoteSize>;

// The worker queue's pacing of its hand-overs, which the peer follows too.
struct WorkerPacing : TBaseProessThread {
  static constexpr std::chrono::milliseconds kGap = kHandOverGap;
};
constexpr std::chrono::milliseconds kHandOverGap = WorkerPacing::kGap;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// An item stamped with the time its latency counts from.
Item makeItem(std::int64_t t) {
  Item item{};
  std::memcpy(item.data(), &t, sizeof t);
  return item;
}

std::int64_t latencyOf(const char* data) {
  std::int64_t t = 0;
  std::memcpy(&t, data, sizeof t);
  return nowNs() - t;
}

// Runs the producer: kItemsPerRun items, paced every intervalNs when > 0.
// A paced item's latency counts from when it was due, so that a producer
// the machine kept from its schedule adds its lateness rather than hiding it;
// a flooded item's from its put.
template <typename Put>
void produce(Put put, std::int64_t intervalNs) {
  std::int64_t next = nowNs();
  for (int i = 0; i < kItemsPerRun; ++i) {
    if (intervalNs > 0) {
      while (nowNs() < next) {
      }
      put(makeItem(next));
      next += intervalNs;
    } else {
      put(makeItem(nowNs()));
    }
  }
}

// What one run measured; a run that did not end in time has no items/s and
// an endless latency, so that it fails every goal.
struct RunFigures {
  double itemsPerSecond = 0, p50 = 0, p99 = 0;
};

RunFigures figuresOf(bool complete, double seconds, std::vector<std::int64_t>& latencies) {
  RunFigures f;
  if (!complete || latencies.empty() || seconds <= 0) {
    f.p50 = f.p99 = std::numeric_limits<double>::infinity();
    return f;
  }
  f.itemsPerSecond = static_cast<double>(kItemsPerRun) / seconds;
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) {
    return static_cast<double>(
               latencies[static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1))]) /
           1000.0;
  };
  f.p50 = pct(0.50);
  f.p99 = pct(0.99);
  return f;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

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
  // Blocks until an item or stop; false on stop with nothing queued.
  bool waitForItem() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !items_.empty() || stop_; });
    return !items_.empty();
  }
  // Takes everything waiting into out (emptied first).
  void takeAll(std::deque<Item>& out) {
    out.clear();
    std::lock_guard lock(mutex_);
    out.swap(items_);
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
  PlainMain(const PlainMain&) = delete;
  PlainMain& operator=(const PlainMain&) = delete;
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

// The worker queue as the programs keep it: one queue thread for the whole
// benchmark (its ring grown by the first run and kept), each run's items
// handled into that run's figures.
class RingQueue {
 public:
  RingQueue()
      : worker_("行情应答处理异常: ", [this](const TQueueNode& node) {
          latencies_.push_back(latencyOf(node.data.get()));
          ++handled_;
        }) {
    latencies_.reserve(kItemsPerRun);
  }
  // Stops the thread on the main thread, whose dispatcher serves the call
  // the thread may be making.
  ~RingQueue() { worker_.Stop(); }
  RingQueue(const RingQueue&) = delete;
  RingQueue& operator=(const RingQueue&) = delete;

  template <typename Main>
  RunFigures Run(Main& main, std::int64_t interval) {
    latencies_.clear();
    handled_ = 0;
    const Clock::time_point t0 = Clock::now();
    std::thread producer([&] {
      produce([&](const Item& item) { worker_.PushKind(item.data(), item.size(), qkQuote); }, interval);
    });
    const bool done = main.runUntil([&] { return handled_ == kItemsPerRun; });
    const double seconds = secondsSince(t0);
    producer.join();
    // A run that timed out hands the rest over before the next one starts.
    while (!main.runUntil([&] { return handled_ == kItemsPerRun; })) {
    }
    return figuresOf(done, seconds, latencies_);
  }

 private:
  std::vector<std::int64_t> latencies_;  // main thread
  int handled_ = 0;                      // main thread
  TQueueWorkerThread worker_;
};

// The plain form, kept for the whole benchmark as the ring is: everything
// waiting handed over per call.
class PeerQueue {
 public:
  PeerQueue() {
    latencies_.reserve(kItemsPerRun);
    consumer_ = std::thread([this] {
      std::deque<Item> batch;
      Clock::time_point lastHandOver{};
      while (queue_.waitForItem()) {
        // The worker's pacing: hand-overs begin at most once a gap.
        if (const auto due = lastHandOver + kHandOverGap; Clock::now() < due)
          std::this_thread::sleep_until(due);
        lastHandOver = Clock::now();
        queue_.takeAll(batch);
        platform::dispatcher().invoke([&] {
          for (const Item& item : batch) {
            latencies_.push_back(latencyOf(item.data()));
            ++handled_;
          }
        });
      }
      consumerDone_ = true;
    });
  }
  PeerQueue(const PeerQueue&) = delete;
  PeerQueue& operator=(const PeerQueue&) = delete;

  template <typename Main>
  RunFigures Run(Main& main, std::int64_t interval) {
    latencies_.clear();
    handled_ = 0;
    const Clock::time_point t0 = Clock::now();
    std::thread producer([&] { produce([&](const Item& item) { queue_.put(item); }, interval); });
    const bool done = main.runUntil([&] { return handled_ == kItemsPerRun; });
    const double seconds = secondsSince(t0);
    producer.join();
    while (!main.runUntil([&] { return handled_ == kItemsPerRun; })) {
    }
    return figuresOf(done, seconds, latencies_);
  }

  // Ends the consumer, serving the call it may be making.
  template <typename Main>
  void Stop(Main& main) {
    queue_.stop();
    while (!main.runUntil([&] { return consumerDone_.load(); })) {
    }
    consumer_.join();
  }

 private:
  BareQueue queue_;
  std::vector<std::int64_t> latencies_;  // main thread
  int handled_ = 0;                      // main thread
  std::atomic<bool> consumerDone_{false};
  std::thread consumer_;
};

// One run of the floor: the main thread drains the bare queue itself.
RunFigures runFloor(std::int64_t interval) {
  std::vector<std::int64_t> latencies;
  latencies.reserve(kItemsPerRun);
  BareQueue queue;
  const Clock::time_point t0 = Clock::now();
  std::thread producer([&] { produce([&](const Item& item) { queue.put(item); }, interval); });
  Item item{};
  for (int handled = 0; handled < kItemsPerRun; ++handled) {
    queue.take(item);
    latencies.push_back(latencyOf(item.data()));
  }
  const double seconds = secondsSince(t0);
  producer.join();
  return figuresOf(true, seconds, latencies);
}

// The rounds of one pace and dispatcher.
struct PaceRounds {
  std::string pace, main;
  std::vector<RunFigures> ring, peer, floor;
  // The first run of new queues, a new ring and peer a round.
  std::vector<RunFigures> firstRing, firstPeer;
  bool ran() const { return !ring.empty(); }
  fxbench::RoundPairs Pairs(const char* figure, const char* unit, double RunFigures::*field,
                            const std::vector<RunFigures>& other) const {
    return Pairs(figure, unit, field, ring, other);
  }
  static fxbench::RoundPairs Pairs(const char* figure, const char* unit, double RunFigures::*field,
                                   const std::vector<RunFigures>& of, const std::vector<RunFigures>& other) {
    fxbench::RoundPairs p{figure, unit, {}, {}};
    for (std::size_t i = 0; i < of.size() && i < other.size(); ++i) p.Add(of[i].*field, other[i].*field);
    return p;
  }
};
std::map<std::string, PaceRounds> gRounds;  // by "<main>/<pace>"

template <typename Main>
void BM_Rounds(benchmark::State& state, const std::string& key) {
  const std::int64_t interval = state.range(0);
  PaceRounds& r = gRounds[key];
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    Main main;
    // New queues a round, each measured on its first run: the thread
    // starts, the ring grows to the backlog, the allocator takes its memory,
    // as at a program's first burst.
    for (int round = 0; round < kFirstRounds; ++round) {
      PeerQueue newPeer;
      {
        RingQueue newRing;
        if (round % 2 == 0) {
          r.firstRing.push_back(newRing.Run(main, interval));
          r.firstPeer.push_back(newPeer.Run(main, interval));
        } else {
          r.firstPeer.push_back(newPeer.Run(main, interval));
          r.firstRing.push_back(newRing.Run(main, interval));
        }
      }
      newPeer.Stop(main);
    }
    PeerQueue peer;
    {
      RingQueue ring;
      // The kept queues' first run, not measured: the rounds meet them as a
      // program does at every later burst.
      ring.Run(main, interval);
      peer.Run(main, interval);
      runFloor(interval);
      for (int round = 0; round < kRounds; ++round) {
        RunFigures ringRun, peerRun, floorRun;
        if (round % 2 == 0) {
          ringRun = ring.Run(main, interval);
          peerRun = peer.Run(main, interval);
          floorRun = runFloor(interval);
        } else {
          floorRun = runFloor(interval);
          peerRun = peer.Run(main, interval);
          ringRun = ring.Run(main, interval);
        }
        r.ring.push_back(ringRun);
        r.peer.push_back(peerRun);
        r.floor.push_back(floorRun);
      }
    }
    peer.Stop(main);
    state.SetIterationTime(secondsSince(t0));
  }
  const auto median = [&](const std::vector<RunFigures>& runs, double RunFigures::*field) {
    std::vector<double> v;
    for (const RunFigures& f : runs) v.push_back(f.*field);
    return fxbench::MedianOf(v);
  };
  state.counters["ring_items/s"] = median(r.ring, &RunFigures::itemsPerSecond);
  state.counters["ring_p99_us"] = median(r.ring, &RunFigures::p99);
  state.counters["peer_items/s"] = median(r.peer, &RunFigures::itemsPerSecond);
  state.counters["peer_p99_us"] = median(r.peer, &RunFigures::p99);
  state.counters["floor_p99_us"] = median(r.floor, &RunFigures::p99);
}

template <typename Main>
void Register(const std::string& name, std::int64_t interval) {
  benchmark::RegisterBenchmark(name.c_str(), BM_Rounds<Main>, name)
      ->Arg(interval)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
}

void PrintSummary() {
  std::printf(
      "\nworker queue (ring) beside its plain form (peer: everything waiting handed over per call) and the "
      "bare queue (floor), %d items a run, %d interleaved rounds:\n",
      kItemsPerRun, kRounds);
  bool allRan = true, met = true;
  fxbench::Outcome bound = fxbench::Outcome::Met;
  for (const auto& [name, r] : gRounds) {
    if (!r.ran()) continue;
    std::printf(" %s:\n", name.c_str());
    const bool qt = name.rfind("Qt/", 0) == 0;
    const bool flood = name.find("Flood") != std::string::npos;
    const fxbench::RoundPairs items = r.Pairs("ring items/s", "items/s", &RunFigures::itemsPerSecond, r.peer);
    const fxbench::RoundPairs p99 = r.Pairs("ring p99", "us", &RunFigures::p99, r.peer);
    const fxbench::RoundPairs p99Floor = r.Pairs("ring p99", "us", &RunFigures::p99, r.floor);
    const fxbench::RoundPairs p50 = r.Pairs("ring p50", "us", &RunFigures::p50, r.peer);
    // The first run of new queues, a new ring and peer a round.
    const fxbench::RoundPairs firstItems =
        PaceRounds::Pairs("first run of a new queue (thread started, ring grown): ring items/s", "items/s",
                          &RunFigures::itemsPerSecond, r.firstRing, r.firstPeer);
    const fxbench::RoundPairs firstP99 =
        PaceRounds::Pairs("first run of a new queue (thread started, ring grown): ring p99", "us",
                          &RunFigures::p99, r.firstRing, r.firstPeer);
    if (qt && flood) {
      met =
          fxbench::PrintRounds(firstItems, fxbench::Goal::AtLeast, kFirstRingToPeerFloodGoal, "peer") && met;
    } else {
      fxbench::PrintRoundLines(firstItems, "peer");
    }
    if (qt && !flood) {
      met = fxbench::PrintRounds(firstP99, fxbench::Goal::AtMost, kRingToPeerP99Goal, "peer") && met;
      bound = fxbench::AllOf(
          {bound, fxbench::PrintRoundsFigure(firstP99, fxbench::Goal::AtMost, kRingP99GoalUs, "peer")});
    } else {
      fxbench::PrintRoundLines(firstP99, "peer");
    }
    std::printf("  the kept queues, at every later burst:\n");
    if (qt && flood) {
      met = fxbench::PrintRounds(items, fxbench::Goal::AtLeast, kRingToPeerFloodGoal, "peer") && met;
    } else {
      fxbench::PrintRoundLines(items, "peer");
    }
    fxbench::PrintRoundLines(p50, "peer");
    if (qt && !flood) {
      met = fxbench::PrintRounds(p99, fxbench::Goal::AtMost, kRingToPeerP99Goal, "peer") && met;
      bound = fxbench::AllOf(
          {bound, fxbench::PrintRoundsFigure(p99, fxbench::Goal::AtMost, kRingP99GoalUs, "peer")});
    } else {
      fxbench::PrintRoundLines(p99, "peer");
    }
    fxbench::PrintRoundLines(p99Floor, "floor");
    std::printf("    medians: ring p99 x%.2f the floor's\n", fxbench::MedianOf(p99Floor.Ratios()));
  }
  for (const char* name : {"Qt/Flood", "Qt/Paced100k"}) {
    const auto found = gRounds.find(name);
    if (found == gRounds.end() || !found->second.ran()) allRan = false;
  }
  std::printf(
      "  goal (Qt dispatcher, medians over the rounds): flooded, ring items/s >= %.2f x the peer's (on the "
      "first run of new queues >= %.2f x); at 100k/s ring p99 <= %.0f us and <= %.2f x the peer's (first "
      "runs and later ones): %s\n",
      kRingToPeerFloodGoal, kFirstRingToPeerFloodGoal, kRingP99GoalUs, kRingToPeerP99Goal,
      allRan ? fxbench::Verdict(fxbench::AllParts({fxbench::OutcomeOf(met), bound})).c_str() : "not run");
  fxbench::PrintLoadAverage();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  for (const auto& [pace, interval] : {std::pair{"Flood", 0}, std::pair{"Paced100k", 10000}}) {
    const std::string p(pace);
    Register<PlainMain>("Plain/" + p, interval);
    Register<QtMain>("Qt/" + p, interval);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
