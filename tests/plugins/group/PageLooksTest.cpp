// The looks of the group window's pages: the orders page's splitter (the
// batch grid keeps room for its columns, the bar resizes the detail panel
// within its bounds) and 外观自定义 for a grid.

#include <QListWidget>
#include <QTest>

#include "dialogs/views/ufrmGridStyleConfig.h"
#include "platform/core/IniFile.h"
#include "tests/plugins/group/ManagedWindow.h"

using basketplug::TfrmCombinEntrust;
using basketplug::TSplitter;

namespace {

TEST(Splitter, DraggedWidthStaysWithinBothMinimums) {
  struct Case {
    int width, dx, parent;
    bool onRight;
    int want;
  };
  const Case cases[] = {
      {263, -40, 650, true, 303},  // dragged left: the right panel grows
      {263, 40, 650, true, 223},   {263, 40, 650, false, 303},
      {263, 400, 650, true, 120},   // never below the panel's minimum
      {263, -400, 650, true, 447},  // the client side keeps 200
      {397, 0, 300, true, 120},     // no room at all: the panel's minimum wins
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSplitter::DraggedWidth(c.width, c.dx, c.parent, 3, 120, 200, c.onRight), c.want)
        << c.width << " " << c.dx << " " << c.parent;
}

class PageLooks : public grouptest::ManagedWindow {};

TEST_F(PageLooks, TheBatchGridKeepsItsColumnsAndTheBarResizesTheDetailPanel) {
  Open();
  QCoreApplication::processEvents();  // the layout after the entry panel appeared
  QWidget* detail = window->EntrustDetailPanel();
  auto* bar = window->findChild<TSplitter*>("splEntrust");
  ASSERT_NE(bar, nullptr);
  // The stored default of 397 would leave the batch grid too narrow to read.
  EXPECT_LT(detail->width(), 397);
  EXPECT_GE(window->EntrustGrid()->width(), window->BatchGridNeed());
  EXPECT_EQ(bar->geometry().right() + 1, detail->x());

  const int before = detail->width();
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(1 + 30, 10), bar->mapToGlobal(QPointF(1 + 30, 10)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(31, 10));
  QCoreApplication::processEvents();
  EXPECT_EQ(detail->width(), before - 30);

  // The width the user chose is kept for the next start.
  window->ShutdownPlugin();
  EXPECT_EQ(platform::IniFile(dir_ / "80001234" / "style" / "link" / "EntrustDetailWidth.ini")
                .readInteger("Grid", "Width", 0),
            before - 30);
}

TEST_F(PageLooks, GridStyleDialogWritesThePluginsStyleFileAndTheGridFollows) {
  Open();
  platform::ui::StringGrid* grid = window->findChild<platform::ui::StringGrid*>("AdvGridQryEntrust");
  ASSERT_NE(grid, nullptr);
  const int time = grid->columnByName("EntrustTime");
  ASSERT_GT(grid->colWidth(time), 0);
  dialogs.answerWith([](QDialog& dialog) {
    auto& d = static_cast<fxdesk::TfrmGridStyleConfig&>(dialog);
    std::string error;
    EXPECT_TRUE(d.FormShow(error)) << error;
    d.chklstFiledSelect()->item(0)->setCheckState(Qt::Unchecked);  // 委托时间
    d.btnOKClick();
    return d.result();
  });
  window->LinkMenu()->PrepareFor(grid);
  window->LinkMenu()->mniNGridStyle->trigger();
  ASSERT_TRUE(dialogs.wasShown("TfrmGridStyleConfig"));
  EXPECT_EQ(grid->colWidth(time), 0);
  const platform::IniFile ini(dir_ / "80001234" / "style" / "link" / "QryEntrust.ini");
  EXPECT_EQ(ini.readInteger("EntrustTime", "Width", -1), 0);
  EXPECT_EQ(ini.readString("Common", "HeaderCharset"), "134");
  EXPECT_EQ(ini.readString("EntrustNo", "Hide", "none"), "none");

  // 取消 leaves the grid as it is; a grid without looks opens nothing.
  dialogs.answer(QDialog::Rejected);
  window->OpenGridStyleDialog("AdvGridQryEntrust");
  EXPECT_EQ(grid->colWidth(time), 0);
  const std::size_t shown = dialogs.count();
  window->OpenGridStyleDialog("AdvGridQueryFund");
  EXPECT_EQ(dialogs.count(), shown);
}

}  // namespace
