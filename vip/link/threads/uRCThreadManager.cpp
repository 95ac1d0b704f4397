/*
 * Ties the market-price and report queues to the push handlers and gives fxdesk's thread owner the
 * factories for them. The queue threads keep a reference to the handlers, so member order matters:
 * the handlers are built before the owner and outlive it. The main window must outlive both.
 */
#include "vip/link/threads/uRCThreadManager.h"

#include <string>

#include "vip/link/seam/IMainWindowServices.h"

namespace vip {

namespace {

fxdesk::TRCThreadManager::Factories VipThreads(TPushHandlers& handlers, const platform::LocalClock& clock) {
  fxdesk::TRCThreadManager::Factories f;
  f.marketPrice = [&handlers, clock] {
    return std::make_unique<TQueueWorkerThread>(
        fxdesk::kMarketPriceKindText, [&handlers](const TQueueNode& node) { handlers.HandleQuote(node); },
        clock);
  };
  f.report = [&handlers, clock] {
    return std::make_unique<TQueueWorkerThread>(
        fxdesk::kReportKindText, [&handlers](const TQueueNode& node) { handlers.HandleReport(node); }, clock);
  };
  // No calculation and no position-update thread in this edition.
  f.calculate = [] { return std::unique_ptr<TBaseProessThread>(); };
  f.update = [] { return std::unique_ptr<TBaseProessThread>(); };
  return f;
}

}  // namespace

TRCThreadManager::TRCThreadManager(IMainWindowServices& main, platform::LocalClock clock,
                                   std::uint64_t logRollOverSize)
    : handlers_(main), threads_(VipThreads(handlers_, clock), clock, logRollOverSize) {
  threads_.SetErrorLog([&main](std::string_view text) {
    main.WriteLog(kLogApp, text);
    main.ShowStatusMessage(kStatusError, text);
  });
}

// Members are destroyed after this body, so the threads end while handlers_ still exists.
TRCThreadManager::~TRCThreadManager() { threads_.StopThreads(); }

bool TRCThreadManager::CreateThreads() {
  if (!threads_.CreateThreads()) return false;
  // The dispatcher is passed on only here; one set after this call does not reach the thread.
  if (dispatch_) threads_.TradeAnswerThread()->SetAnswerDispatch(dispatch_);
  return true;
}

}  // namespace vip
