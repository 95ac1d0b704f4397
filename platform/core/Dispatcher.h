#pragma once
// The main-thread dispatcher: the only way code without a GUI dependency
// reaches the main thread. The programs install a Qt-backed one; tests install
// PlainDispatcher and pump it themselves.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class Dispatcher {
 public:
  using Task = std::function<void()>;
  virtual ~Dispatcher() = default;

  // Queues the task for the main thread; returns at once. Tasks run in the
  // order they were posted.
  virtual void post(Task task) = 0;
  // The synchronised call: runs the task on the main thread and waits until it
  // has run. Called on the main thread it runs the task directly. An exception
  // thrown by the task is rethrown in the caller.
  virtual void invoke(Task task) = 0;
  // Runs what is pending (on the main thread).
  virtual void processPending() = 0;
  virtual bool isMainThread() const = 0;
};

// The installed dispatcher. Before anything is installed a PlainDispatcher
// whose main thread is the first caller's thread serves.
Dispatcher& dispatcher();
// Installs d (not owned); nullptr restores the default.
void setDispatcher(Dispatcher* d);

// Dispatcher for tests and programs without an event loop: tasks wait in a
// queue until the main thread calls processPending (or pumpUntil).
class PlainDispatcher : public Dispatcher {
 public:
  // The main thread is the constructing thread.
  PlainDispatcher();

  void post(Task task) override;
  void invoke(Task task) override;
  void processPending() override;
  bool isMainThread() const override;

  // Runs tasks as they arrive until pred() holds or the timeout passes;
  // returns pred() at the end.
  bool pumpUntil(const std::function<bool()>& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
  std::size_t pendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Task> tasks_;
  std::thread::id mainId_;
};

}  // namespace platform
