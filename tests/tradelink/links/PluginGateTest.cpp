// The lock between the SDK threads' calls into a plug-in and the main
// thread's unloading of it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tradelink/links/uPluginGate.h"

using namespace fxdesk;
using namespace std::chrono_literals;

TEST(PluginGate, DetachWaitsForADispatchInProgressAndStopsLaterOnes) {
  TPluginDispatchGate gate;
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, detachStarted = false;
  std::atomic<bool> detachDone{false};
  bool detachDoneSeenInside = true;
  int calls = 0;
  gate.Attach(
      [&](const void*, std::int32_t, std::int32_t, std::int32_t) {
        std::unique_lock lock(m);
        ++calls;
        entered = true;
        cv.notify_all();
        cv.wait_for(lock, 5s, [&] { return detachStarted; });
        // Give a detach that does not wait every chance to finish.
        cv.wait_for(lock, 100ms, [&] { return detachDone.load(); });
        detachDoneSeenInside = detachDone.load();
      },
      false);

  std::thread sdk([&] { EXPECT_TRUE(gate.Dispatch("x", 1, 634101, 0)); });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return entered; }));
  }
  std::thread host([&] {
    {
      std::lock_guard lock(m);
      detachStarted = true;
      cv.notify_all();
    }
    gate.Detach();
    detachDone = true;
    cv.notify_all();
  });
  sdk.join();
  host.join();
  EXPECT_FALSE(detachDoneSeenInside) << "the plug-in was detached while a call into it ran";
  EXPECT_FALSE(gate.Loaded());
  EXPECT_FALSE(gate.Dispatch("x", 1, 634101, 0));
  EXPECT_FALSE(gate.SendQuote("q", 1));
  EXPECT_EQ(calls, 1);
}

TEST(PluginGate, APluginMayBeHandedAReplyFromInsideADispatch) {
  TPluginDispatchGate gate;
  std::vector<std::int32_t> codes;
  gate.Attach(
      [&](const void*, std::int32_t, std::int32_t code, std::int32_t) {
        codes.push_back(code);
        if (code == 1) gate.Dispatch(nullptr, 0, 2, 0);  // the same thread again
      },
      false);
  EXPECT_TRUE(gate.Dispatch(nullptr, 0, 1, 0));
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2}));
}

// The plug-in waits inside a call of the main thread for a synchronous
// answer that the link's thread reads only after it has handed on the report
// that came first: the report reaches the plug-in while the call runs, or
// the answer would wait for the call that waits for it.
TEST(PluginGate, ALinkThreadHandsAReportOnWhileAMainThreadCallWaitsForTheLink) {
  TPluginDispatchGate gate;
  std::mutex m;
  std::condition_variable cv;
  bool reportSeen = false;
  bool reportSeenInsideTheCall = false;
  std::thread link;
  gate.Attach(
      [&](const void*, std::int32_t, std::int32_t code, std::int32_t) {
        if (code == 620001) {  // the report, on the link's thread
          std::lock_guard lock(m);
          reportSeen = true;
          cv.notify_all();
          return;
        }
        link = std::thread([&] { gate.HandAnswer("r", 1, 620001, 0); });
        std::unique_lock lock(m);
        reportSeenInsideTheCall = cv.wait_for(lock, 2s, [&] { return reportSeen; });
      },
      false);
  EXPECT_TRUE(gate.Dispatch(nullptr, 0, PLUGIN_CMD_MARKET_DATA, 0));
  link.join();
  EXPECT_TRUE(reportSeenInsideTheCall) << "the link's thread waited for the main thread's call";
}

// The plug-in asks, from inside a call into it, to be unloaded (a host
// command it sent leads there): the detach does not wait for the call that
// asked, and nothing calls into the plug-in afterwards.
TEST(PluginGate, ADetachFromInsideACallOfTheSameThreadReturns) {
  TPluginDispatchGate gate;
  int calls = 0;
  gate.Attach(
      [&](const void*, std::int32_t, std::int32_t, std::int32_t) {
        ++calls;
        gate.Detach();
        EXPECT_FALSE(gate.Dispatch(nullptr, 0, 2, 0));
      },
      false);
  EXPECT_TRUE(gate.Dispatch(nullptr, 0, 1, 0));
  EXPECT_FALSE(gate.Loaded());
  EXPECT_EQ(calls, 1);
}

TEST(PluginGate, HostKeepsItsAnswersUnlessTheGroupPluginOwnsThem) {
  TPluginDispatchGate gate;
  int calls = 0;
  auto entry = [&](const void*, std::int32_t, std::int32_t, std::int32_t) { ++calls; };
  // Without a plug-in every answer is the host's and nothing is called.
  EXPECT_TRUE(gate.HandAnswer(nullptr, 0, 634101, 0));
  EXPECT_EQ(calls, 0);

  gate.Attach(entry, true);
  EXPECT_TRUE(gate.GroupPluginActive());
  for (std::string_view own : kPluginOwnFunctions) {
    std::int32_t n = std::stoi(std::string(own));
    EXPECT_TRUE(gate.HandAnswer(nullptr, 0, n, 0)) << own;
  }
  // The fund answer reaches both: the host's fund bar keeps following it.
  EXPECT_TRUE(gate.HandAnswer(nullptr, 0, 634101, 0));
  EXPECT_FALSE(gate.HandAnswer(nullptr, 0, 634102, 0));
  EXPECT_FALSE(gate.HandAnswer(nullptr, 0, 644491, 0));
  EXPECT_EQ(calls, static_cast<int>(std::size(kPluginOwnFunctions)) + 3);

  // The main window's own list replaces the default one.
  const std::string_view mine[] = {"634102", "not a number"};
  gate.SetOwnFunctions(mine);
  EXPECT_TRUE(gate.HandAnswer(nullptr, 0, 634102, 0));
  EXPECT_FALSE(gate.HandAnswer(nullptr, 0, 1510, 0));

  gate.SetGroupPluginActive(false);
  EXPECT_TRUE(gate.HandAnswer(nullptr, 0, 1510, 0));
  gate.Detach();
  gate.Attach(entry, false);
  EXPECT_FALSE(gate.GroupPluginActive());
}
