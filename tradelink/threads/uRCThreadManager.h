#pragma once
// Owner of the worker threads of the main window: the trade-answer, market-
// price, report, calculation and position-update queue threads and the three
// log threads. All are created suspended and start at their first item.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uTradeAnswerThread.h"

namespace fxdesk {

// Failure texts of the queue threads, written to the application log in front
// of the handler's message.
inline constexpr const char* kMarketPriceKindText = "行情应答处理异常: ";
inline constexpr const char* kCalculateKindText = "资金计算处理异常: ";
inline constexpr const char* kUpdateKindText = "持仓更新处理异常: ";
inline constexpr const char* kReportKindText = "交易反馈应答处理异常: ";

enum class TWorkerSlot : std::uint8_t {
  TradeAnswer,
  MarketPrice,
  Report,
  Calculate,
  Update,
  Log1,
  Log2,
  Log3
};

class TRCThreadManager {
 public:
  using ThreadFactory = std::function<std::unique_ptr<TBaseProessThread>()>;
  // Makers of the market-price, report, calculation and position-update
  // threads; an empty one makes a plain queue thread with the slot's failure
  // text whose items go nowhere. A maker that makes nothing leaves its slot
  // without a thread (the VIP edition has no calculation and position-update
  // threads).
  struct Factories {
    ThreadFactory marketPrice;
    ThreadFactory report;
    ThreadFactory calculate;
    ThreadFactory update;
  };

  explicit TRCThreadManager(Factories factories = {}, platform::LocalClock clock = platform::localNow,
                            std::uint64_t logRollOverSize = kLogRollOverSize);
  // Stops the threads that still run.
  ~TRCThreadManager();
  TRCThreadManager(const TRCThreadManager&) = delete;
  TRCThreadManager& operator=(const TRCThreadManager&) = delete;

  // Creates the threads, suspended, in the order trade answers, market prices,
  // reports, calculation, position update, log 1, log 2, log 3.
  bool CreateThreads();
  // Main thread. Stops and frees the threads one by one in the order trade
  // answers, market prices, calculation, position update, reports, logs 1 to
  // 3: termination requested, resumed, waited for (serving synchronised calls
  // meanwhile), freed. Queue threads drop what is still queued; log threads
  // write it first, so the last application-log records survive.
  void StopThreads();

  // Where the queue threads write the failure of a handler (main thread);
  // the main window passes its application-log writer. Applies to threads
  // created afterwards too.
  void SetErrorLog(std::function<void(std::string_view)> log);
  // Tests: told of every thread created and stopped, in that order.
  void SetObserver(std::function<void(TWorkerSlot, bool created)> observer) {
    observer_ = std::move(observer);
  }

  TTradeAnswerThreadProc* TradeAnswerThread() const { return tradeAnswer_.get(); }
  TBaseProessThread* MarketPriceThread() const { return marketPrice_.get(); }
  TBaseProessThread* ReportThread() const { return report_.get(); }
  TBaseProessThread* CalculateThread() const { return calculate_.get(); }
  TBaseProessThread* UpdateThread() const { return update_.get(); }
  // n = 1 application log, 2 order log, 3 message log.
  TLogThreadProc* LogThread(int n) const;

 private:
  void Notify(TWorkerSlot slot, bool created) const {
    if (observer_) observer_(slot, created);
  }
  template <typename T>
  void StopOne(std::unique_ptr<T>& thread, TWorkerSlot slot);

  Factories factories_;
  platform::LocalClock clock_;
  std::uint64_t logRollOverSize_;
  std::function<void(std::string_view)> errorLog_;
  std::function<void(TWorkerSlot, bool)> observer_;

  std::unique_ptr<TBaseProessThread> marketPrice_;
  std::unique_ptr<TBaseProessThread> report_;
  std::unique_ptr<TTradeAnswerThreadProc> tradeAnswer_;
  std::unique_ptr<TBaseProessThread> calculate_;
  std::unique_ptr<TBaseProessThread> update_;
  std::array<std::unique_ptr<TLogThreadProc>, 3> logs_;
};

}  // namespace fxdesk
