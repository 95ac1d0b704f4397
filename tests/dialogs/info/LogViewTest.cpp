// The order-log viewer: pages of 100 unscrambled lines, opening on the last.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "dialogs/info/ufrmLogView.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

class LogViewTest : public testing::TempDirTest {
 protected:
  // Writes a log whose lines carry their own number from 1. Each line is turned into GBK and
  // scrambled by itself, with a plain \r\n after it, so the line ends stay readable in the file.
  std::filesystem::path Log(int lines) {
    std::string bytes;
    for (int i = 1; i <= lines; ++i)
      bytes += TToolKit::ScrambleGbk(platform::utf8ToGbk("委托第" + std::to_string(i) + "行")) + "\r\n";
    const auto file = dir_ / "MyEntrust20261214.log";
    testing::writeBytes(file, bytes);
    return file;
  }
  platform::ui::ScriptedPresenter boxes;
  // Built from boxes, so it must stay declared after it.
  platform::ui::ScopedMessageBoxPresenter install{boxes};
};

TEST_F(LogViewTest, PagesOfAHundredOpenOnTheLast) {
  TfrmLogView view;
  view.OpenLogFile(Log(250));
  EXPECT_EQ(view.PageCount(), 3);
  EXPECT_EQ(view.CurrentPage(), 3);
  EXPECT_EQ(view.lblTotal()->text(), "共3页");
  EXPECT_EQ(view.lblCurrent()->text(), "当前第3页");
  const QStringList shown = view.mmoLog()->toPlainText().split('\n');
  ASSERT_EQ(shown.size(), 50);
  EXPECT_EQ(shown.front(), "委托第201行");
  EXPECT_EQ(shown.back(), "委托第250行");

  view.lblPageDnClick();
  EXPECT_EQ(boxes.last().text, "没有下一页了");
  EXPECT_EQ(boxes.last().caption, "操作提示");
  EXPECT_EQ(view.CurrentPage(), 3);
  view.lblFirstPageClick();
  EXPECT_EQ(view.mmoLog()->toPlainText().split('\n').front(), "委托第1行");
  view.lblPageUpClick();
  EXPECT_EQ(boxes.last().text, "没有上一页了");
  view.lblPageDnClick();
  EXPECT_EQ(view.CurrentPage(), 2);
  view.lblLastPageClick();
  // The first call moves from page 2 to page 3; the second is already there and raises the box.
  view.lblLastPageClick();
  EXPECT_EQ(boxes.last().text, "当前已是尾页");
}

TEST_F(LogViewTest, ExactlyOnePageAndAMissingFile) {
  TfrmLogView view;
  // 100 lines fill one page exactly, so no empty second page may be counted.
  view.OpenLogFile(Log(100));
  EXPECT_EQ(view.PageCount(), 1);
  view.lblFirstPageClick();
  EXPECT_EQ(boxes.last().text, "当前已是首页");
  // Opening a missing file also drops the text and pages of the log opened before.
  view.OpenLogFile(dir_ / "none.log");
  EXPECT_TRUE(view.mmoLog()->toPlainText().isEmpty());
  EXPECT_EQ(view.PageCount(), 0);
}

}  // namespace
}  // namespace fxdesk
