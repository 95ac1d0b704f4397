/*
 * Checks how records reach a log file and which folders the program and its accounts get.
 * AppendLogRecord is called directly for separators, roll-over and a missing folder, with the
 * clock passed in so that the rolled names can be predicted. TLogThreadProc then runs with a real
 * thread: AddLog queues a record, the thread writes it, and Stop returns once the queue is written
 * out. The name in force when the thread takes a record decides where it goes, so tests that
 * change the name wait for an empty queue first.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/core/Dispatcher.h"
#include "platform/core/Paths.h"
#include "support/Eventually.h"
#include "tradelink/threads/uCommThread.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test. mkdtemp writes the final name over the X's, so it needs a
// string it may change. The destructor uses the error_code form of remove_all, so a failed removal
// is not reported by throwing.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "fxlogXXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode keeps each CRLF as it is on disk. A missing file reads as an empty text, so tests
// that care whether the file is there check exists as well.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

platform::LocalTime at(int y, int mo, int d, int h, int mi, int s) { return {y, mo, d, h, mi, s, 0}; }

TEST(AppendLogRecord, RecordsAreSeparatedByCrlfWithNoneAtEitherEnd) {
  TempFolder dir;
  const fs::path log = dir.path() / "App20240131.log";
  const auto clock = [] { return at(2024, 1, 31, 9, 30, 15); };
  ASSERT_TRUE(AppendLogRecord(log, "one", kLogRollOverSize, clock));
  EXPECT_EQ(readAll(log), "one");
  ASSERT_TRUE(AppendLogRecord(log, "two", kLogRollOverSize, clock));
  // An empty record is still a record: the separator goes in front of it, which is why the file
  // then ends in CRLF.
  ASSERT_TRUE(AppendLogRecord(log, "", kLogRollOverSize, clock));
  EXPECT_EQ(readAll(log), "one\r\ntwo\r\n");
}

TEST(AppendLogRecord, MissingFolderLosesTheRecordAndCreatesNothing) {
  TempFolder dir;
  const fs::path log = dir.path() / "Log" / "MyEntrust20240131.log";
  EXPECT_FALSE(AppendLogRecord(log, "lost", kLogRollOverSize, {}));
  EXPECT_FALSE(fs::exists(dir.path() / "Log"));
}

struct RollCase {
  std::uint64_t oldSize;
  std::size_t recordLength;
  bool rolls;
};

class RollOver : public ::testing::TestWithParam<RollCase> {};

// Real sizes around 10 MiB: the old content is a sparse file, so each case
// writes only the record.
TEST_P(RollOver, FileMovesAsideOnlyWhenOldSizePlusRecordPassesTenMiB) {
  const RollCase c = GetParam();
  TempFolder dir;
  const fs::path log = dir.path() / "App20240131.log";
  { std::ofstream(log, std::ios::binary).put('x'); }
  // Grows the one-byte file to the old size without writing the bytes between.
  fs::resize_file(log, c.oldSize);
  const std::string record(c.recordLength, 'r');
  ASSERT_TRUE(AppendLogRecord(log, record, kLogRollOverSize, [] { return at(2024, 1, 31, 9, 30, 15); }));

  // The new name is the log's name without its ending, then date and time from the clock:
  // App20240131 and 20240131_093015.
  const fs::path rolled = dir.path() / "App2024013120240131_093015.log";
  // The separator counts in the file but not in the decision. With 10485660 old bytes and a record
  // of 100, the sum is exactly 10485760 and the file stays, though it ends up at 10485762. The
  // record is written before the move, so the rolled file has this size too.
  const std::uint64_t written = c.oldSize + (c.oldSize > 0 ? 2 : 0) + c.recordLength;
  if (c.rolls) {
    EXPECT_FALSE(fs::exists(log));
    ASSERT_TRUE(fs::exists(rolled));
    EXPECT_EQ(fs::file_size(rolled), written);
    // The next record starts a new file under the log's name.
    ASSERT_TRUE(AppendLogRecord(log, "next", kLogRollOverSize, {}));
    EXPECT_EQ(readAll(log), "next");
  } else {
    EXPECT_FALSE(fs::exists(rolled));
    EXPECT_EQ(fs::file_size(log), written);
  }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, RollOver,
                         ::testing::Values(RollCase{10485700, 100, true},   // 10485800 > limit
                                           RollCase{10485660, 100, false},  // exactly 10485760: stays
                                           RollCase{10485661, 100, true},   // one byte past
                                           RollCase{10485760, 0, false},    // CRLF is not counted
                                           RollCase{10485760, 1, true}));

TEST(AppendLogRecord, RollOverNeverOverwritesAnEarlierRolledFile) {
  TempFolder dir;
  const fs::path log = dir.path() / "MyMsg20240131.log";
  platform::LocalTime now = at(2024, 1, 31, 23, 59, 59);
  const auto clock = [&] { return now; };
  const fs::path first = dir.path() / "MyMsg2024013120240131_235959.log";

  // The limit of 10 is passed by the record alone, so even the first record of a new file is moved
  // aside with it.
  ASSERT_TRUE(AppendLogRecord(log, "AAAAAAAAAAAA", 10, clock));  // 12 > 10: moved aside
  EXPECT_EQ(readAll(first), "AAAAAAAAAAAA");
  // Same second: the new name is taken, so the file stays and keeps growing.
  ASSERT_TRUE(AppendLogRecord(log, "BBBBBBBBBBBB", 10, clock));
  // Here the move is tried and fails again, yet the call returns true: the result tells whether
  // the record was written, not whether the file was moved.
  ASSERT_TRUE(AppendLogRecord(log, "CCCCCCCCCCCC", 10, clock));
  EXPECT_EQ(readAll(first), "AAAAAAAAAAAA");
  EXPECT_EQ(readAll(log), "BBBBBBBBBBBB\r\nCCCCCCCCCCCC");
  // A second later the next record's move succeeds.
  now = at(2024, 2, 1, 0, 0, 0);
  ASSERT_TRUE(AppendLogRecord(log, "DDDDDDDDDDDD", 10, clock));
  EXPECT_FALSE(fs::exists(log));
  // The first date comes from the log's name and stays 20240131; the second is the clock's and has
  // passed midnight.
  EXPECT_EQ(readAll(dir.path() / "MyMsg2024013120240201_000000.log"),
            "BBBBBBBBBBBB\r\nCCCCCCCCCCCC\r\nDDDDDDDDDDDD");
}

// The dispatcher is set before a test makes its thread and cleared after that thread is gone,
// since the threads are locals of the test bodies.
class LogThreads : public ::testing::Test {
 protected:
  void SetUp() override { platform::setDispatcher(&main_); }
  void TearDown() override { platform::setDispatcher(nullptr); }
  platform::PlainDispatcher main_;
};

TEST_F(LogThreads, StopWritesEveryQueuedRecordInPutOrder) {
  TempFolder dir;
  const fs::path log = dir.path() / "App20240131.log";
  std::string expected;
  {
    TLogThreadProc t;
    t.SetFileName(log);
    for (int i = 0; i < 300; ++i) {
      const std::string rec = "record " + std::to_string(i);
      ASSERT_TRUE(t.AddLog(rec));
      expected += (i ? "\r\n" : "") + rec;
    }
    ASSERT_TRUE(t.AddLog("程序退出"));
    expected += "\r\n程序退出";
    t.Stop();  // at once: the thread is still busy with the first records
  }
  EXPECT_EQ(readAll(log), expected);
}

TEST_F(LogThreads, RecordsWithoutAFileNameAreDroppedAndTheThreadGoesOn) {
  TempFolder dir;
  TLogThreadProc t;
  ASSERT_TRUE(t.AddLog("before the name"));
  // The thread has taken the first record before the name is set.
  ASSERT_TRUE(fxdesk::testing::eventually([&] { return t.QueuedCount() == 0; }));
  // Without the wait above, the thread could find this name while taking the first record and
  // write it, and the file would hold both.
  t.SetFileName(dir.path() / "x.log");
  ASSERT_TRUE(t.AddLog("after the name"));
  t.Stop();
  EXPECT_EQ(readAll(dir.path() / "x.log"), "after the name");
}

// A log file that cannot be written (a folder in its place, a read-only
// disk): the records are lost, and the owner is told once for each file,
// not once a record.
TEST_F(LogThreads, AFileThatCannotBeWrittenIsToldOnceForEachFile) {
  TempFolder dir;
  std::mutex m;
  std::vector<fs::path> told;
  TLogThreadProc t;
  // The lock covers calls that come from another thread. The test reads the list only after Stop,
  // when no more records are being written, and so takes no lock there.
  t.SetWriteFailed([&](const fs::path& file) {
    std::lock_guard lock(m);
    told.push_back(file);
  });
  const fs::path blocked = dir.path() / "MyEntrust20240131.log";
  const fs::path blockedToo = dir.path() / "MyEntrust20240201.log";
  fs::create_directory(blocked);
  fs::create_directory(blockedToo);
  t.SetFileName(blocked);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.AddLog("lost"));
  ASSERT_TRUE(fxdesk::testing::eventually([&] { return t.QueuedCount() == 0; }));
  // The queue must be empty before the name changes, or a record meant for the first folder could
  // be tried under the second name and the list would no longer prove one call for each file.
  t.SetFileName(blockedToo);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(t.AddLog("lost too"));
  ASSERT_TRUE(fxdesk::testing::eventually([&] { return t.QueuedCount() == 0; }));
  t.SetFileName(dir.path() / "MyEntrust20240202.log");
  ASSERT_TRUE(t.AddLog("kept"));
  t.Stop();
  EXPECT_EQ(told, (std::vector<fs::path>{blocked, blockedToo}));
  EXPECT_EQ(readAll(dir.path() / "MyEntrust20240202.log"), "kept");
}

struct AccountCase {
  const char* account;
  bool accepted;
  const char* folder;  // below the program folder when accepted
};

class FundAccountFolder : public ::testing::TestWithParam<AccountCase> {
 protected:
  void SetUp() override { platform::setProgramFolder("/opt/fx"); }
  void TearDown() override { platform::setProgramFolder({}); }
};

TEST_P(FundAccountFolder, OnlyDigitsAndLettersBecomeAFolder) {
  const AccountCase c = GetParam();
  const auto folder = platform::accountFolder(c.account);
  ASSERT_EQ(folder.has_value(), c.accepted) << c.account;
  if (c.accepted) {
    EXPECT_EQ(*folder, fs::path("/opt/fx") / c.folder);
  }
}

// Spaces around the account are trimmed, but one inside refuses it. Sixteen characters are
// accepted and seventeen are not. Dots and both kinds of slash are refused, so an accepted account
// names a folder directly below the program folder.
INSTANTIATE_TEST_SUITE_P(
    Accounts, FundAccountFolder,
    ::testing::Values(AccountCase{"80012345", true, "80012345"}, AccountCase{"  80012345 ", true, "80012345"},
                      AccountCase{"A1b2C3", true, "A1b2C3"},
                      AccountCase{"1234567890123456", true, "1234567890123456"},
                      AccountCase{"12345678901234567", false, ""}, AccountCase{"", false, ""},
                      AccountCase{"   ", false, ""}, AccountCase{"..", false, ""},
                      AccountCase{"../../etc", false, ""}, AccountCase{"8001/2345", false, ""},
                      AccountCase{"8001\\2345", false, ""}, AccountCase{"8001 2345", false, ""},
                      AccountCase{"账户8001", false, ""}, AccountCase{"8001.log", false, ""}));

TEST(ProgramFolder, IsTheFolderOfTheRunningProgramUnlessOverridden) {
  platform::setProgramFolder({});
  const fs::path real = platform::programFolder();
  // The test program looks for itself by name, so renaming its build target breaks this check.
  EXPECT_TRUE(fs::exists(real / "test_tradelink_threads")) << real;
  platform::setProgramFolder("/tmp/elsewhere");
  EXPECT_EQ(platform::programFolder(), fs::path("/tmp/elsewhere"));
  platform::setProgramFolder({});
  EXPECT_EQ(platform::programFolder(), real);
}

}  // namespace
