/*
 * Opens the about box for a program path in the test's temporary directory, checks its version
 * label and picture size, then drags the window by the picture with simulated mouse events.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "dialogs/info/ufrmAbout.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace fxdesk {
namespace {

class AboutBoxTest : public testing::TempDirTest {};

TEST_F(AboutBoxTest, ShowsTheVersionAndIsDraggedByItsPicture) {
  // A program without a version of its own.
  TfrmAbout about(dir_ / "fxdesk");
  EXPECT_EQ(about.lblVersion->text(), QStringLiteral("1.0.0.0"));
  about.move(100, 100);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  ASSERT_NE(about.imgMG, nullptr);
  EXPECT_EQ(about.imgMG->size(), QSize(378, 198));
  // Read once the window is exposed, so the check measures the drag alone: from (50, 50) to (80,
  // 70) is a move by (30, 20).
  const QPoint from = about.pos();
  QTest::mousePress(about.imgMG, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseMove(about.imgMG, QPoint(80, 70));
  QTest::mouseRelease(about.imgMG, Qt::LeftButton, {}, QPoint(80, 70));
  EXPECT_TRUE(fxtest::waitUntil([&] { return about.pos() == from + QPoint(30, 20); }, 2000))
      << about.pos().x();
}

}  // namespace
}  // namespace fxdesk
