// The printing helper as the main window calls it: libPrinter.so in the
// program folder, loaded by name through the helper call, printing the file
// it is given or saying why it cannot.

#include <gtest/gtest.h>

#include <QPrinterInfo>
#include <QTest>

#include "mainwindow/ufrmMain.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;

class PrinterLibTest : public testing::TempDirTest {};

TEST_F(PrinterLibTest, PrintsTheGivenFileOrSaysWhyNot) {
  // The expected texts hold only where no printer is set up; with one, the bill would be printed
  // for real and no PDF would be left to check.
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is configured: no PDF to look at";
  fs::copy_file(PRINTER_PATH, dir_ / "libPrinter.so");
  testing::writeBytes(dir_ / "bill.prn", platform::utf8ToGbk("结算单\r\n客户号 80001234\r\n"));
  platform::ui::ScriptedPresenter hostBoxes;
  platform::ui::ScopedMessageBoxPresenter scoped{hostBoxes};
  TfrmMain form(nullptr, dir_);
  form.show();
  // The cases differ in the path: an existing file, a missing one, and a bare name that is
  // reported missing although bill.prn lies in the program folder.
  const struct {
    std::string argument;
    std::string told;
    std::string caption;
  } cases[] = {
      {(dir_ / "bill.prn").string(), "未配置打印机，已输出为 PDF 文件：" + (dir_ / "bill.pdf").string(),
       "打印"},
      {(dir_ / "gone.prn").string(), "没有可打印的文件：" + (dir_ / "gone.prn").string(), "错误信息"},
      {"bill.prn", "没有可打印的文件：bill.prn", "错误信息"},
  };
  for (const auto& c : cases) {
    std::string told, caption;
    // Must be armed before the call: the box is modal, so the call returns only after this handler
    // has read the box and pressed Return.
    fxtest::WhenModalOpens answer([&](QWidget& box) {
      told = box.property("text").toString().toStdString();
      caption = box.windowTitle().toStdString();
      QTest::keyClick(&box, Qt::Key_Return);
    });
    // The result is 0 for a missing file too; the failure shows only in the box.
    EXPECT_EQ(form.CallHelperLibrary("Printer.dll", c.argument), 0) << c.argument;
    EXPECT_TRUE(answer.Ran()) << c.argument;
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(caption, c.caption);
  }
  EXPECT_EQ(testing::readBytes(dir_ / "bill.pdf").substr(0, 5), "%PDF-");
  EXPECT_FALSE(fs::exists(dir_ / "gone.pdf"));
  // The host's own boxes would land in this presenter, so an empty list shows the library put up
  // its own.
  EXPECT_TRUE(hostBoxes.shown().empty());
}

}  // namespace
}  // namespace fxdesk
