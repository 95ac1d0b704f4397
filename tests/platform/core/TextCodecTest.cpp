#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/core/TextCodec.h"

using namespace platform;

namespace {
// "委托" in GBK.
const std::string kWeiTuoGbk = "\xCE\xAF\xCD\xD0";
}  // namespace

TEST(TextCodec, RoundTripsMixedText) {
  for (std::string s : {"", "IF2412", "委托指令已发出！委托号：123", "abc中文def", "€"}) {
    auto gbk = utf8ToGbk(s);
    EXPECT_EQ(gbkToUtf8(gbk), s);
    EXPECT_EQ(gbkWidth(s), gbk.size());
  }
  EXPECT_EQ(utf8ToGbk("委托"), kWeiTuoGbk);
  EXPECT_EQ(gbkWidth("a委托b"), 6u);
}

TEST(TextCodec, BadBytesGiveReplacementOrStrictFailure) {
  // Truncated UTF-8, lone continuation byte, character GBK lacks (emoji).
  EXPECT_EQ(utf8ToGbk("a\xE5\xA7"), "a?");
  EXPECT_EQ(utf8ToGbk("a\x80z"), "a?z");
  EXPECT_EQ(utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");
  EXPECT_FALSE(utf8ToGbkStrict("x\xF0\x9F\x98\x80y").has_value());
  // GBK lead byte at the end, and an invalid pair.
  EXPECT_EQ(gbkToUtf8("ab\xCE"), "ab?");
  EXPECT_EQ(gbkToUtf8("\xFF\xFFok"), "??ok");
  EXPECT_FALSE(gbkToUtf8Strict("ab\xCE").has_value());
  EXPECT_EQ(gbkToUtf8Strict(kWeiTuoGbk).value(), "委托");
}

// The table-driven decoder gives exactly what iconv gives, replacements
// included: every text of one and two bytes, and random texts of GBK pairs,
// stray lead bytes and ASCII, where pairs and errors meet.
TEST(TextCodec, GbkDecodingMatchesIconvForEveryShortText) {
  std::string text;
  for (int b = 0; b < 256; ++b) {
    text.assign(1, static_cast<char>(b));
    ASSERT_EQ(gbkToUtf8(text), detail::gbkToUtf8ByIconv(text)) << b;
    for (int t = 0; t < 256; ++t) {
      text.assign({static_cast<char>(b), static_cast<char>(t)});
      ASSERT_EQ(gbkToUtf8(text), detail::gbkToUtf8ByIconv(text)) << b << " " << t;
    }
  }
  std::uint64_t x = 0x2545F4914F6CDD1Dull;
  const unsigned char picks[] = {0x80, 0x81, 0xA1, 0xB0, 0xCE, 0xFE, 0xFF, 0x40, 0x7F, 0x20, 0x00, 0xAF};
  for (int k = 0; k < 20000; ++k) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    text.clear();
    for (std::uint64_t r = x, n = 3 + x % 6; n > 0; --n, r >>= 8) {
      text.push_back(static_cast<char>(r & 1 ? picks[(r >> 1) % sizeof picks] : r));
    }
    ASSERT_EQ(gbkToUtf8(text), detail::gbkToUtf8ByIconv(text)) << k;
  }
}

TEST(TextCodec, GbkDecodingIntoAStringKeepsItsBuffer) {
  std::string out;
  gbkToUtf8(kWeiTuoGbk + "123", out);
  EXPECT_EQ(out, "委托123");
  const char* buffer = out.data();
  for (const std::string& gbk : {kWeiTuoGbk, std::string("ab"), std::string("\xFF")}) {
    gbkToUtf8(gbk, out);
    EXPECT_EQ(out, gbkToUtf8(gbk));
    EXPECT_EQ(out.data(), buffer);
  }
}

TEST(TextCodec, CutsNeverSplitACharacter) {
  struct Case {
    const char* text;
    size_t max;
    const char* want;
  } cases[] = {
      {"委托", 4, "委托"}, {"委托", 3, "委"}, {"委托", 1, ""},    {"a委托", 2, "a"},
      {"a委托", 3, "a委"}, {"abc", 0, ""},    {"abc", 10, "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutToGbkBytes(c.text, c.max), c.want) << c.text << " / " << c.max;
  }
}

TEST(TextCodec, FixedFieldsAreZeroFilledAndUnterminatedWhenFull) {
  char field[6];
  std::memset(field, 'X', sizeof field);
  writeFixed(field, "委a");
  EXPECT_EQ(std::memcmp(field,
                        "\xCE\xAF"
                        "a\0\0\0",
                        6),
            0);
  EXPECT_EQ(readFixed(field), "委a");

  char full[4];
  writeFixed(full, "委托中");  // 6 GBK bytes cut to 4
  EXPECT_EQ(std::string(full, 4), kWeiTuoGbk);
  EXPECT_EQ(readFixed(full), "委托");

  char odd[3];
  writeFixed(odd, "委托");  // the second character would be split: dropped
  EXPECT_EQ(std::memcmp(odd, "\xCE\xAF\0", 3), 0);
}
