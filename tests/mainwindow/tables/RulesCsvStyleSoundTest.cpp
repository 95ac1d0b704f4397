// Code tables, CSV export bytes, style files and trade sounds.

#include <gtest/gtest.h>

#include <cstdio>

#include "TablesFixture.h"
#include "mainwindow/tables/uTradeSound.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/GridCsv.h"
#include "platform/ui/Sound.h"
#include "support/TempDir.h"

namespace tables_test {
namespace {

using fxdesk::testing::readBytes;

// Both lookups match the whole code and fall back to the text of "0": "x" is unknown, and "12" is
// not read as "1". The tables fall back separately, so "8" has its own weave text but the default
// property text.
TEST(TradeTableRules, CodeTables) {
  struct {
    const char* code;
    const char* prop;
    const char* weave;
  } cases[] = {{"0", "限价单", "基本订单"},         {"1", "市价单", "套利定单"},
               {"7", "组合定单", "跨期套利"},       {"8", "限价单", "跨品种套利"},
               {"9", "限价单", "期权垂直买权套利"}, {"x", "限价单", "基本订单"},
               {"12", "限价单", "基本订单"}};
  for (const auto& c : cases) {
    EXPECT_EQ(fxdesk::EntrustPropName(c.code), c.prop) << c.code;
    EXPECT_EQ(fxdesk::WeaveTypeName(c.code), c.weave) << c.code;
  }
}

// The status check takes one character, so the loops walk strings of codes. "Q" has no text of its
// own here, so the second argument comes back unchanged.
TEST(TradeTableRules, CancellableStatusesAndAnUnknownStatusShownByItsDictionaryText) {
  for (char c : std::string("0127D")) EXPECT_TRUE(fxdesk::IsCancellableStatus(c)) << c;
  for (char c : std::string("345689CGW")) EXPECT_FALSE(fxdesk::IsCancellableStatus(c)) << c;
  EXPECT_EQ(fxdesk::EntrustStatusText("Q", "字典"), "字典");
}

TEST(TradeTableRules, NumbersTimesAndRisk) {
  // The time is a number that has lost its leading zero: "93005" is padded to 093005 before it is
  // split. "0" means no time and gives an empty text.
  EXPECT_EQ(fxdesk::BusinessTimeText("93005"), "09:30:05");
  EXPECT_EQ(fxdesk::BusinessTimeText("0"), "");
  EXPECT_EQ(fxdesk::BusinessTimeText("143005"), "14:30:05");
  // The amount is divided by both other arguments: 12345 / 3 / 10 = 411.5. A zero second argument
  // gives 0.0, while a zero third one gives no value at all, so callers must test the result
  // before reading it.
  EXPECT_EQ(*fxdesk::AveragePrice(12345, 3, 10), 411.5);
  EXPECT_EQ(*fxdesk::AveragePrice(12345, 0, 10), 0.0);
  EXPECT_FALSE(fxdesk::AveragePrice(12345, 3, 0));
  // 50000 / 200000 is 25%. A divisor as close to zero as 0.0005 counts as zero and gives 0.00%
  // instead of a huge rate, and a negative one gives the fixed text 999999%.
  EXPECT_EQ(fxdesk::RiskRateText(50000, 200000), "25.00%");
  EXPECT_EQ(fxdesk::RiskRateText(1, 0.0005), "0.00%");
  EXPECT_EQ(fxdesk::RiskRateText(1, -5), "999999%");
  EXPECT_EQ(fxdesk::BuySellColor("买"), fxdesk::kColorMaroon);
  EXPECT_EQ(fxdesk::BuySellColor("卖"), fxdesk::kColorGreen);
  // A figure that shows as zero shows no sign, in a grid of either edition.
  struct Shown {
    const char* pattern;
    double value;
    const char* text;
  } shown[] = {{"%.2f", -0.0, "0.00"},      {"%.2f", -0.004, "0.00"},     {"%10.2f", -0.001, "      0.00"},
               {"%.0f", -0.4, "0"},         {"%.2f", -0.005001, "-0.01"}, {"%.2f", -1250.5, "-1250.50"},
               {"%.2f", -100.0, "-100.00"}, {"%.2f", 0.0, "0.00"}};
  // The sign goes by the rounded text, not by the value: -0.004 rounds to 0.00 and loses it,
  // -0.005001 rounds to -0.01 and keeps it.
  for (const Shown& s : shown) EXPECT_EQ(fxdesk::FormatNumber(s.pattern, s.value), s.text) << s.value;
  // Every pattern writes what printf writes: halves of the binary value to
  // even, widths padded, figures too long for a cell's text cut as before.
  for (const char* pattern : {"%.0f", "%.2f", "%10.0f", "%10.2f", "%10.3f", "%.3f%%"})
    for (double value : {0.125, 0.375, 2.5, 3.5, 2.675, 1.005, -1234567.891, 1e15, 1e80, -1e300}) {
      char printed[64];
      // snprintf cuts at 63 characters plus the terminator, so 1e80 with its 81 digits is compared
      // in its cut form. None of these values rounds to a negative zero, the one case where
      // FormatNumber departs from printf.
      std::snprintf(printed, sizeof printed, pattern, value);
      EXPECT_EQ(fxdesk::FormatNumber(pattern, value), printed) << pattern << " " << value;
    }
  // The colour is chosen from the shown text: a negative figure is green, while zero and text that
  // is no number are red.
  EXPECT_EQ(fxdesk::ProfitColor("-0.01"), fxdesk::kColorGreen);
  EXPECT_EQ(fxdesk::ProfitColor("0.00"), fxdesk::kColorRed);
  EXPECT_EQ(fxdesk::ProfitColor("abc"), fxdesk::kColorRed);
}

class ExportAndStyleTest : public fxdesk::testing::TempDirTest {};

TEST_F(ExportAndStyleTest, CsvHoldsShownColumnsQuotedWhereNeededAsGbk) {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(QStringLiteral("AdvGridQueryEntrust"));
  // Two columns must stay out of the export for different reasons: "Hidden" has width 0, and "D"
  // has a width but no caption.
  grid->setColumns({{"A", 0, "委托号", 50},
                    {"B", 1, "合约", 50},
                    {"Hidden", 2, "隐藏", 0},
                    {"C", 3, "反馈信息", 60},
                    {"D", 4, "", 60},
                    {"E", 5, "数量", 40},
                    {"F", 6, "价格", 40}});
  grid->setRowCount(4);
  const char* rows[3][7] = {{"1", "cu2501", "h", "ok", "x", "3", "70000"},
                            {"2", "al2502", "h", "资金不足,拒绝", "x", "1", "19000"},
                            {"3", "zn2503", "h", "say \"no\"", "x", "2", "21000"}};
  // Row 0 holds the captions, so data row r goes to grid row r + 1; setCell takes the column
  // first.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 7; ++c) grid->setCell(c, r + 1, rows[r][c]);
  // Each field is followed by a comma, the last one too. A field with a comma or a quote is put in
  // quotes, and its inner quotes are doubled.
  const std::string expected =
      "委托号,合约,反馈信息,数量,价格,\r\n"
      "1,cu2501,ok,3,70000,\r\n"
      "2,al2502,\"资金不足,拒绝\",1,19000,\r\n"
      "3,zn2503,\"say \"\"no\"\"\",2,21000,\r\n";
  EXPECT_EQ(platform::ui::gridToCsv(*grid), expected);

  TRCCommnGrid commn(nullptr);
  std::string error;
  std::string suggested;
  const auto file = dir_ / "out.csv";
  // The chooser receives the suggested file name and returns the path to write. The result is 1
  // for a written file, 0 when the path is empty or can't be written, and -1 for a grid that has
  // no export name.
  EXPECT_EQ(commn.ExportGridToCsv(
                *grid,
                [&](const std::string& s) {
                  suggested = s;
                  return file;
                },
                error),
            1);
  EXPECT_EQ(suggested, "委托查询.csv");
  // gridToCsv returns UTF-8; the conversion to GBK happens on the way to the file.
  EXPECT_EQ(readBytes(file), platform::utf8ToGbk(expected));
  // Cancelled, unwritable, and a grid without an export name.
  EXPECT_EQ(commn.ExportGridToCsv(
                *grid, [](const std::string&) { return std::filesystem::path(); }, error),
            0);
  EXPECT_EQ(commn.ExportGridToCsv(
                *grid, [&](const std::string&) { return dir_ / "no" / "such" / "x.csv"; }, error),
            0);
  EXPECT_FALSE(error.empty());
  auto pending = MakeGrid("AdvGridEntrust");
  EXPECT_EQ(commn.ExportGridToCsv(*pending, {}, error), -1);
}

TEST_F(ExportAndStyleTest, StyleFilesUpgradeReorderAndRoundTrip) {
  TRCCommnGrid commn(nullptr);
  commn.FFolder = dir_;
  std::filesystem::create_directories(dir_ / "style");
  auto grid = MakeGrid("AdvGridQueryEntrust");
  // The style file is named after the grid's object name without "AdvGrid", in the "style" folder
  // under FFolder.
  platform::IniFile ini(dir_ / "style" / "QueryEntrust.ini");
  // An old file: every column shown, 委托号 and 合约 swapped, no sections of
  // the three later columns.
  for (int c = 0; c < grid->colCount(); ++c) {
    const std::string name = grid->columnName(c);
    if (name == "EntrustProperty" || name == "WeaveType" || name == "ArbitCode") continue;
    ini.writeInteger(name, "Width", 50);
    // Only two places are exchanged: EntrustNo gets 2, ContractCode gets 1, and the other columns
    // keep their own index c.
    ini.writeInteger(name, "Index", name == "EntrustNo" ? 2 : name == "ContractCode" ? 1 : c);
  }
  // Loading also writes: the sections the old file lacks are added to it with default widths and
  // places, which the next checks read back through ini.
  commn.LoadTableGridStyle(*grid, 1);
  EXPECT_EQ(ini.readInteger("EntrustProperty", "width"), 60);
  EXPECT_EQ(ini.readInteger("ArbitCode", "width"), 120);
  EXPECT_EQ(ini.readInteger("WeaveType", "Index"), 16);
  EXPECT_EQ(grid->columnName(1), "ContractCode");
  EXPECT_EQ(grid->columnName(2), "EntrustNo");
  EXPECT_EQ(grid->colWidth(grid->columnByName("ArbitCode")), 120);

  // The order survives a save and a load into a fresh grid, which starts with the default columns.
  commn.SaveTableGridStyle(*grid);
  auto again = MakeGrid("AdvGridQueryEntrust");
  commn.LoadTableGridStyle(*again, 1);
  for (int c = 0; c < grid->colCount(); ++c) EXPECT_EQ(again->columnName(c), grid->columnName(c));

  // The fills grid loses its fee column with the first flag off, only when
  // it has a style file.
  auto fills = MakeGrid("AdvGridQueryBusin");
  commn.LoadTableGridStyle(*fills, 0);
  EXPECT_EQ(fills->columnCaption(fills->columnByName("FareFee")), "手续费");
  // The stored width of 70 shows that the flag wins over the file: the load still sets the column
  // to 0, and a column of width 0 also drops out of the CSV.
  platform::IniFile(dir_ / "style" / "QueryBusin.ini").writeInteger("FareFee", "Width", 70);
  commn.LoadTableGridStyle(*fills, 0);
  EXPECT_EQ(fills->colWidth(fills->columnByName("FareFee")), 0);
  EXPECT_EQ(platform::ui::gridToCsv(*fills).find("手续费"), std::string::npos);
}

TEST(TradeSounds, GroupsIntervalsAndMissingFiles) {
  // The sounds read this variable as their millisecond clock, so the test moves time by changing
  // it.
  std::uint32_t now = 0;
  fxdesk::TTradeSounds sounds([&] { return now; });
  platform::ui::RecordingSound player;
  const auto dir = std::filesystem::temp_directory_path() / "fx_trade_sounds";
  std::filesystem::create_directories(dir);
  for (const char* f : {"ok.wav", "bad.wav", "fill.wav", "cancel.wav"})
    fxdesk::testing::writeBytes(dir / f, "RIFF");
  // Files and intervals share one index per group: accepted, rejected, fill, cancel. The blanks
  // around the last path must be trimmed, or the file would not be found.
  sounds.FSoundFile = {(dir / "ok.wav").string(), (dir / "bad.wav").string(), (dir / "fill.wav").string(),
                       " " + (dir / "cancel.wav").string() + " "};
  // Intervals are in seconds, the clock in milliseconds; only the fills have one, 5 s.
  sounds.FSoundInterval = {0, 0, 5, 0};
  now = 100000;
  sounds.PlayTradeSound('8', player);  // off: nothing
  EXPECT_TRUE(player.requests().empty());
  sounds.Enabled = true;
  sounds.PlayTradeSound('8', player);  // 0 s
  now += 2000;
  sounds.PlayTradeSound('7', player);  // 2 s: within the fills' interval
  sounds.PlayTradeSound('2', player);  // other group
  sounds.PlayTradeSound('0', player);  // silent status
  sounds.PlayTradeSound('C', player);
  now += 4000;
  sounds.PlayTradeSound('8', player);  // 6 s
  sounds.PlayTradeSound('6', player);
  std::vector<std::string> played;
  for (const auto& r : player.requests()) played.push_back(r.file.filename().string());
  // The fill at 102000 is refused, yet the one at 106000 plays: the interval runs from the last
  // accepted sound at 100000, and a refused one doesn't restart it. 'C' adds nothing to the list.
  EXPECT_EQ(played, (std::vector<std::string>{"fill.wav", "ok.wav", "fill.wav", "cancel.wav"}));

  // A missing file is silent but restarts the interval; right after start-up
  // a group with an interval is silent too.
  player.clear();
  fxdesk::TTradeSounds early([&] { return now; });
  early.Enabled = true;
  early.FSoundFile = {"", (dir / "missing.wav").string(), "", ""};
  early.FSoundInterval = {0, 10, 0, 0};
  // The ticks start at 0, so at 3000 only 3 of the 10 seconds have passed: the call is refused and
  // the tick stays 0. At 12000 the interval is over, and the tick is set although the file is
  // missing.
  now = 3000;
  early.PlayTradeSound('9', player);
  EXPECT_EQ(early.FSoundTick[1], 0u);
  now = 12000;
  early.PlayTradeSound('9', player);
  EXPECT_EQ(early.FSoundTick[1], 12000u);
  EXPECT_TRUE(player.requests().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tables_test
