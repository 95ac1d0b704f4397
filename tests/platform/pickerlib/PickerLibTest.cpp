// The quick-list picker as the main window meets it: libpickerlib.so copied
// into the program folder, loaded by the menu's handler through the helper
// call, its window driven by keys while the call waits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/pickerlib/QuickList.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;
using platform::pickerlib::PickerRequest;
using platform::pickerlib::QuickListKind;

using fxtest::WhenModalOpens;

// Sets up a program folder with the library in it, one user folder with a quick-list file, and a
// shown main window that uses both. Tests reach the picker through the window's shell, then read
// the file again to see what was saved.
class PickerLibTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setProgramFolder(dir_);
    fs::copy_file(PICKERLIB_PATH, dir_ / "libpickerlib.so");
    userDir = dir_ / "80001234";
    fs::create_directories(userDir);
    ini = userDir / "ZiZizuv.ini";
    // The file is GBK with CRLF line ends. Digits 2 and 5 are free in both sections, so the tests
    // can type new entries there. UseQuickCode=1 is what lets a typed digit expand in the code
    // box.
    testing::writeBytes(ini, platform::utf8ToGbk("; 快捷设置\r\n[Param]\r\nUseQuickCode=1\r\n"
                                                 "[QuickCode]\r\n0=cu2505\r\n3=IF2506\r\n"
                                                 "[QuickMode]\r\n0=cu\r\n1=al\r\n"));
    // The window is built after the program folder and the file are in place. Its user folder and
    // fund account are then set directly, before it is shown.
    form = std::make_unique<TfrmMain>(nullptr, dir_);
    form->FormState().FUserDir = userDir;
    SetSessionFundAccount(form->Session(), "80001234");
    form->show();
  }
  // Undoes SetUp in reverse: the window goes first, while the folders it works with are still
  // there.
  void TearDown() override {
    form.reset();
    platform::setProgramFolder({});
    TempDirTest::TearDown();
  }
  // The picker's edit boxes are found by object name, edtQuick0 for digit 0 and so on. The result
  // is null if there is no such box.
  static QLineEdit* Edit(QWidget& dialog, int digit) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("edtQuick%1").arg(digit));
  }
  // Opens the file anew on each call, so it sees what the picker has just written and not an
  // earlier state.
  std::string Read(const char* section, int digit) {
    return platform::IniFile(ini).readString(section, std::to_string(digit));
  }

  // The order of these members matters: scopedBoxes refers to boxes and must be destroyed before
  // it, so it is declared after it.
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scopedBoxes{boxes};
  std::unique_ptr<TfrmMain> form;
  fs::path userDir, ini;
};

TEST_F(PickerLibTest, EditedEntriesAreWrittenOnOkAndATypedDigitExpandsToThem) {
  // Both menu items edit the same file, each its own section. The other column names the section
  // that must stay untouched.
  const struct {
    const char* item;
    const char* section;
    const char* other;
    const char* shownAt0;
    const char* title;
  } cases[] = {{"NQuickCode", "QuickCode", "QuickMode", "cu2505", "快捷合约设置"},
               {"NQuickModel", "QuickMode", "QuickCode", "cu", "快捷品种设置"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Read again for each row, since the rows share one file: in the second row, digit 0 of
    // QuickCode is already the rb2510 written by the first.
    const std::string otherBefore = Read(c.other, 0);
    std::string shown, title;
    bool ownedByMain = false;
    // Must be in place before the menu click, which does not return until the dialog closes. The
    // values are copied into locals because the dialog may be gone by the time they are checked.
    WhenModalOpens driver([&](QWidget& dialog) {
      title = dialog.windowTitle().toStdString();
      ownedByMain = dialog.parentWidget() == form.get();
      shown = Edit(dialog, 0)->text().toStdString();
      // Digit 0 replaced, then Tab on to digit 2, a new entry; Enter is OK.
      QLineEdit* first = Edit(dialog, 0);
      // With the old text selected, typing replaces it; otherwise rb2510 would be added to cu2505.
      first->selectAll();
      QTest::keyClicks(first, "rb2510");
      QTest::keyClicks(Edit(dialog, 2), "  ag2512 ");
      QTest::keyClick(Edit(dialog, 2), Qt::Key_Return);
    });
    form->Shell().MainMenu().Click(c.item);
    ASSERT_TRUE(driver.Ran());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(title, c.title);
    EXPECT_TRUE(ownedByMain);
    EXPECT_EQ(shown, c.shownAt0);
    EXPECT_EQ(Read(c.section, 0), "rb2510");
    EXPECT_EQ(Read(c.section, 2), "ag2512");  // trimmed
    EXPECT_EQ(Read(c.other, 0), otherBefore);
    // Saving a list must keep the file's other settings, here the switch that the last step relies
    // on.
    EXPECT_EQ(platform::IniFile(ini).readString("Param", "UseQuickCode"), "1");
  }
  // The host read the file again: with quick codes on, a digit typed alone
  // in the code box becomes the new entry of that digit.
  QComboBox* code = form->Entry()->cbbEntrustCode;
  // The box is emptied first because only a digit typed alone expands. Digit 2 had no entry at the
  // start, so ag2512 can only come from the saved list.
  code->setEditText(QString());
  QTest::keyClicks(code->lineEdit(), "2");
  EXPECT_EQ(code->currentText().toStdString(), "ag2512");
}

// Calls the library directly instead of through the menu. Comparing the raw bytes also catches a
// rewrite that keeps the entries but changes the comment, the encoding or the line ends.
TEST_F(PickerLibTest, CancelLeavesTheFileAsItWas) {
  const std::string before = testing::readBytes(ini);
  for (const char* kind : {"%Code", "%Mode"}) {
    WhenModalOpens driver([&](QWidget& dialog) {
      QTest::keyClicks(Edit(dialog, 5), "zn2507");
      QTest::keyClick(Edit(dialog, 5), Qt::Key_Escape);
    });
    // The library takes one text: the file's path with the kind added straight after it.
    EXPECT_EQ(form->Shell().CallHelperLibrary(dir_ / "libpickerlib.so", ini.string() + kind), 0);
    ASSERT_TRUE(driver.Ran()) << kind;
    EXPECT_EQ(testing::readBytes(ini), before) << kind;
  }
}

// The refusal is shown in a real message box, not through the scripted presenter, so the modal
// driver reads it and closes it with Enter, and boxes stays empty.
TEST_F(PickerLibTest, ABadArgumentIsRefusedWithAMessage) {
  const std::string before = testing::readBytes(ini);
  std::string text, caption;
  WhenModalOpens driver([&](QWidget& box) {
    auto* message = qobject_cast<QMessageBox*>(&box);
    ASSERT_NE(message, nullptr);
    text = message->text().toStdString();
    caption = message->windowTitle().toStdString();
    QTest::keyClick(message, Qt::Key_Return);
  });
  const fs::path missing = dir_ / "nobody" / "ZiZizuv.ini";
  // A refusal gives 0, as a cancel does, so the result alone does not tell them apart and the
  // message has to be checked.
  EXPECT_EQ(form->Shell().CallHelperLibrary(dir_ / "libpickerlib.so", missing.string() + "%Code"), 0);
  ASSERT_TRUE(driver.Ran());
  EXPECT_EQ(text, "快捷设置文件不存在：" + missing.string());
  EXPECT_EQ(caption, "错误信息");
  EXPECT_EQ(testing::readBytes(ini), before);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(PickerArgument, OnlyAnExistingZiZizuvIniByFullPathWithAKnownKind) {
  const fs::path dir = fs::temp_directory_path() / ("fx_picker_arg_" + std::to_string(::getpid()));
  fs::create_directories(dir / "a%b");
  fs::create_directories(dir / "folder" / "ZiZizuv.ini");
  for (const char* name : {"ZiZizuv.ini", "other.ini", "a%b/ZiZizuv.ini"})
    testing::writeBytes(dir / name, "");
  const std::string ini = (dir / "ZiZizuv.ini").string();
  // The kind counts only in rows without an error, so the others leave it at {}. The a%b row needs
  // the split at the last percent sign; at the first one, the path would be cut inside the folder
  // name. The %code row shows that letter case matters.
  const struct {
    std::string argument;
    std::string error;  // empty: accepted
    QuickListKind kind;
  } cases[] = {
      {ini + "%Code", "", QuickListKind::Code},
      {ini + "%Mode", "", QuickListKind::Mode},
      {(dir / "a%b" / "ZiZizuv.ini").string() + "%Mode", "", QuickListKind::Mode},
      {ini, "快捷设置参数无效：缺少 %Code 或 %Mode。", {}},
      {ini + "%code", "快捷设置参数无效：未知的类别 %code。", {}},
      {(dir / "other.ini").string() + "%Code",
       "不是快捷设置文件（应为 ZiZizuv.ini 的完整路径）：" + (dir / "other.ini").string(),
       {}},
      {"ZiZizuv.ini%Code", "不是快捷设置文件（应为 ZiZizuv.ini 的完整路径）：ZiZizuv.ini", {}},
      {(dir / "gone" / "ZiZizuv.ini").string() + "%Code",
       "快捷设置文件不存在：" + (dir / "gone" / "ZiZizuv.ini").string(),
       {}},
      {(dir / "folder" / "ZiZizuv.ini").string() + "%Code",
       "快捷设置文件不存在：" + (dir / "folder" / "ZiZizuv.ini").string(),
       {}},
  };
  for (const auto& c : cases) {
    PickerRequest request;
    EXPECT_EQ(platform::pickerlib::ParsePickerArgument(c.argument, request), c.error) << c.argument;
    if (c.error.empty()) {
      EXPECT_EQ(request.kind, c.kind) << c.argument;
      // Putting file and kind together again must give the argument back, which shows that the
      // split neither lost nor changed part of the path.
      EXPECT_EQ(request.file.string() + (c.kind == QuickListKind::Code ? "%Code" : "%Mode"), c.argument);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fxdesk
