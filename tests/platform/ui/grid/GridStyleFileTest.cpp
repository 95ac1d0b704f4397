// A grid's style file with values no grid can use (a damaged or hostile
// file): each such value reads as its default, with one notice naming it.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/SettingsNotices.h"
#include "platform/ui/GridStyleFile.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace {

using platform::ui::StringGrid;

class GridStyleFileTest : public fxdesk::testing::TempDirTest {};

TEST_F(GridStyleFileTest, ValuesNoGridCanUseTakeTheirDefaults) {
  const std::string huge = std::to_string(INT_MAX);
  struct Case {
    std::string headerSize, fontSize, rowHeight, width;
    int headerPoints, cellPoints, rowPixels, headerPixels, widthPixels;
    std::size_t notices;
  };
  const Case cases[] = {
      {"12", "10", "30", "120", 12, 10, 30, 25, 120, 0}, {huge, huge, huge, huge, 9, 9, 19, 22, 0, 4},
      {"-5", "0", "-1", "-7", 9, 9, 19, 22, 0, 4},       {"72", "1", "200", "2000", 72, 1, 200, 85, 2000, 0},
      {"73", "abc", "201", "2001", 9, 9, 19, 22, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headerSize + "/" + c.fontSize + "/" + c.rowHeight + "/" + c.width);
    const auto file = dir_ / "Entrust.ini";
    std::filesystem::remove(file);
    platform::IniFile ini(file);
    ASSERT_TRUE(ini.writeStrings({{"Common", "HeaderFontSize", c.headerSize},
                                  {"Common", "FontSize", c.fontSize},
                                  {"Common", "RowHight", c.rowHeight},
                                  {"Code", "Width", c.width}}));
    std::vector<std::string> notices;
    platform::setSettingsNoticeSink([&](const platform::SettingsNotice& n) { notices.push_back(n.text); });
    StringGrid grid;
    grid.setColumns({{"Code", 0, "合约代码", 70}});
    platform::ui::loadGridStyle(grid, file);
    platform::setSettingsNoticeSink({});
    EXPECT_EQ(grid.columnHeaderFont(0).pointSize(), c.headerPoints);
    EXPECT_EQ(grid.columnFont(0).pointSize(), c.cellPoints);
    EXPECT_EQ(grid.dataRowHeight(), c.rowPixels);
    EXPECT_EQ(grid.headerRowHeight(), c.headerPixels);
    EXPECT_EQ(grid.colWidth(0), c.widthPixels);
    EXPECT_EQ(notices.size(), c.notices);
  }
}

}  // namespace
