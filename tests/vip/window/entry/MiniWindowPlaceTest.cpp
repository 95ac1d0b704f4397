// Where the VIP mini order window opens: [Position] MiniX is its top and
// MiniY its left (fxdesk's rule, shared); a place off the screen, or none
// stored, centres it. Opening it hides the main window and takes the menu's
// short-cuts away until it closes, then keeps where it closed.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"
#include "support/TempDir.h"
#include "vip/window/mini/uMiniWindow.h"

namespace vip {
namespace {

TEST(VipMiniWindowPlace, StoredOrCentred) {
  struct Case {
    int miniX, miniY;
    bool centred;
  } cases[] = {
      {120, 300, false}, {0, 300, false}, {120, 0, false}, {0, 0, true}, {120, 1921, true}, {1081, 300, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.miniX) + "," + std::to_string(c.miniY));
    const auto place = fxdesk::StoredWindowPlace(c.miniX, c.miniY, 1920, 1080);
    ASSERT_EQ(!place.has_value(), c.centred);
    if (!place) continue;
    EXPECT_EQ(place->Top, c.miniX);
    EXPECT_EQ(place->Left, c.miniY);
  }
}

class VipMiniWindowOpen : public fxdesk::testing::TempDirTest {
 protected:
  std::string Ini(const char* key) {
    return platform::IniFile(dir_ / "ZiZizuv.ini").readString("Position", key, "<none>");
  }
  // Each hook notes its name and whether the main window showed then.
  TMiniWindowHooks Hooks(std::optional<QPoint>& placeSeen, QPoint closedAt) {
    auto note = [this](const char* name) {
      return [this, name] { steps.push_back(std::string(name) + (main.isVisible() ? "+" : "-")); };
    };
    return {note("oneClickOff"), note("clearShortCuts"), note("loadShortCuts"),
            [this, &placeSeen, closedAt](std::optional<QPoint> place) {
              placeSeen = place;
              steps.push_back(main.isVisible() ? "run+" : "run-");
              return closedAt;
            }};
  }
  QWidget main;
  std::vector<std::string> steps;
};

TEST_F(VipMiniWindowOpen, HidesTheMainWindowAndKeepsWhereTheWindowClosed) {
  platform::IniFile(dir_ / "ZiZizuv.ini").writeInteger("Position", "MiniX", 120);
  platform::IniFile(dir_ / "ZiZizuv.ini").writeInteger("Position", "MiniY", 300);
  main.show();
  std::optional<QPoint> place;
  OpenMiniWindow(main, dir_, QSize(1920, 1080), Hooks(place, QPoint(40, 70)));
  EXPECT_EQ(steps, (std::vector<std::string>{"oneClickOff+", "clearShortCuts+", "run-", "loadShortCuts-"}));
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(*place, QPoint(300, 120));  // left from MiniY, top from MiniX
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(Ini("MiniX"), "70");  // the top
  EXPECT_EQ(Ini("MiniY"), "40");  // the left

  // A stored left beyond the screen's width opens it centred.
  platform::IniFile(dir_ / "ZiZizuv.ini").writeInteger("Position", "MiniY", 2000);
  OpenMiniWindow(main, dir_, QSize(1920, 1080), Hooks(place, QPoint(40, 70)));
  EXPECT_FALSE(place.has_value());
}

TEST_F(VipMiniWindowOpen, NothingWhileTheMainWindowIsHidden) {
  std::optional<QPoint> place;
  OpenMiniWindow(main, dir_, QSize(1920, 1080), Hooks(place, QPoint(40, 70)));
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(Ini("MiniX"), "<none>");
}

}  // namespace
}  // namespace vip
