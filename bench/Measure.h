#pragma once
// What the benchmarks that drive widgets measure with: a wait that keeps the
// event loop running, the calling thread's CPU time (the main thread's busy
// share) and the push-to-cell latency of prices in flight.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fxbench {

// Runs the event loop until pred() holds or the timeout passes. A timer wakes
// the loop every tickMs so that a change made by a worker without an event
// is seen; a longer tick costs the measured main thread less.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs, int tickMs = 1) {
  QDeadlineTimer deadline(timeoutMs);
  QTimer tick;
  tick.start(tickMs);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// CPU seconds of the calling thread.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Push times of the prices in flight, per contract; the probe takes its
// sample when the row shows the price (earlier prices of that contract
// count as superseded).
class Latencies {
 public:
  using Clock = std::chrono::steady_clock;
  void Pushed(int contract, std::int64_t price, Clock::time_point t) {
    std::lock_guard lock(mu_);
    inFlight_[contract].emplace(price, t);
  }
  void Shown(int contract, std::int64_t price, Clock::time_point t) {
    std::lock_guard lock(mu_);
    auto& m = inFlight_[contract];
    const auto it = m.find(price);
    if (it == m.end()) return;
    samples_.push_back(std::chrono::duration<double, std::milli>(t - it->second).count());
    m.erase(m.begin(), std::next(it));
  }
  // The samples in milliseconds; the prices in flight are forgotten.
  std::vector<double> Take() {
    std::lock_guard lock(mu_);
    inFlight_.clear();
    return std::exchange(samples_, {});
  }

 private:
  std::mutex mu_;
  std::unordered_map<int, std::map<std::int64_t, Clock::time_point>> inFlight_;
  std::vector<double> samples_;
};

}  // namespace fxbench
