#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/LocalTime.h"
#include "support/Eventually.h"
#include "tradelink/threads/uCommThread.h"

namespace {

// Installs a dispatcher whose main thread is the test's thread; nothing runs
// on "the main thread" until the test pumps it.
class QueueThreads : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDispatcher(&main_); }
  void TearDown() override { platform::setDispatcher(nullptr); }

  bool pumpUntil(const std::function<bool()>& pred) { return main_.pumpUntil(pred); }
  // Waits (without running tasks) until the worker has handed an item over.
  bool waitForHandOver() {
    return fxdesk::testing::eventually([&] { return main_.pendingCount() > 0; });
  }

  platform::PlainDispatcher main_;
};

bool pushInt(TBaseProessThread& t, std::int32_t value, std::uint8_t kind = qkAnswer) {
  return t.PushData(&value, sizeof value, kind, value, 0);
}

std::int32_t itemInt(const TQueueNode& n) {
  std::int32_t v = 0;
  std::memcpy(&v, n.data.get(), sizeof v);
  return v;
}

// ------------------------------------------------------------ ring growth

struct GrowthCase {
  int puts;           // puts while the consumer holds the first item
  std::size_t nodes;  // nodes of the ring afterwards
};

class RingGrowth : public QueueThreads, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(RingGrowth, GrowsByOneNodePerPutWhileFullThenReusesNodes) {
  const GrowthCase c = GetParam();
  std::vector<std::int32_t> seen;
  TQueueWorkerThread t("行情应答处理异常: ", [&](const TQueueNode& n) { seen.push_back(itemInt(n)); });
  EXPECT_EQ(t.NodeCount(), 1u);

  // The worker takes the first item and waits for the main thread, which the
  // test does not run yet: every put finds the ring full.
  for (int i = 1; i <= c.puts; ++i) ASSERT_TRUE(pushInt(t, i));
  EXPECT_EQ(t.NodeCount(), c.nodes);

  ASSERT_TRUE(pumpUntil([&] { return seen.size() == static_cast<std::size_t>(c.puts); }));
  std::vector<std::int32_t> expected;
  for (int i = 1; i <= c.puts; ++i) expected.push_back(i);
  EXPECT_EQ(seen, expected);

  // The ring has room now: more puts of the same backlog reuse its nodes.
  ASSERT_TRUE(pumpUntil([&] { return t.QueuedCount() == 0; }));
  for (int i = 1; i <= c.puts; ++i) ASSERT_TRUE(pushInt(t, 100 + i));
  EXPECT_EQ(t.NodeCount(), c.nodes);
  ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2 * static_cast<std::size_t>(c.puts); }));
  EXPECT_EQ(seen.back(), 100 + c.puts);
}

INSTANTIATE_TEST_SUITE_P(Backlogs, RingGrowth,
                         ::testing::Values(GrowthCase{1, 2}, GrowthCase{3, 4}, GrowthCase{10, 11},
                                           GrowthCase{100, 101}));

TEST_F(QueueThreads, OnlyTheNodeOfALongerItemGrowsAndToExactlyItsLength) {
  std::atomic<int> handled{0};
  TQueueWorkerThread t("行情应答处理异常: ", [&](const TQueueNode&) { ++handled; });
  const std::string eight(8, 'x');
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.PushKind(eight.data(), eight.size(), qkQuote));
  ASSERT_TRUE(pumpUntil([&] { return handled == 3 && t.QueuedCount() == 0; }));
  // Four nodes: three of 8 bytes, the free write node still empty.
  auto caps = t.NodeCapacities();
  std::sort(caps.begin(), caps.end());
  EXPECT_EQ(caps, (std::vector<std::int32_t>{0, 8, 8, 8}));

  // The write node (capacity 0) takes 20 bytes, the next one keeps its 8 for
  // a 4-byte item, the next grows to 100.
  const std::string twenty(20, 'a'), four(4, 'b'), hundred(100, 'c');
  ASSERT_TRUE(t.PushKind(twenty.data(), twenty.size(), qkQuote));
  ASSERT_TRUE(t.PushKind(four.data(), four.size(), qkQuote));
  ASSERT_TRUE(t.PushKind(hundred.data(), hundred.size(), qkQuote));
  ASSERT_TRUE(pumpUntil([&] { return handled == 6 && t.QueuedCount() == 0; }));
  caps = t.NodeCapacities();
  std::sort(caps.begin(), caps.end());
  EXPECT_EQ(caps, (std::vector<std::int32_t>{8, 8, 20, 100}));
  EXPECT_EQ(t.NodeCount(), 4u);
}

// A node keeps its buffer for later items; what a later item shows is that
// item's own bytes, length, kind and tags, never what an earlier, longer one
// left in the buffer.
TEST(QueueRing, AReusedNodeShowsOnlyTheNewItem) {
  struct Case {
    const char* what;
    std::string earlier, later;
  };
  const Case cases[] = {
      {"shorter", std::string(300, 'L'), "short"},
      {"empty", std::string(64, 'L'), ""},
      {"longer", "tiny", std::string(200, 'G')},
  };
  for (const Case& c : cases) {
    TQueueRing ring;
    // Two nodes: the earlier item's, and the one the filler goes to.
    ASSERT_TRUE(ring.Put(c.earlier.data(), c.earlier.size(), qkAnswer, 634012, -1));
    ASSERT_FALSE(ring.Advance());
    const char filler = 'f';
    ASSERT_TRUE(ring.Put(&filler, 1, qkQuote, 0, 0));
    ASSERT_FALSE(ring.Advance());
    ASSERT_EQ(ring.NodeCount(), 2u) << c.what;
    // The later item goes to the earlier item's node.
    ASSERT_TRUE(ring.Put(c.later.data(), c.later.size(), qkEntrustReport, 0, 0));
    const TQueueNode& n = ring.ReadNode();
    EXPECT_EQ(n.Bytes(), c.later) << c.what;
    EXPECT_EQ(n.kind, qkEntrustReport) << c.what;
    EXPECT_EQ(n.tagA, 0) << c.what;
    EXPECT_EQ(n.tagB, 0) << c.what;
    EXPECT_EQ(n.capacity, static_cast<std::int32_t>(std::max(c.earlier.size(), c.later.size()))) << c.what;
  }
}

// Items of every length through a thread whose ring grows, reuses its nodes
// and gives them back in groups while the producer keeps putting: each item
// arrives once, in order, with exactly its own bytes.
TEST_F(QueueThreads, ABurstOfMixedItemsArrivesWholeAndInOrder) {
  constexpr int kItems = 3000;
  const auto itemOf = [](int i) {
    std::string bytes(static_cast<std::size_t>((i * 37) % 301), '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + (i + k) % 26);
    return bytes;
  };
  int next = 0;
  std::vector<int> wrong;
  TQueueWorkerThread t("行情应答处理异常: ", [&](const TQueueNode& n) {
    if (n.tagA != next || n.Bytes() != itemOf(next)) wrong.push_back(next);
    next = n.tagA + 1;
  });
  std::thread producer([&] {
    for (int i = 0; i < kItems; ++i) {
      const std::string bytes = itemOf(i);
      t.PushData(bytes.data(), bytes.size(), qkAnswer, i, 0);
      if (i % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ASSERT_TRUE(pumpUntil([&] { return next == kItems; }));
  producer.join();
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " items wrong, the first " << wrong.front();
  EXPECT_EQ(t.QueuedCount(), 0u);
}

// A handler that looks at the queue sees the item in hand and those after
// it: never the items handed over before it in the same call, though their
// nodes go back to the ring in groups.
TEST_F(QueueThreads, AHandlerSeesTheItemsNotYetHandled) {
  constexpr int kItems = 100;  // more than the thread gives back at once
  std::vector<std::size_t> seen;
  TQueueWorkerThread* self = nullptr;
  TQueueWorkerThread t("持仓更新处理异常: ", [&](const TQueueNode&) { seen.push_back(self->QueuedCount()); });
  self = &t;
  // The thread hands over only while this thread pumps: every item waits
  // before the first is handled.
  for (int i = 0; i < kItems; ++i) ASSERT_TRUE(pushInt(t, i));
  ASSERT_TRUE(pumpUntil([&] { return seen.size() == static_cast<std::size_t>(kItems); }));
  std::vector<std::size_t> expected;
  for (int left = kItems; left > 0; --left) expected.push_back(static_cast<std::size_t>(left));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(t.QueuedCount(), 0u);
}

// A put wakes the thread only when it sleeps for want of items. Each item
// here is put alone, right after the one before was handled: while the
// thread returns from its hand-over, looks for more or has just gone to
// sleep. A put that took the thread for awake while it slept would leave its
// item waiting for good.
TEST_F(QueueThreads, AnItemPutAsTheThreadFallsAsleepWakesIt) {
  constexpr int kItems = 500;
  int handled = 0;
  TQueueWorkerThread t("委托回报处理异常: ", [&](const TQueueNode&) { ++handled; });
  for (int i = 0; i < kItems; ++i) {
    ASSERT_TRUE(pushInt(t, i));
    ASSERT_TRUE(pumpUntil([&] { return handled == i + 1; })) << "item " << i << " never handed over";
  }
}

TEST_F(QueueThreads, NodeCarriesCopyKindTagsAndPutStamp) {
  platform::LocalTime fixed;
  fixed.hour = 9;
  fixed.minute = 30;
  fixed.second = 15;
  fixed.millisecond = 7;
  std::string bytes, stamp;
  std::int32_t tagA = 0, tagB = 0;
  int kind = -1;
  TQueueWorkerThread t(
      "交易应答处理异常: ",
      [&](const TQueueNode& n) {
        bytes = std::string(n.Bytes());
        stamp = n.StampText();
        tagA = n.tagA;
        tagB = n.tagB;
        kind = n.kind;
      },
      [&] { return fixed; });
  std::string body = "!abc";
  ASSERT_TRUE(t.PushData(body.data(), body.size(), qkAnswer, 634012, -1));
  body[0] = 'X';  // the queue holds its own copy
  ASSERT_TRUE(pumpUntil([&] { return kind >= 0; }));
  EXPECT_EQ(bytes, "!abc");
  EXPECT_EQ(stamp, "09:30:15 007 ->");
  EXPECT_EQ(tagA, 634012);
  EXPECT_EQ(tagB, -1);
  EXPECT_EQ(kind, qkAnswer);
}

// With the program's own clock each put is stamped with the time it was
// made, to the millisecond, however many puts share a second.
TEST(QueueRing, PutsByTheProgramsClockCarryTheirOwnTime) {
  const auto msOfDay = [](const platform::LocalTime& t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  };
  const auto stampMs = [](const std::string& stamp) {
    // "HH:MM:SS ZZZ ->"
    return ((std::stoi(stamp.substr(0, 2)) * 60 + std::stoi(stamp.substr(3, 2))) * 60 +
            std::stoi(stamp.substr(6, 2))) *
               1000 +
           std::stoi(stamp.substr(9, 3));
  };
  TQueueRing ring;
  for (int i = 0; i < 40; ++i) {
    const platform::LocalTime before = platform::localNow();
    ASSERT_TRUE(ring.Put(&i, sizeof i, qkQuote, 0, 0));
    const platform::LocalTime after = platform::localNow();
    const std::string stamp = ring.ReadNode().StampText();
    ring.Advance();
    ASSERT_EQ(stamp.size(), kQueueStampLength);
    EXPECT_EQ(stamp.substr(12), " ->");
    if (msOfDay(after) < msOfDay(before)) continue;  // midnight passed
    EXPECT_GE(stampMs(stamp), msOfDay(before)) << stamp;
    EXPECT_LE(stampMs(stamp), msOfDay(after)) << stamp;
    if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

TEST_F(QueueThreads, HandlerRunsOnMainThreadAndFailureIsLoggedThenNextItemHandled) {
  const auto mainId = std::this_thread::get_id();
  std::vector<std::int32_t> seen;
  std::vector<std::string> log;
  bool offMain = false;
  TQueueWorkerThread t("行情应答处理异常: ", [&](const TQueueNode& n) {
    if (std::this_thread::get_id() != mainId) offMain = true;
    if (itemInt(n) == 2) throw std::runtime_error("坏行情");
    seen.push_back(itemInt(n));
  });
  t.SetErrorLog([&](std::string_view text) {
    if (std::this_thread::get_id() != mainId) offMain = true;
    log.emplace_back(text);
  });
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(pushInt(t, i));
  ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(log, (std::vector<std::string>{"行情应答处理异常: 坏行情"}));
  EXPECT_FALSE(offMain);
}

TEST_F(QueueThreads, StopFinishesItemInHandAndDropsTheRest) {
  std::vector<std::int32_t> seen;
  auto t = std::make_unique<TQueueWorkerThread>("持仓更新处理异常: ",
                                                [&](const TQueueNode& n) { seen.push_back(itemInt(n)); });
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(pushInt(*t, i));
  // The worker is inside its synchronised call for item 1; the stop must let
  // that call complete (the wait serves the main thread) and drop 2 to 4.
  ASSERT_TRUE(waitForHandOver());
  t->Stop();
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1}));
  t.reset();
  main_.processPending();
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1}));
}

TEST_F(QueueThreads, StopOfAThreadThatNeverRanEndsAtOnce) {
  TQueueWorkerThread t("资金计算处理异常: ");
  EXPECT_FALSE(t.Started());
  t.Stop();
  EXPECT_FALSE(t.Started());
}

TEST_F(QueueThreads, ConcurrentProducersKeepTheirOwnOrder) {
  constexpr int kProducers = 4;
  constexpr int kEach = 500;
  std::vector<std::vector<std::int32_t>> byProducer(kProducers);
  std::size_t total = 0;
  TQueueWorkerThread t("交易反馈应答处理异常: ", [&](const TQueueNode& n) {
    byProducer[static_cast<std::size_t>(n.tagB)].push_back(n.tagA);
    ++total;
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&t, p] {
      for (int i = 0; i < kEach; ++i) {
        const char byte = static_cast<char>(i);
        t.PushData(&byte, 1, qkEntrustReport, i, p);
      }
    });
  ASSERT_TRUE(pumpUntil([&] { return total == kProducers * kEach; }));
  for (auto& p : producers) p.join();
  for (const auto& seq : byProducer) {
    ASSERT_EQ(seq.size(), static_cast<std::size_t>(kEach));
    EXPECT_TRUE(std::is_sorted(seq.begin(), seq.end()));
  }
  EXPECT_LE(t.NodeCount(), static_cast<std::size_t>(kProducers * kEach + 1));
}

TEST(QueueRing, ClearLeavesOneEmptyNodeAndTheRingStillWorks) {
  TLocalPriceList list;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(list.Ring().Put(&i, sizeof i, qkQuote, 0, 0));
  EXPECT_EQ(list.Ring().NodeCount(), 6u);
  list.ClearQueue();
  EXPECT_EQ(list.Ring().NodeCount(), 1u);
  EXPECT_TRUE(list.Ring().Empty());
  const int v = 42;
  ASSERT_TRUE(list.Ring().Put(&v, sizeof v, qkQuote, 0, 0));
  EXPECT_EQ(list.Ring().QueuedCount(), 1u);
  EXPECT_EQ(itemInt(list.Ring().ReadNode()), 42);
}

}  // namespace

namespace {

TEST(QueueRing, AnItemTooLongForTheNodeLengthIsRefusedAndTheRingStaysAsItWas) {
  TQueueRing ring;
  const char byte = 'x';
  ASSERT_TRUE(ring.Put(&byte, 1, qkAnswer, 1, 0));
  // The length is checked before a byte is read, so the small buffer is safe.
  EXPECT_FALSE(ring.Put(&byte, std::size_t{1} << 31, qkAnswer, 2, 0));
  EXPECT_EQ(ring.QueuedCount(), 1u);
  EXPECT_EQ(ring.NodeCount(), 2u);
  ASSERT_TRUE(ring.Put(nullptr, 0, qkAnswer, 3, 0));  // an empty body is an item
  EXPECT_EQ(ring.QueuedCount(), 2u);
}

}  // namespace
