/*
 * Merges refresh requests from any thread into spaced queries on the main thread. RequestRefresh
 * sets a flag and starts the worker on first use; Execute sleeps until the interval is over, then
 * has the dispatcher run DoRefresh, which checks the interval again and clears the flag.
 */
#include "tradelink/threads/uThreadRefresh.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Dispatcher.h"
#include "platform/core/TickClock.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

TRCThreadRefresh::TRCThreadRefresh(IMainWindowServices& services) : services_(services) {}

TRCThreadRefresh::~TRCThreadRefresh() { Stop(); }

void TRCThreadRefresh::RequestRefresh() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that it cannot slip between the worker's check and its wait, which
    // would lose the wake-up.
    requested_.store(true, std::memory_order_release);
    if (!thread_.joinable() && !terminated_.load()) thread_ = std::thread([this] { Execute(); });
  }
  wake_.notify_one();
}

void TRCThreadRefresh::DoRefresh() {
  if (!requested_.load(std::memory_order_acquire)) return;
  const std::uint32_t now = platform::tickCount();
  // Exactly 1000 ms is still too soon. Returning here keeps the request pending.
  if (platform::ticksSince(lastRun_.load(), now) <= kMinInterval) return;
  switch (services_.ActiveTradePage()) {
    case kTradePageFund:
      services_.QueryFund();
      break;
    case kTradePageHold:
      services_.QueryHold("");
      break;
    default:
      break;
  }
  requested_.store(false, std::memory_order_release);
  lastRun_.store(platform::tickCount());
}

void TRCThreadRefresh::Execute() {
  std::unique_lock lock(mutex_);
  while (!terminated_.load()) {
    if (!requested_.load(std::memory_order_acquire)) {
      wake_.wait(lock, [&] { return terminated_.load() || requested_.load(); });
      continue;
    }
    const std::uint32_t elapsed = platform::ticksSince(lastRun_.load(), platform::tickCount());
    // At 990 ms elapsed the wait is 11 ms, at 300 ms it is capped at 20 and the loop measures
    // again.
    if (elapsed <= kMinInterval) {
      // Wait out the rest of the second, in short steps so that a tick clock
      // moved by hand is noticed too.
      const auto rest = std::chrono::milliseconds(std::min<std::uint32_t>(kMinInterval + 1 - elapsed, 20));
      wake_.wait_for(lock, rest, [&] { return terminated_.load(); });
      continue;
    }
    // The main thread takes this mutex in Stop, so it must be free during the call.
    lock.unlock();
    try {
      platform::dispatcher().invoke([this] { DoRefresh(); });
    } catch (...) {
      // A failed refresh is not retried until the next request.
      requested_.store(false, std::memory_order_release);
    }
    lock.lock();
  }
  done_.store(true, std::memory_order_release);
}

void TRCThreadRefresh::Stop() {
  {
    std::lock_guard lock(mutex_);
    terminated_.store(true);
  }
  wake_.notify_one();
  if (!thread_.joinable()) return;
  platform::Dispatcher& d = platform::dispatcher();
  if (d.isMainThread()) {
    // A plain join could hang, as the worker may be waiting for this thread to run DoRefresh.
    // done_ is set without a notify, so the 1 ms limit is what gets it seen.
    while (!done_.load(std::memory_order_acquire)) {
      d.processPending();
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(1), [&] { return done_.load(); });
    }
  }
  thread_.join();
}

}  // namespace fxdesk
