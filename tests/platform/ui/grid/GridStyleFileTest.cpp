// A grid's style file with values no grid can use (a damaged or hostile
// file): each such value reads as its default, with one notice naming it.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <climits>
#include <cstdint>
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
      // A width no grid can use leaves the column as wide as it is; the
      // file is said to be damaged besides the four bad values.
      {"12", "10", "30", "120", 12, 10, 30, 25, 120, 0}, {huge, huge, huge, huge, 9, 9, 19, 22, 70, 5},
      {"-5", "0", "-1", "-7", 9, 9, 19, 22, 70, 5},      {"72", "1", "200", "2000", 72, 1, 200, 85, 2000, 0},
      {"73", "abc", "201", "2001", 9, 9, 19, 22, 70, 5},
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

// A damaged, emptied or cut style file: a column whose width the file does
// not hold (or holds as no width) keeps the width it has, a page never loses
// all its columns, the file is said to be damaged once, and the grid saved
// again writes no width of 0 for a column the trader never hid. A width of
// 0 the file holds is a column the trader hid, and stays hidden.
TEST_F(GridStyleFileTest, ADamagedFileLeavesTheColumnsShownAndIsSaidOnce) {
  std::string random(4096, '\0');
  std::uint32_t x = 59;
  for (char& c : random) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  const std::string whole =
      "[Common]\r\nFontSize=10\r\n[EntrustNo]\r\nWidth=55\r\nIndex=0\r\n[Status]\r\nWidth=0\r\n"
      "[Code]\r\nWidth=75\r\nIndex=2\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> widths;  // EntrustNo, Status, Code after the load
    bool damaged;
  };
  const Case cases[] = {
      {"whole, the trader hid Status", whole, {55, 0, 75}, false},
      {"empty", "", {60, 70, 80}, true},
      {"cut in a section", whole.substr(0, whole.find("[Code]") + 10), {55, 0, 80}, true},
      {"random bytes", random, {60, 70, 80}, true},
      {"a section without Width",
       "[EntrustNo]\r\nWidth=55\r\n[Status]\r\nIndex=1\r\n[Code]\r\nWidth=75\r\n",
       {55, 70, 75},
       true},
      {"Width=abc",
       "[EntrustNo]\r\nWidth=abc\r\n[Status]\r\nWidth=65\r\n[Code]\r\nWidth=75\r\n",
       {60, 65, 75},
       true},
      {"negative",
       "[EntrustNo]\r\nWidth=-55\r\n[Status]\r\nWidth=65\r\n[Code]\r\nWidth=75\r\n",
       {60, 65, 75},
       true},
      {"huge",
       "[EntrustNo]\r\nWidth=99999999999\r\n[Status]\r\nWidth=65\r\n[Code]\r\nWidth=75\r\n",
       {60, 65, 75},
       true},
      {"every column 0, as an earlier close wrote a damaged file",
       "[EntrustNo]\r\nWidth=0\r\n[Status]\r\nWidth=0\r\n[Code]\r\nWidth=0\r\n",
       {60, 70, 80},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir_ / "Entrust.ini";
    fxdesk::testing::writeBytes(file, c.bytes);
    std::vector<platform::SettingsNotice> damaged;
    platform::setSettingsNoticeSink([&](const platform::SettingsNotice& n) {
      if (n.kind == platform::SettingsProblem::Damaged) damaged.push_back(n);
    });
    StringGrid grid;
    grid.setColumns({{"EntrustNo", 0, "委托号", 60},
                     {"Status", 1, "状态", 70},
                     {"Code", 2, "合约", 80},
                     {"Store", 3, "", 0}});
    for (bool hidden : {false, true}) {
      platform::ui::GridStyleOptions options;
      options.readHidden = hidden;
      platform::ui::loadGridStyle(grid, file, options);
    }
    platform::setSettingsNoticeSink({});
    std::vector<int> widths;
    for (const char* name : {"EntrustNo", "Status", "Code"})
      widths.push_back(grid.colWidth(grid.columnByName(name)));
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(grid.colWidth(grid.columnByName("Store")), 0);
    if (c.damaged) {
      ASSERT_FALSE(damaged.empty());
      EXPECT_EQ(damaged.front().file, file);
      EXPECT_EQ(damaged.front().text, platform::settingsFileDamagedText(file));
    } else {
      EXPECT_TRUE(damaged.empty());
    }

    ASSERT_TRUE(platform::ui::saveGridStyle(grid, file));
    const platform::IniFile saved(file);
    for (const char* name : {"EntrustNo", "Status", "Code"})
      EXPECT_EQ(saved.readInteger(name, "Width", -1), grid.colWidth(grid.columnByName(name))) << name;
    EXPECT_FALSE(saved.sectionExists("Store"));
    // Saved, the file is whole again: the next load leaves every column as
    // the save left it and says nothing.
    damaged.clear();
    platform::setSettingsNoticeSink([&](const platform::SettingsNotice& n) {
      if (n.kind == platform::SettingsProblem::Damaged) damaged.push_back(n);
    });
    StringGrid again;
    again.setColumns({{"EntrustNo", 0, "委托号", 60},
                      {"Status", 1, "状态", 70},
                      {"Code", 2, "合约", 80},
                      {"Store", 3, "", 0}});
    platform::ui::loadGridStyle(again, file);
    platform::setSettingsNoticeSink({});
    EXPECT_TRUE(damaged.empty()) << "said again after the save";
    for (const char* name : {"EntrustNo", "Status", "Code"})
      EXPECT_EQ(again.colWidth(again.columnByName(name)), grid.colWidth(grid.columnByName(name))) << name;
  }
}

// A width the file holds that is too narrow to read the column by (a cut
// "Width=60" read as 6) gives the column the width it has without the file;
// from its caption's width up a width is the trader's, and 0 hides the
// column, whether the trader or the design hid it. Saved, the file holds
// the width the column has.
TEST_F(GridStyleFileTest, AWidthTooNarrowToReadTheColumnByTakesTheWidthItHasWithoutTheFile) {
  const std::vector<platform::ui::ColumnSpec> columns{
      {"EntrustNo", 0, "委托号", 60}, {"Hedge", 1, "投机套保", 0}, {"Kind", 2, "开平标志", 20}};
  StringGrid measure;
  measure.setColumns(columns);
  const auto captionWidth = [&](const char* name) {
    const int col = measure.columnByName(name);
    return QFontMetrics(measure.columnHeaderFont(col))
        .horizontalAdvance(QString::fromStdString(measure.columnCaption(col)));
  };
  const int number = captionWidth("EntrustNo");
  ASSERT_LT(number, 60);
  ASSERT_GT(captionWidth("Kind"), 20);
  struct Case {
    const char* column;
    int stored;
    int width;  // after the load
  };
  const Case cases[] = {
      {"EntrustNo", 6, 60},
      {"EntrustNo", 1, 60},
      {"EntrustNo", number - 1, 60},
      {"EntrustNo", number, number},
      {"EntrustNo", 45, 45},
      {"EntrustNo", 200, 200},
      {"EntrustNo", 0, 0},  // the trader hid it
      {"Hedge", 6, 0},      // hidden by design, stays so
      {"Hedge", 90, 90},    // shown by the trader
      {"Kind", 19, 20},     // designed narrower than its caption
      {"Kind", 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " Width=" + std::to_string(c.stored));
    const auto file = dir_ / "Entrust.ini";
    std::string bytes;
    for (const auto& column : columns)
      bytes.append("[")
          .append(column.name)
          .append("]\r\nWidth=")
          .append(std::to_string(column.name == c.column ? c.stored : column.width))
          .append("\r\n");
    fxdesk::testing::writeBytes(file, bytes);
    StringGrid grid;
    grid.setColumns(columns);
    platform::ui::loadGridStyle(grid, file);
    const int col = grid.columnByName(c.column);
    EXPECT_EQ(grid.colWidth(col), c.width);
    EXPECT_EQ(grid.isColumnShown(col), c.width > 0);
    ASSERT_TRUE(platform::ui::saveGridStyle(grid, file));
    EXPECT_EQ(platform::IniFile(file).readInteger(c.column, "Width", -1), c.width);
  }
}

}  // namespace
