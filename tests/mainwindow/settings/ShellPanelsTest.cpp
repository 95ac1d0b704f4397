// The shell's panels: the scrolling notice, the price panel with its
// splitter, the system-message image and the order hint.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "dialogs/info/uKvFuMsgHint.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "mainwindow/tables/uTradeTables.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/AlignSplitter.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;

TEST(MoveLabelStep, MovesLeftAndComesBackAtTheRightEdge) {
  struct Case {
    int left, width, panel, next;
  } cases[] = {
      {100, 50, 300, 99},   // one pixel to the left
      {0, 50, 300, -1},     // into the left edge
      {-49, 50, 300, 300},  // the last column leaves: back at the right
      {-48, 50, 300, -49},  // one column still in
      {-80, 50, 300, 300},  // already past (a caption that shrank)
      {0, 0, 300, 300},     // nothing to show: straight back
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoveLabelStep(c.left, c.width, c.panel), c.next) << c.left << " " << c.width;
}

TEST(AlignSplitterDrag, GrowsShrinksAndSnapsShut) {
  struct Case {
    int start, delta, next;
  } cases[] = {
      {220, 30, 250},    // dragged down
      {220, -100, 120},  // dragged up
      {220, 400, 500},   // no further than the room left
      {220, -195, 0},    // below the least size: shut
      {220, -300, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ui::AlignSplitter::DraggedExtent(c.start, c.delta, 30, 500), c.next) << c.delta;
}

TEST(MoveLabel, StepsShowTheCaptionAndGoRoundThePanel) {
  QWidget panel;
  panel.resize(300, 22);
  TMoveLabel label(&panel);
  EXPECT_EQ(label.pos(), QPoint(100, 4));
  label.Caption = "今日提示：请注意风险";
  label.StartMove();
  EXPECT_TRUE(label.Timer().isActive());
  EXPECT_EQ(label.Timer().interval(), 20);
  label.Timer().stop();  // stepped by hand below
  label.Step();
  EXPECT_EQ(label.text().toStdString(), label.Caption);
  EXPECT_EQ(label.x(), 99);
  const int width = label.width();
  ASSERT_GT(width, 0);
  int steps = 1;
  while (label.x() != 300 && steps < 2000) {
    label.Step();
    ++steps;
  }
  // Out on the left after 100 + width steps, then at the right edge.
  EXPECT_EQ(steps, 100 + width);
  label.Step();
  EXPECT_EQ(label.x(), 299);
}

class ShellPanelsTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setProgramFolder(dir_);
    form = std::make_unique<TfrmMain>(nullptr, dir_);
    fs::create_directories(dir_ / "80001234");
    form->FormState().FUserDir = dir_ / "80001234";
    SetSessionFundAccount(form->Session(), "80001234");
    form->resize(1000, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    platform::setProgramFolder(before_);
    TempDirTest::TearDown();
  }
  TMainShell& Shell() { return form->Shell(); }
  QWidget* Price() { return form->Panels().pnlPrice; }

  fs::path before_ = platform::programFolder();
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scopedBoxes{boxes};
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner scopedModals{modals};
  std::unique_ptr<TfrmMain> form;
};

TEST_F(ShellPanelsTest, TheNoticeScrollsOnlyWhenThereIsOne) {
  QWidget* panel = Shell().MoveHintPanel();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->parentWidget(), form->statusBar());
  form->Operator().MoveHint = "   ";
  Shell().StartMoveHint();
  EXPECT_EQ(Shell().MoveLabel(), nullptr);

  form->Operator().MoveHint = "欢迎使用模拟期货交易，祝您交易顺利！";
  Shell().StartMoveHint();
  TMoveLabel* label = Shell().MoveLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->parentWidget(), panel);
  ASSERT_TRUE(fxtest::waitUntil([&] { return label->isVisible() && label->x() < 90; }));
  EXPECT_EQ(label->text().toStdString(), form->Operator().MoveHint);
  EXPECT_EQ(label->y(), 4);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

TEST_F(ShellPanelsTest, ShowPriceHidesAndShowsThePanelWithItsSplitterBelow) {
  QAction* item = Shell().MainMenu().Item("NShowPrice");
  platform::ui::AlignSplitter* spl1 = Shell().PriceSplitter();
  ASSERT_NE(spl1, nullptr);
  ASSERT_TRUE(item->isChecked());
  // The contents' least size aside, so that the heights below are the
  // toggle's own on the small offscreen screen.
  form->layout()->setSizeConstraint(QLayout::SetNoConstraint);
  form->setMinimumSize(0, 0);
  form->resize(form->width(), 500);
  const int extent = form->PanelExtent(Price());
  const int height = form->height();
  auto storedShowPrice = [&] {
    return platform::IniFile(dir_ / "80001234" / "ZiZizuv.ini").readString("Param", "ShowPrice");
  };

  item->trigger();  // off
  EXPECT_FALSE(Price()->isVisible());
  EXPECT_FALSE(spl1->isVisible());
  EXPECT_EQ(form->height(), height - extent);
  EXPECT_EQ(storedShowPrice(), "0");

  // Pulled shut earlier: back at 220, and the window grows while it fits.
  form->SetPanelExtent(Price(), 0);
  item->trigger();  // on
  QCoreApplication::processEvents();
  EXPECT_EQ(storedShowPrice(), "1");
  EXPECT_EQ(form->PanelExtent(Price()), 220);
  EXPECT_EQ(form->height(), height - extent + 220);
  ASSERT_TRUE(spl1->isVisible());
  const QRect price = Price()->geometry(), bar = spl1->geometry();
  EXPECT_EQ(bar.top(), price.bottom() + 1);
  EXPECT_EQ(bar.height(), 2);
  EXPECT_EQ(bar.width(), price.width());

  // A window as tall as the screen does not grow past it.
  const int screen = form->screen()->availableGeometry().height();
  item->trigger();
  form->resize(form->width(), screen - 100);
  const int tall = form->height();
  item->trigger();
  EXPECT_TRUE(Price()->isVisible());
  EXPECT_EQ(form->height(), tall);

  // The splitter dragged up to the top shuts the panel: 显示行情 goes off.
  const QPoint grip = spl1->rect().center();
  QTest::mousePress(spl1, Qt::LeftButton, {}, grip);
  QTest::mouseMove(spl1, grip + QPoint(0, -100));
  QTest::mouseRelease(spl1, Qt::LeftButton, {}, grip + QPoint(0, -100));
  EXPECT_EQ(form->PanelExtent(Price()), 120);
  EXPECT_TRUE(item->isChecked());
  QTest::mousePress(spl1, Qt::LeftButton, {}, grip);
  QTest::mouseMove(spl1, grip + QPoint(0, -110));
  QTest::mouseRelease(spl1, Qt::LeftButton, {}, grip + QPoint(0, -110));
  EXPECT_EQ(form->PanelExtent(Price()), 0);
  EXPECT_FALSE(item->isChecked());
}

TEST_F(ShellPanelsTest, TheMessageImageFlashesUntilItOpensThePersonalMessages) {
  QLabel* image = Shell().SysMsgImage();
  ASSERT_TRUE(image->isVisible());
  form->PendingMessageList().push_back("1保证金不足，请及时追加");
  Shell().Timers().ShowPendingMessages();
  EXPECT_TRUE(Shell().Toasts().Flashing());
  EXPECT_EQ(Shell().Toasts().FlashImg, image);

  QTest::mouseDClick(image, Qt::LeftButton);
  EXPECT_FALSE(Shell().Toasts().Flashing());
  EXPECT_TRUE(image->isVisible());
  auto* window = form->findChild<TfrmSysMsg*>();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Page(), 1);

  // The menu item opens the system page.
  window->hide();
  Shell().MainMenu().Click("NShowSysMsg");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Page(), 0);
}

TEST_F(ShellPanelsTest, TheOrderHintRepeatsItsTextAndOpensTheOrderLog) {
  auto* hint = form->findChild<QLabel*>(QStringLiteral("lblEntrustHint"));
  ASSERT_NE(hint, nullptr);
  form->ShowEntrustHint(-1, "委托失败：资金不足");
  EXPECT_EQ(hint->toolTip().toStdString(), "委托失败：资金不足");
  int opened = 0;
  Shell().MainMenu().Actions()["mniNEntrustLog"] = [&] { ++opened; };
  QTest::mouseDClick(hint, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
}

TEST_F(ShellPanelsTest, NormalEntryEmptiesTheCodeAndShowsTheOrdersPage) {
  form->Entry()->SetCodeText("cu2601");
  form->Tables().SetActivePage(3);
  Shell().MainMenu().Click("NNormalEntrust");
  EXPECT_EQ(form->Entry()->cbbEntrustCode->currentText(), QString());
  EXPECT_EQ(form->Tables().ActiveTradePage(), 0);
}

}  // namespace
}  // namespace fxdesk
