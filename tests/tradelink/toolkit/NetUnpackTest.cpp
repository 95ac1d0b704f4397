/*
 * Checks how TNetUnpack cuts a run of GBK bytes into pieces at a one-byte separator. Each test
 * sets the separator if it needs one, calls Parse and reads the pieces back through FieldCount and
 * FieldByIndex. The length passed to Parse goes in as the input size and comes back as the size
 * with any appended closing separator. One object may be parsed again and again, each parse
 * replacing the pieces of the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "tradelink/toolkit/uSDK.h"

namespace {

std::vector<std::string> pieces(const TNetUnpack& unpack) {
  std::vector<std::string> out;
  for (int i = 0; i < unpack.FieldCount(); ++i) out.push_back(unpack.FieldByIndex(i)->AsString());
  return out;
}

using Pieces = std::vector<std::string>;

TEST(NetUnpack, CutsAtTheSeparator) {
  const struct {
    std::string gbk;
    char sep;
    Pieces expected;
    // A text without a closing separator grows by one: "a#b" is 3 bytes, comes back as 4 and still
    // gives two pieces, not three.
    std::size_t lengthAfter;
  } cases[] = {
      {"a#b#", '#', {"a", "b"}, 4},
      {"a#b", '#', {"a", "b"}, 4},
      {"", '#', {""}, 1},
      {"#", '#', {""}, 1},
      {"##", '#', {"", ""}, 2},
      {"a,b,c", ',', {"a", "b", "c"}, 6},
      {"a#b", ',', {"a#b"}, 4},
      {std::string("a\0b#", 4), '#', {"a", "b"}, 4},  // a NUL also ends a piece
      {std::string("a\0", 2), '#', {"a", ""}, 3},
      {" a \t#\r\nb\x01#", '#', {"a", "b"}, 10},  // blanks and control characters trimmed
  };
  for (const auto& c : cases) {
    TNetUnpack unpack;
    unpack.SetSeparator(c.sep);
    std::size_t length = c.gbk.size();
    EXPECT_EQ(unpack.Parse(c.gbk.data(), length), 0);
    EXPECT_EQ(length, c.lengthAfter) << c.gbk;
    EXPECT_EQ(pieces(unpack), c.expected) << c.gbk;
  }
}

TEST(NetUnpack, SeparatorInsideADoubleByteCharacterIsNoSeparator) {
  // GBK 億 = 83 7C and 乗 = 81 5C: their second bytes are '|' and '\'.
  const struct {
    // Written in UTF-8 here and converted before the parse, so "億|x" goes in as 2 + 1 + 1 = 4
    // bytes and comes back as 5.
    std::string utf8;
    char sep;
    Pieces expected;
    std::size_t lengthAfter;  // in GBK bytes
  } cases[] = {
      {"億|x", '|', {"億", "x"}, 5},
      {"x|億", '|', {"x", "億"}, 5},  // ends in 7C, yet not with a separator: one is appended
      {"億億|", '|', {"億億"}, 5},
      {"乗\\乗", '\\', {"乗", "乗"}, 6},  // ends in 5C of a character: one is appended
      {"中文#字段#", '#', {"中文", "字段"}, 10},
  };
  for (const auto& c : cases) {
    const std::string gbk = platform::utf8ToGbk(c.utf8);
    TNetUnpack unpack;
    unpack.SetSeparator(c.sep);
    std::size_t length = gbk.size();
    unpack.Parse(gbk.data(), length);
    EXPECT_EQ(length, c.lengthAfter) << c.utf8;
    EXPECT_EQ(pieces(unpack), c.expected) << c.utf8;
  }
}

TEST(NetUnpack, FieldByIndexOutOfRangeIsNothing) {
  TNetUnpack unpack;
  EXPECT_EQ(unpack.FieldCount(), 0);
  EXPECT_EQ(unpack.FieldByIndex(0), nullptr);
  // No separator was set, so this also pins the comma as the default.
  unpack.Parse("a,b");
  EXPECT_NE(unpack.FieldByIndex(1), nullptr);
  EXPECT_EQ(unpack.FieldByIndex(unpack.FieldCount()), nullptr);
  EXPECT_EQ(unpack.FieldByIndex(-1), nullptr);
}

TEST(NetUnpack, ReparsingReplacesThePieces) {
  TNetUnpack unpack;
  std::string big(5000, 'x');
  big += ",tail";
  unpack.Parse(big);
  ASSERT_EQ(unpack.FieldCount(), 2);
  EXPECT_EQ(unpack.FieldByIndex(1)->AsString(), "tail");
  unpack.Parse("1,2,3");
  EXPECT_EQ(pieces(unpack), (Pieces{"1", "2", "3"}));
  // A piece of the last parse may itself be parsed again.
  unpack.Parse("x;y,z");
  unpack.SetSeparator(';');
  // The piece "x;y" was cut at the comma and stays whole when the separator changes; a new
  // separator takes effect at the next Parse.
  unpack.Parse(unpack.FieldByIndex(0)->AsGbk());
  EXPECT_EQ(pieces(unpack), (Pieces{"x", "y"}));
}

TEST(NetUnpack, GivesUtf8AndRawBytes) {
  const std::string gbk = platform::utf8ToGbk(" 交易服务器 #2");
  TNetUnpack unpack;
  unpack.SetSeparator('#');
  unpack.Parse(gbk);
  EXPECT_EQ(unpack.FieldByIndex(0)->AsString(), "交易服务器");
  EXPECT_EQ(unpack.FieldByIndex(0)->AsGbk(), platform::utf8ToGbk("交易服务器"));
}

}  // namespace
