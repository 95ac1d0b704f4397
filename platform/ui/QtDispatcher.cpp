#include "platform/ui/QtDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::ui {

namespace {

const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// What a worker thread blocked in invoke() waits on.
struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::exception_ptr error;

  void finish(std::exception_ptr e) {
    std::lock_guard lock(m);
    error = std::move(e);
    done = true;
    cv.notify_all();
  }
};

struct Item {
  Dispatcher::Task task;
  std::shared_ptr<Waiter> waiter;  // set for synchronised calls
};

}  // namespace

struct QtDispatcher::Impl {
  // Lives in the main thread; a drain event posted to it runs the queue from
  // whatever event loop the main thread is in.
  class Receiver : public QObject {
   public:
    explicit Receiver(Impl* owner) : owner_(owner) {}
    bool event(QEvent* e) override {
      if (e->type() == kDrainEvent) {
        owner_->drain();
        return true;
      }
      return QObject::event(e);
    }

   private:
    Impl* owner_;
  };

  mutable std::mutex mutex;
  std::deque<Item> queue;
  bool wakePosted = false;
  bool closed = false;
  std::thread::id mainId = std::this_thread::get_id();
  ErrorHandler onError;
  std::unique_ptr<Receiver> receiver;

  // False when the dispatcher is closed and the item was not queued.
  bool enqueue(Item item) {
    std::lock_guard lock(mutex);
    if (closed) return false;
    queue.push_back(std::move(item));
    wakeLocked();
    return true;
  }

  // With mutex held. Posting under our lock keeps the receiver alive in
  // between; Qt never calls back into us while holding its post lock.
  void wakeLocked() {
    if (wakePosted) return;
    wakePosted = true;
    QCoreApplication::postEvent(receiver.get(), new QEvent(kDrainEvent));
  }

  bool popFront(Item& out) {
    std::lock_guard lock(mutex);
    if (queue.empty()) return false;
    out = std::move(queue.front());
    queue.pop_front();
    // Should this task enter a nested event loop, the tasks behind it must
    // still be served from there.
    if (!queue.empty()) wakeLocked();
    return true;
  }

  void runItem(Item& item) {
    std::exception_ptr error;
    try {
      item.task();
    } catch (...) {
      error = std::current_exception();
    }
    if (item.waiter) {
      item.waiter->finish(error);
    } else if (error) {
      reportError(error);
    }
  }

  void reportError(std::exception_ptr error) {
    ErrorHandler handler;
    {
      std::lock_guard lock(mutex);
      handler = onError;
    }
    if (handler) {
      handler(error);
      return;
    }
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      qWarning("main-thread task failed: %s", e.what());
    } catch (...) {
      qWarning("main-thread task failed");
    }
  }

  // Runs queued tasks one at a time. A task may enter a nested event loop;
  // whatever is queued then has a drain event pending which that nested loop
  // serves, and as every drain takes from the front of the one queue the
  // tasks still start in posting order.
  void drain() {
    {
      std::lock_guard lock(mutex);
      wakePosted = false;
    }
    Item item;
    while (popFront(item)) {
      runItem(item);
      item = Item{};
    }
  }
};

QtDispatcher::QtDispatcher() : impl_(std::make_unique<Impl>()) {
  if (QCoreApplication::instance() == nullptr) {
    throw std::logic_error("QtDispatcher needs a QCoreApplication");
  }
  impl_->receiver = std::make_unique<Impl::Receiver>(impl_.get());
}

QtDispatcher::~QtDispatcher() {
  std::deque<Item> left;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->closed = true;
    left.swap(impl_->queue);
  }
  for (Item& item : left) {
    if (item.waiter) item.waiter->finish(std::make_exception_ptr(DispatcherClosed()));
  }
  // Destroying the receiver also removes its drain event from Qt's queue.
  impl_->receiver.reset();
}

void QtDispatcher::post(Task task) { impl_->enqueue(Item{std::move(task), nullptr}); }

void QtDispatcher::invoke(Task task) {
  if (isMainThread()) {
    task();
    return;
  }
  auto waiter = std::make_shared<Waiter>();
  if (!impl_->enqueue(Item{std::move(task), waiter})) throw DispatcherClosed();
  std::unique_lock lock(waiter->m);
  waiter->cv.wait(lock, [&] { return waiter->done; });
  if (waiter->error) std::rethrow_exception(waiter->error);
}

void QtDispatcher::processPending() {
  if (!isMainThread()) return;
  impl_->drain();
  QCoreApplication::processEvents();
}

bool QtDispatcher::isMainThread() const { return std::this_thread::get_id() == impl_->mainId; }

std::size_t QtDispatcher::pendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->queue.size();
}

void QtDispatcher::setErrorHandler(ErrorHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->onError = std::move(handler);
}

ScopedQtDispatcher::ScopedQtDispatcher() { setDispatcher(&dispatcher_); }

ScopedQtDispatcher::~ScopedQtDispatcher() {
  if (&platform::dispatcher() == &dispatcher_) setDispatcher(nullptr);
}

}  // namespace platform::ui
