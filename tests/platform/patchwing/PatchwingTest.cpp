// The updater stand-in: its window shows what it was started for and the
// configured source; the main window's update command starts it from the
// program folder and does not start it twice.

#include <gtest/gtest.h>

#include <QLabel>
#include <csignal>

#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "platform/patchwing/UpdaterWindow.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/support/Eventually.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;
using platform::patchwing::UpdaterWindow;

// Runs each test in its own folder and makes sure that no updater started from it outlives the
// test.
class PatchwingTest : public testing::TempDirTest {
 protected:
  void TearDown() override {
    // Also reached after a failed assertion, when an updater may still be running. It goes before
    // the base class's TearDown because OurUpdaters finds the processes by dir_.
    for (int pid : OurUpdaters()) ::kill(pid, SIGKILL);
    TempDirTest::TearDown();
  }
  // Processes running our copy of the updater.
  std::vector<int> OurUpdaters() const {
    std::vector<int> pids;
    // The full path is compared, not the name, so an updater started from another folder is
    // neither counted nor killed.
    for (const auto& p : platform::listProcesses())
      if (p.exePath == (dir_ / "patchwing").string()) pids.push_back(p.pid);
    return pids;
  }
};

TEST_F(PatchwingTest, WindowShowsTheProgramAndTheConfiguredSourceAsPlainText) {
  // Only the file name of the program is shown, so ../bin/fxdesk appears as fxdesk. The version
  // depends on whether that file is in the folder: fxdesk is, while other and the empty name are
  // not.
  const struct {
    const char* clientIni;  // UTF-8; nullptr: no file
    const char* program;
    const char* shownProgram;
    const char* version;
    const char* downloadType;
    const char* url;
  } cases[] = {
      {"[在线升级]\nDownloadType=3\nURL=10.0.0.5 /patch\n", "fxdesk", "fxdesk", FXDESK_VERSION, "3",
       "10.0.0.5 /patch"},
      {"[在线升级]\nURL=<b>http://x/</b>\n", "../bin/fxdesk", "fxdesk", FXDESK_VERSION, "（未配置）",
       "<b>http://x/</b>"},
      {nullptr, "fxdesk", "fxdesk", FXDESK_VERSION, "（未配置）", "（未配置）"},
      {nullptr, "other", "other", "（程序不在本目录）", "（未配置）", "（未配置）"},
      {nullptr, "", "（未指定）", "（程序不在本目录）", "（未配置）", "（未配置）"},
  };
  // An empty file is enough, as only its presence matters for the version shown.
  testing::writeBytes(dir_ / "fxdesk", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // Otherwise the rows without a file would still read the Client.ini of the row before them.
    fs::remove(dir_ / "Client.ini");
    if (c.clientIni) testing::writeBytes(dir_ / "Client.ini", platform::utf8ToGbk(c.clientIni));
    UpdaterWindow window(dir_, c.program);
    EXPECT_EQ(window.windowTitle().toStdString(), "在线升级");
    EXPECT_EQ(window.lblProgram->text().toStdString(), c.shownProgram);
    EXPECT_EQ(window.lblVersion->text().toStdString(), c.version);
    EXPECT_EQ(window.lblDownloadType->text().toStdString(), c.downloadType);
    EXPECT_EQ(window.lblURL->text().toStdString(), c.url);
    // text() returns the source string even when a label renders it as rich text, so the row with
    // <b> needs this separate check of the format.
    EXPECT_EQ(window.lblURL->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.lblNotice->text().toStdString(), platform::patchwing::kUpdaterNotice);
  }
}

// Goes through the real menu command and a real process: one click starts the copied updater, a
// second click while it runs starts nothing, and the updater ends on SIGTERM.
TEST_F(PatchwingTest, UpdateCommandStartsTheUpdaterOnceWhileItRuns) {
  fs::copy_file(PATCHWING_PATH, dir_ / "patchwing");
  testing::writeBytes(dir_ / "Client.ini",
                      platform::utf8ToGbk("[在线升级]\nDownloadType=1\nURL=http://u/\n"));
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scopedBoxes{boxes};
  TfrmMain form(nullptr, dir_);
  int starts = 0;
  // A copy of the real hook, taken before it is replaced. The wrapper counts the calls and passes
  // them on to the copy, so the updater does start.
  auto start = form.Shell().Hooks().StartProgram;
  form.Shell().Hooks().StartProgram = [&](const fs::path& program, std::string_view argument) {
    ++starts;
    return start(program, argument);
  };
  form.show();

  form.Shell().MainMenu().Click("NUpdate");
  ASSERT_EQ(starts, 1);
  // A new process may not show the updater's path at once, so the count is polled. The menu click
  // alone does not prove that it is running.
  ASSERT_TRUE(testing::eventually([&] { return OurUpdaters().size() == 1; }));
  const int pid = OurUpdaters().front();
  EXPECT_TRUE(platform::isProcessRunning("patchwing"));
  // It got the program's file name as its one argument.
  std::string cmdline = testing::readBytes("/proc/" + std::to_string(pid) + "/cmdline");
  EXPECT_EQ(cmdline, (dir_ / "patchwing").string() + '\0' + "fxdesk" + '\0');

  // The count stays at 1 because the command stops before it reaches the start hook, not because a
  // second process quits by itself.
  form.Shell().MainMenu().Click("NUpdate");
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(OurUpdaters().size(), 1u);

  ::kill(pid, SIGTERM);
  // SIGTERM only asks the process to end, so its exit is awaited.
  EXPECT_TRUE(testing::eventually([&] { return OurUpdaters().empty(); }));
}

}  // namespace
}  // namespace fxdesk
