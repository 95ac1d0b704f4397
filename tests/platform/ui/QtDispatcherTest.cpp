#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/QtDispatcher.h"
#include "support/Eventually.h"
#include "support/QtTestApp.h"

using platform::ui::DispatcherClosed;
using platform::ui::QtDispatcher;
using platform::ui::ScopedQtDispatcher;

namespace {

// Joins the workers even when an assertion leaves the test early.
struct Workers {
  std::vector<std::thread> threads;
  ~Workers() {
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }
};

}  // namespace

TEST(QtDispatcher, TasksFromManyThreadsRunOnTheMainThreadInPostingOrder) {
  QtDispatcher d;
  const auto mainId = std::this_thread::get_id();
  std::mutex postOrder;  // makes "posting order" one global sequence
  int nextTicket = 0;
  std::vector<int> ran;  // main thread only
  std::atomic<int> offMain{0};
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  {
    Workers w;
    for (int t = 0; t < kThreads; ++t) {
      w.threads.emplace_back([&] {
        for (int i = 0; i < kEach; ++i) {
          std::lock_guard lock(postOrder);
          const int ticket = nextTicket++;
          d.post([&, ticket] {
            if (std::this_thread::get_id() != mainId) ++offMain;
            ran.push_back(ticket);
          });
        }
      });
    }
    ASSERT_TRUE(fxtest::waitUntil([&] { return ran.size() == kThreads * kEach; }));
  }
  EXPECT_EQ(offMain, 0);
  for (int i = 0; i < kThreads * kEach; ++i) ASSERT_EQ(ran[i], i);
}

TEST(QtDispatcher, ProcessPendingRunsQueuedTasksWithoutAnEventLoop) {
  QtDispatcher d;
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) d.post([&, i] { ran.push_back(i); });
  EXPECT_EQ(d.pendingCount(), 3u);

  std::thread([&] { d.processPending(); }).join();  // not the main thread: nothing runs
  EXPECT_TRUE(ran.empty());

  d.processPending();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(d.pendingCount(), 0u);
}

TEST(QtDispatcher, InvokeOnTheMainThreadRunsAtOnceAheadOfQueuedTasks) {
  QtDispatcher d;
  std::vector<int> ran;
  d.post([&] { ran.push_back(1); });
  d.invoke([&] { ran.push_back(0); });
  EXPECT_EQ(ran, (std::vector<int>{0}));
  EXPECT_THROW(d.invoke([] { throw std::runtime_error("direct"); }), std::runtime_error);
  d.processPending();
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
}

TEST(QtDispatcher, InvokeRethrowsTheTasksExceptionInTheWorker) {
  QtDispatcher d;
  std::atomic<bool> caught{false};
  Workers w;
  w.threads.emplace_back([&] {
    try {
      d.invoke([] { throw std::invalid_argument("bad"); });
    } catch (const std::invalid_argument& e) {
      caught = std::string(e.what()) == "bad";
    }
  });
  EXPECT_TRUE(fxtest::waitUntil([&] { return caught.load(); }));
}

TEST(QtDispatcher, PostedTaskErrorsGoToTheHandlerAndLaterTasksStillRun) {
  QtDispatcher d;
  std::vector<std::string> errors;
  d.setErrorHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      errors.emplace_back(ex.what());
    }
  });
  bool after = false;
  d.post([] { throw std::runtime_error("first"); });
  d.post([&] { after = true; });
  ASSERT_TRUE(fxtest::waitUntil([&] { return after; }));
  EXPECT_EQ(errors, (std::vector<std::string>{"first"}));
}

// How the main thread is kept busy in a nested loop while workers make
// synchronised calls.
enum class Nesting { EventLoop, ModalDialog, LoopInsideATask };

class QtDispatcherNested : public ::testing::TestWithParam<Nesting> {};

TEST_P(QtDispatcherNested, SynchronisedCallsFromFourWorkersAreServedInsideTheNestedLoop) {
  QtDispatcher d;
  constexpr int kWorkers = 4;
  constexpr int kCalls = 200;
  const auto mainId = std::this_thread::get_id();
  bool nested = false;    // main thread only
  int servedInside = 0;   // main thread only
  int servedOutside = 0;  // main thread only
  std::atomic<int> offMain{0};
  std::atomic<int> finished{0};
  bool queuedBeforeRan = false;
  bool loopRan = false;
  Workers w;

  auto startWorkers = [&] {
    for (int t = 0; t < kWorkers; ++t) {
      w.threads.emplace_back([&] {
        for (int i = 0; i < kCalls; ++i) {
          d.invoke([&] {
            if (std::this_thread::get_id() != mainId) ++offMain;
            ++(nested ? servedInside : servedOutside);
          });
        }
        ++finished;
      });
    }
  };
  // Runs the nested loop until every worker is done (or a safety deadline).
  bool started = false;
  // In the nested loop: start the workers (for a loop inside a task, only once
  // the task queued behind it has run, with nothing else arriving to wake
  // the queue) and report whether everything is done.
  auto step = [&] {
    if (!started && (GetParam() != Nesting::LoopInsideATask || queuedBeforeRan)) {
      started = true;
      startWorkers();
    }
    return started && finished == kWorkers;
  };
  auto runNested = [&] {
    nested = true;
    loopRan = true;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    if (GetParam() == Nesting::ModalDialog) {
      QDialog dlg;
      QObject::connect(&poll, &QTimer::timeout, &dlg, [&] {
        if (step()) dlg.accept();
      });
      QObject::connect(&deadline, &QTimer::timeout, &dlg, &QDialog::reject);
      poll.start(1);
      deadline.start(5000);
      dlg.exec();
    } else {
      QEventLoop loop;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (step()) loop.quit();
      });
      QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
      poll.start(1);
      deadline.start(5000);
      loop.exec();
    }
    nested = false;
  };

  if (GetParam() == Nesting::LoopInsideATask) {
    // The nested loop is entered from a dispatched task, with another task
    // already queued behind it: that one must not wait for the loop to end.
    d.post(runNested);
    d.post([&] { queuedBeforeRan = nested; });
    ASSERT_TRUE(fxtest::waitUntil([&] { return loopRan && !nested; }, 8000));
    EXPECT_TRUE(queuedBeforeRan);
  } else {
    QTimer::singleShot(0, runNested);
    ASSERT_TRUE(fxtest::waitUntil([&] { return loopRan && !nested; }, 8000));
  }
  EXPECT_EQ(finished, kWorkers);
  EXPECT_EQ(servedInside, kWorkers * kCalls);
  EXPECT_EQ(servedOutside, 0);
  EXPECT_EQ(offMain, 0);
}

INSTANTIATE_TEST_SUITE_P(Loops, QtDispatcherNested,
                         ::testing::Values(Nesting::EventLoop, Nesting::ModalDialog,
                                           Nesting::LoopInsideATask),
                         [](const auto& p) {
                           switch (p.param) {
                             case Nesting::EventLoop:
                               return std::string("EventLoop");
                             case Nesting::ModalDialog:
                               return std::string("ModalDialog");
                             case Nesting::LoopInsideATask:
                               return std::string("LoopInsideATask");
                           }
                           return std::string("Unknown");
                         });

TEST(QtDispatcher, DestroyingItReleasesAWorkerBlockedInInvoke) {
  auto d = std::make_unique<QtDispatcher>();
  std::atomic<bool> closed{false};
  std::atomic<bool> ran{false};
  Workers w;
  w.threads.emplace_back([&] {
    try {
      d->invoke([&] { ran = true; });
    } catch (const DispatcherClosed&) {
      closed = true;
    }
  });
  // Wait (without serving the queue) until the call is queued.
  ASSERT_TRUE(fxdesk::testing::eventually([&] { return d->pendingCount() > 0; }));
  ASSERT_EQ(d->pendingCount(), 1u);
  d.reset();
  w.threads.front().join();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(ran);
  // The drain event left in Qt's queue must not reach a dead dispatcher.
  QCoreApplication::processEvents();
}

TEST(QtDispatcher, ScopedInstallServesPlatformDispatcherAndRestoresTheDefault) {
  platform::Dispatcher* before = &platform::dispatcher();
  {
    ScopedQtDispatcher scoped;
    EXPECT_EQ(&platform::dispatcher(), &scoped.get());
    bool ran = false;
    std::atomic<bool> returned{false};
    Workers w;
    w.threads.emplace_back([&] {
      platform::dispatcher().invoke([&] { ran = true; });
      returned = true;
    });
    EXPECT_TRUE(fxtest::waitUntil([&] { return returned.load(); }));
    EXPECT_TRUE(ran);
  }
  EXPECT_EQ(&platform::dispatcher(), before);
}
