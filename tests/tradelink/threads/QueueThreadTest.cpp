#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatcher.h"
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
