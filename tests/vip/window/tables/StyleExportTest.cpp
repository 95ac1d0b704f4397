// The VIP grid style files (style/vip/): the one-time upgrade, the fee column
// flag, hidden columns keeping their place, the order by Index, a colour that
// is none, a damaged price file, saving; and the CSV export of the query
// grids.

#include <gtest/gtest.h>

#include <QWidget>
#include <map>
#include <optional>

#include "VipTablesFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/SettingsNotices.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/ColorText.h"
#include "support/TempDir.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"

namespace vip_tables_test {
namespace {

using fxdesk::testing::readBytes;

// Each test works on a style folder of its own under a temporary directory. The tests keep one
// IniFile object across loads and saves and expect it to show what the grid wrote meanwhile, so
// that object must not answer from a copy read earlier.
class VipGridStyle : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    // The base goes first because dir_ is used right after it.
    TempDirTest::SetUp();
    c.grid.FFolder = dir_;
    std::filesystem::create_directories(dir_ / "style" / "vip");
  }
  platform::IniFile Style(const char* file) { return platform::IniFile(dir_ / "style" / "vip" / file); }
  // The visible columns from left to right. A width of 0 means hidden, so such a column drops out
  // of the list but still holds a position in the grid.
  std::vector<std::string> Order(const StringGrid& g) const {
    std::vector<std::string> names;
    for (int col = 0; col < g.colCount(); ++col)
      if (g.colWidth(col) > 0) names.push_back(g.columnName(col));
    return names;
  }

  CommnGrid c;
  // The two sets differ in all four flags; value initialisation makes those of flagsOff 0.
  const vip::TCommonFieldFlags flagsOn{1, 1, 1, 1};
  const vip::TCommonFieldFlags flagsOff{};
};

TEST_F(VipGridStyle, PriceGridFilesGainTheLimitColumnsOnce) {
  StringGrid grid;
  grid.setObjectName(QStringLiteral("AdvGridPrice_ZZ"));
  grid.setColumns(vip::PriceGridColumns());
  QWidget line;
  // The file name is the grid's object name without its AdvGrid prefix: AdvGridPrice_ZZ reads
  // Price_ZZ.ini. A grid given another object name would look for another file.
  platform::IniFile old = Style("Price_ZZ.ini");
  old.writeString("Common", "HeaderFontSize", "12");
  // The file gives Code a width and says nothing of CurrentPrice or the two limit columns. That
  // tells the two cases below apart: the limit columns are written into the file, while
  // CurrentPrice merely keeps its designed 65.
  old.writeString("Code", "Width", "80");
  c.grid.LoadTableGridStyle(grid, flagsOff, &line);
  EXPECT_EQ(old.readInteger("UpLimitPrice", "Width"), 65)
      << "the upgrade writes width, the loader reads Width";
  EXPECT_EQ(old.readInteger("UpLimitPrice", "Index"), 16);
  EXPECT_EQ(old.readInteger("DownLimitPrice", "Index"), 17);
  EXPECT_EQ(grid.colWidth(grid.columnByName("UpLimitPrice")), 65);
  EXPECT_EQ(grid.colWidth(grid.columnByName("CurrentPrice")), 65) << "a missing Width keeps the designed one";
  // Header font size 12 gives a header row of 25 and puts the line at 23, two less.
  EXPECT_EQ(line.y(), 23) << "the line under the header follows its font size";
  EXPECT_EQ(grid.headerRowHeight(), 25);

  // A file that has them keeps its values.
  old.writeString("UpLimitPrice", "Width", "40");
  // The sections exist since the first load, so this one must leave them alone. Were the upgrade
  // to run again, the width of 40 would go back to 65 at each start.
  c.grid.LoadTableGridStyle(grid, flagsOff, &line);
  EXPECT_EQ(old.readInteger("UpLimitPrice", "Width"), 40);
  // No file: nothing is written, the grid keeps its designed looks.
  StringGrid dl;
  dl.setObjectName(QStringLiteral("AdvGridPrice_DL"));
  dl.setColumns(vip::PriceGridColumns());
  // The line under the header is optional; this load passes none.
  c.grid.LoadTableGridStyle(dl, flagsOff);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "style" / "vip" / "Price_DL.ini"));
  EXPECT_EQ(dl.colWidth(dl.columnByName("CurrentPrice")), 65);
}

TEST_F(VipGridStyle, TheFeeColumnFollowsItsFlag) {
  auto designed = MakeGrid("AdvGridQueryBusin");
  c.grid.LoadTableGridStyle(*designed, flagsOff);
  // The flag is off here and the column still shows: without a style file the flag is not applied.
  EXPECT_EQ(designed->colWidth(designed->columnByName("FareFee")), 70) << "without a file as designed";

  platform::IniFile ini = Style("QueryBusin.ini");
  // Both loads below read this same file, so the difference between 66 and 0 comes from the flag
  // alone.
  for (const char* name : {"RealNo", "EntrustNo", "FareFee"}) ini.writeString(name, "Width", "66");
  auto on = MakeGrid("AdvGridQueryBusin");
  c.grid.LoadTableGridStyle(*on, flagsOn);
  EXPECT_EQ(on->colWidth(on->columnByName("FareFee")), 66);

  auto off = MakeGrid("AdvGridQueryBusin");
  c.grid.LoadTableGridStyle(*off, flagsOff);
  EXPECT_EQ(off->colWidth(off->columnByName("FareFee")), 0);
  ini.writeString("FareFee", "Index", "5");
  // The column has width 0 in this grid while the file says 66. If the save wrote it, the stored
  // width would be lost and the column would stay hidden once the flag is on again.
  ASSERT_TRUE(c.grid.SaveTableGridStyle(*off));
  EXPECT_EQ(ini.readString("FareFee", "Index"), "5") << "an untitled column is not written";
  EXPECT_EQ(ini.readString("FareFee", "Width"), "66");
  std::string error;
  off->setObjectName(QStringLiteral("AdvGridQueryBusin"));
  const auto file = dir_ / "fills.csv";
  ASSERT_EQ(c.grid.ExportGridToCsv(
                *off, [&](const std::string&) { return file; }, error),
            1);
  // The export is written in GBK, so the title is searched for in GBK bytes. Searching for the
  // UTF-8 text would find nothing even if the column were there.
  EXPECT_EQ(readBytes(file).find(platform::utf8ToGbk("手续费")), std::string::npos);
}

TEST_F(VipGridStyle, ColumnsTakeTheirPlacesByIndex) {
  platform::IniFile ini = Style("Entrust.ini");
  // The trader hid every column but these.
  const auto designed = MakeGrid("AdvGridEntrust");
  // Columns without a title get no entry. The others start at width 0, so the six placed below are
  // the visible ones.
  for (int col = 0; col < designed->colCount(); ++col)
    if (!designed->columnCaption(col).empty()) ini.writeInteger(designed->columnName(col), "Width", 0);
  const std::pair<const char*, int> placed[] = {{"EntrustNo", 3}, {"Status", 0},     {"ContractCode", 3},
                                                {"EntrustBS", 1}, {"EntrustKP", 99}, {"EntrustPrice", 2}};
  for (const auto& [name, index] : placed) {
    ini.writeInteger(name, "Width", 50);
    ini.writeInteger(name, "Index", index);
  }
  auto grid = MakeGrid("AdvGridEntrust");
  // Sorted by Index, Status 0, EntrustBS 1 and EntrustPrice 2 come first, then EntrustNo and
  // ContractCode, which share 3. EntrustKP with 99 ends up behind them.
  c.grid.LoadTableGridStyle(*grid, flagsOff);
  // Equal Index keep their order; an Index outside the columns takes no place.
  EXPECT_EQ(Order(*grid), (std::vector<std::string>{"Status", "EntrustBS", "EntrustPrice", "EntrustNo",
                                                    "ContractCode", "EntrustKP"}));
  // A hidden column keeps the Index the file holds.
  ini.writeInteger("EntrustAmount", "Width", 0);
  ini.writeInteger("EntrustAmount", "Index", 1);
  // The Index of 1 went into the file after the grid was loaded, so the grid cannot know it. It
  // survives because the save writes a hidden column's width but not its place.
  ASSERT_TRUE(c.grid.SaveTableGridStyle(*grid));
  EXPECT_EQ(ini.readInteger("EntrustAmount", "Width"), 0);
  EXPECT_EQ(ini.readInteger("EntrustAmount", "Index"), 1);
  // The test put no Common section into this file, so these values come from the grid itself.
  EXPECT_EQ(ini.readString("Common", "HeaderFont"), "Tahoma");
  EXPECT_EQ(ini.readString("Common", "RowHight"), "19");

  // Given a width in the file it shows again at its Index.
  ini.writeInteger("EntrustAmount", "Width", 40);
  auto again = MakeGrid("AdvGridEntrust");
  c.grid.LoadTableGridStyle(*again, flagsOff);
  // Status has 0, EntrustBS and EntrustAmount both have 1, so the three take positions 0, 1 and 2.
  EXPECT_EQ(again->columnName(2), "EntrustAmount") << "after EntrustBS, whose Index is also 1";
  // Neither the shared Index nor the 99 counts as a problem to report.
  EXPECT_TRUE(c.problems.empty());
}

TEST_F(VipGridStyle, AColourThatIsNoneIsReportedAndTheGridKeepsWorking) {
  platform::IniFile ini = Style("QueryHold.ini");
  ini.writeString("Common", "BgColor", "clBlue");
  // GG are no hexadecimal digits, so this value is no colour. It stands between two good ones to
  // show that one bad key does not stop the rest.
  ini.writeString("Common", "FontColor", "$00GG0000");
  ini.writeString("Common", "HeaderFontColor", "clNavy");
  ini.writeInteger("ContractCode", "Width", 70);
  auto grid = MakeGrid("AdvGridQueryHold");
  // Read before the load, so the check below compares with the design and not with a fixed colour.
  const QColor designed = grid->columnFontColor(0);
  c.grid.LoadTableGridStyle(*grid, flagsOff);
  ASSERT_EQ(c.problems.size(), 1u);
  // The message has to name both the file and the key, as a style folder holds many files with the
  // same keys.
  const std::string& p = c.problems[0];
  EXPECT_NE(p.find("QueryHold.ini"), std::string::npos) << p;
  EXPECT_NE(p.find("[Common] FontColor"), std::string::npos) << p;
  EXPECT_EQ(grid->columnFontColor(0), designed) << "the designed colour stays";
  // The number holds blue in its high byte and red in its low one, so 0xFF0000 is the blue of
  // clBlue.
  EXPECT_EQ(grid->gridColor(), platform::ui::toQColor(0xFF0000)) << "the other keys apply";
  EXPECT_EQ(grid->columnHeaderFontColor(0), platform::ui::toQColor(platform::ui::clNavy));
  EXPECT_EQ(grid->colWidth(0), 70);
}

// The VIP's price pages as its window makes them, before any style file.
struct PricePagesAsDesigned {
  // The body runs after the members are built, so pages has received both widgets before they get
  // their layouts.
  PricePagesAsDesigned() {
    new platform::ui::AlignLayout(&prices);
    new platform::ui::AlignLayout(&levels);
  }
  StringGrid& Select() { return pages.Grid(vip::ppSelect); }
  // The two widgets are declared before pages, which takes their addresses. They are therefore
  // built before it and destroyed after it.
  QWidget prices;
  QWidget levels;
  vip::TPricePages pages{{&prices, &levels, [](std::string_view) { return 2; }}};
};

// Every key of the file as "section/key" with its value; key names in lower
// case, as the file's readers take them in any case.
std::map<std::string, std::string> AllKeys(const platform::IniFile& file) {
  // Lower case makes "width" and "Width" the same entry, so files that differ just in that compare
  // equal. If one section held both, the later one would win.
  std::map<std::string, std::string> values;
  for (const std::string& section : file.sections())
    for (const std::string& key : file.keys(section))
      values[QString::fromStdString(section + "/" + key).toLower().toStdString()] =
          file.readString(section, key);
  return values;
}

// The self-select page's file emptied, cut to another grid's column, or
// holding a width no column can take: the page reads as designed, yellow
// titles and figures on black at the designed widths, the file is said to
// be damaged, and the close writes back what it writes after a start without
// a file.
TEST_F(VipGridStyle, ADamagedPriceFileReadsAsThePageAsDesignedAndIsWrittenBackSound) {
  const auto file = dir_ / "style" / "vip" / "Price_Select.ini";
  const auto name = [](const QColor& c) { return c.name().toStdString(); };
  const std::string yellow = name(platform::ui::toQColor(platform::ui::clYellow));
  const std::string black = name(platform::ui::toQColor(platform::ui::clBlack));
  PricePagesAsDesigned designed;
  std::vector<int> widths;
  // Taken before any load, hidden columns included, as the measure for each case below.
  for (int col = 0; col < designed.Select().colCount(); ++col)
    widths.push_back(designed.Select().colWidth(col));
  c.grid.LoadTableGridStyle(designed.Select(), flagsOff);
  ASSERT_FALSE(std::filesystem::exists(file));
  // A start without a file followed by a save gives the reference file that the damaged ones must
  // end up equal to.
  ASSERT_TRUE(c.grid.SaveTableGridStyle(designed.Select()));
  const auto sound = AllKeys(platform::IniFile(file));
  // Checks the reference itself; otherwise two equally wrong files would pass the comparison at
  // the end.
  ASSERT_EQ(sound.at("common/headerfontcolor"), "clYellow");
  ASSERT_EQ(sound.at("common/bgcolor"), "clBlack");

  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
    const char* kept = nullptr;        // a key of no column of the grid, left as it is
  };
  // An absent file and an empty one are different cases: nullopt writes no file and expects no
  // notice, while "" writes 0 bytes and expects one.
  const Case cases[] = {
      {"no file", std::nullopt},
      {"0 bytes", ""},
      {"another grid's column only", "[EntrustNo]\r\nWidth=1\r\n", "entrustno/width"},
      {"Width=1", "[CurrentPrice]\r\nWidth=1\r\n"},
      {"Width=6", "[CurrentPrice]\r\nWidth=6\r\n"},
      {"Width=99999", "[CurrentPrice]\r\nWidth=99999\r\n"},
      {"Width=-5", "[CurrentPrice]\r\nWidth=-5\r\n"},
      {"Width=abc", "[CurrentPrice]\r\nWidth=abc\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(file);
    if (k.bytes) fxdesk::testing::writeBytes(file, *k.bytes);
    std::vector<std::string> damaged;
    // The sink refers to this round's local list, so it is taken out again right after the load,
    // before the list goes out of scope. Notices of other kinds are ignored.
    platform::setSettingsNoticeSink([&](const platform::SettingsNotice& n) {
      if (n.kind == platform::SettingsProblem::Damaged) damaged.push_back(n.text);
    });
    // New pages in each round, so nothing a previous file set can hide a wrong result.
    PricePagesAsDesigned pages;
    StringGrid& grid = pages.Select();
    c.grid.LoadTableGridStyle(grid, flagsOff, pages.pages.TopLines[vip::ppSelect]);
    platform::setSettingsNoticeSink({});
    // Exactly one notice per damaged file, however many columns fall back to their design.
    EXPECT_EQ(damaged, k.bytes ? std::vector<std::string>{platform::settingsFileDamagedText(file)}
                               : std::vector<std::string>{});
    EXPECT_EQ(name(grid.headerColor()), black);
    EXPECT_EQ(name(grid.gridColor()), black);
    for (int col = 0; col < grid.colCount(); ++col) {
      SCOPED_TRACE(grid.columnName(col));
      EXPECT_EQ(grid.colWidth(col), widths[static_cast<std::size_t>(col)]);
      if (grid.columnCaption(col).empty()) continue;  // a store, never shown
      EXPECT_EQ(name(grid.columnHeaderFontColor(col)), yellow);
      EXPECT_EQ(name(grid.columnFontColor(col)), yellow);
      // The column background is checked just for the rounds that had a file.
      if (k.bytes) {
        EXPECT_EQ(name(grid.columnColor(col)), black);
      }
    }
    // Damage is told through the notice sink, not through the problem list that a bad colour goes
    // to.
    EXPECT_TRUE(c.problems.empty());

    ASSERT_TRUE(c.grid.SaveTableGridStyle(grid));
    auto written = AllKeys(platform::IniFile(file));
    if (k.kept) {
      // An erase count of 1 proves that the foreign key survived the save, and taking it out
      // leaves what must equal the reference.
      EXPECT_EQ(written.erase(k.kept), 1u);
    }
    EXPECT_EQ(written, sound);
  }
}

TEST_F(VipGridStyle, ExportOfTheQueryGrids) {
  std::string error;
  auto pending = MakeGrid("AdvGridEntrust");
  // The result is 1 for a written file, 0 for a cancelled one and -1 for a grid that has no
  // export. That refusal comes before the file is asked for, as the empty callback could not be
  // called.
  EXPECT_EQ(c.grid.ExportGridToCsv(*pending, {}, error), -1);

  auto grid = MakeGrid("AdvGridQueryEntrust");
  std::string suggested;
  const auto file = dir_ / "orders.csv";
  const auto ask = [&](const std::string& s) {
    suggested = s;
    return file;
  };
  ASSERT_EQ(c.grid.ExportGridToCsv(*grid, ask, error), 1);
  EXPECT_EQ(suggested, "委托查询.csv");
  const std::string empty = platform::gbkToUtf8(readBytes(file));
  const auto firstLineEnd = empty.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_TRUE(empty.starts_with("委托时间,委托号,合约,"));
  // 19 commas separate 20 visible columns.
  EXPECT_EQ(empty.substr(firstLineEnd + 2), std::string(19, ',') + "\r\n") << "one line of empty cells";

  // Hidden columns are left out; texts with a comma, quote or line break are
  // quoted.
  grid->setColWidth(grid->columnByName("EntrustTime"), 0);
  // The text sits in a column of width 0, so finding it in the file would mean that hidden cells
  // are exported.
  grid->setCell(grid->columnByName("EntrustTime"), 1, "hidden");
  grid->setCell(grid->columnByName("EntrustNo"), 1, "1001");
  grid->setCell(grid->columnByName("ErrorMsg"), 1, "资金不足,\"拒绝\"\n");
  ASSERT_EQ(c.grid.ExportGridToCsv(*grid, ask, error), 1);
  const std::string text = platform::gbkToUtf8(readBytes(file));
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  // The same file is exported to twice. Starting with the new title line shows that it was
  // replaced, not appended to, and that the hidden first column leaves no empty cell.
  EXPECT_TRUE(text.starts_with("委托号,"));
  EXPECT_NE(text.find("\r\n1001,"), std::string::npos);
  // The quotes inside are doubled and the cell's own line feed stays as it is, while rows end in
  // CR LF.
  EXPECT_NE(text.find(",\"资金不足,\"\"拒绝\"\"\n\","), std::string::npos) << text;

  // An empty path is how the callback says that the user cancelled.
  EXPECT_EQ(c.grid.ExportGridToCsv(
                *grid, [](const std::string&) { return std::filesystem::path(); }, error),
            0);
  EXPECT_TRUE(error.empty()) << "a cancelled export is no failure";
}

}  // namespace
}  // namespace vip_tables_test
