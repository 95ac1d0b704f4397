// The group plug-in's queue threads and refresh thread. Run under
// ThreadSanitizer too (scripts/tsan-plugins.sh).

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "plugins/group/uQueueThreads.h"
#include "tests/plugins/group/PackSupport.h"

using namespace basketplug;

namespace {

// Installs a plain dispatcher for the length of each test and removes it afterwards. The thread
// running the test body plays the main thread: handler calls from the worker threads run on it
// while it sits in pumpUntil. A manager or refresh object is a local of the test body, so it is
// destroyed before this fixture takes the dispatcher away.
struct DispatcherFixture : ::testing::Test {
  DispatcherFixture() { platform::setDispatcher(&dispatcher); }
  ~DispatcherFixture() override { platform::setDispatcher(nullptr); }
  platform::PlainDispatcher dispatcher;
};

using GroupQueueThreads = DispatcherFixture;

}  // namespace

// The function number carries the producer and the error code carries the sequence, so the handler
// can rebuild each producer's order from the two integers alone. The wait ends at 4 × 200 = 800
// items.
TEST_F(GroupQueueThreads, ItemsFromManyThreadsReachTheMainThreadOnceEachInPushOrderPerProducer) {
  std::vector<std::pair<int, int>> seen;  // (producer, sequence), main thread only
  std::thread::id handlerThread;
  TRCThreadManager::Handlers handlers;
  handlers.answer = [&](std::int32_t fn, std::int32_t err, TBizUnpacker&, const std::string&) {
    handlerThread = std::this_thread::get_id();
    seen.emplace_back(fn, err);
  };
  TRCThreadManager manager(std::move(handlers));
  ASSERT_TRUE(manager.CreateThreads());
  const std::string body = grouptest::Answer(TBizFormat::Biz2, {"a"}, {{"1"}});
  constexpr int kProducers = 4, kItems = 200;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kItems; ++i) {
        ASSERT_TRUE(manager.AnswerThread()->PushAnswer(body.data(), body.size(), p, i));
      }
    });
  }
  // Joined before any pumping, so PushAnswer has to return without the main thread serving the
  // dispatcher.
  for (auto& t : producers) t.join();
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return seen.size() == kProducers * kItems; }));
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
  std::vector<int> next(kProducers, 0);
  // Producers may interleave freely, but each one's sequence must run 0, 1, 2 and so on. If item 1
  // were lost, 2 would arrive where 1 is expected.
  for (auto [p, i] : seen) EXPECT_EQ(i, next[p]++) << "producer " << p;
  manager.StopThreads();
}

// One producer pushes four items, so waiting for the last one is enough to know that the worker
// outlived the three before it. Item 1 throws before its insert and therefore stays out of the
// set.
TEST_F(GroupQueueThreads, AFailingOrEmptyItemIsSwallowedAndTheNextOneHandled) {
  std::set<int> handled;
  TRCThreadManager::Handlers handlers;
  handlers.answer = [&](std::int32_t fn, std::int32_t, TBizUnpacker& r, const std::string&) {
    if (fn == 1) throw std::runtime_error("handler failed");
    handled.insert(fn);
  };
  TRCThreadManager manager(std::move(handlers));
  manager.CreateThreads();
  const std::string body = grouptest::Answer(TBizFormat::Biz1, {"a"}, {{"1"}});
  manager.AnswerThread()->PushAnswer(body.data(), body.size(), 1, 0);
  manager.AnswerThread()->PushAnswer("x", 0, 2, 0);  // no bytes
  manager.AnswerThread()->PushAnswer("garbage", 7, 3, 0);
  manager.AnswerThread()->PushAnswer(body.data(), body.size(), 4, 0);
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return handled.count(4) == 1; }));
  EXPECT_EQ(handled.count(1), 0u);
}

// StopThreads is called on the main thread, and nothing pumps before it. If it only joined the
// worker, the two would wait for each other for good.
TEST_F(GroupQueueThreads, StopDropsQueuedItemsWhileServingTheCallInHand) {
  std::atomic<int> calls{0};
  TRCThreadManager::Handlers handlers;
  handlers.report = [&](const TQueueNode& node) {
    EXPECT_EQ(TRealBackProcessThread::ReportKind(node), kReportBusiness);
    ++calls;
  };
  TRCThreadManager manager(std::move(handlers));
  manager.CreateThreads();
  char record[248] = {};
  for (int i = 0; i < 50; ++i) manager.RealBackThread()->PushReport(record, sizeof record, kReportBusiness);
  // The worker waits in its synchronised call; StopThreads must serve it.
  manager.StopThreads();
  // Only an upper bound holds, because scheduling decides how many of the 50 reports are served
  // before the stop.
  EXPECT_LE(calls.load(), 50);
  // The thread object is gone after the stop, so a pointer fetched earlier must not be used.
  EXPECT_EQ(manager.RealBackThread(), nullptr);
}

// The clock is a variable the test moves by hand, so the one-second limit does not depend on real
// time. The first refresh happens at 5000, and the two further requests at 5200 are only 200
// later.
TEST_F(GroupQueueThreads, RefreshRunsAtOnceThenAtMostOnceASecond) {
  std::uint32_t now = 5000;
  int refreshes = 0;
  TRCThreadRefresh refresh([&] { ++refreshes; }, [&] { return now; });
  refresh.RequestRefresh();
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return refreshes == 1; }));
  now += 200;
  refresh.RequestRefresh();
  refresh.RequestRefresh();
  // Within the second the request waits (the thread sleeps, it does not spin).
  dispatcher.pumpUntil([] { return false; }, std::chrono::milliseconds(120));
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(refresh.IsRefreshRequested());
  // Brings the clock to 6001, which is 1001 after the first refresh. One refresh serves both
  // waiting requests and clears the flag.
  now += 801;
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return refreshes == 2; }));
  EXPECT_FALSE(refresh.IsRefreshRequested());
  refresh.Stop();
}

// The clock stays at 5000, so the second request never falls due. Stop has to end the waiting
// thread and drop that request, which leaves the count at 1.
TEST_F(GroupQueueThreads, RefreshStopEndsAThreadWaitingOutItsSecond) {
  std::uint32_t now = 5000;
  TRCThreadRefresh refresh([] {}, [&] { return now; });
  refresh.RequestRefresh();
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return refresh.RefreshCount() == 1; }));
  refresh.RequestRefresh();  // waits for a second that never passes
  refresh.Stop();
  EXPECT_EQ(refresh.RefreshCount(), 1u);
}
