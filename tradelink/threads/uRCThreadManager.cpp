/*
 * Fills each worker slot from a factory or with a plain queue worker, tells the observer, and
 * empties the slots again in a fixed stop order. The constructor starts nothing: until
 * CreateThreads runs, and again after StopThreads, the accessors return null. The error log may be
 * set before or after creation, since it is kept here and handed on in both cases.
 */
#include "tradelink/threads/uRCThreadManager.h"

namespace fxdesk {

namespace {
std::unique_ptr<TBaseProessThread> make(const TRCThreadManager::ThreadFactory& factory, const char* kindText,
                                        const platform::LocalClock& clock) {
  // A null result is passed on as it is, so a factory can leave its slot empty; only an absent
  // factory gets the plain worker.
  if (factory) return factory();
  return std::make_unique<TQueueWorkerThread>(kindText, TQueueWorkerThread::Handler{}, clock);
}
}  // namespace

TRCThreadManager::TRCThreadManager(Factories factories, platform::LocalClock clock,
                                   std::uint64_t logRollOverSize)
    : factories_(std::move(factories)), clock_(std::move(clock)), logRollOverSize_(logRollOverSize) {}

TRCThreadManager::~TRCThreadManager() { StopThreads(); }

bool TRCThreadManager::CreateThreads() {
  tradeAnswer_ = std::make_unique<TTradeAnswerThreadProc>(TTradeAnswerThreadProc::AnswerDispatch{}, clock_);
  Notify(TWorkerSlot::TradeAnswer, true);
  marketPrice_ = make(factories_.marketPrice, kMarketPriceKindText, clock_);
  Notify(TWorkerSlot::MarketPrice, true);
  report_ = make(factories_.report, kReportKindText, clock_);
  Notify(TWorkerSlot::Report, true);
  calculate_ = make(factories_.calculate, kCalculateKindText, clock_);
  if (calculate_) Notify(TWorkerSlot::Calculate, true);
  update_ = make(factories_.update, kUpdateKindText, clock_);
  if (update_) Notify(TWorkerSlot::Update, true);
  for (std::size_t i = 0; i < logs_.size(); ++i) {
    logs_[i] = std::make_unique<TLogThreadProc>(clock_, logRollOverSize_);
    // Needs Log1 to Log3 to stay consecutive in the enum: i = 2 gives Log3.
    Notify(static_cast<TWorkerSlot>(static_cast<int>(TWorkerSlot::Log1) + static_cast<int>(i)), true);
  }
  if (errorLog_) SetErrorLog(errorLog_);
  return true;
}

template <typename T>
void TRCThreadManager::StopOne(std::unique_ptr<T>& thread, TWorkerSlot slot) {
  // An empty slot is skipped without a notification, so the destructor can follow an explicit
  // StopThreads.
  if (!thread) return;
  thread->Stop();
  thread.reset();
  Notify(slot, false);
}

void TRCThreadManager::StopThreads() {
  StopOne(tradeAnswer_, TWorkerSlot::TradeAnswer);
  StopOne(marketPrice_, TWorkerSlot::MarketPrice);
  StopOne(calculate_, TWorkerSlot::Calculate);
  StopOne(update_, TWorkerSlot::Update);
  StopOne(report_, TWorkerSlot::Report);
  StopOne(logs_[0], TWorkerSlot::Log1);
  StopOne(logs_[1], TWorkerSlot::Log2);
  StopOne(logs_[2], TWorkerSlot::Log3);
}

void TRCThreadManager::SetErrorLog(std::function<void(std::string_view)> log) {
  errorLog_ = std::move(log);
  // The cast gives the list one pointer type; log threads are not in it.
  for (TBaseProessThread* t : {static_cast<TBaseProessThread*>(tradeAnswer_.get()), marketPrice_.get(),
                               report_.get(), calculate_.get(), update_.get()})
    if (t) t->SetErrorLog(errorLog_);
}

TLogThreadProc* TRCThreadManager::LogThread(int n) const {
  // n counts from 1: 3 gives logs_[2], while 0 and 4 give null.
  return n >= 1 && n <= 3 ? logs_[static_cast<std::size_t>(n - 1)].get() : nullptr;
}

}  // namespace fxdesk
