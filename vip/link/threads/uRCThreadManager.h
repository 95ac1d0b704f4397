#pragma once
// TRCThreadManager of the VIP edition: fxdesk's thread owner with six
// threads, all created suspended and started by their first item, in the
// order trade answers, market prices, real-back (order and fill reports),
// application log, order log, message log, and stopped in that order. The
// callback fills the first three; the main window's log writer the others.
// The queue threads hand each item to the main thread by a synchronised
// call: answers to the answer dispatcher, quotes and reports to the push
// handlers (vip/link/reports/uPushHandlers.h). A handler's failure is written
// to the application log and shown on the status line, with its text.

#include <cstdint>
#include <functional>
#include <string_view>

#include "tradelink/threads/uRCThreadManager.h"
#include "vip/link/reports/uPushHandlers.h"

namespace vip {

using fxdesk::TWorkerSlot;

class TRCThreadManager {
 public:
  explicit TRCThreadManager(IMainWindowServices& main, platform::LocalClock clock = platform::localNow,
                            std::uint64_t logRollOverSize = kLogRollOverSize);
  ~TRCThreadManager();
  TRCThreadManager(const TRCThreadManager&) = delete;
  TRCThreadManager& operator=(const TRCThreadManager&) = delete;

  // Where the trade-answer thread hands each answer (TProcessRecvData);
  // before the threads are created.
  void SetAnswerDispatch(fxdesk::TTradeAnswerThreadProc::AnswerDispatch dispatch) {
    dispatch_ = std::move(dispatch);
  }
  // Tests: told of every thread created and stopped, in that order.
  void SetObserver(std::function<void(TWorkerSlot, bool created)> observer) {
    threads_.SetObserver(std::move(observer));
  }

  bool CreateThreads();
  // Main thread: terminate, resume, wait, free, one thread after the other.
  void StopThreads() { threads_.StopThreads(); }

  fxdesk::TTradeAnswerThreadProc* TradeAnswerThread() const { return threads_.TradeAnswerThread(); }
  TBaseProessThread* MarketPriceThread() const { return threads_.MarketPriceThread(); }
  TBaseProessThread* RealBackThread() const { return threads_.ReportThread(); }
  // n = 1 application log, 2 order log, 3 message log.
  TLogThreadProc* LogThread(int n) const { return threads_.LogThread(n); }

  TPushHandlers& Handlers() { return handlers_; }

 private:
  TPushHandlers handlers_;
  fxdesk::TTradeAnswerThreadProc::AnswerDispatch dispatch_;
  fxdesk::TRCThreadManager threads_;
};

}  // namespace vip
