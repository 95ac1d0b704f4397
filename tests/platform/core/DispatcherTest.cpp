/*
 * Checks that work handed to a dispatcher runs in posting order on the thread that pumps it, and
 * that blocking calls from other threads get their result or exception back. Window messages go
 * through an installed dispatcher: a post waits for the pump, a send answers at once. The
 * installed dispatcher and clock are locals of their tests, which reset the global pointer before
 * returning.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TickClock.h"
#include "platform/core/WindowMessages.h"

using namespace platform;

TEST(PlainDispatcher, PostedTasksRunInOrderOnPump) {
  PlainDispatcher d;
  std::vector<int> seen;
  // i is captured by value because the tasks run after the loop has ended.
  for (int i = 0; i < 5; ++i) d.post([&, i] { seen.push_back(i); });
  EXPECT_TRUE(seen.empty());
  d.processPending();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(PlainDispatcher, SynchronisedCallsFromFourWorkers) {
  PlainDispatcher d;
  const std::thread::id mainId = std::this_thread::get_id();
  int counter = 0;  // touched only on the main thread
  std::atomic<int> wrongThread{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        int before = -1;
        d.invoke([&] {
          if (std::this_thread::get_id() != mainId) ++wrongThread;
          before = counter++;
        });
        EXPECT_GE(before, 0);  // invoke returned only after the task ran
      }
      ++finished;
    });
  }
  // Pump before joining: each worker blocks in invoke until this thread runs its task, so joining
  // first would deadlock.
  EXPECT_TRUE(d.pumpUntil([&] { return finished == 4; }));
  for (auto& t : workers) t.join();
  EXPECT_EQ(counter, 1000);
  EXPECT_EQ(wrongThread, 0);
}

TEST(PlainDispatcher, InvokeRethrowsInCaller) {
  PlainDispatcher d;
  std::atomic<bool> caught{false};
  std::thread t([&] {
    try {
      d.invoke([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
  });
  EXPECT_TRUE(d.pumpUntil([&] { return caught.load(); }));
  t.join();
}

namespace {
struct Recorder : MessageReceiver {
  std::vector<std::tuple<std::uint32_t, WParam, LParam>> got;
  bool handleMessage(std::uint32_t msg, WParam w, LParam l, std::intptr_t& result) override {
    got.emplace_back(msg, w, l);
    // The sum shows the result reaches the sender: 3 and 4 give 7.
    result = w + l;
    return true;
  }
};
}  // namespace

TEST(WindowMessages, PostSendAndGoneWindows) {
  PlainDispatcher d;
  setDispatcher(&d);
  Recorder r;
  WindowHandle h = registerWindow(&r);
  EXPECT_NE(h, 0u);
  EXPECT_TRUE(postMessage(h, 0x407, 1, 2));
  EXPECT_TRUE(r.got.empty());
  d.processPending();
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(sendMessage(h, 0x720, 3, 4), 7);

  // A message posted before the window went away is dropped at delivery.
  EXPECT_TRUE(postMessage(h, 0x408, 0, 0));
  unregisterWindow(h);
  d.processPending();
  // The two are the pumped 0x407 and the sent 0x720.
  EXPECT_EQ(r.got.size(), 2u);
  EXPECT_FALSE(postMessage(h, 0x408, 0, 0));
  EXPECT_EQ(sendMessage(h, 0x408, 1, 1), 0);
  setDispatcher(nullptr);
}

TEST(TickClock, ManualClockAndWrap) {
  ManualTickClock c(0xFFFFFF00u);
  setTickClock(&c);
  std::uint32_t start = tickCount();
  c.advance(0x200);
  // The count wraps from 0xFFFFFF00 to 0x100; unsigned 32-bit subtraction still yields 0x200.
  EXPECT_EQ(ticksSince(start, tickCount()), 0x200u);
  setTickClock(nullptr);
}
