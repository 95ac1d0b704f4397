#pragma once
// The group plug-in's queue threads and the refresh thread. Producers (the
// dispatch entry on any thread, the report handlers on the main thread) copy
// an item into a thread's ring; the thread hands the items one by one, in push
// order, to the main thread by a synchronised call. The ring, its lock and
// the worker loop are the shared queue-thread base of every deliverable.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uTradeAnswerThread.h"

namespace basketplug {

// Report kinds on the real-back thread.
inline constexpr std::int32_t kReportEntrust = 0;
inline constexpr std::int32_t kReportBusiness = 1;

// Answers that were not decoded at once: each is opened with the reader its
// first byte selects and handed to the dispatcher on the main thread; a
// failure is swallowed without a message.
using TTradeAnswerThreadProc = fxdesk::TTradeAnswerThreadProc;

// Market records (312 bytes) forwarded while the orders page shows.
class TRealTimePriceThreadProc : public TQueueWorkerThread {
 public:
  explicit TRealTimePriceThreadProc(Handler processPrice = {})
      : TQueueWorkerThread({}, std::move(processPrice)) {}
  bool PushPrice(const void* record, std::size_t length) { return PushKind(record, length, qkQuote); }
};

// Pushed order (kind 0, 232 bytes) and fill (kind 1, 248 bytes) records.
class TRealBackProcessThread : public TQueueWorkerThread {
 public:
  explicit TRealBackProcessThread(Handler processReport = {})
      : TQueueWorkerThread({}, std::move(processReport)) {}
  bool PushReport(const void* record, std::size_t length, std::int32_t kind) {
    return PushKind(record, length, kind == kReportBusiness ? qkBusinessReport : qkEntrustReport);
  }
  static std::int32_t ReportKind(const TQueueNode& node) {
    return node.kind == qkBusinessReport ? kReportBusiness : kReportEntrust;
  }
};

// Owns the answer, real-time price and real-back threads.
class TRCThreadManager {
 public:
  struct Handlers {
    TTradeAnswerThreadProc::AnswerDispatch answer;
    TQueueWorkerThread::Handler price;
    TQueueWorkerThread::Handler report;
  };
  explicit TRCThreadManager(Handlers handlers) : handlers_(std::move(handlers)) {}
  ~TRCThreadManager() { StopThreads(); }
  TRCThreadManager(const TRCThreadManager&) = delete;
  TRCThreadManager& operator=(const TRCThreadManager&) = delete;

  // Creates the three threads, suspended, in the order answer, price, report.
  bool CreateThreads();
  // Main thread. For the answer, price and report thread in this order:
  // termination requested, woken, waited for (the main thread keeps serving
  // the thread's synchronised call meanwhile), freed. Queued items are dropped.
  void StopThreads();

  TTradeAnswerThreadProc* AnswerThread() const { return answer_.get(); }
  TRealTimePriceThreadProc* PriceThread() const { return price_.get(); }
  TRealBackProcessThread* RealBackThread() const { return realBack_.get(); }

 private:
  Handlers handlers_;
  std::unique_ptr<TTradeAnswerThreadProc> answer_;
  std::unique_ptr<TRealTimePriceThreadProc> price_;
  std::unique_ptr<TRealBackProcessThread> realBack_;
};

// Re-runs the query page at most once a second. RequestRefresh and DoRefresh
// run on the main thread; the thread only decides when DoRefresh runs. While a
// request waits for its second to pass, the thread sleeps for the rest of the
// second (or until stopped): it never spins.
class TRCThreadRefresh {
 public:
  using Tick = std::function<std::uint32_t()>;
  // refresh: the re-query itself (main thread); tick: the millisecond tick
  // count (the system's by default).
  explicit TRCThreadRefresh(std::function<void()> refresh, Tick tick = {});
  ~TRCThreadRefresh() { Stop(); }
  TRCThreadRefresh(const TRCThreadRefresh&) = delete;
  TRCThreadRefresh& operator=(const TRCThreadRefresh&) = delete;

  // Sets the request flag and starts or wakes the thread.
  void RequestRefresh();
  bool IsRefreshRequested() const { return requested_.load(); }
  // Main thread: when requested and more than 1000 ms have passed since the
  // last refresh (unsigned tick difference), refreshes, clears the flag and
  // notes the tick. Returns the milliseconds still to wait (0 when done or
  // nothing is requested).
  std::uint32_t DoRefresh();
  // Terminate, wake, wait (serving synchronised calls on the main thread).
  void Stop();
  std::uint32_t RefreshCount() const { return count_.load(); }

  static constexpr std::uint32_t kMinInterval = 1000;

 private:
  void Execute();

  std::function<void()> refresh_;
  Tick tick_;
  std::atomic<bool> requested_{false};
  std::atomic<std::uint32_t> lastRun_{0};
  std::atomic<std::uint32_t> count_{0};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace basketplug
