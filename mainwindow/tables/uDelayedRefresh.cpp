/*
 * One single-shot timer gathers requests: those made while it runs add nothing, and a refresh that
 * returns false leaves the last-run stamp alone.
 */
#include "mainwindow/tables/uDelayedRefresh.h"

namespace fxdesk {

TDelayedRefresh::TDelayedRefresh(QObject* parent, std::function<std::uint32_t()> tick,
                                 std::function<bool()> refresh)
    : QObject(parent), lastRun_(std::move(tick)), refresh_(std::move(refresh)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &TDelayedRefresh::Run);
}

void TDelayedRefresh::Request() {
  if (timer_.isActive()) return;
  // The wait is the whole interval, not what is left of it.
  timer_.start(static_cast<int>(lastRun_.TooSoon(kIntervalMs) ? kIntervalMs : 0));
}

void TDelayedRefresh::Run() {
  if (refresh_ && refresh_()) lastRun_.Stamp();
}

}  // namespace fxdesk
