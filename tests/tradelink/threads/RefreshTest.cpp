/*
 * Checks which query the refresh worker starts for the shown trade page and how it spaces out its
 * runs. A request is raised on the test thread, the dispatcher is pumped until the request flag
 * clears, and counters in the fake window tell what ran. Time moves only when a test advances the
 * manual clock. Dispatcher and clock are installed globally, so each worker is a local of its test
 * and is gone before TearDown.
 */
#include <gtest/gtest.h>

#include "platform/core/Dispatcher.h"
#include "platform/core/TickClock.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uThreadRefresh.h"

namespace {

using fxdesk::TRCThreadRefresh;

class Refresh : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDispatcher(&main_);
    platform::setTickClock(&clock_);
  }
  void TearDown() override {
    // Both globals point at members of this fixture, so they are reset before those members are
    // destroyed.
    platform::setTickClock(nullptr);
    platform::setDispatcher(nullptr);
  }
  platform::PlainDispatcher main_;
  platform::ManualTickClock clock_{50000};
  fxdesk::testing::FakeMainWindowServices window_;
};

struct PageCase {
  int page;
  int fundQueries;
  std::size_t holdQueries;
};

class RefreshPages : public Refresh, public ::testing::WithParamInterface<PageCase> {};

TEST_P(RefreshPages, ShownPageDecidesTheQueryAndTheRequestIsCleared) {
  const PageCase c = GetParam();
  window_.tradePage = c.page;
  TRCThreadRefresh refresh(window_);
  refresh.RequestRefresh();
  ASSERT_TRUE(main_.pumpUntil([&] { return !refresh.IsRefreshRequested(); }));
  EXPECT_EQ(window_.fundQueries, c.fundQueries);
  ASSERT_EQ(window_.holdQueries.size(), c.holdQueries);
  if (c.holdQueries) {
    EXPECT_EQ(window_.holdQueries[0], "");
  }
}

// Only the fund and hold pages lead to a query. The other pages still clear the request, so it
// does not linger until the page changes.
INSTANTIATE_TEST_SUITE_P(Pages, RefreshPages,
                         ::testing::Values(PageCase{fxdesk::kTradePageOrders, 0, 0}, PageCase{1, 0, 0},
                                           PageCase{fxdesk::kTradePageFund, 1, 0},
                                           PageCase{fxdesk::kTradePageHold, 0, 1}, PageCase{5, 0, 0}));

TEST_F(Refresh, RequestsWithinASecondOfARunGiveOneRunAfterTheSecond) {
  window_.tradePage = fxdesk::kTradePageFund;
  TRCThreadRefresh refresh(window_);
  refresh.RequestRefresh();
  // Waiting for the cleared flag as well as the query makes sure the first run is over before the
  // clock moves.
  ASSERT_TRUE(main_.pumpUntil([&] { return window_.fundQueries == 1 && !refresh.IsRefreshRequested(); }));

  // Two requests 100 and 200 ms after the run.
  clock_.advance(100);
  refresh.RequestRefresh();
  clock_.advance(100);
  refresh.RequestRefresh();
  // Up to exactly 1000 ms after the run nothing is queried, however often the
  // main thread looks.
  clock_.advance(800);
  // The clock now stands at 51000, exactly 1000 ms after the run at 50000. The limit is exclusive,
  // so the request stays pending here and goes through at 51001.
  for (int i = 0; i < 5; ++i) {
    refresh.DoRefresh();
    main_.processPending();
  }
  EXPECT_EQ(window_.fundQueries, 1);
  EXPECT_TRUE(refresh.IsRefreshRequested());

  clock_.advance(1);
  ASSERT_TRUE(main_.pumpUntil([&] { return !refresh.IsRefreshRequested(); }));
  EXPECT_EQ(window_.fundQueries, 2);
  // A further pump would show a second run if the two requests had not been merged into one.
  main_.processPending();
  EXPECT_EQ(window_.fundQueries, 2);
}

TEST_F(Refresh, WithoutARequestNothingRuns) {
  window_.tradePage = fxdesk::kTradePageHold;
  TRCThreadRefresh refresh(window_);
  refresh.DoRefresh();
  EXPECT_TRUE(window_.holdQueries.empty());
}

}  // namespace
