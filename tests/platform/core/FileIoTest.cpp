// What a write cut short by a crash leaves behind is removed at the next
// start, and only that; whole-file reads tell a missing file from one that
// cannot be read.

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

TEST_F(FileIoTest, ReadsTellAMissingFileFromOneThatCannotBeRead) {
  const fs::path file = dir_ / "a.txt";
  std::ofstream(file, std::ios::binary) << std::string("ab\0c", 4);
  using platform::FileReadStatus;
  struct Case {
    fs::path path;
    FileReadStatus read;    // readFileBytes
    FileReadStatus before;  // fileReadStatus, which does not read
    std::string bytes;
  } cases[] = {
      {file, FileReadStatus::Ok, FileReadStatus::Ok, std::string("ab\0c", 4)},
      {dir_ / "missing.txt", FileReadStatus::Missing, FileReadStatus::Missing, ""},
      {dir_, FileReadStatus::Failed, FileReadStatus::Failed, ""},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    EXPECT_EQ(platform::readFileBytes(c.path, out), c.read) << c.path;
    EXPECT_EQ(out, c.bytes) << c.path;
    EXPECT_EQ(platform::fileReadStatus(c.path), c.before) << c.path;
  }
  // A regular file that opens and whose first read fails (address 0 is not
  // mapped): the failure is told, not thrown. Only where the system has it.
  const fs::path unreadable = "/proc/self/mem";
  if (platform::fileReadStatus(unreadable) == FileReadStatus::Ok) {
    std::string out;
    EXPECT_EQ(platform::readFileBytes(unreadable, out), FileReadStatus::Failed);
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
