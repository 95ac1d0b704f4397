// What a write cut short by a crash leaves behind is removed at the next
// start, and only that.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/FileIo.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The pid of a process that has ended.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

class FileIoTest : public fxdesk::testing::TempDirTest {
 protected:
  void Touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }
};

TEST_F(FileIoTest, RemovesTheTemporaryFilesOfEndedWritersOnly) {
  const std::string dead = std::to_string(EndedProcess());
  const std::string self = std::to_string(::getpid());
  fs::create_directories(dir_ / "style" / "link");
  struct Case {
    fs::path file;
    bool removed;  // by the recursive sweep
  };
  const Case cases[] = {
      {dir_ / (".ZiZizuv.ini.tmp" + dead + "_0"), true},
      {dir_ / "style" / (".Entrust.ini.tmp" + dead + "_12"), true},
      {dir_ / "style" / "link" / (".Grid.ini.tmp" + dead + "_3"), true},
      {dir_ / (".ZiZizuv.ini.tmp" + self + "_1"), false},  // a write of this process may be going on
      {dir_ / ".Client.ini.tmp1_0", false},                // pid 1 runs
      {dir_ / "ZiZizuv.ini", false},
      {dir_ / ("ZiZizuv.ini.tmp" + dead + "_0"), false},  // not hidden: not ours
      {dir_ / (".ZiZizuv.ini.tmp" + dead + "_"), false},
      {dir_ / (".ZiZizuv.ini.tmp" + dead + "_0x"), false},
      {dir_ / (".ini.tmp" + dead + "x_0"), false},
  };
  for (const Case& c : cases) Touch(c.file);
  fs::create_directory(dir_ / (".Folder.tmp" + dead + "_0"));

  EXPECT_EQ(platform::removeInterruptedWrites(dir_), 1);  // the top folder alone
  EXPECT_FALSE(fs::exists(cases[0].file));
  EXPECT_TRUE(fs::exists(cases[1].file));
  EXPECT_EQ(platform::removeInterruptedWrites(dir_, true), 2);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
  EXPECT_TRUE(fs::is_directory(dir_ / (".Folder.tmp" + dead + "_0")));
  EXPECT_EQ(platform::removeInterruptedWrites(dir_ / "missing", true), 0);
}

}  // namespace
