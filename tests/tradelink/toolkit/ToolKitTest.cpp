/*
 * Checks the stateless helpers of the toolkit: text and number formatting, calendar and field
 * helpers, a few system queries, and the key code search. Most tests are tables of inputs and
 * exact results, so a change of rule shows up as a failing row. Text goes in and comes out as
 * UTF-8, while several rules work on its GBK form, which decides widths and where a text may be
 * cut. The system tests check only the shape of what depends on the machine, and the ini test
 * works in a folder of its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "tradelink/toolkit/uSDK.h"

namespace {

// The rows follow the number of character kinds mixed: lower case, capitals, digits, punctuation
// and Chinese. One kind gives 1 and two give 2, and the grade stops at 3, so "Ab1!xy" with four
// kinds gets no more than "Abc123". An empty password still gets 1.
TEST(ToolKitText, PasswordStrength) {
  const struct {
    const char* password;
    int grade;
  } cases[] = {
      {"", 1},       {"abcde", 1},  {"abcdef", 1},    {"abc123", 2},    {"Abc123", 3},
      {"Ab1!xy", 3}, {"ABCDEF", 1}, {"!@#$%^", 1},    {"密码ab", 2},    {"密码", 1},  // 4 GBK bytes
      {"密码密", 1}, {"Aa1!Bb", 3}, {"123456789", 1}, {"abcdefgh!", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(TToolKit::PasswordStrength(c.password), c.grade) << c.password;
}

// A text that is too long is cut on the right to the width, then the whole pad is put in front
// until the width is reached. The pad itself is never cut, so the result can be wider than asked:
// "x" with "ab" to 4 goes "abx", "ababx" and ends at 5. "表格" to 3 is cut to 表, 2 bytes, and then
// gets one "0". An empty pad means a blank.
TEST(ToolKitText, PadLeftCountsGbkBytes) {
  const struct {
    const char* text;
    const char* pad;
    int width;
    const char* expected;
  } cases[] = {
      {"7", "0", 3, "007"},    {"12345", "0", 3, "123"}, {"ab", "", 4, "  ab"}, {"abc", "0", 3, "abc"},
      {"x", "ab", 4, "ababx"}, {"", "0", 2, "00"},       {"abc", "0", 0, ""},   {"093000", "0", 6, "093000"},
      {"表格", "0", 3, "0表"},  // cut before the character that would be split
      {"表", "0", 4, "00表"},  {"a", "零", 4, "零零a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TToolKit::PadLeft(c.text, c.pad, c.width), c.expected) << c.text << " " << c.width;
  }
}

TEST(ToolKitText, GroupThousands) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"1", "1"},
      {"123", "123"},
      {"1234", "1,234"},
      {"123456", "123,456"},
      {"1234567", "1,234,567"},
  };
  // Groups are counted from the right, and a length that divides by three gets no comma in front.
  for (const auto& [in, out] : cases) EXPECT_EQ(TToolKit::GroupThousands(in), out) << in;
}

// Rounding must come before grouping: 999.995 becomes 1000.00 and then needs a comma that its
// whole part 999 did not. The sign survives rounding to zero, as -0.004 shows.
TEST(ToolKitText, FormatMoney) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-1234567.891, "-1,234,567.89"},
      {0.004, "0.00"},
      {0.005, "0.01"},
      {0, "0.00"},
      {123, "123.00"},
      {1234.5, "1,234.50"},
      {1.005, "1.01"},  // rounds as the value reads, not as its binary form
      {2.675, "2.68"},
      {999.995, "1,000.00"},
      {-0.004, "-0.00"},
      {123456789012.0, "123,456,789,012.00"},
      {1e15, "1,000,000,000,000,000.00"},
      {std::numeric_limits<double>::quiet_NaN(), "-NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(TToolKit::FormatMoney(c.value), c.text) << c.value;
}

// 整 closes an amount that has no 分. A 零 goes before the 角 when the last digit of the yuan is zero,
// so 10.5 has one and 5.25 has none. 0.005 reads 零 where FormatMoney gives 0.01, though 1.005 does
// round up to 壹分. A hundred billion is still written in words; the larger amount in the table
// falls back to grouped digits.
TEST(ToolKitText, AmountToChineseText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12345678.9, "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角整"},
      {10.5, "壹拾元零伍角整"},
      {102300000, "壹亿零贰佰叁拾万元整"},
      {100010000, "壹亿零壹万元整"},
      {20000.07, "贰万元零柒分"},
      {-5.25, "负伍元贰角伍分"},
      {0.005, "零"},
      {0, "零"},
      {-0.001, "零"},
      {0.01, "壹分"},
      {1, "壹元整"},
      {0.1, "壹角整"},
      {100000000, "壹亿元整"},
      {1000000000, "壹拾亿元整"},
      {100000000000.0, "壹仟亿元整"},
      {1001, "壹仟零壹元整"},
      {10000.5, "壹万元零伍角整"},
      {1.005, "壹元零壹分"},
      {123456789012.0, "123,456,789,012.00"},
      {-123456789012.0, "123,456,789,012.00"},  // no sign above the limit
      {std::numeric_limits<double>::quiet_NaN(), "零"},
  };
  for (const auto& c : cases) EXPECT_EQ(TToolKit::AmountToChineseText(c.value), c.text) << c.value;
}

// The digits are padded to eight and the first eight are used, so 615 gives 0000-06-15 and the
// ninth digit of 123456789 is dropped. The sign is kept apart. INT_MIN is there because its
// magnitude, 2147483648, does not fit the 32-bit type and cannot be had by negating.
TEST(ToolKitText, FormatDateNumber) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {20100615, "2010-06-15"},   {615, "0000-06-15"},       {0, "0000-00-00"},
      {-20100615, "-2010-06-15"}, {123456789, "1234-56-78"}, {INT_MIN, "-2147-48-36"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(TToolKit::FormatDateNumber(n), text) << n;
}

// Only the year and month count. 1900 divides by 100 but not by 400 and so is no leap year, while
// 2000 is one. A month that does not exist gives 0.
TEST(ToolKitText, DaysInMonth) {
  using namespace std::chrono;
  const std::pair<year_month_day, int> cases[] = {
      {2024y / February / 10, 29}, {2023y / February / 1, 28},
      {1900y / February / 1, 28},  {2000y / February / 1, 29},
      {2010y / April / 30, 30},    {2010y / December / 31, 31},
      {2010y / January / 1, 31},   {year(2010) / month(13) / day(1), 0},
  };
  for (const auto& [date, days] : cases) EXPECT_EQ(TToolKit::DaysInMonth(date), days);
}

// "億" is 0x83 0x7C in GBK: its second byte is '|'.
TEST(ToolKitText, GetFieldNeverSplitsACharacter) {
  // If the codec gave another second byte, the 億 rows below would pass without testing anything.
  ASSERT_EQ(platform::utf8ToGbk("億")[1], '|');
  // Fields count from 0. An empty result can mean an empty field, an index past the end or a
  // negative one, so callers cannot tell these apart by the result.
  const struct {
    const char* text;
    int index;
    char sep;
    const char* field;
  } cases[] = {
      {"a|b|c", 0, '|', "a"},
      {"a|b|c", 2, '|', "c"},
      {"a|b|c", 3, '|', ""},
      {"", 0, '|', ""},
      {"a,,b", 1, ',', ""},
      {"a,,b", 2, ',', "b"},
      {"abc", 0, '|', "abc"},
      {"abc", 1, '|', ""},
      {"a|b|", 2, '|', ""},
      {"|a", 0, '|', ""},
      {"a|b", -1, '|', ""},
      {"億|億", 0, '|', "億"},
      {"億|億", 1, '|', "億"},
      {"乗\\x", 0, '\\', "乗"},
      {"银行|6222 0000|工行", 1, '|', "6222 0000"},
      {"a\xC3\xA9|b", 1, '\xC3', ""},  // a non-ASCII separator is never found
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TToolKit::GetField(c.text, c.index, c.sep), c.field) << c.text << " [" << c.index << "]";
  }
}

// Replaced text is not searched again, or "abab" with "ab" turned into "abab" would never end. An
// empty search text matches nothing.
TEST(ToolKitText, ReplaceAll) {
  const struct {
    const char* text;
    const char* old;
    const char* with;
    const char* result;
  } cases[] = {
      {"AdvGridEntrust", "AdvGrid", "", "Entrust"},
      {"aaa", "aa", "b", "ba"},  // left to right, no overlaps
      {"abc", "", "x", "abc"},
      {"abab", "ab", "abab", "abababab"},
      {"億|億", "|", "-", "億-億"},
      {"億", "|", "-", "億"},  // '|' inside the character's GBK form is not a match
      {"委托委托", "委托", "撤单", "撤单撤单"},
  };
  for (const auto& c : cases) EXPECT_EQ(TToolKit::ReplaceAll(c.text, c.old, c.with), c.result) << c.text;
}

TEST(ToolKitText, ClearBufferZeroesTheRecord) {
  std::array<char, 16> record;
  // Filled first, so that the zeros found afterwards can only come from the call.
  record.fill('x');
  TToolKit::ClearBuffer(record.data(), record.size());
  EXPECT_EQ(record, (std::array<char, 16>{}));
  // An empty record may come with a null pointer; reaching the end of the test is the check.
  TToolKit::ClearBuffer(nullptr, 0);
}

TEST(ToolKitSystem, MacAddressShape) {
  const std::string plain = TToolKit::GetMacAddress("");
  // A machine without a usable card gives an empty text, which is a valid answer and no failure.
  if (plain.empty()) GTEST_SKIP() << "no network card with an address";
  ASSERT_EQ(plain.size(), 12u);
  for (char c : plain) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << plain;
  const std::string dashed = TToolKit::GetMacAddress("-");
  // Twelve hex digits and five separators. Taking the dashes out must give the plain form, so both
  // calls have to pick the same card.
  ASSERT_EQ(dashed.size(), 17u);
  EXPECT_EQ(TToolKit::ReplaceAll(dashed, "-", ""), plain);
}

TEST(ToolKitSystem, FileVersionIsTheBuildVersion) {
  EXPECT_EQ(TToolKit::GetFileVersion("fxdesk.exe"), "1.0.0.0");
  // The path plays no part in the result: a file that does not exist gives the same version.
  EXPECT_EQ(TToolKit::GetFileVersion("/no/such/file"), "1.0.0.0");
}

TEST(ToolKitSystem, IniStringsRoundTrip) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("toolkit_ini_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "ZiZizuv.ini";
  // The file does not exist yet; reading from it gives an empty text and no error.
  EXPECT_EQ(TToolKit::ReadIniString(file, "Param", "EKEYIndex"), "");
  ASSERT_TRUE(TToolKit::WriteIniString(file, "Param", "EKEYIndex", "2"));
  ASSERT_TRUE(TToolKit::WriteIniString(file, "Quotation", "OpenSound", "PC喇叭发声"));
  // Read after the second write, so this also shows that writing one section keeps the others.
  EXPECT_EQ(TToolKit::ReadIniString(file, "Param", "EKEYIndex"), "2");
  EXPECT_EQ(TToolKit::ReadIniString(file, "quotation", "opensound"), "PC喇叭发声");
  EXPECT_EQ(TToolKit::ReadIniString(file, "Param", "Missing"), "");
  // A missing folder is not created; the write reports failure.
  EXPECT_FALSE(TToolKit::WriteIniString(dir / "no" / "such" / "dir.ini", "A", "B", "C"));
  std::filesystem::remove_all(dir);
}

struct Rule {
  char hotKey[10];
  std::uint16_t keyCode;
};

TEST(VIPToolKit, IndexOfKeyCodeFindsTheFirstRule) {
  const std::vector<Rule> none;
  const std::vector<Rule> rules = {{"F1", 112}, {"F2", 113}, {"F2b", 113}};
  // The search takes the key code from an element through this function, so it works on any kind
  // of rule. Without one, as at the end of the test, the elements themselves are compared.
  auto keyOf = [](const Rule& r) { return r.keyCode; };
  EXPECT_EQ(TVIPToolKit::IndexOfKeyCode(112, none, keyOf), -1);
  // Two rules share code 113, and the one at index 1 comes before the one at index 2.
  EXPECT_EQ(TVIPToolKit::IndexOfKeyCode(113, rules, keyOf), 1);
  EXPECT_EQ(TVIPToolKit::IndexOfKeyCode(114, rules, keyOf), -1);
  const std::uint16_t codes[] = {7, 8, 8};
  EXPECT_EQ(TVIPToolKit::IndexOfKeyCode(8, codes), 1);
}

}  // namespace
