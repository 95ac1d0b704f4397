#pragma once
// What the benchmarks that drive widgets measure with: a wait that keeps the
// event loop running, the calling thread's CPU time (the main thread's busy
// share) and the percentiles of latency samples.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace fxbench {

// Runs the event loop until pred() holds or the timeout passes. The loop
// sleeps until an event comes; with tickMs > 0 a timer also wakes it that
// often, for conditions another thread changes without an event. Waits that
// are measured pass 0, so that the harness adds no work to the main thread.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs, int tickMs = 1) {
  QDeadlineTimer deadline(timeoutMs);
  QTimer wake;  // wakes the loop at the deadline
  wake.setSingleShot(true);
  wake.start(timeoutMs);
  QTimer tick;
  if (tickMs > 0) tick.start(tickMs);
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

// The median and the 99th percentile of samples; both left as they are when
// there are none.
inline void Percentiles(std::vector<double> samples, double& p50, double& p99) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  p50 = samples[samples.size() / 2];
  p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

}  // namespace fxbench
