/*
 * Checks the pop-up message hints on two levels. Tables of cases cover the plain functions that
 * find the taskbar's edge, shrink the work area and derive a message's colour and text. The other
 * tests raise live pop-ups through ShowMsgHint, find them among the children of a common owner,
 * and wait for the slide to finish before they measure anything. Pop-ups are freed some time after
 * they close, so the tests watch them through QPointer and wait for it to turn null.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <vector>

#include "dialogs/info/uKvFuMsgHint.h"
#include "tests/dialogs/info/InfoShots.h"
#include "tests/support/QtTestApp.h"

namespace fxdesk {
namespace {

TEST(MsgHintRules, TaskbarEdgesAndDesktops) {
  struct Case {
    std::optional<TDesktopEdges> taskbar;
    int edge;
  };
  // Edges are left, top, right, bottom on a 1024 x 768 screen: strips 40 wide at the sides and 30
  // high at the top and bottom. With no taskbar there is no edge.
  const std::vector<Case> cases = {
      {TDesktopEdges{0, 0, 40, 768}, kEdgeLeft},
      {TDesktopEdges{0, 0, 1024, 30}, kEdgeTop},
      {TDesktopEdges{0, 738, 1024, 768}, kEdgeBottom},
      {TDesktopEdges{984, 0, 1024, 768}, kEdgeRight},
      {std::nullopt, kEdgeNone},
  };
  for (const Case& c : cases) EXPECT_EQ(TaskbarEdge(c.taskbar), c.edge);

  // The taskbar is the strip between the screen and its work area.
  const QRect screen(0, 0, 1024, 768);
  // QRect takes a width and height where TDesktopEdges takes right and bottom. A work area 738
  // high from row 0 leaves the strip from 738 to 768, hence a bottom taskbar; the same height from
  // row 30 leaves the top strip.
  EXPECT_EQ(TaskbarEdge(ScreenDesktopGeometry(screen, QRect(0, 0, 1024, 738)).Taskbar), kEdgeBottom);
  EXPECT_EQ(TaskbarEdge(ScreenDesktopGeometry(screen, QRect(0, 30, 1024, 738)).Taskbar), kEdgeTop);
  EXPECT_EQ(TaskbarEdge(ScreenDesktopGeometry(screen, QRect(40, 0, 984, 768)).Taskbar), kEdgeLeft);
  EXPECT_EQ(TaskbarEdge(ScreenDesktopGeometry(screen, QRect(0, 0, 984, 768)).Taskbar), kEdgeRight);
  TDesktopGeometry none = ScreenDesktopGeometry(screen, screen);
  EXPECT_FALSE(none.Taskbar);
  // Bottom lies one past the last row: 768 here, where QRect::bottom() would give 767.
  EXPECT_EQ(none.WorkArea.Bottom, 768);
}

TEST(MsgHintRules, LevelColoursAndTexts) {
  // The first character sets the level. An empty message has none and gets the colour of level 0.
  EXPECT_EQ(MessageLevelColour("1开盘提醒"), QColor(255, 204, 51));
  EXPECT_EQ(MessageLevelColour("2风险提示"), QColor(255, 0, 0));
  EXPECT_EQ(MessageLevelColour("0普通"), QColor(153, 204, 255));
  EXPECT_EQ(MessageLevelColour(""), QColor(153, 204, 255));
  EXPECT_EQ(MessageHintText("2风险提示"), "新消息:风险提示...");
  // Twelve characters follow the level digit and ten remain. The next check shows that blanks
  // around the text go, and that the dots are added even when nothing was cut.
  EXPECT_EQ(MessageHintText("1一二三四五六七八九十十一"), "新消息:一二三四五六七八九十...");
  EXPECT_EQ(MessageHintText("0 abc "), "新消息:abc...");

  QImage g = GradientImage(10, 121, QColor(255, 0, 0), Qt::white);
  EXPECT_EQ(g.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(g.pixelColor(9, 120), QColor(255, 255, 255));
  // Row 60 is halfway between rows 0 and 120: green and blue reach 255 * 60 / 120 = 127.5, cut to
  // 127, while red stays at 255.
  EXPECT_EQ(g.pixelColor(0, 60), QColor(255, 127, 127));
}

class MsgHintTest : public ::testing::Test {
 protected:
  // A fixed desktop with the taskbar in rows 768 to 800, so the expected positions do not depend
  // on the screen of the machine.
  static TDesktopGeometry bottomTaskbar() {
    return {TDesktopEdges{0, 768, 1024, 800}, TDesktopEdges{0, 0, 1024, 768}};
  }
  // Returns the visible pop-ups only. QPointer is needed because a test may still hold one after
  // it has been freed.
  std::vector<QPointer<TfrmKvMsgHint>> popups() const {
    std::vector<QPointer<TfrmKvMsgHint>> out;
    for (auto* p : owner.findChildren<TfrmKvMsgHint*>())
      if (p->isVisible()) out.emplace_back(p);
    return out;
  }
  // A running tmrExit is taken as the sign that the slide is over; before that the geometry is
  // still changing. A null pointer counts as not slid in.
  static bool slidIn(const TfrmKvMsgHint* p) { return p && p->tmrExit->isActive(); }

  QWidget owner;
};

TEST_F(MsgHintTest, PopupsStackAwayFromTheTaskbarUntilTheWorkAreaIsFull) {
  TKvFuMsgHint hint(&owner);
  hint.Desktop = bottomTaskbar;
  hint.TimeOut = 60;
  hint.Title = "期货网上交易提示：";
  // Each pop-up takes 121 + 2 = 123 rows. Six need 738 of the 768 in the work area; a seventh
  // would need 861 and is refused.
  for (int i = 0; i < 6; ++i) {
    hint.Text = "0第" + std::to_string(i + 1) + "条消息";
    EXPECT_TRUE(hint.ShowMsgHint()) << i;
  }
  hint.Text = "0第七条";
  EXPECT_FALSE(hint.ShowMsgHint());
  EXPECT_EQ(hint.ShowingCount(), 6);

  auto shown = popups();
  ASSERT_EQ(shown.size(), 6u);
  ASSERT_TRUE(fxtest::waitUntil([&] {
    for (auto& p : shown)
      if (!slidIn(p)) return false;
    return true;
  }));
  std::vector<int> tops;
  for (auto& p : shown) {
    EXPECT_EQ(p->geometry().left(), 1024 - 205 - 16);
    EXPECT_EQ(p->size(), QSize(205, 121));
    tops.push_back(p->geometry().top() + p->Offset());
  }
  // Every pop-up sits its own offset above the first one at 768 - 2 - 121.
  for (int top : tops) EXPECT_EQ(top, 645);
  std::vector<int> offsets;
  for (auto& p : shown) offsets.push_back(p->Offset());
  // Sorted so that the check does not rest on the order in which findChildren lists the pop-ups.
  std::sort(offsets.begin(), offsets.end());
  EXPECT_EQ(offsets, (std::vector<int>{0, 123, 246, 369, 492, 615}));
  EXPECT_EQ(shown.front()->lblTitle->text(), "期货网上交易提示：");
  EXPECT_EQ(shown.front()->lblTitle->pos(), QPoint(8, 8));

  // A click closes one; its room is free again once none shows.
  QTest::mouseClick(shown.back().data(), Qt::LeftButton);
  // The pop-up is not deleted within the click itself, so the test waits for the pointer to turn
  // null before it counts.
  ASSERT_TRUE(fxtest::waitUntil([&] { return shown.back().isNull(); }));
  EXPECT_EQ(hint.ShowingCount(), 5);
}

TEST_F(MsgHintTest, ARedMessageShowsItsCutTextOnARedGradient) {
  TKvFuMsgHint hint(&owner);
  hint.Desktop = bottomTaskbar;
  hint.TimeOut = 60;
  hint.Title = "期货网上交易提示：";
  hint.Text = "2保证金不足，请及时追加保证金以免强行平仓";
  ASSERT_TRUE(hint.ShowMsgHint());
  auto shown = popups();
  ASSERT_EQ(shown.size(), 1u);
  TfrmKvMsgHint* p = shown.front();
  ASSERT_TRUE(fxtest::waitUntil([&] { return slidIn(p); }));
  EXPECT_EQ(p->lblText->text(), "新消息:保证金不足，请及时追...");
  QImage look = p->grab().toImage();
  // The top and bottom rows carry the two end colours of the gradient.
  EXPECT_EQ(look.pixelColor(2, 0), QColor(255, 0, 0));
  EXPECT_EQ(look.pixelColor(look.width() - 3, look.height() - 1), QColor(255, 255, 255));
  fxtest::saveShot(*p, "msghint-red.png");
}

TEST_F(MsgHintTest, MovingTheTaskbarRestartsTheStack) {
  TKvFuMsgHint hint(&owner);
  TDesktopGeometry desk = bottomTaskbar();
  // Captures desk by reference, so the later assignment moves the taskbar for the next
  // ShowMsgHint.
  hint.Desktop = [&] { return desk; };
  hint.TimeOut = 60;
  ASSERT_TRUE(hint.ShowMsgHint());
  ASSERT_TRUE(hint.ShowMsgHint());
  desk = {TDesktopEdges{0, 0, 1024, 30}, TDesktopEdges{0, 30, 1024, 768}};
  ASSERT_TRUE(hint.ShowMsgHint());
  TfrmKvMsgHint* top = nullptr;
  // The two earlier pop-ups may still show at the bottom, so the new one is picked out by its
  // edge.
  for (auto& p : popups())
    if (p->Edge() == kEdgeTop) top = p;
  ASSERT_NE(top, nullptr);
  // The two at the other edge do not count: the stack starts at 0 again.
  EXPECT_EQ(top->Offset(), 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return slidIn(top); }));
  EXPECT_EQ(top->geometry(), QRect(1024 - 205 - 16, 30 + 2, 205, 121));
}

// A pop-up at the corner of a main window rises above what is kept in view
// there (the window's bars of figures and its status bar), sinks below it
// from a top taskbar, and stays at the corner where nothing lies under it or
// no room is left above.
TEST(MsgHintRules, APopUpRisesAboveWhatIsKeptInView) {
  struct Case {
    const char* what;
    int edge;
    std::vector<QRect> inView;
    TDesktopEdges area;
  };
  const TDesktopEdges work{0, 0, 1280, 720};
  // The fund bar covers rows 664 to 688 and the status bar 688 to 710. They touch, so a pop-up
  // raised above the status bar alone would cover the fund bar; the area has to shrink again to
  // 664, whichever bar is listed first.
  const QRect status(18, 688, 1244, 22), fund(18, 664, 1244, 24);
  // With a pop-up 205 wide and 16 from the side, the right column starts at 1280 - 205 - 16 =
  // 1059, so a bar that ends at 900 changes nothing. In the last case the bar starts at row 100,
  // which leaves fewer rows than the 121 a pop-up needs, and the area stays whole.
  const std::vector<Case> cases = {
      {"nothing in view", kEdgeBottom, {}, work},
      {"the status bar under the corner", kEdgeBottom, {status}, {0, 0, 1280, 688}},
      {"the fund bar above the status bar", kEdgeBottom, {status, fund}, {0, 0, 1280, 664}},
      {"the bars found in either order", kEdgeBottom, {fund, status}, {0, 0, 1280, 664}},
      {"a right taskbar: the same corner", kEdgeRight, {status, fund}, {0, 0, 1280, 664}},
      {"bars left of the pop-up's column", kEdgeBottom, {QRect(0, 688, 900, 22)}, work},
      {"a left taskbar: bars under the left corner", kEdgeLeft, {QRect(0, 688, 300, 22)}, {0, 0, 1280, 688}},
      {"a top taskbar: a bar under the top corner", kEdgeTop, {QRect(0, 0, 1280, 50)}, {0, 50, 1280, 720}},
      {"no room left above: the corner", kEdgeBottom, {QRect(1000, 100, 280, 620)}, work},
  };
  for (const Case& c : cases) {
    const TDesktopEdges got =
        WorkAreaInView(work, c.edge, c.inView, TfrmKvMsgHint::kWidth, TfrmKvMsgHint::kHeight,
                       TKvFuMsgHint::PopupStartX, TKvFuMsgHint::PopupStartY);
    EXPECT_EQ(std::tie(got.Left, got.Top, got.Right, got.Bottom),
              std::tie(c.area.Left, c.area.Top, c.area.Right, c.area.Bottom))
        << c.what;
  }
}

// A pop-up of a window kept in view slides in above its bars.
TEST_F(MsgHintTest, APopUpSlidesInAboveWhatIsKeptInView) {
  TKvFuMsgHint hint(&owner);
  hint.Desktop = bottomTaskbar;
  hint.TimeOut = 60;
  // Lies inside the work area, which ends at 768, so the pop-up has to end 2 above row 700 and not
  // above the taskbar.
  const QRect bar(0, 700, 1024, 30);
  hint.InView = [&] { return std::vector<QRect>{bar}; };
  ASSERT_TRUE(hint.ShowMsgHint());
  auto shown = popups();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_TRUE(fxtest::waitUntil([&] { return slidIn(shown.front()); }));
  EXPECT_EQ(shown.front()->geometry(), QRect(1024 - 205 - 16, 700 - 2 - 121, 205, 121));
  EXPECT_FALSE(shown.front()->geometry().intersects(bar));
}

// Where no taskbar is reported (the offscreen desktop reports none) a pop-up
// still slides in, waits its time, slides out and is freed.
TEST_F(MsgHintTest, APopupClosesAfterItsTimeWithoutATaskbar) {
  TKvFuMsgHint hint(&owner);
  hint.TimeOut = 1;
  hint.Text = "0系统维护通知";
  ASSERT_TRUE(hint.ShowMsgHint());
  auto shown = popups();
  ASSERT_EQ(shown.size(), 1u);
  QPointer<TfrmKvMsgHint> p = shown.front();
  ASSERT_TRUE(fxtest::waitUntil([&] { return slidIn(p); }));
  const QRect work = owner.screen()->availableGeometry();
  // QRect::bottom() is the last row inside the pop-up; the + 1 makes it comparable with y +
  // height.
  EXPECT_EQ(p->geometry().bottom() + 1, work.y() + work.height() - TKvFuMsgHint::PopupStartY);
  ASSERT_TRUE(fxtest::waitUntil([&] { return p.isNull(); }, 5000));
  EXPECT_EQ(hint.ShowingCount(), 0);
}

TEST_F(MsgHintTest, ThePictureBlinksUntilStopped) {
  QLabel img(&owner);
  img.show();
  TKvFuMsgHint hint(&owner);
  hint.Desktop = bottomTaskbar;
  hint.TimeOut = 60;
  // The hint keeps the address of img, which is declared first and so outlives it.
  hint.FlashImg = &img;
  int clicks = 0;
  hint.OnClick = [&] { ++clicks; };
  ASSERT_TRUE(hint.ShowMsgHint());
  EXPECT_TRUE(hint.Flashing());
  // Waits for a hidden phase of the blinking, so that StopFlash has to bring the picture back and
  // not just leave it as it is.
  ASSERT_TRUE(fxtest::waitUntil([&] { return img.isHidden(); }));
  hint.StopFlash();
  EXPECT_FALSE(hint.Flashing());
  EXPECT_FALSE(img.isHidden());

  auto shown = popups();
  ASSERT_EQ(shown.size(), 1u);
  QTest::mouseClick(shown.front().data(), Qt::LeftButton, {}, QPoint(100, 60));
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(fxtest::waitUntil([&] { return shown.front().isNull(); }));
  EXPECT_EQ(hint.ShowingCount(), 0);
}

}  // namespace
}  // namespace fxdesk
