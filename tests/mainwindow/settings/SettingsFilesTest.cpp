/*
 * Checks how the client and trade settings, quick order sets and default amounts are read from
 * disk, applied and written back, using real files in a temporary folder. Readers fill a plain
 * struct or list, and a separate Apply step carries the settings into the TROperator block, so
 * conversions such as minutes to seconds are checked there. Readers and writers that return a text
 * give an empty one on success and an error otherwise, hence the many comparisons with "". The
 * program folder is shared by the whole process, so the fixture points it at the temporary folder
 * and resets it afterwards. Two tests measure the work of the ini reader by the difference between
 * two readings of its counters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "mainwindow/settings/uClientParams.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/GridStyleFile.h"
#include "tests/support/TempDir.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::writeBytes;

class SettingsFilesTest : public testing::TempDirTest {
 protected:
  // The single-value savers take an account and no folder, so the program folder must point here
  // before they are called.
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setProgramFolder(dir_);
  }
  // Resets the folder shared by the process, so that a later test does not work in this one's
  // directory.
  void TearDown() override {
    platform::setProgramFolder({});
    TempDirTest::TearDown();
  }
  // Fixture texts are written in UTF-8 here and stored as GBK, as on disk.
  fs::path put(const char* name, const std::string& utf8) {
    fs::path p = dir_ / name;
    writeBytes(p, platform::utf8ToGbk(utf8));
    return p;
  }
  // Converts back to UTF-8, so that file contents can be compared with literals in this source.
  std::string text(const fs::path& p) { return platform::gbkToUtf8(readBytes(p)); }
};

TEST_F(SettingsFilesTest, ClientParamsTakeTheirDefaultsAndStoredValues) {
  struct Case {
    const char* name;
    std::string ini;  // empty: no file
    std::string moveHint;
    TCommFiledFlags flags;
    std::string remark;
    std::uint8_t autoLogin;
    std::int32_t queryType;
  };
  // CommFiled is stored scrambled, one character for each flag: "1011" gives {1, 0, 1, 1}, and the
  // short "01" leaves the last two at 0. In the remark "^" becomes a line break, and a blank one
  // counts as empty. A stored QueryType of 3 gives 0, while a missing or non-numeric one gives the
  // default 2.
  const std::vector<Case> cases = {
      {"missing file", "", "", {0, 0, 0, 0}, "", 0, 2},
      {"stored values",
       "[Param]\r\nMoveHint=今日提示\r\nCommFiled=" + TToolKit::ScrambleText("1011") +
           "\r\n转帐提示信息=第一行^第二行\r\n[CFMMC]\r\nAutoLogin=1\r\n[MonthBill]\r\nQueryType=3\r\n",
       "今日提示",
       {1, 0, 1, 1},
       "第一行\r\n第二行",
       1,
       0},
      {"short flags, blank remark, bad numbers",
       "[Param]\r\nCommFiled=" + TToolKit::ScrambleText("01") +
           "\r\n转帐提示信息=   \r\n[CFMMC]\r\nAutoLogin=yes\r\n[MonthBill]\r\nQueryType=x\r\n",
       "",
       {0, 1, 0, 0},
       "",
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir_ / kClientIniFile;
    // The cases share one folder, so the file of the previous case must go before the one that
    // needs no file.
    fs::remove(file);
    if (!c.ini.empty()) put(kClientIniFile, c.ini);
    TClientParams params;
    // The old text must disappear even when the file is missing, which shows that the reader
    // resets what it was given.
    params.MoveHint = "old";
    EXPECT_EQ(ReadClientParams(file, params), "");
    TROperator op;
    // The value 9 occurs in no expected result, so a flag left unwritten would show.
    TCommFiledFlags flags{9, 9, 9, 9};
    ApplyClientParams(params, op, flags);
    EXPECT_EQ(op.MoveHint, c.moveHint);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(TransferRemarkText(params), c.remark);
    EXPECT_EQ(op.CfmmcAutoLogin, c.autoLogin);
    EXPECT_EQ(op.MonthBillQueryType, c.queryType);
  }
}

TEST_F(SettingsFilesTest, UnreadableFilesGiveDefaultsAndAnError) {
  // A folder where the file should be: it exists but cannot be read as a file.
  fs::create_directory(dir_ / kClientIniFile);
  TClientParams params;
  params.MoveHint = "old";
  // The error must name the file, and the struct must still hold defaults instead of the earlier
  // "old".
  std::string error = ReadClientParams(dir_ / kClientIniFile, params);
  EXPECT_NE(error.find((dir_ / kClientIniFile).string()), std::string::npos) << error;
  EXPECT_EQ(params.MoveHint, "");
  EXPECT_EQ(MonthBillQueryType(params), 2);

  fs::create_directory(dir_ / kTradeIniFile);
  platform::IniFile ini(dir_ / kTradeIniFile);
  TTradeSettings s;
  // Starts from a value that is not the default, so the 2 below proves that a failed read still
  // resets the settings.
  s.QuickEntrustType = 9;
  EXPECT_NE(ReadTradeSettings(ini, dir_, s), "");
  EXPECT_EQ(s.QuickEntrustType, 2);
  EXPECT_NE(WriteFormLayout(ini, s.Layout), "");

  fs::create_directory(dir_ / kQuickEntrustSetFile);
  // A failed read empties this list, whereas the default amount lines further down are left as
  // they were. Callers have to expect both behaviours.
  std::vector<TQuickEntrustSet> sets(2);
  EXPECT_NE(ReadQuickEntrustSets(dir_ / kQuickEntrustSetFile, sets), "");
  EXPECT_TRUE(sets.empty());

  fs::create_directory(dir_ / kDefaultAmountFile);
  std::vector<std::string> lines = {"kept,"};
  EXPECT_NE(ReadDefaultAmountLines(dir_ / kDefaultAmountFile, lines), "");
  EXPECT_EQ(lines, std::vector<std::string>{"kept,"});
}

TEST_F(SettingsFilesTest, MissingTradeSettingsTakeEveryDefault) {
  platform::IniFile ini(dir_ / kTradeIniFile);
  TTradeSettings s;
  ASSERT_EQ(ReadTradeSettings(ini, dir_, s), "");
  EXPECT_FALSE(fs::exists(ini.path()));  // reading never creates the file

  EXPECT_EQ(s.Layout.MainX, 0);
  EXPECT_EQ(s.Layout.MiniY, 0);
  EXPECT_EQ(s.Layout.PriceH, 180);
  EXPECT_EQ(s.Layout.Height, 600);
  EXPECT_EQ(s.Layout.Width, 800);
  EXPECT_EQ(s.Layout.EntrustBusinWidth, 200);
  EXPECT_TRUE(s.DlClickWithDrawShowMessageBox);
  EXPECT_TRUE(s.ShowPrice);
  EXPECT_EQ(s.EntrustStyle, 1);
  EXPECT_EQ(s.SoundTimes, 1);
  EXPECT_TRUE(s.UpDownTab);
  EXPECT_FALSE(s.LeftRightTab);
  EXPECT_EQ(s.AutoLockTime, 5);
  EXPECT_TRUE(s.TabCancelCode);
  EXPECT_TRUE(s.ShowFundOnTop);
  EXPECT_TRUE(s.QuickDropNeedConfirm);
  EXPECT_EQ(s.FrontFundConf, "1|2|5|7|10|13|14|");
  // Only the first colour is compared: "clBlack|" is exactly eight characters.
  EXPECT_EQ(s.FrontFundColor.substr(0, 8), "clBlack|");
  EXPECT_EQ(s.QuickEntrustType, 2);
  EXPECT_TRUE(s.DopOpenNeedConfirm);
  // The sound paths are built from the folder passed to the reader, so the defaults differ with
  // the place of installation.
  EXPECT_EQ(s.EntrustOKSound, (dir_ / "res" / "sound" / "委托成功.WAV").string());
  EXPECT_EQ(s.WithDrawSound, (dir_ / "res" / "sound" / "撤单成功.WAV").string());
  // A count of -1 belongs to a file without alarm keys, and the list helper must treat it as no
  // entries.
  EXPECT_EQ(s.OpenTimes.Count, -1);
  EXPECT_TRUE(UsedAlarmTimes(s.CloseTimes).empty());
  EXPECT_EQ(s.RadioCount, 0);
  EXPECT_EQ(RadioPointValue(s), 1.0);
  EXPECT_TRUE(s.UsePriceLink);

  TROperator op;
  ApplyTradeSettings(s, op);
  // The stored 5 is in minutes and the operator block wants seconds: 5 * 60 = 300.
  EXPECT_EQ(op.AutoLockSeconds, 300);
  // The meaning turns round here: the default EntrustStyle of 1 gives HorizontalEntry 0, and a
  // stored Style of 0 gives 1.
  EXPECT_EQ(op.HorizontalEntry, 0);
  EXPECT_EQ(op.DlClickWithDrawShowMessageBox, 1);
  EXPECT_EQ(op.QuickDropNeedConfirm, 1);
  EXPECT_EQ(op.QuickEntrustType, 2);
  EXPECT_EQ(op.UsePriceLink, 1);
}

// One case a stored file, checked on the settings and the operator block.
TEST_F(SettingsFilesTest, TradeSettingsReadTheStoredValues) {
  // Each check receives both the settings as read and the operator block, so a case can look at
  // the stage it concerns.
  struct Case {
    const char* name;
    std::string ini;
    std::function<void(const TTradeSettings&, const TROperator&)> check;
  };
  // The huge lock time, 2000000000 minutes, would be 120000000000 seconds, far over the 32-bit
  // limit, so the result is capped at 2147483647.
  const std::vector<Case> cases = {
      {"auto lock minutes become seconds", "[Param]\r\nUseAutoLock=1\r\nAutoLockTime=2\r\n",
       [](const TTradeSettings&, const TROperator& op) {
         EXPECT_EQ(op.UseAutoLock, 1);
         EXPECT_EQ(op.AutoLockSeconds, 120);
       }},
      {"huge auto lock time does not overflow", "[Param]\r\nAutoLockTime=2000000000\r\n",
       [](const TTradeSettings&, const TROperator& op) { EXPECT_EQ(op.AutoLockSeconds, 2147483647); }},
      {"non-numbers take the defaults",
       "[FormSize]\r\nHeight=abc\r\n[Param]\r\nShowPrice=yes\r\nQuickEntrustType=\r\n",
       [](const TTradeSettings& s, const TROperator&) {
         // Text and an empty value both count as no number, so the defaults 600, true and 2 stand.
         EXPECT_EQ(s.Layout.Height, 600);
         EXPECT_TRUE(s.ShowPrice);
         EXPECT_EQ(s.QuickEntrustType, 2);
       }},
      {"booleans: any integer but 0 is true", "[Param]\r\nConfirmEntrust=7\r\nTabCancelCode=0\r\n",
       [](const TTradeSettings&, const TROperator& op) {
         EXPECT_EQ(op.ConfirmEntrust, 1);
         EXPECT_EQ(op.TabCancelCode, 0);
       }},
      {"layout and horizontal entry",
       "[Position]\r\nMainX=40\r\nMainY=50\r\nMiniX=120\r\nMiniY=300\r\n[EntrustOrder]\r\nStyle=0\r\n",
       [](const TTradeSettings& s, const TROperator& op) {
         EXPECT_EQ(s.Layout.MainX, 40);
         EXPECT_EQ(s.Layout.MainY, 50);
         EXPECT_EQ(s.Layout.MiniX, 120);
         EXPECT_EQ(s.Layout.MiniY, 300);
         EXPECT_EQ(op.HorizontalEntry, 1);
       }},
      {"short-cut texts and codes", "[Param]\r\nWithDrawAll=F8\r\nQuickDropAll=120\r\nWithDrawAllType=3\r\n",
       [](const TTradeSettings& s, const TROperator& op) {
         // A stored shortcut may be a key text or a numeric code. "F8" is kept as a name without a
         // code and "120" becomes a code, but "90" is still taken as a name.
         TStoredShortCut w = ReadStoredShortCut(s.WithDrawAll);
         EXPECT_EQ(w.Name, "F8");
         EXPECT_FALSE(w.Code);
         TStoredShortCut q = ReadStoredShortCut(s.QuickDropAll);
         EXPECT_EQ(q.Code, 120);
         EXPECT_EQ(ReadStoredShortCut("90").Name, "90");
         EXPECT_EQ(op.WithDrawAllType, 3);
       }},
      {"hot keys and quick lists",
       "[HotKey]\r\nSB=Ctrl+1\r\nSS=\r\n[Param]\r\nUseQuickCode=1\r\n[QuickCode]\r\n0= IF1109 "
       "\r\n3=cu1110\r\n5=  \r\n",
       [](const TTradeSettings& s, const TROperator& op) {
         EXPECT_EQ(op.HotKeySB, "Ctrl+1");
         EXPECT_EQ(op.HotKeySS, "");
         // Spaces around a code are trimmed, the blank entry 5 is skipped, and the gaps between
         // indexes leave no empty items.
         EXPECT_EQ(QuickCodeItems(s.QuickCodes), (std::vector<std::string>{"IF1109", "cu1110"}));
       }},
      {"alarm times skip empty and repeated entries",
       "[Quotation]\r\nUseQuoSound=1\r\nOTCNT=4\r\nOT0=09:00\r\nOT1=\r\nOT2=09:00\r\nOT3=13:30\r\nCTCNT="
       "0\r\nCT0=15:00\r\n",
       [](const TTradeSettings& s, const TROperator&) {
         EXPECT_TRUE(s.UseQuoSound);
         // Of the four entries, OT1 is empty and OT2 repeats OT0, so two remain. The closing list
         // has a time stored, but its count of 0 hides it.
         EXPECT_EQ(UsedAlarmTimes(s.OpenTimes), (std::vector<std::string>{"09:00", "13:30"}));
         EXPECT_TRUE(UsedAlarmTimes(s.CloseTimes).empty());
       }},
      {"a damaged count reads only the keys there are",
       "[Quotation]\r\nOTCNT=2000000000\r\nOT0=09:00\r\not7=21:00\r\nCTCNT=3\r\nCT2=15:00\r\nCT3=15:15\r\n"
       "[Radio]\r\nRadioCount=99999999\r\nValue2=5\r\nHotKey2=B\r\n",
       [](const TTradeSettings& s, const TROperator&) {
         // The count promises two billion entries, yet only the existing keys OT0 and ot7 are
         // read; the lower-case key matches as well.
         EXPECT_EQ(UsedAlarmTimes(s.OpenTimes), (std::vector<std::string>{"09:00", "21:00"}));
         // The list reaches just to the highest index found, 7, which makes eight places and no
         // allocation in the size of the claimed count.
         EXPECT_EQ(s.OpenTimes.Times.size(), 8u);
         // Alarm keys count from 0, so a count of 3 covers CT0 to CT2 and leaves CT3 out.
         EXPECT_EQ(UsedAlarmTimes(s.CloseTimes), (std::vector<std::string>{"15:00"}));
         auto pairs = UsedRadioPairs(s);
         // The ASSERT guards the index on the next line. Radio keys are found by their own numbers
         // too, so pair 2 is read although there is no pair 1.
         ASSERT_EQ(pairs.size(), 1u);
         EXPECT_EQ(pairs[0].Key, "B");
       }},
      {"multiplier pairs need both texts; a bad step is 1.0",
       "[Radio]\r\nRadioCount=3\r\nHotKey1=A\r\nValue1=2\r\nHotKey2=B\r\nHotKey3=Numpad 3\r\nValue3=0.5\r\n"
       "RadioPoint=abc\r\n",
       [](const TTradeSettings& s, const TROperator&) {
         auto pairs = UsedRadioPairs(s);
         // HotKey2 has no value and drops out, so the second entry of the result is pair 3 with
         // 0.5.
         ASSERT_EQ(pairs.size(), 2u);
         EXPECT_EQ(pairs[0].Key, "A");
         EXPECT_EQ(pairs[1].Value, "0.5");
         EXPECT_EQ(RadioPointValue(s), 1.0);
       }},
      {"a numeric step", "[Radio]\r\nRadioPoint=0.5\r\n",
       [](const TTradeSettings& s, const TROperator&) { EXPECT_EQ(RadioPointValue(s), 0.5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file and starts with fresh settings, so nothing carries over
    // from the case before.
    platform::IniFile ini(put(kTradeIniFile, c.ini));
    TTradeSettings s;
    ASSERT_EQ(ReadTradeSettings(ini, dir_, s), "");
    TROperator op;
    ApplyTradeSettings(s, op);
    c.check(s, op);
  }
}

// A multiplier list as long as a settings file can hold is read in work
// that grows with its length: each pair costs two look-ups, not a walk over
// the lines before it, and the file is read from disk once for every key.
TEST_F(SettingsFilesTest, AMultiplierListOfAnyLengthIsReadInWorkLinearInItsLength) {
  // Large enough to tell linear from quadratic work: 160000 look-ups that each walked half the
  // file would visit about 12.8 billion lines.
  constexpr int kPairs = 80000;
  std::string ini = "[Param]\r\nShowPrice=0\r\n[Radio]\r\nRadioCount=" + std::to_string(kPairs) + "\r\n";
  for (int n = 1; n <= kPairs; ++n)
    ini += "HotKey" + std::to_string(n) + "=F" + std::to_string(n % 12 + 1) + "\r\nValue" +
           std::to_string(n) + "=" + std::to_string(n % 9 + 1) + "\r\n";
  // This section stands behind the long list, so reading UseQuoSound proves that the keys after it
  // are found as well.
  ini += "[Quotation]\r\nUseQuoSound=1\r\n";
  // The file has to stay below the reader's size limit, so kPairs cannot be raised without regard
  // to it.
  ASSERT_LT(ini.size(), platform::IniFile::kMaxSettingsBytes);
  // Two lines for each pair plus a few for the other sections: 160007.
  const std::uint64_t lines = 2 * kPairs + 7;
  platform::IniFile file(put(kTradeIniFile, ini));
  // The counters are read through the class, not through one file object, so only the difference
  // around the call belongs to this read.
  const auto before = platform::IniFile::work();
  TTradeSettings s;
  ASSERT_EQ(ReadTradeSettings(file, dir_, s), "");
  const auto after = platform::IniFile::work();
  ASSERT_EQ(s.RadioKeys.size(), static_cast<std::size_t>(kPairs));
  // For the last pair 80000 % 12 is 8 and 80000 % 9 is also 8, which gives the key F9 and the
  // value 9.
  EXPECT_EQ(s.RadioKeys.back(), "F" + std::to_string(kPairs % 12 + 1));
  EXPECT_EQ(s.RadioValues.back(), std::to_string(kPairs % 9 + 1));
  EXPECT_FALSE(s.ShowPrice);
  EXPECT_TRUE(s.UseQuoSound);
  // Allows eight visits for each line, about 1.28 million in all, so the bound holds for linear
  // work without fixing the exact number of passes.
  EXPECT_LE(after.linesVisited - before.linesVisited, 8 * lines);
  // Twice the file size leaves room for a second full read but not for one read per key.
  EXPECT_LE(after.bytesRead - before.bytesRead, 2 * ini.size());
}

// Each reader of several keys reads a freshly written file from disk once,
// not once per key (a file's times cannot yet tell it unchanged).
TEST_F(SettingsFilesTest, AReaderOfSeveralKeysReadsAFreshFileOnce) {
  std::string ini =
      "[Position]\r\nMainX=5\r\n[proxy]\r\nUseProxy=1\r\n[Param]\r\nMoveHint=hint\r\n[Filler]\r\n";
  // The filler makes the file large, so that one extra read for each key would break the byte
  // limit below.
  for (int n = 1; n <= 50000; ++n) ini += "k" + std::to_string(n) + "=v\r\n";
  // Each reader also confirms a value from the file, because a reader that did nothing would pass
  // the byte limit. The last one adds style sections, and finding section B on disk shows that its
  // write took place.
  const struct {
    const char* name;
    std::function<bool(const fs::path&)> read;  // true when it read what the file holds
  } readers[] = {
      {"form layout",
       [](const fs::path& f) {
         TFormLayout layout;
         ReadFormLayout(platform::IniFile(f), layout);
         return layout.MainX == 5;
       }},
      {"proxy", [](const fs::path& f) { return ReadProxySection(platform::IniFile(f)).UseProxy; }},
      {"client params",
       [](const fs::path& f) {
         TClientParams params;
         return ReadClientParams(f, params).empty() && params.MoveHint == "hint";
       }},
      {"style sections",
       [](const fs::path& f) {
         platform::ui::addMissingStyleSections(f, {{"A", 10, 0}, {"B", 20, 1}, {"Filler", 30, 2}});
         return readBytes(f).find("[B]\r\nwidth=20\r\n") != std::string::npos;
       }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.name);
    // The file is written again for each reader, both to undo what the one before may have changed
    // and to make it fresh for the measurement.
    const fs::path file = put(kClientIniFile, ini);
    const auto before = platform::IniFile::work();
    EXPECT_TRUE(r.read(file));
    EXPECT_LE(platform::IniFile::work().bytesRead - before.bytesRead, 2 * ini.size());
  }
}

TEST_F(SettingsFilesTest, QuickCodesWinOverQuickVarietiesAndTheFileSaysSo) {
  platform::IniFile ini(put(kTradeIniFile,
                            "[Param]\r\nUseQuickCode=1\r\nUseQuickMode=1\r\n[QuickCode]\r\n0=IF1109\r\n"
                            "[QuickMode]\r\n0=cu\r\n"));
  TTradeSettings s;
  ASSERT_EQ(ReadTradeSettings(ini, dir_, s), "");
  EXPECT_TRUE(s.UseQuickCode);
  EXPECT_FALSE(s.UseQuickMode);
  // Reading is not free of side effects here: when both switches are on, the reader turns the
  // variety switch off and stores that in the file.
  EXPECT_EQ(ini.readString("Param", "UseQuickMode"), "0");
  EXPECT_EQ(QuickCodeItems(s.QuickCodes), std::vector<std::string>{"IF1109"});
}

TEST_F(SettingsFilesTest, WrittenSettingsReadBackAndKeepOtherKeys) {
  // The file starts with a comment and a key that the settings writer does not own, so their
  // survival can be checked after the write.
  platform::IniFile ini(
      put(kTradeIniFile, "; 用户设置\r\n[EntrustOrder]\r\nOrder=合约|买卖|开平|价格|数量|\r\n"));
  // Starting from the defaults fills the fields not set below with valid values, such as the sound
  // paths compared at the end.
  TTradeSettings s = DefaultTradeSettings(dir_);
  s.Layout.MiniX = 120;
  s.Layout.MiniY = 300;
  s.EntrustStyle = 0;
  s.ConfirmEntrust = true;
  s.FrontFundConf = "1|2|";
  s.QuickCodes[4] = "IF1109";
  s.HotKeyBB = "Ctrl+B";
  s.EntrustOKTime = {1, 2, 3, 4};
  // The count and the length of the list are set to agree, as they are for the radio pairs below,
  // which need a key and a value each.
  s.OpenTimes = {2, {"09:00", "21:00"}};
  s.RadioCount = 1;
  s.RadioKeys = {"Numpad 1"};
  s.RadioValues = {"3"};
  s.RadioPoint = "0.5";
  s.UsePriceLink = false;
  ASSERT_EQ(WriteTradeSettings(ini, s), "");

  // A fresh struct is used, so the values checked below must come from the file.
  TTradeSettings back;
  ASSERT_EQ(ReadTradeSettings(ini, dir_, back), "");
  EXPECT_EQ(back.Layout.MiniX, 120);
  EXPECT_EQ(back.Layout.MiniY, 300);
  EXPECT_EQ(back.EntrustStyle, 0);
  EXPECT_TRUE(back.ConfirmEntrust);
  EXPECT_EQ(back.FrontFundConf, "1|2|");
  EXPECT_EQ(back.QuickCodes[4], "IF1109");
  EXPECT_EQ(back.HotKeyBB, "Ctrl+B");
  EXPECT_EQ(back.EntrustOKTime, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(UsedAlarmTimes(back.OpenTimes), (std::vector<std::string>{"09:00", "21:00"}));
  EXPECT_EQ(UsedRadioPairs(back).size(), 1u);
  EXPECT_EQ(RadioPointValue(back), 0.5);
  EXPECT_FALSE(back.UsePriceLink);
  EXPECT_EQ(back.EntrustOKSound, s.EntrustOKSound);
  // Keys owned by other windows and the comment stay.
  EXPECT_EQ(ini.readString("EntrustOrder", "Order"), "合约|买卖|开平|价格|数量|");
  EXPECT_EQ(text(ini.path()).rfind("; 用户设置\r\n", 0), 0u);

  // A value GBK cannot hold refuses the whole write and leaves the file.
  const std::string before = readBytes(ini.path());
  // This value could be written without trouble. Changing it together with the bad one shows that
  // no part of the settings is stored when any text fails, since the bytes must stay identical.
  s.ConfirmEntrust = false;
  s.HotKeySB = "😀";
  EXPECT_NE(WriteTradeSettings(ini, s), "");
  EXPECT_EQ(readBytes(ini.path()), before);
}

TEST_F(SettingsFilesTest, FormLayoutSavesTheMiniWindowToo) {
  platform::IniFile ini(put(kTradeIniFile, "[Position]\r\nMiniX=1\r\n[Param]\r\nShowPrice=0\r\n"));
  // The fields are given by position: main X and Y, mini X and Y, price height, height, width and
  // EntrustBusinWidth. A new field in the middle of the struct would shift them.
  TFormLayout layout{10, 20, 120, 300, 150, 700, 900, 200};
  ASSERT_EQ(WriteFormLayout(ini, layout), "");
  EXPECT_EQ(ini.readInteger("Position", "MainX"), 10);
  EXPECT_EQ(ini.readInteger("Position", "MainY"), 20);
  EXPECT_EQ(ini.readInteger("Position", "MiniX"), 120);
  EXPECT_EQ(ini.readInteger("Position", "MiniY"), 300);
  EXPECT_EQ(ini.readInteger("FormSize", "PriceH"), 150);
  EXPECT_EQ(ini.readInteger("FormSize", "Height"), 700);
  EXPECT_EQ(ini.readInteger("FormSize", "Width"), 900);
  // The last layout value is left out of the file, although the reader supplies a default for it.
  EXPECT_FALSE(ini.valueExists("FormSize", "EntrustBusinWidth"));
  EXPECT_EQ(ini.readString("Param", "ShowPrice"), "0");
}

TEST_F(SettingsFilesTest, OneValueGoesToTheAccountFolderOnly) {
  // The account folder does not exist before this call, so the save has to create it as well as
  // the file.
  ASSERT_EQ(SaveTradeIniInt("12345678", "Position", "MiniX", 120), "");
  ASSERT_EQ(SaveTradeIniString("12345678", "Param", "WithDrawAll", "Ctrl+F1"), "");
  platform::IniFile ini(dir_ / "12345678" / kTradeIniFile);
  EXPECT_EQ(ini.readInteger("Position", "MiniX"), 120);
  EXPECT_EQ(ini.readString("Param", "WithDrawAll"), "Ctrl+F1");

  // The account becomes a folder name, so names with a path separator, an empty name and non-ASCII
  // text get no path, and the save reports an error.
  for (const char* account : {"../evil", "a/b", "", "账号"}) {
    SCOPED_TRACE(account);
    EXPECT_FALSE(TradeIniPath(account));
    EXPECT_NE(SaveTradeIniInt(account, "Position", "MiniX", 1), "");
  }
  // Had "../evil" been joined to the program folder, the result would lie here, beside dir_.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil"));
}

TEST_F(SettingsFilesTest, StoredWindowPlaces) {
  struct Case {
    std::int32_t top, left;
    bool centred;
  };
  // The screen is 1024 wide and 768 high, and each case gives top before left. Both at 0 means
  // that no place was stored, while a single 0 is a real place. The limits are inclusive on both
  // sides: 768 and 1024 are kept, as are -768 and -1024, but -769 is centred.
  for (const Case& c : std::vector<Case>{{0, 0, true},
                                         {120, 300, false},
                                         {0, 300, false},
                                         {100, 2000, true},
                                         {900, 10, true},
                                         {768, 1024, false},
                                         {-20, -10, false},  // a screen on the left
                                         {-32767, -32767, true},
                                         {-768, -1024, false},
                                         {-769, 10, true}}) {
    SCOPED_TRACE(std::to_string(c.top) + "," + std::to_string(c.left));
    auto place = StoredWindowPlace(c.top, c.left, 1024, 768);
    EXPECT_EQ(!place, c.centred);
    // The place holds a value only when the window is not centred, so it is tested before use.
    if (place) {
      EXPECT_EQ(place->Left, c.left);
    }
  }
  // A stored size is used only when the screen can show it.
  struct Extent {
    std::int32_t stored;
    std::optional<std::int32_t> used;
  };
  // Sizes from 1 to the screen's 1024 are used as stored. With 1025, zero or a negative number
  // there is no value, and the caller must choose a size itself.
  for (const Extent& e : std::vector<Extent>{{800, 800},
                                             {1024, 1024},
                                             {1, 1},
                                             {1025, std::nullopt},
                                             {0, std::nullopt},
                                             {-5, std::nullopt},
                                             {2147483647, std::nullopt}})
    EXPECT_EQ(StoredWindowExtent(e.stored, 1024), e.used) << e.stored;
  EXPECT_EQ(FlashEntrustPriceCaption(1), "跟随价");
  EXPECT_EQ(FlashEntrustPriceCaption(0), "固定价");
}

TEST_F(SettingsFilesTest, QuickEntrustSetLines) {
  struct Case {
    // The amounts are 16-bit, so the table can include a number that does not fit.
    const char* line;
    const char* code;
    std::int16_t buy, sell;
    double overBuy, overSell;
  };
  // The code is cut to seven characters and keeps its spaces, while numbers are read without
  // theirs. An amount that is missing, not a number or too large for 16 bits, like 70000, becomes
  // 1, but -5 is kept. A price offset accepts "1e1" as 10 and falls back to 0.
  const std::vector<Case> cases = {
      {"IF1109,2,3,0.2,0.4,", "IF1109", 2, 3, 0.2, 0.4}, {"ABCDEFGHIJ,x,,1e1,abc,", "ABCDEFG", 1, 1, 10, 0},
      {"cu1110,70000,-5", "cu1110", 1, -5, 0, 0},        {"m1201", "m1201", 1, 1, 0, 0},
      {" a , 4 ,5,-1.5,2", " a ", 4, 5, -1.5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TQuickEntrustSet s = ParseQuickEntrustSetLine(c.line);
    EXPECT_EQ(s.ContractCode, c.code);
    EXPECT_EQ(s.BuyAmount, c.buy);
    EXPECT_EQ(s.SellAmount, c.sell);
    EXPECT_DOUBLE_EQ(s.OverBuy, c.overBuy);
    EXPECT_DOUBLE_EQ(s.OverSell, c.overSell);
  }
}

TEST_F(SettingsFilesTest, QuickEntrustSetFileReadAndWritten) {
  const fs::path file = dir_ / kQuickEntrustSetFile;
  // Three old records are put in, so the empty list below is the work of the reader.
  std::vector<TQuickEntrustSet> sets(3);
  EXPECT_EQ(ReadQuickEntrustSets(file, sets), "");
  EXPECT_TRUE(sets.empty());  // the old records go with a missing file

  ASSERT_EQ(WriteQuickEntrustSets(file, {{"IF1109", "2", "3", "0.2", "0.4"}, {"cu1110", "1", "1", "", ""}}),
            "");
  // Every cell is closed by a comma, the last one too, so the two empty offsets of cu1110 leave
  // three commas in a row before the line end.
  EXPECT_EQ(readBytes(file), "IF1109,2,3,0.2,0.4,\r\ncu1110,1,1,,,\r\n");
  // A hand-edited file: the blank line makes no record, a bare line feed ends a line, and a line
  // with missing fields is still accepted.
  put(kQuickEntrustSetFile, "IF1109,2,3,0.2,0.4,\r\n\r\ncu1110,5\n");
  ASSERT_EQ(ReadQuickEntrustSets(file, sets), "");
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[1].ContractCode, "cu1110");
  EXPECT_EQ(sets[1].BuyAmount, 5);

  // A comma inside a cell would shift the fields: refused, file unchanged.
  const std::string before = readBytes(file);
  EXPECT_NE(WriteQuickEntrustSets(file, {{"IF1109", "2,5", "3", "", ""}}), "");
  EXPECT_EQ(readBytes(file), before);
  // No rows: the file goes.
  EXPECT_EQ(WriteQuickEntrustSets(file, {}), "");
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsFilesTest, DefaultAmountLinesKeepTheListWhenTheFileIsMissing) {
  const fs::path file = dir_ / kDefaultAmountFile;
  // A missing file is no error here and keeps the caller's lines, unlike the quick order sets,
  // which are emptied in that case.
  std::vector<std::string> lines = {"IF1109,2,2,0.6,3,0.200,"};
  EXPECT_EQ(ReadDefaultAmountLines(file, lines), "");
  EXPECT_EQ(lines, std::vector<std::string>{"IF1109,2,2,0.6,3,0.200,"});

  // The Chinese name makes the byte comparison below depend on the conversion to GBK, and its
  // empty cells must survive the round trip.
  const std::vector<std::string> written = {"cu1110,1,1,10,1,10,", "豆一,,,,,1,"};
  ASSERT_EQ(WriteDefaultAmountLines(file, written), "");
  EXPECT_EQ(readBytes(file), platform::utf8ToGbk("cu1110,1,1,10,1,10,\r\n豆一,,,,,1,\r\n"));
  ASSERT_EQ(ReadDefaultAmountLines(file, lines), "");
  EXPECT_EQ(lines, written);

  const std::string before = readBytes(file);
  // A line feed inside an entry would turn it into two lines at the next read, so the write is
  // refused and the file keeps its earlier contents.
  EXPECT_NE(WriteDefaultAmountLines(file, {"a,\nb,"}), "");
  EXPECT_EQ(readBytes(file), before);
}

}  // namespace
}  // namespace fxdesk
