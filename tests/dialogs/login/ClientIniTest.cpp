// A damaged server count in Client.ini: the list holds the servers present,
// the count is reported, and rewriting the list is as quick as ever.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "platform/core/SettingsNotices.h"
#include "support/TempDir.h"

namespace fxdesk {
namespace {

class ClientIniTest : public testing::TempDirTest {};

TEST_F(ClientIniTest, ACountBeyondTheServersPresentReadsThoseServers) {
  struct Case {
    const char* count;
    std::vector<std::string> lines;
    bool reported;
  };
  const Case cases[] = {
      {"2147483647", {"一;10.0.0.1;8001", "test;127.0.0.1;8008", "三;10.0.0.3;8003"}, true},
      {"3", {"一;10.0.0.1;8001", "test;127.0.0.1;8008", "三;10.0.0.3;8003"}, false},
      {"1", {"一;10.0.0.1;8001"}, false},
      {"-2147483648", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const auto file = dir_ / "Client.ini";
    std::filesystem::remove(file);
    platform::IniFile ini(file);
    ASSERT_TRUE(ini.writeStrings({{"LoginServer", "Count", c.count},
                                  {"LoginServer", "Server1", "一;10.0.0.1;8001"},
                                  {"LoginServer", "Server3", "三;10.0.0.3;8003"}}));
    std::vector<std::string> notices;
    platform::setSettingsNoticeSink([&](const platform::SettingsNotice& n) { notices.push_back(n.text); });
    EXPECT_EQ(ReadServerLines(ini), c.lines);
    WriteServerLines(ini, {"新;10.0.0.9;9009"});
    platform::setSettingsNoticeSink({});
    EXPECT_EQ(ReadServerLines(ini), std::vector<std::string>{"新;10.0.0.9;9009"});
    // The old lines go as far as the count that was read reached.
    EXPECT_EQ(ini.valueExists("LoginServer", "Server3"), c.lines.size() < 3);
    EXPECT_EQ(notices.size(), c.reported ? 2u : 0u);  // once by each reader of the count
  }
}

// One key numbered like the damaged count does not make the count good: the
// reader walks no further than the section's own keys.
TEST_F(ClientIniTest, AHugeCountWithAKeyOfThatNumberReadsNoEndlessList) {
  const auto file = dir_ / "Client.ini";
  platform::IniFile ini(file);
  ASSERT_TRUE(ini.writeStrings(
      {{"LoginServer", "Count", "2147483647"}, {"LoginServer", "Server2147483647", "b;127.0.0.1;9"}}));
  std::vector<std::string> notices;
  platform::setSettingsNoticeSink([&](const platform::SettingsNotice& n) { notices.push_back(n.text); });
  EXPECT_TRUE(ReadServerLines(ini).empty());
  platform::setSettingsNoticeSink({});
  EXPECT_EQ(notices.size(), 1u);
}

// A long list replaces a longer one whole: every old line goes, every new one
// reads back in its order.
TEST_F(ClientIniTest, ALongListReplacesTheOldOneWhole) {
  platform::IniFile ini(dir_ / "Client.ini");
  std::vector<std::string> old;
  for (int i = 1; i <= 3000; ++i) old.push_back("旧" + std::to_string(i) + ";10.0.0.1;" + std::to_string(i));
  WriteServerLines(ini, old);
  EXPECT_EQ(ReadServerLines(ini), old);
  std::vector<std::string> lines;
  for (int i = 1; i <= 2000; ++i)
    lines.push_back("新" + std::to_string(i) + ";10.0.0.2;" + std::to_string(i));
  WriteServerLines(ini, lines);
  EXPECT_EQ(ReadServerLines(ini), lines);
  EXPECT_FALSE(ini.valueExists("LoginServer", "Server2001"));
  EXPECT_FALSE(ini.valueExists("LoginServer", "Server3000"));
}

// A list of any length within the size a settings file may have is read,
// and replaced, in work that grows with its length: each server line costs
// a look-up, not a walk over the lines before it, and the file is read from
// disk once for the whole list, however freshly it was written.
TEST_F(ClientIniTest, AListOfAnyLengthIsReadAndReplacedInWorkLinearInItsLength) {
  constexpr int kServers = 160000;
  std::string text = "[proxy]\r\nUseProxy=0\r\n[LoginServer]\r\nCount=" + std::to_string(kServers) + "\r\n";
  for (int i = 1; i <= kServers; ++i)
    text += "Server" + std::to_string(i) + "=" + std::to_string(i) + ";h;9\r\n";
  const auto file = dir_ / "Client.ini";
  testing::writeBytes(file, text);
  ASSERT_LT(text.size(), platform::IniFile::kMaxSettingsBytes);
  const std::uint64_t lines = kServers + 4;
  const platform::IniFile ini(file);
  const auto before = platform::IniFile::work();
  const std::vector<std::string> read = ReadServerLines(ini);
  const auto afterRead = platform::IniFile::work();
  ASSERT_EQ(read.size(), static_cast<std::size_t>(kServers));
  EXPECT_EQ(read.back(), std::to_string(kServers) + ";h;9");
  EXPECT_LE(afterRead.linesVisited - before.linesVisited, 8 * lines);
  EXPECT_LE(afterRead.bytesRead - before.bytesRead, 2 * text.size());

  platform::IniFile out(file);
  std::vector<std::string> replaced(read.begin() + 1, read.end());
  WriteServerLines(out, replaced);
  const auto afterWrite = platform::IniFile::work();
  EXPECT_LE(afterWrite.linesVisited - afterRead.linesVisited, 8 * lines);
  EXPECT_LE(afterWrite.bytesRead - afterRead.bytesRead, 3 * text.size());
  EXPECT_EQ(out.readInteger("LoginServer", "Count"), kServers - 1);
  EXPECT_EQ(out.readString("LoginServer", "Server1"), "2;h;9");
  EXPECT_EQ(out.readString("LoginServer", "Server" + std::to_string(kServers - 1)), read.back());
  EXPECT_FALSE(out.valueExists("LoginServer", "Server" + std::to_string(kServers)));
  EXPECT_EQ(out.readInteger("proxy", "UseProxy", 9), 0);
}

}  // namespace
}  // namespace fxdesk
