/*
 * Hands out the installed dispatcher or a fallback, and implements the queue-based one. Any thread
 * may append tasks under the mutex; processPending and pumpUntil take them off and run them. Off
 * the main thread, invoke posts its task and blocks, so it returns only after the main thread has
 * pumped the queue.
 */
#include "platform/core/Dispatcher.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace platform {

namespace {
std::atomic<Dispatcher*> g_installed{nullptr};

Dispatcher& defaultDispatcher() {
  static PlainDispatcher d;
  return d;
}
}  // namespace

Dispatcher& dispatcher() {
  Dispatcher* d = g_installed.load(std::memory_order_acquire);
  return d ? *d : defaultDispatcher();
}

void setDispatcher(Dispatcher* d) { g_installed.store(d, std::memory_order_release); }

PlainDispatcher::PlainDispatcher() : mainId_(std::this_thread::get_id()) {}

bool PlainDispatcher::isMainThread() const { return std::this_thread::get_id() == mainId_; }

void PlainDispatcher::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
}

void PlainDispatcher::invoke(Task task) {
  if (isMainThread()) {
    task();
    return;
  }
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
  };
  // Shared with the queued task, because the waiter may wake and return while the task is still
  // inside notify_all.
  auto st = std::make_shared<State>();
  post([st, t = std::move(task)] {
    try {
      t();
    } catch (...) {
      // Kept for the waiter, so that a failing task does not unwind through the main thread's
      // pump.
      st->error = std::current_exception();
    }
    std::lock_guard lock(st->m);
    st->done = true;
    st->cv.notify_all();
  });
  std::unique_lock lock(st->m);
  st->cv.wait(lock, [&] { return st->done; });
  if (st->error) std::rethrow_exception(st->error);
}

void PlainDispatcher::processPending() {
  for (;;) {
    Task t;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      t = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released, so a task can post more; this loop picks those up too.
    t();
  }
}

bool PlainDispatcher::pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    processPending();
    if (pred()) return true;
    auto now = std::chrono::steady_clock::now();
    // The deadline is checked only between drains, so a long task can overrun the timeout.
    if (now >= deadline) return pred();
    // The predicate may turn true without a task arriving (a worker sets a
    // flag), so wake up now and then to look at it again.
    auto wake = std::min(deadline, now + std::chrono::milliseconds(2));
    std::unique_lock lock(mutex_);
    cv_.wait_until(lock, wake, [&] { return !tasks_.empty(); });
  }
}

std::size_t PlainDispatcher::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace platform
