/*
 * Holds the one-line hand-over that starts this program to its rules: account, password and date,
 * joined by "|". ParseHandOver is run directly against a fixed day, then on lines that
 * fxdesk::HandOverArguments builds from a session record, so both ends have to agree on the
 * format. Start and the pipe tests run ReadHandOver on a real descriptor, where the command line
 * and the number of bytes consumed matter too. The last test covers the password's life inside
 * THandOver.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tradelink/records/uSessionRecord.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/window/startup/uHandOver.h"

namespace vip {
namespace {

// The day is fixed, so the tests do not depend on the clock; the dates inside the lines below are
// written to match it.
const platform::LocalTime kToday{2026, 12, 13};

TEST(HandOver, OnlyTodaysLineStartsTheProgram) {
  const struct {
    const char* line;
    std::optional<std::pair<const char*, const char*>> taken;  // account, password
  } cases[] = {
      {"", std::nullopt},                            // none
      {"80009001|123456|2026-12-12", std::nullopt},  // yesterday
      {"80009001|123456|2026/12/13", std::nullopt},  // the date in another form
      {"80009001", std::nullopt},                    // no "|": field 2 empty
      {"80009001|123456", std::nullopt},             // no date
      {"80009001|123456|2026-12-13", {{"80009001", "123456"}}},
      {"80009001|123456|2026-12-13\n", {{"80009001", "123456"}}},
      {"80009001|123456|2026-12-13\r\n", {{"80009001", "123456"}}},
      {"80009001|123456|2026-12-13|x|y", {{"80009001", "123456"}}},  // fields after the third ignored
      {"80009001|12 34 56|2026-12-13", {{"80009001", "12 34 56"}}},  // a blank stays in the password
      {"80009001||2026-12-13", {{"80009001", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<THandOver> h = ParseHandOver(c.line, kToday);
    // Asserted, not expected: after the continue below, both h and c.taken are dereferenced.
    ASSERT_EQ(h.has_value(), c.taken.has_value());
    if (!h) continue;
    EXPECT_EQ(h->Account, c.taken->first);
    EXPECT_EQ(h->Password, c.taken->second);
  }
  // What fxdesk writes is what this edition takes.
  EXPECT_EQ(fxdesk::HandOverDateText(kToday), "2026-12-13");
}

// A password travels as typed unless it holds the separator, like "ab|cd12", or would itself read
// as an encoded field, like "~7C". A "~" further in, or a "%7C", needs no encoding.
TEST(HandOver, EveryPasswordFxdeskHandsOverArrivesWhole) {
  const struct {
    const char* password;
    bool asTyped;  // the line carries the password unchanged
  } cases[] = {
      {"123456", true}, {"Qz8Pw3Lk", true}, {"a~b", true},  {"%7C!", true},      {"ab|cd12", false},
      {"|", false},     {"||", false},      {"~7C", false}, {"12|34|56", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    fxdesk::TSessionRecord s{};
    fxdesk::SetSessionFundAccount(s, "80009001");
    // The session record holds the password encrypted, so HandOverArguments has to decrypt it
    // before it writes the line.
    fxdesk::SetSessionPassword(s, ::EncryptText(c.password));
    const std::optional<std::string> line = fxdesk::HandOverArguments(s, kToday);
    ASSERT_TRUE(line.has_value());
    // For the other passwords the encoded form is left open; only the round trip below counts.
    if (c.asTyped) {
      EXPECT_EQ(*line, "80009001|" + std::string(c.password) + "|2026-12-13");
    }
    const std::optional<THandOver> h = ParseHandOver(*line, kToday);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->Account, "80009001");
    EXPECT_EQ(h->Password, c.password);
  }
  // A marked field that is not hexadecimal is a password of its own.
  for (const char* field : {"~", "~7", "~zz", "~7C7"}) {
    SCOPED_TRACE(field);
    // "~" has no digits, "~7" and "~7C7" have an odd number and "~zz" has none that are
    // hexadecimal, so each is kept as it stands.
    const std::optional<THandOver> h =
        ParseHandOver("80009001|" + std::string(field) + "|2026-12-13", kToday);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->Password, field);
  }
}

// The program's arguments and one line written to its standard input.
std::optional<THandOver> Start(std::vector<const char*> args, const std::string& input) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  if (!input.empty()) {
    // The whole input is written before anything reads it, so it must fit into the pipe's buffer.
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  }
  ::close(fds[1]);
  // ReadHandOver gets arguments as main does, with the program's name at index 0.
  args.insert(args.begin(), "fxdeskvip");
  auto h = ReadHandOver(static_cast<int>(args.size()), args.data(), fds[0], kToday);
  ::close(fds[0]);
  return h;
}

TEST(HandOver, TheSecretComesOnStandardInputOnly) {
  const std::string line = "80009001|12 34|2026-12-13\n";
  const auto taken = Start({"--handover-stdin"}, line);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Password, "12 34");
  // Anything else on the command line is refused, the hand-over itself too.
  EXPECT_FALSE(Start({}, line));
  EXPECT_FALSE(Start({"80009001|123456|2026-12-13"}, ""));
  EXPECT_FALSE(Start({"--handover-stdin", "80009001|123456|2026-12-13"}, line));
  // With nothing written and the write end closed, the reader meets the end of input at once.
  EXPECT_FALSE(Start({"--handover-stdin"}, ""));
  // A line longer than any hand-over is refused, not cut.
  EXPECT_FALSE(Start({"--handover-stdin"}, "80009001|" + std::string(2000, 'x') + "|2026-12-13\n"));
}

TEST(HandOver, OnlyTheFirstLineIsRead) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string input = "80009001|123456|2026-12-13\nmore";
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  const char* args[] = {"fxdeskvip", "--handover-stdin"};
  // The write end is still open here, so the reader must stop at the line break; waiting for the
  // end of input would hang.
  ASSERT_TRUE(ReadHandOver(2, args, fds[0], kToday));
  ::close(fds[1]);
  char rest[8] = {};
  // The four bytes after the line break are still in the pipe, so the reader may not read ahead.
  EXPECT_EQ(::read(fds[0], rest, sizeof rest), 4);
  EXPECT_EQ(std::string(rest, 4), "more");
  ::close(fds[0]);
}

TEST(HandOver, TheKeptPasswordIsWipedWhenItGoes) {
  THandOver h("80009001", "123456");
  THandOver moved = std::move(h);
  // Reading h after the move is intended: the standard leaves a moved-from string's content
  // unspecified, so THandOver has to empty it itself.
  EXPECT_TRUE(h.Password.empty());
  EXPECT_EQ(moved.Password, "123456");
  moved.Wipe();
  EXPECT_TRUE(moved.Password.empty());
}

}  // namespace
}  // namespace vip
