// Both real programs started from a program folder where the Log folder
// cannot be made: the start says why on standard error under the program's
// name (the box that says it too waits for the trader; the test ends the
// program by its process id once the line is there). fxdeskvip is started
// as fxdesk starts it, with the hand-over on standard input.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VipWindowFixture.h"
#include "platform/core/IniFile.h"
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

namespace {

class ProgramStartE2E : public fxdesk::testing::TempDirTest {};

TEST_F(ProgramStartE2E, AFolderThatCannotBeMadeIsSaidOnStandardErrorByBothPrograms) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::optional<std::string> input;
  };
  const Case cases[] = {
      {"fxdesk", {}, std::nullopt},
      {"fxdeskvip", {std::string(fxdesk::kHandOverStdinArgument)}, viptest::HandOverLineFromFxdesk()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::filesystem::path folder = dir_ / c.program;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(FXTEST_MODULE_DIR) / c.program, folder / c.program);
    fxdesk::testing::writeBytes(folder / "Log", "a file where the folder should be");
    std::vector<std::string> args{(folder / c.program).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    fxtest::ChildProcess child(args, c.input);
    ASSERT_TRUE(child.Running());
    const std::string expected =
        std::string(c.program) + ": 文件夹无法创建或写入，程序无法启动：" + (folder / "Log").string();
    // The toolkit may say things of its own first.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line != expected && std::chrono::steady_clock::now() < deadline) {
      line = child.ReadLine(std::chrono::seconds(30));
      if (line.empty() && !child.Alive()) break;
    }
    EXPECT_EQ(line, expected);
  }
}

#ifdef LANGPACK_FULL_PATH
// The language Client.ini chooses: fxdeskvip loads its library from the
// locales folder as it starts.
TEST_F(ProgramStartE2E, TheVipProgramLoadsTheLanguageLibraryClientIniChooses) {
  const std::filesystem::path folder = dir_ / "vip";
  std::filesystem::create_directories(folder / "locales");
  std::filesystem::copy_file(std::filesystem::path(FXTEST_MODULE_DIR) / "fxdeskvip", folder / "fxdeskvip");
  std::filesystem::copy_file(LANGPACK_FULL_PATH, folder / "locales" / "langpack1033.so");
  platform::IniFile(folder / "Client.ini").writeInteger("Language", "LType", 1033);
  fxtest::ChildProcess child({(folder / "fxdeskvip").string(), std::string(fxdesk::kHandOverStdinArgument)},
                             viptest::HandOverLineFromFxdesk());
  ASSERT_TRUE(child.Running());
  const std::string maps = "/proc/" + std::to_string(child.Pid()) + "/maps";
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        return fxdesk::testing::readBytes(maps).find((folder / "locales" / "langpack1033.so").string()) !=
               std::string::npos;
      },
      30000));
}
#endif

}  // namespace
