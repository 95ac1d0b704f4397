/*
 * Runs the system helpers against made-up folder trees and against the live machine. TempDir gives
 * a test an empty folder, writeFile and addInterface fill it to look like the kernel's network or
 * process tables, and its path is then passed to the helper as the root to read. Calls without a
 * root look at the real process table. The shell-open tests start a real script and poll for the
 * file it leaves, since the script may still be running when the call returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/core/System.h"
#include "support/Eventually.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test programs that run side by side apart. Within one process
// the tag must differ between live objects, or the second constructor empties the first one's
// folder.
class TempDir {
 public:
  explicit TempDir(const std::string& tag)
      : path_(fs::temp_directory_path() / (tag + "_" + std::to_string(::getpid()))) {
    // A run that was killed may have left a folder under the same process id, and its files would
    // mix with this test's.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// An ofstream does not create folders, so the parents are made first. Binary mode and the string's
// own length let zero bytes through, which the cmdline file below needs.
void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// One interface directory as the kernel shows it.
void addInterface(const fs::path& root, const std::string& name, const std::string& mac, bool device,
                  const std::string& type = "1", const std::string& flags = "0x1003") {
  writeFile(root / name / "address", mac + "\n");
  writeFile(root / name / "type", type + "\n");
  writeFile(root / name / "flags", flags + "\n");
  if (device) fs::create_directories(root / name / "device");
}

// By name, ab0, bad0, docker0 and eth0 all come before eth1, so each has to be turned down for its
// own reason: loopback type, unreadable address, no device folder, all-zero address. wlan0 is as
// good as eth1 but later by name.
TEST(MacAddress, PrefersTheFirstDeviceInterfaceWithAnAddress) {
  TempDir dir("sysnet");
  addInterface(dir.path(), "lo", "00:00:00:00:00:00", false, "772", "0x9");
  addInterface(dir.path(), "docker0", "02:42:ac:11:00:01", false);
  addInterface(dir.path(), "eth0", "00:00:00:00:00:00", true);  // no address
  addInterface(dir.path(), "eth1", "52:54:00:ab:CD:ef", true);
  addInterface(dir.path(), "wlan0", "aa:bb:cc:dd:ee:ff", true);
  addInterface(dir.path(), "lo2", "11:22:33:44:55:66", true, "1", "0x9");  // loopback flag
  addInterface(dir.path(), "ab0", "12:34:56:78:9a:bc", true, "772");       // loopback type
  addInterface(dir.path(), "bad0", "not an address", true);
  auto mac = platform::primaryMacAddress(dir.path());
  ASSERT_TRUE(mac.has_value());
  EXPECT_EQ(*mac, (platform::MacAddress{0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF}));
}

// An empty root and a missing one both give no value. veth9 is created before br0, yet the last
// byte must be br0's 0x01 and not 0x09: the choice goes by name, not by order of creation.
TEST(MacAddress, FallsBackToVirtualInterfacesAndElseNothing) {
  TempDir dir("sysnet2");
  EXPECT_FALSE(platform::primaryMacAddress(dir.path()).has_value());
  EXPECT_FALSE(platform::primaryMacAddress(dir.path() / "missing").has_value());
  addInterface(dir.path(), "veth9", "02:00:00:00:00:09", false);
  addInterface(dir.path(), "br0", "02:00:00:00:00:01", false);
  auto mac = platform::primaryMacAddress(dir.path());
  ASSERT_TRUE(mac.has_value());
  EXPECT_EQ((*mac)[5], 0x01);
}

// The name comes from the running test program itself, so a match is sure to exist. Letter case
// and an added .EXE must not matter, and an empty name matches nothing.
TEST(Processes, FindsThisProcessByNameOrPath) {
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  const std::string name = fs::path(exe).filename().string();
  std::string upper = name;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(platform::isProcessRunning(name));
  EXPECT_TRUE(platform::isProcessRunning(upper));
  EXPECT_TRUE(platform::isProcessRunning(exe));
  EXPECT_TRUE(platform::isProcessRunning(name + ".EXE"));
  EXPECT_FALSE(platform::isProcessRunning("no_such_program_here.exe"));
  EXPECT_FALSE(platform::isProcessRunning(""));
}

TEST(Processes, ReadsWhatTheProcessTableShows) {
  TempDir dir("sysproc");
  // The length 25 counts both zero bytes: 18 for the path, 1, 5 for --now, 1. Without it the
  // string would end after the path.
  writeFile(dir.path() / "123" / "cmdline", std::string("/opt/App/PatchWing\0--now\0", 25));
  writeFile(dir.path() / "123" / "comm", "PatchWing\n");
  writeFile(dir.path() / "456" / "comm", "kworker/0:1\n");
  fs::create_directories(dir.path() / "789");
  // The link points at nothing and carries the mark the kernel adds once a running program's file
  // is removed. The lookups of fxsim below succeed only if that mark is cut off.
  fs::create_symlink("/opt/bin/fxsim (deleted)", dir.path() / "789" / "exe");
  writeFile(dir.path() / "self" / "comm", "ignored\n");
  writeFile(dir.path() / "sys" / "comm", "ignored\n");
  // A process that ends between the open and the read of its files: the open
  // succeeds and the read fails, as it does here for a folder.
  fs::create_directories(dir.path() / "999" / "cmdline");
  writeFile(dir.path() / "999" / "comm", "gone\n");

  const auto list = platform::listProcesses(dir.path());
  // The four are 123, 456, 789 and 999; self and sys are left out because their names are not
  // numbers. 999 still counts, by its comm, although its cmdline cannot be read.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(platform::isProcessRunning("patchwing.exe", dir.path()));
  EXPECT_TRUE(platform::isProcessRunning("/OPT/APP/PATCHWING", dir.path()));
  EXPECT_TRUE(platform::isProcessRunning("fxsim", dir.path()));
  EXPECT_TRUE(platform::isProcessRunning("/opt/bin/fxsim", dir.path()));
  EXPECT_FALSE(platform::isProcessRunning("ignored", dir.path()));
  // Names match as a whole: patch is only the start of PatchWing.
  EXPECT_FALSE(platform::isProcessRunning("patch", dir.path()));
  EXPECT_TRUE(platform::isProcessRunning("gone", dir.path()));
}

TEST(FileVersion, IsTheBuildVersion) { EXPECT_EQ(platform::fileVersion("anything.dll"), FXDESK_VERSION); }

// Waits until the file exists with content, for at most a few seconds; its
// first line.
std::string waitForFile(const fs::path& file) {
  std::string text;
  // Each try opens the file anew, so a try made before the file exists leaves no failed stream
  // behind for the next.
  const bool written = fxdesk::testing::eventually([&] {
    std::ifstream in(file);
    return in && std::getline(in, text) && !text.empty();
  });
  return written ? text : std::string();
}

TEST(ShellOpen, PassesTheTargetAsOneArgumentWithoutAShell) {
  TempDir dir("shellopen");
  const fs::path opener = dir.path() / "opener";
  const fs::path out = dir.path() / "out.txt";
  // The script prints its argument count and first argument. It writes to a .tmp file and renames
  // it, so the waiting test cannot read a half-written line.
  writeFile(opener, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"" + out.string() + ".tmp\" && mv \"" +
                        out.string() + ".tmp\" \"" + out.string() + "\"\n");
  fs::permissions(opener, fs::perms::owner_all);

  const fs::path marker = dir.path() / "injected";
  // Were a shell to read this target, the semicolon or the $( ) would create the marker file, and
  // the blanks would split it into several arguments instead of the expected 1.
  const std::string target = "a b; touch " + marker.string() + " $(touch " + marker.string() + ")";
  ASSERT_TRUE(platform::shellOpen(target, opener.string()));
  EXPECT_EQ(waitForFile(out), "1|" + target);
  EXPECT_FALSE(fs::exists(marker));

  // Without this the next wait would return at once with the first call's line.
  fs::remove(out);
  // A target that starts with a dash could be taken for an option by the opener, so it must arrive
  // as ./-rf.
  ASSERT_TRUE(platform::shellOpen("-rf", opener.string()));
  EXPECT_EQ(waitForFile(out), "1|./-rf");
}

TEST(ShellOpen, ReportsAnOpenerThatCannotStart) { EXPECT_FALSE(platform::shellOpen("x", "/no/such/opener")); }

}  // namespace
