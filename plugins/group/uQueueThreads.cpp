#include "plugins/group/uQueueThreads.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Dispatcher.h"
#include "platform/core/TickClock.h"

namespace basketplug {

bool TRCThreadManager::CreateThreads() {
  answer_ = std::make_unique<TTradeAnswerThreadProc>(handlers_.answer);
  price_ = std::make_unique<TRealTimePriceThreadProc>(handlers_.price);
  realBack_ = std::make_unique<TRealBackProcessThread>(handlers_.report);
  return true;
}

void TRCThreadManager::StopThreads() {
  if (answer_) answer_->Stop();
  answer_.reset();
  if (price_) price_->Stop();
  price_.reset();
  if (realBack_) realBack_->Stop();
  realBack_.reset();
}

TRCThreadRefresh::TRCThreadRefresh(std::function<void()> refresh, Tick tick)
    : refresh_(std::move(refresh)),
      tick_(tick ? std::move(tick) : Tick([] { return platform::tickCount(); })) {}

void TRCThreadRefresh::RequestRefresh() {
  requested_.store(true);
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !terminated_.load()) thread_ = std::thread([this] { Execute(); });
  }
  wake_.notify_one();
}

std::uint32_t TRCThreadRefresh::DoRefresh() {
  if (!requested_.load()) return 0;
  const std::uint32_t elapsed = platform::ticksSince(lastRun_.load(), tick_());
  if (elapsed <= kMinInterval) return kMinInterval + 1 - elapsed;
  // The flag is cleared first: a request made by the refresh itself waits
  // for the next second instead of being lost.
  requested_.store(false);
  lastRun_.store(tick_());
  count_.fetch_add(1);
  if (refresh_) refresh_();
  return 0;
}

void TRCThreadRefresh::Execute() {
  std::unique_lock lock(mutex_);
  while (!terminated_.load()) {
    if (!requested_.load()) {
      wake_.wait(lock, [&] { return terminated_.load() || requested_.load(); });
      continue;
    }
    lock.unlock();
    std::uint32_t rest = 0;
    try {
      platform::dispatcher().invoke([&] { rest = DoRefresh(); });
    } catch (...) {
      // A failed refresh is not retried until the next request.
      requested_.store(false);
    }
    lock.lock();
    if (rest > 0) {
      // Sleep out the rest of the second (in steps of at most 50 ms so that a
      // tick count moved by a test is seen soon); a stop ends the wait.
      const auto wait = std::chrono::milliseconds(std::min<std::uint32_t>(rest, 50));
      wake_.wait_for(lock, wait, [&] { return terminated_.load(); });
    }
  }
  done_.store(true);
}

void TRCThreadRefresh::Stop() {
  {
    std::lock_guard lock(mutex_);
    terminated_.store(true);
  }
  wake_.notify_all();
  if (!thread_.joinable()) return;
  platform::Dispatcher& d = platform::dispatcher();
  if (d.isMainThread()) {
    while (!done_.load()) {
      d.processPending();
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(1), [&] { return done_.load(); });
    }
  }
  thread_.join();
}

}  // namespace basketplug
