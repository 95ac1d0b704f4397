#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/SettingsNotices.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "vip/window/ufrmMain.h"

namespace {

using platform::ui::ScriptedPresenter;

// Both editions' main windows tell the user about the settings files the
// same way.
template <typename Form>
class SettingsNotices : public ::testing::Test {};
using Editions = ::testing::Types<fxdesk::TfrmMain, vip::TfrmMain>;
TYPED_TEST_SUITE(SettingsNotices, Editions);

// While the main window lives, a settings file that cannot be written is
// logged each time and shown once, a file refused as too large is logged
// and shown once.
TYPED_TEST(SettingsNotices, SettingsThatCannotBeSavedAreLoggedAndShownOnce) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter install(boxes);
  platform::setProgramFolder(folder);  // where the application log goes
  {
    TypeParam form(nullptr, folder);
    ASSERT_TRUE(form.InitMainForm());
    const std::size_t shownAtStart = boxes.count();

    const auto locked = folder / "ZiZizuv.ini";
    std::ofstream(locked) << "[FormSize]\r\nWidth=800\r\n";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    platform::IniFile ini(locked);
    EXPECT_FALSE(ini.writeString("FormSize", "Width", "900"));
    EXPECT_FALSE(ini.writeString("FormSize", "Height", "700"));
    const std::string text = "设置文件无法写入，原内容未改动：" + locked.string();
    ASSERT_EQ(boxes.count(), shownAtStart + 1);
    EXPECT_EQ(boxes.last().text, text);
    EXPECT_EQ(boxes.last().caption, "注意");
    // A file too large to be a settings file: refused, said once.
    const auto huge = folder / "Price_1.ini";
    std::ofstream(huge) << std::string(platform::IniFile::kMaxSettingsBytes + 1, ';');
    for (int i = 0; i < 2; ++i) EXPECT_EQ(platform::IniFile(huge).readString("A", "k", "d"), "d");
    const std::string refused = "设置文件过大，未读取，已按默认值处理：" + huge.string();
    ASSERT_EQ(boxes.count(), shownAtStart + 2);
    EXPECT_EQ(boxes.last().text, refused);
    form.FormDestroy();

    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(folder / "Log"))
      if (e.is_regular_file()) log += platform::gbkToUtf8(fxdesk::testing::readBytes(e.path()));
    auto lines = [&log](const std::string& line) {
      std::size_t n = 0;
      for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(lines(text), 2u);
    EXPECT_EQ(lines(refused), 1u);
  }
  // Gone with the window: a later failure is no one's box.
  const std::size_t shown = boxes.count();
  const auto later = folder / "Later.ini";
  std::ofstream(later) << "[A]\r\n";
  std::filesystem::permissions(later, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  EXPECT_FALSE(platform::IniFile(later).writeString("A", "k", "v"));
  EXPECT_EQ(boxes.count(), shown);
  platform::setProgramFolder({});
}

// A damaged settings file, met by two readers and by the loader of a grid
// style: said once, in the log and on the status line, never in a box.
TYPED_TEST(SettingsNotices, ADamagedFileIsSaidOnceInTheLogAndOnTheStatusLine) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter install(boxes);
  platform::setProgramFolder(folder);
  {
    TypeParam form(nullptr, folder);
    ASSERT_TRUE(form.InitMainForm());
    const std::size_t shownAtStart = boxes.count();
    const auto damaged = folder / "ZiZizuv.ini";
    fxdesk::testing::writeBytes(damaged, std::string("[Param]\r\n\x01\xff\x00=\r\n", 15));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(platform::IniFile(damaged).readString("Param", "k", "d"), "d");
    platform::reportSettingsFileDamaged(damaged);
    const std::string text = platform::settingsFileDamagedText(damaged);
    EXPECT_EQ(form.StatusText().toStdString(), text);
    EXPECT_EQ(boxes.count(), shownAtStart);
    form.FormDestroy();
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(folder / "Log"))
      if (e.is_regular_file()) log += platform::gbkToUtf8(fxdesk::testing::readBytes(e.path()));
    std::size_t lines = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u);
  }
  platform::setProgramFolder({});
}

}  // namespace
