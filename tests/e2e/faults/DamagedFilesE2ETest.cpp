// Settings and style files damaged on disk before the program starts (a bad
// copy, a hostile edit): the trader still logs in and trades; each value no
// part of the program can use reads as its default and is named once in the
// application log; nothing bad is written back; what crashed writes left
// behind is gone.

#include <sys/wait.h>
#include <unistd.h>

#include <QScreen>

#include "e2e/mainwindow/MainWindowFixture.h"

namespace fxdesk {
namespace {

class DamagedFilesE2E : public MainWindowE2E {
 protected:
  // The pid of a process that has ended: the writer of a leftover.
  static std::string EndedWriter() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return std::to_string(pid);
  }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(DamagedFilesE2E, BadValuesReadAsDefaultsAreNamedOnceAndNeverWrittenBack) {
  const std::string huge = "2147483647";
  ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
  loginServer_ = std::make_unique<fxsim::LoginServer>(fxsim::LoginServerOptionsFor(*sim_));
  ASSERT_EQ(loginServer_->Start(), 0) << loginServer_->LastError();
  const auto client = dir_ / "Client.ini";
  platform::IniFile(client).writeStrings(
      {{"LoginServer", "Count", huge},
       {"LoginServer", "Server1", "模拟站点;127.0.0.1;" + std::to_string(loginServer_->Port())}});
  const auto trade = dir_ / kAccount / "ZiZizuv.ini";
  const auto style = dir_ / kAccount / "style" / "Entrust.ini";
  std::filesystem::create_directories(style.parent_path());
  platform::IniFile(trade).writeStrings({{"FormSize", "Width", huge}, {"FormSize", "Height", huge}});
  platform::IniFile(style).writeStrings({{"Common", "HeaderFontSize", huge}, {"Common", "RowHight", huge}});
  const std::string dead = EndedWriter();
  const auto leftovers = {dir_ / (".Client.ini.tmp" + dead + "_0"),
                          dir_ / kAccount / (".ZiZizuv.ini.tmp" + dead + "_7"),
                          dir_ / kAccount / "style" / (".Entrust.ini.tmp" + dead + "_1")};
  for (const auto& f : leftovers) testing::writeBytes(f, "half a file");

  form_ = std::make_unique<TfrmMain>(nullptr, dir_, TfrmMain::TWindowBuild::AfterLogInShown);
  ASSERT_TRUE(form_->InitMainForm());
  form_->show();
  ScriptLogIn();
  form_->FormShow();
  ASSERT_TRUE(form_->LoggedIn());
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();

  // The window fits the screen; the grid's header has its usual height.
  const QRect screen = form_->screen()->availableVirtualGeometry();
  EXPECT_LE(form_->width(), screen.width());
  EXPECT_LE(form_->height(), screen.height());
  for (const auto& f : leftovers) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  form_.reset();

  const std::string log = AppLog();
  for (const auto& [file, line] :
       std::vector<std::pair<std::filesystem::path, std::string>>{{client, "[LoginServer] Count=" + huge},
                                                                  {trade, "[FormSize] Width=" + huge},
                                                                  {trade, "[FormSize] Height=" + huge},
                                                                  {style, "[Common] HeaderFontSize=" + huge},
                                                                  {style, "[Common] RowHight=" + huge}})
    EXPECT_EQ(Count(log, "设置值无效，已按默认值处理：" + file.string() + " " + line), 1u) << line;
  // The layout saved at the end is one the screen can show.
  EXPECT_LE(platform::IniFile(trade).readInteger("FormSize", "Width"), screen.width());
  EXPECT_LE(platform::IniFile(style).readInteger("Common", "RowHight"), 200);
  EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace
}  // namespace fxdesk
