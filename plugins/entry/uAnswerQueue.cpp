/*
 * Passes answers from the pushing thread to the receiver's event loop. A push posts a drain only
 * when none is pending, and that drain loops until the queue is empty or stopped. The mutex guards
 * the items and both flags.
 */
#include "plugins/entry/uAnswerQueue.h"

#include <QDateTime>
#include <QMetaObject>

namespace orderplug {

std::string TimeStamp() {
  return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss zzz ->")).toStdString();
}

TTradeAnswerThreadProc::TTradeAnswerThreadProc(QObject* receiver, Handler handler)
    : receiver_(receiver), handler_(std::move(handler)) {}

bool TTradeAnswerThreadProc::PushAnswer(const void* data, std::int32_t length, std::int32_t returnCode,
                                        std::int32_t functionNo) {
  // A zero length with a non-null pointer is accepted and queues an empty body.
  if (!data || length < 0) return false;
  TItem item{functionNo, returnCode, TimeStamp(),
             std::string(static_cast<const char*>(data), static_cast<std::size_t>(length))};
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  items_.push_back(std::move(item));
  if (!drainPosted_) {
    drainPosted_ = true;
    QMetaObject::invokeMethod(
        receiver_, [this] { Drain(); }, Qt::QueuedConnection);
  }
  return true;
}

void TTradeAnswerThreadProc::Drain() {
  for (;;) {
    TItem item;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty() || stopped_) {
        // Cleared under the lock that saw the queue empty, so a concurrent push is either taken by
        // this loop or posts a new drain.
        drainPosted_ = false;
        return;
      }
      item = std::move(items_.front());
      items_.pop_front();
    }
    // Called without the lock, so the handler can itself push or stop without deadlocking.
    handler_(item);
  }
}

void TTradeAnswerThreadProc::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  items_.clear();
}

std::size_t TTradeAnswerThreadProc::Pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace orderplug
