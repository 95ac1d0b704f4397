// The price box rules of both order entries: the key filter, right-to-left
// digit entry, the automatic decimal point, rounding and clamping on exit,
// and the up-downs.

#include <gtest/gtest.h>

#include "dialogs/orders/uSmartPrice.h"

namespace fxdesk {
namespace {

// Types keys into a box whose last character is selected, as the arming
// leaves it, and returns the texts after each key with the red start.
struct Typed {
  std::string text;
  int redFrom;
};
std::vector<Typed> TypeOverwrite(const std::string& start, const std::string& keys, bool mini = false) {
  TSmartPriceState state;
  TPriceBox box = *SmartPriceArm(start, true, state);
  std::vector<Typed> out;
  for (char k : keys) {
    const auto r = SmartPriceKey(box, k, true, mini, state);
    EXPECT_EQ(r.action, TPriceKeyAction::Handled) << k;
    box = r.box;
    out.push_back({box.text, r.redFrom});
  }
  return out;
}

TEST(SmartPriceKey, DigitsPushInFromTheRightAcrossTheFixedPoint) {
  auto t = TypeOverwrite("3456.0", "789");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "3456.7");
  EXPECT_EQ(t[1].text, "3457.8");
  EXPECT_EQ(t[2].text, "3478.9");
  EXPECT_EQ(t[2].redFrom, 2);  // "78.9" is red

  t = TypeOverwrite("3215.0", "32");
  EXPECT_EQ(t[0].text, "3215.3");
  EXPECT_EQ(t[1].text, "3213.2");
  EXPECT_EQ(t[1].redFrom, 3);  // the last three characters
}

TEST(SmartPriceKey, PointMakesTheTypedDigitsTheIntegerPart) {
  TSmartPriceState state;
  TPriceBox box = *SmartPriceArm("3456.0", true, state);
  for (char k : std::string("78")) box = SmartPriceKey(box, k, true, false, state).box;
  const auto r = SmartPriceKey(box, '.', true, false, state);
  EXPECT_EQ(r.box.text, "78.");
  EXPECT_EQ(r.box.selStart, 3);
  EXPECT_EQ(r.box.selLength, 0);
  EXPECT_EQ(state.position, 0);

  const auto m = TypeOverwrite("3215.0", "32.");
  EXPECT_EQ(m[2].text, "32.");
}

TEST(SmartPriceKey, EveryCharacterReplacedEndsTheModeInBlack) {
  const auto t = TypeOverwrite("12.5", "987");
  EXPECT_EQ(t[2].text, "98.7");
  EXPECT_EQ(t[2].redFrom, -1);
}

TEST(SmartPriceKey, FilterAndLength) {
  TSmartPriceState state;
  const TPriceBox nine{"123456789", 9, 0};
  EXPECT_EQ(SmartPriceKey(nine, '1', false, false, state).action, TPriceKeyAction::Drop);
  EXPECT_EQ(SmartPriceKey(nine, '\b', false, false, state).action, TPriceKeyAction::Pass);
  const TPriceBox box{"12", 2, 0};
  EXPECT_EQ(SmartPriceKey(box, 'a', true, false, state).action, TPriceKeyAction::Drop);
  EXPECT_EQ(SmartPriceKey(box, '-', true, false, state).action, TPriceKeyAction::Drop);
  EXPECT_EQ(SmartPriceKey(box, '5', true, false, state).action, TPriceKeyAction::Pass);  // nothing selected
  // Smart mode off: the selection is simply replaced by the editor.
  const TPriceBox last{"3456.0", 5, 1};
  EXPECT_EQ(SmartPriceKey(last, '5', false, false, state).action, TPriceKeyAction::Pass);
}

TEST(SmartPriceKey, BackspaceInOverwriteModeEmptiesTheMiniWindowsBox) {
  TSmartPriceState state;
  const TPriceBox box = *SmartPriceArm("3215.0", true, state);
  // The main window lets backspace edit as usual.
  EXPECT_EQ(SmartPriceKey(box, '\b', true, false, state).action, TPriceKeyAction::Pass);
  const auto r = SmartPriceKey(box, '\b', true, true, state);
  ASSERT_EQ(r.action, TPriceKeyAction::Handled);
  EXPECT_EQ(SmartPriceChange(r.box.text, 3500, 3000, true), std::string());
}

TEST(SmartPriceChange, WholeNumberAboveTheUpLimitGetsItsPoint) {
  struct Case {
    const char* text;
    double up, down;
    bool smart;
    std::optional<std::string> expected;
  } cases[] = {
      {"32005", 3500, 3000, true, "3200.5"},
      {"3200", 3500, 3000, true, std::nullopt},   // within the limits
      {"35005", 3500, 3000, true, std::nullopt},  // 3500.5 is above the up limit
      {"29995", 3500, 3000, true, std::nullopt},  // 2999.5 is below the down limit
      {"32005", 0, 0, true, std::nullopt},        // no limits known yet
      {"32005", 3500, 3000, false, std::nullopt},
      {"3200.5", 3500, 3000, true, std::nullopt},
      {"32a5", 3500, 3000, true, ""},  // any other character clears the box
      {"-5", 3500, 3000, false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SmartPriceChange(c.text, c.up, c.down, c.smart), c.expected) << c.text;
}

TEST(SmartPriceExit, RoundsByWholeStepsByTheSideAndClamps) {
  struct Case {
    const char* text;
    int tag;
    const char* side;
    double up, down;
    bool smart;
    const char* expected;
  } cases[] = {
      {"3456.3", 200, "1 买入", 3500, 3000, true, "3456.4"},
      {"3456.3", 200, "2 卖出", 3500, 3000, true, "3456.2"},
      {"3200.3", 200, "1 买入", 3500, 3000, true, "3200.4"},
      {"3200.3", 200, "2 卖出", 3500, 3000, true, "3200.2"},
      // A price on a whole step stays, however the division rounds in binary.
      {"3200.2", 200, "1 买入", 3500, 3000, true, "3200.2"},
      {"3200.2", 200, "2 卖出", 3500, 3000, true, "3200.2"},
      {"3600", 200, "1 买入", 3500, 3000, true, "3500.0"},
      {"35005", 500, "1 买入", 3500, 3000, true, "3500.0"},
      {"3200.5", 500, "1 买入", 3500, 3000, true, "3200.5"},
      {"2900", 200, "2 卖出", 3500, 3000, true, "3000.0"},
      {"0", 200, "1 买入", 3500, 3000, true, "0.0"},  // a market order is not raised to the down limit
      // No contract checked yet: nothing is rounded, clamped or formatted.
      {"3456.37", 0, "1 买入", 3500, 3000, true, "3456.37"},
      // Rounding that would leave the limits is not applied.
      {"3499.9", 200, "1 买入", 3499.9, 3000, true, "3499.9"},
      // Without smart mode the text is only normalised to the step's mask.
      {"3200.50", 50, "1 买入", 3500, 3000, false, "3200.50"},
      {"3200.5", 50, "1 买入", 3500, 3000, false, "3200.50"},
      {"03200.50", 0, "1 买入", 0, 0, false, "3200.5"},
      {"3456", 200, "1 买入", 0, 0, false, "3456.0"},
      {"", 200, "1 买入", 3500, 3000, true, ""},
  };
  for (const auto& c : cases) {
    const auto r = SmartPriceExit(c.text, c.tag, c.side, c.up, c.down, c.smart);
    EXPECT_FALSE(r.invalid) << c.text;
    EXPECT_EQ(r.text, c.expected) << c.text << " tag " << c.tag << " " << c.side;
  }
  EXPECT_TRUE(SmartPriceExit("3..2", 200, "1", 3500, 3000, true).invalid);
}

TEST(StepPriceAndAmount, UpDowns) {
  struct Case {
    const char* text;
    int tag;
    bool up;
    const char* expected;
  } prices[] = {
      {"", 200, true, "0.2"},           {"3200", 200, true, "3200.2"},    {"0.1", 200, false, "0.0"},
      {"0", 1000, false, "0"},          {"3200.2", 200, false, "3200.0"}, {"5", 5000, true, "10"},
      {"3200.45", 50, true, "3200.50"},
  };
  for (const auto& c : prices) {
    const auto r = StepPrice(c.text, c.tag, c.up);
    EXPECT_FALSE(r.invalid);
    EXPECT_EQ(r.text, c.expected) << c.text;
  }
  EXPECT_TRUE(StepPrice("abc", 200, true).invalid);

  struct Amount {
    const char* text;
    bool up;
    const char* expected;
  } amounts[] = {{"", true, "1"},   {"", false, "1"}, {"1", false, "1"},
                 {"3", false, "2"}, {"3", true, "4"}, {"-2", true, "-2"}};
  for (const auto& c : amounts) EXPECT_EQ(StepAmount(c.text, c.up).text, c.expected) << c.text;
  EXPECT_TRUE(StepAmount("1.5", true).invalid);
}

}  // namespace
}  // namespace fxdesk
