/*
 * Checks the text helpers with tables of inputs: trimView and trimBlanks must agree on each row,
 * trimAny removes only the characters it is given, and parseInt32 takes a text only if the whole
 * of it is a decimal number that fits 32 bits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/core/TextUtil.h"

namespace {

TEST(TextUtilTest, TrimViewDropsBlanksAndControlBytesOnly) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The row with zero bytes passes its length, 3, because a string made from the bare literal
  // would end at the first zero. Bytes such as 0xA0 are negative where char is signed, so a plain
  // "less than space" test would wrongly trim them.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\r\n abc \x01\x1f", "abc"},
      {"a b", "a b"},
      {std::string("\0x\0", 3), "x"},
      {"\xE4\xB8\xAD ", "\xE4\xB8\xAD"},  // UTF-8 bytes are above 0x7F and stay
      {"\xA0x\xA0", "\xA0x\xA0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::trimView(c.in), c.out) << c.in;
    EXPECT_EQ(platform::trimBlanks(c.in), c.out) << c.in;
  }
}

TEST(TextUtilTest, TrimAnyDropsOnlyTheGivenCharacters) {
  EXPECT_EQ(platform::trimAny(" \t a\tb \t", " \t"), "a\tb");
  EXPECT_EQ(platform::trimAny("\t pw \n", " "), "\t pw \n");
  EXPECT_EQ(platform::trimAny("  pw\t ", " "), "pw\t");
  EXPECT_EQ(platform::trimAny("   ", " "), "");
  EXPECT_EQ(platform::trimAny("abc", ""), "abc");
}

TEST(TextUtilTest, ParseInt32TakesWholeDecimalTextsInRange) {
  struct Case {
    const char* in;
    std::optional<std::int32_t> out;
  };
  // 2147483648 is one above INT32_MAX and -2147483649 one below INT32_MIN: both must give no value
  // instead of wrapping or clamping.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-17", -17},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5x", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::parseInt32(c.in), c.out) << '"' << c.in << '"';
}

}  // namespace
