/*
 * Checks two rules of the main window that need no window: the text of the exchange clock at each
 * timer tick, and what a version text asks of the client. The clock is called with offsets and a
 * time in milliseconds and keeps its place between calls. The version rule is a plain function of
 * two strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vip/window/startup/uMainTimers.h"

namespace vip {
namespace {

// Milliseconds since midnight.
constexpr std::int64_t kNoon = 12LL * 3600 * 1000;

TEST(ExchangeClocks, WithoutOffsetsOnlyTheLocalTimeEveryTick) {
  TExchangeClockRotation r;
  // Ticks are 200 ms apart, so 25 of them cover 0 to 4800 ms and the seconds digit runs from 0 to
  // 4.
  for (int tick = 0; tick < 25; ++tick)
    EXPECT_EQ(r.Tick({0, 0, 0, 0}, kNoon + tick * 200), "12:00:0" + std::to_string(tick * 200 / 1000));
  // With every offset zero the rotation does not advance.
  EXPECT_EQ(r.Counter(), 0);
}

TEST(ExchangeClocks, WithAnOffsetTheFourExchangesRotateOneASecond) {
  TExchangeClockRotation r;
  // Milliseconds, in the order shown below: -60000 turns 12:00:00 into 11:59:00 for the third. One
  // offset that is not zero is enough to show all four, the second with its 0 too.
  const std::array<std::int32_t, 4> offsets{1000, 0, -60000, 3600000};
  std::vector<std::string> shown;
  // Tick returns no text between changes; five ticks make a second.
  for (int tick = 1; tick <= 40; ++tick)
    if (auto text = r.Tick(offsets, kNoon)) shown.push_back(std::to_string(tick) + " " + *text);
  EXPECT_EQ(shown, (std::vector<std::string>{"5 郑州时间：12:00:01", "10 大连时间：12:00:00",
                                             "15 上海时间：11:59:00", "20 中金时间：13:00:00",
                                             "25 郑州时间：12:00:01", "30 大连时间：12:00:00",
                                             "35 上海时间：11:59:00", "40 中金时间：13:00:00"}));
}

// The third number outranks the fourth: 4.0 is newer than 3.29.
TEST(ClientVersion, OnlyTheThirdAndFourthNumbersOfItemTwoCount) {
  const struct {
    const char* versionText;  // mode;...;newest
    const char* own;
    TVersionAction action;
  } cases[] = {
      {"0;x;6.1.3.5", "6.1.3.4", TVersionAction::Notice},
      {"0;x;7.0.3.4", "6.1.3.4", TVersionAction::None},  // the first two numbers do not count
      {"0;x;6.1.4.0", "6.1.3.29", TVersionAction::Notice},
      {"1;x;6.1.3.5", "6.1.3.4", TVersionAction::AskUpdate},
      {"2;x;6.1.3.5", "6.1.3.4", TVersionAction::ForcedUpdate},
      {"3;x;6.1.3.5", "6.1.3.4", TVersionAction::None},      // another mode
      {"abc;x;6.1.3.5", "6.1.3.4", TVersionAction::Notice},  // not a number: 0
      {"0;6.1.3.5", "6.1.3.4", TVersionAction::None},        // item 2 empty
      {"", "6.1.3.4", TVersionAction::None},
      {"0;x;6.1.3.4", "6.1.3.4", TVersionAction::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.versionText) + " / " + c.own);
    EXPECT_EQ(ClientVersionAction(c.versionText, c.own), c.action);
  }
}

}  // namespace
}  // namespace vip
