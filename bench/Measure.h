#pragma once
// What the benchmarks that drive widgets measure with: a wait that keeps the
// event loop running, the calling thread's CPU time (the main thread's busy
// share), a wait for a grid's pending paint and the percentiles of latency
// samples (Rounds.h).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

#include "Rounds.h"
#include "platform/ui/StringGrid.h"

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

// Runs the event loop until the grid has painted what it was told.
inline void PaintPending(platform::ui::StringGrid& grid) {
  while (grid.hasPendingRepaint()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();  // the paint the last change asked for
}

// CPU seconds of the calling thread.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace fxbench
