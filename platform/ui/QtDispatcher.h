#pragma once
// The Qt-backed main-thread dispatcher the programs install. Tasks wait in one
// queue in posting order; the main thread drains it from a posted Qt event, so
// tasks (and the synchronised calls of worker threads) are also served while
// the main thread sits in a nested event loop: a modal dialog, QEventLoop::exec.

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/core/Dispatcher.h"

namespace platform::ui {

// Thrown by invoke() in a worker thread whose task can no longer run because
// the dispatcher went away first.
class DispatcherClosed : public std::runtime_error {
 public:
  DispatcherClosed() : std::runtime_error("main-thread dispatcher closed") {}
};

class QtDispatcher : public Dispatcher {
 public:
  // Create on the main thread with a QCoreApplication in place; the
  // constructing thread is the main thread.
  QtDispatcher();
  // Drops what is still queued and releases worker threads waiting in
  // invoke() with DispatcherClosed.
  ~QtDispatcher() override;
  QtDispatcher(const QtDispatcher&) = delete;
  QtDispatcher& operator=(const QtDispatcher&) = delete;

  void post(Task task) override;
  void invoke(Task task) override;
  // Runs the queued tasks, then lets Qt process its own pending events
  // (input, paint, timers) once, like a message pump turn. Main thread only;
  // a call from another thread does nothing.
  void processPending() override;
  bool isMainThread() const override;

  std::size_t pendingCount() const;

  // Receives what a posted task throws (an event handler must not let an
  // exception through Qt). Without a handler the error goes to qWarning.
  using ErrorHandler = std::function<void(std::exception_ptr)>;
  void setErrorHandler(ErrorHandler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Creates a QtDispatcher and installs it as platform::dispatcher() for its
// lifetime; on destruction the default dispatcher is restored (when ours is
// still the installed one).
class ScopedQtDispatcher {
 public:
  ScopedQtDispatcher();
  ~ScopedQtDispatcher();
  ScopedQtDispatcher(const ScopedQtDispatcher&) = delete;
  ScopedQtDispatcher& operator=(const ScopedQtDispatcher&) = delete;
  QtDispatcher& get() { return dispatcher_; }

 private:
  QtDispatcher dispatcher_;
};

}  // namespace platform::ui
