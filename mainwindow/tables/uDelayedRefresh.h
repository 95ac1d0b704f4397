#pragma once
// The delayed refresh of both editions' trade tables: every pushed order or
// fill report asks for it, and it runs the edition's refresh at most once a
// second. A request a second or more after the last run is served at once
// (in the next turn of the event loop, so that a burst of reports handed over
// together gives one run); one sooner waits for the second to be up, together
// with every request that follows. Main thread only.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "mainwindow/tables/uQueryFrequency.h"

namespace fxdesk {

class TDelayedRefresh : public QObject {
 public:
  static constexpr std::uint32_t kIntervalMs = 1000;

  // tick: the owner's millisecond clock; refresh: what a run asks for. It
  // returns false when it asked for nothing, which leaves the last run's time
  // as it was.
  TDelayedRefresh(QObject* parent, std::function<std::uint32_t()> tick, std::function<bool()> refresh);

  void Request();
  bool Pending() const { return timer_.isActive(); }

 private:
  void Run();

  TQueryFrequency lastRun_;
  std::function<bool()> refresh_;
  QTimer timer_;
};

}  // namespace fxdesk
