/*
 * Checks three digit and letter encodings: secrets scrambled to digits under a varying seed, text
 * scrambled to capital letters, and the check field that hides a date among other digits. The
 * secret tests go through EncryptText, DecryptText and TryDecryptText, and drive RunningKey
 * directly where a chosen seed is needed. Text is turned into GBK before it is scrambled, so
 * lengths and limits here count GBK bytes, not characters. Outputs that vary from call to call are
 * tested over many rounds by their shape and by decoding them again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/RunningKey.h"
#include "tradelink/toolkit/uSDK.h"

namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

bool allDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The scrambled form of raw bytes under a chosen seed, built from the format
// (seed digits, then three digits per scrambled byte).
std::string scrambledWithSeed(std::uint32_t seed, std::string bytes) {
  // scramble works in place on the by-value copy, so the caller's bytes stay as they were.
  RunningKey{seed, seed + kSecretMulOffset, kSecretAddend}.scramble(bytes);
  std::string out = std::to_string(seed);
  for (unsigned char c : bytes) {
    // Three digits and the closing NUL. Reading the bytes as unsigned char keeps values from 128
    // up positive, so 255 is the largest group and always fits.
    char group[4];
    std::snprintf(group, sizeof group, "%03u", c);
    out += group;
  }
  return out;
}

TEST(SecretScrambler, RoundTripsAnySecretWhateverTheSeed) {
  const std::string secrets[] = {
      "",
      "a",
      "123456",
      "Ab1!xy",
      "交易密码",
      "混合mixed密码123",
      "億|乗\\",  // GBK trail bytes equal to ASCII punctuation
      std::string(255, 'z'),
      repeat("码", 127) + "x",  // 255 GBK bytes
  };
  for (const std::string& secret : secrets) {
    const std::size_t bytes = platform::utf8ToGbk(secret).size();
    // The seed differs between calls, so one round would try a single key. The secret is encrypted
    // afresh in every round.
    for (int round = 0; round < 50; ++round) {
      const std::string scrambled = EncryptText(secret);
      ASSERT_TRUE(allDigits(scrambled)) << scrambled;
      // Six seed digits and three per GBK byte: "123456" gives 6 + 18 = 24 characters, and the
      // 255-byte secrets give 771.
      ASSERT_EQ(scrambled.size(), 6 + 3 * bytes);
      const int seed = std::stoi(scrambled.substr(0, 6));
      ASSERT_GE(seed, 100000);
      ASSERT_LE(seed, 999998);
      ASSERT_EQ(DecryptText(scrambled), secret);
      ASSERT_EQ(TryDecryptText(scrambled), secret);
    }
  }
}

TEST(SecretScrambler, EveryByteValueSurvivesEverySeedKind) {
  std::string bytes;
  for (int b = 0; b < 256; b += 2) bytes += static_cast<char>(b);
  for (std::uint32_t seed : {100000u, 123456u, 999998u, 0u}) {
    std::string back = bytes;
    // One key object is used in both directions, so scramble must not leave it in a state that
    // makes unscramble start from a different place.
    RunningKey key{seed, seed + kSecretMulOffset, kSecretAddend};
    key.scramble(back);
    key.unscramble(back);
    EXPECT_EQ(back, bytes) << seed;
  }
}

TEST(SecretScrambler, SameSecretUsuallyScramblesDifferently) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) seen.insert(EncryptText("secret"));
  // Asks only that the eight results are not all equal, since two calls may happen to draw the
  // same seed.
  EXPECT_GT(seen.size(), 1u);
}

// Pinned output of the shared constants: every deliverable and fxsim must read
// texts scrambled by any other, so a change of constants must fail here.
TEST(SecretScrambler, ReadsTextsScrambledWithTheSharedConstants) {
  // Seed 123456, then the groups 131, 128, 204, 233 and 194: one byte each for a, b and c, and two
  // for 密.
  EXPECT_EQ(DecryptText("123456131128204233194"), "abc密");
  EXPECT_EQ(TToolKit::ScrambleText("abc密"), "EUCYGNADAU");
  EXPECT_EQ(kFixedTagValue, 0x2F6B1D43);
}

// The limit is 255 bytes of GBK. 128 times 码 is 256 bytes and is refused, while 127 of them plus
// one letter pass in the round-trip test above. Throwing at encryption keeps a secret from being
// stored in a form that could not be read back.
TEST(SecretScrambler, RefusesSecretsItCannotGiveBack) {
  EXPECT_NO_THROW(EncryptText(std::string(255, 'a')));
  EXPECT_THROW(EncryptText(std::string(256, 'a')), std::length_error);
  EXPECT_THROW(EncryptText(repeat("码", 128)), std::length_error);           // 256 GBK bytes
  EXPECT_THROW(EncryptText("pass\xF0\x9F\x98\x80"), std::invalid_argument);  // no GBK form
}

struct DamagedCase {
  const char* name;
  std::string input;
  std::string expected;  // what DecryptText gives
};

TEST(SecretScrambler, DamagedInputFailsClearly) {
  const std::string failure(kDecryptFailureText);
  const std::string seed = "123456";
  std::string tooMany = seed;
  // Each group is valid by itself, so the number of groups is the one thing wrong with this input.
  for (int i = 0; i < 256; ++i) tooMany += "065";
  const DamagedCase cases[] = {
      {"empty", "", failure},
      {"five characters", "12345", failure},
      {"seed not a number", "12a456065", failure},
      {"seed with a blank", " 23456065", failure},
      {"remainder not whole groups", seed + "0650650", ""},
      {"one stray digit", seed + "1", ""},
      {"group not a number", seed + "06x", failure},
      {"group with a sign", seed + "+65", failure},
      {"group above 255", seed + "256", failure},
      {"more than 255 bytes", tooMany, failure},
      {"bytes that are not GBK", scrambledWithSeed(123456, "\x81"), failure},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecryptText(c.input), c.expected) << c.name;
    // TryDecryptText gives nothing for all of these, also for an incomplete last group, where
    // DecryptText gives an empty text. A caller that must tell damage from an empty secret needs
    // TryDecryptText.
    EXPECT_EQ(TryDecryptText(c.input), std::nullopt) << c.name;
  }
}

TEST(SecretScrambler, SeedAloneIsTheEmptySecret) {
  const std::string scrambled = EncryptText("");
  EXPECT_EQ(scrambled.size(), 6u);
  EXPECT_EQ(DecryptText("654321"), "");
  // The result holds an empty string; it is not nullopt, which stands for damage.
  EXPECT_EQ(TryDecryptText("654321"), std::string());
}

TEST(SecretScrambler, FailureTextIsNoPossiblePassword) {
  EXPECT_EQ(kDecryptFailureText.size(), 27u);
  for (char c : kDecryptFailureText) {
    // The cast is needed because ispunct is undefined for a negative char.
    EXPECT_TRUE(std::ispunct(static_cast<unsigned char>(c))) << c;
  }
}

TEST(LetterScrambler, TwoCapitalsPerByteAndBack) {
  const std::string letters = TToolKit::ScrambleText("xyz");
  ASSERT_EQ(letters.size(), 6u);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_GE(letters[i], 'A');
    // The first letter of a pair stays within A to J and the second may be any capital. That makes
    // 10 * 26 = 260 pairs, enough for the 256 values of a byte.
    EXPECT_LE(letters[i], i % 2 == 0 ? 'J' : 'Z');
  }
  EXPECT_EQ(TToolKit::UnscrambleText(letters), "xyz");
  EXPECT_EQ(TToolKit::UnscrambleText(letters + "Q"), "xyz");  // an unpaired letter is ignored
  EXPECT_EQ(TToolKit::ScrambleText(""), "");
  EXPECT_EQ(TToolKit::UnscrambleText("A"), "");
}

TEST(LetterScrambler, RoundTripsChineseTextAndRawBytes) {
  for (const std::string text :
       {"委托指令已发出！委托号：12", "消息接收时间：09:30:00 000\r\n內容", "a#b#億|c"}) {
    EXPECT_EQ(TToolKit::UnscrambleText(TToolKit::ScrambleText(text)), text);
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The 256 byte values in a row are not valid text, so they go through the Gbk pair of methods,
  // which takes bytes as they are.
  EXPECT_EQ(TToolKit::UnscrambleGbk(TToolKit::ScrambleGbk(all)), all);
  // Both ways must give the same letters: ScrambleText is ScrambleGbk applied to the GBK form of
  // its text.
  EXPECT_EQ(TToolKit::ScrambleGbk(platform::utf8ToGbk("abc密")), TToolKit::ScrambleText("abc密"));
}

TEST(LetterScrambler, OtherCharactersDecodeWithoutFailing) {
  const std::string bytes = TToolKit::UnscrambleGbk("az{}09\x01\xFF");
  // Eight characters make four pairs, so four bytes come out whatever the characters are.
  EXPECT_EQ(bytes.size(), 4u);
}

TEST(CheckField, DateSitsAtEveryGroupEnd) {
  const std::string date = "20100615";
  for (int round = 0; round < 200; ++round) {
    const std::string field = TBusinessToolKit::EncodeCheckField(date);
    ASSERT_TRUE(allDigits(field)) << field;
    // The second digit gives g, the number of filler digits before each date digit. With g = 2 a
    // group is 3 long, the body is 2 + 8 * 3 = 26, and the date digits sit at 4, 7, 10 and so on
    // up to 25. One to four more digits follow the body.
    const int g = field[1] - '0';
    ASSERT_GE(g, 2);
    ASSERT_LE(g, 9);
    const std::size_t body = 2 + date.size() * static_cast<std::size_t>(g + 1);
    ASSERT_GE(field.size(), body + 1);
    ASSERT_LE(field.size(), body + 4);
    for (std::size_t i = 0; i < date.size(); ++i) {
      ASSERT_EQ(field[2 + static_cast<std::size_t>(g + 1) * i + static_cast<std::size_t>(g)], date[i])
          << field;
    }
  }
}

TEST(CheckField, RefusesTextThatCannotBeInterleaved) {
  EXPECT_THROW(TBusinessToolKit::EncodeCheckField("2010年"), std::invalid_argument);
}

TEST(CheckField, RandomDigitsHaveTheAskedLength) {
  EXPECT_EQ(TBusinessToolKit::RandomDigits(0), "");
  EXPECT_EQ(TBusinessToolKit::RandomDigits(-3), "");
  // Nine digits always fit a 32-bit integer and 18 a 64-bit one, but 10 and 19 need not, so these
  // lengths cross the points where digits drawn as one number could get lost. Leading zeros must
  // count towards the length too.
  for (int n : {1, 2, 9, 10, 18, 19, 30}) {
    for (int round = 0; round < 20; ++round) {
      const std::string digits = TBusinessToolKit::RandomDigits(n);
      ASSERT_EQ(digits.size(), static_cast<std::size_t>(n));
      ASSERT_TRUE(allDigits(digits)) << digits;
    }
  }
}

}  // namespace
