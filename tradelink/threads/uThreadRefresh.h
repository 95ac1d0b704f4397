#pragma once
// The refresh thread: a request for a fund or position refresh is carried out
// on the main thread at most once a second. Requests made sooner than 1000 ms
// after the last run wait until the second has passed and give one run.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace fxdesk {

class IMainWindowServices;

class TRCThreadRefresh {
 public:
  explicit TRCThreadRefresh(IMainWindowServices& services);
  ~TRCThreadRefresh();
  TRCThreadRefresh(const TRCThreadRefresh&) = delete;
  TRCThreadRefresh& operator=(const TRCThreadRefresh&) = delete;

  // Any thread: sets the request and starts or wakes the thread.
  void RequestRefresh();
  bool IsRefreshRequested() const { return requested_.load(std::memory_order_acquire); }

  // Main thread: when a refresh is requested and more than 1000 ms (tick
  // count) have passed since the last run, queries the funds when the fund
  // page shows, the positions when the position page shows, nothing on the
  // other pages; then clears the request and notes the run.
  void DoRefresh();

  // Terminate, wake, wait (serving synchronised calls on the main thread).
  void Stop();

  static constexpr std::uint32_t kMinInterval = 1000;

 private:
  void Execute();

  IMainWindowServices& services_;
  std::atomic<bool> requested_{false};
  std::atomic<std::uint32_t> lastRun_{0};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace fxdesk
