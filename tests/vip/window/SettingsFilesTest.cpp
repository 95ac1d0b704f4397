/*
 * Checks how the VIP window's settings files are read and written, on real files in a temporary
 * folder. Write stores text in GBK as one account's settings file, and Read loads it through
 * ReadTradeSettings, expecting the empty string that means success. The tests compare the
 * resulting values, and where a reader or writer also changes the file they open it again with
 * IniFile. The quick-entrust table beside the settings and the client's own ini file are covered
 * at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "tests/support/TempDir.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/window/settings/uTradeSettings.h"

namespace vip {
namespace {

// Gives each test its own folder. Read does not create the file, so a test that never calls Write
// sees what a missing file gives.
class VipSettingsFiles : public fxdesk::testing::TempDirTest {
 protected:
  std::filesystem::path Ini() const { return dir_ / "80009001" / kTradeIniFile; }
  void Write(const std::string& text) {
    // The account's folder does not exist in a new temporary folder, and the file cannot be
    // created without it.
    std::filesystem::create_directories(Ini().parent_path());
    // The sources hold UTF-8 while the settings files are GBK; without the conversion Chinese keys
    // such as 查持仓区分投机套保 would not be found.
    fxdesk::testing::writeBytes(Ini(), platform::utf8ToGbk(text));
  }
  TTradeSettings Read() {
    TTradeSettings s;
    EXPECT_EQ(ReadTradeSettings(Ini(), dir_, s), "");
    return s;
  }
};

TEST_F(VipSettingsFiles, AMissingFileGivesTheDefaults) {
  const TTradeSettings s = Read();
  EXPECT_EQ(s.Layout.PriceH, 180);
  EXPECT_EQ(s.Layout.Height, 600);
  EXPECT_EQ(s.Layout.Width, 800);
  EXPECT_EQ(s.Layout.EntrustBusinWidth, 200);
  EXPECT_TRUE(s.DlClickWithDrawShowMessageBox);
  EXPECT_TRUE(s.ShowPrice);
  EXPECT_TRUE(s.ShowNameOnTask);
  EXPECT_TRUE(s.UpDownTab);
  EXPECT_TRUE(s.DopOpenNeedConfirm);
  EXPECT_EQ(s.EntrustStyle, 1);
  EXPECT_EQ(s.QuickEntrustType, 2);
  EXPECT_EQ(s.SoundTimes, 1);
  // 0 stands for no automatic lock; the cases below get it from a switched-off lock and from a
  // time of 0 as well.
  EXPECT_EQ(s.AutoLockSeconds(), 0);
  EXPECT_EQ(s.PriceUpColor, "clRed");
  EXPECT_EQ(s.PriceDownColor, "clLime");
  // The default sound path is built from the folder passed as the second argument of
  // ReadTradeSettings, not from the account's folder.
  EXPECT_EQ(s.EntrustOKSound, (dir_ / "res" / "sound" / "委托成功.WAV").string());
  EXPECT_TRUE(s.QuickEntrustSets.empty());
}

TEST_F(VipSettingsFiles, KeysReadAsTheWindowUsesThem) {
  const struct {
    const char* file;
    // A plain function pointer is enough, as the lambdas below capture nothing. Each turns the
    // value under test into text, so one table can hold numbers, flags and lists. AutoLockTime=2,
    // for example, is in minutes and comes out as "120" seconds.
    std::string (*reading)(const TTradeSettings&);
    const char* expected;
  } cases[] = {
      {"[Param]\nWithDrawAllType=3\n",
       [](const TTradeSettings& s) { return std::to_string(s.WithDrawAllKind()); }, "3"},
      {"[Param]\nWithDrawAllType=abc\n",
       [](const TTradeSettings& s) { return std::to_string(s.WithDrawAllKind()); }, "0"},
      {"[Param]\nUseAutoLock=1\nAutoLockTime=2\n",
       [](const TTradeSettings& s) { return std::to_string(s.AutoLockSeconds()); }, "120"},
      {"[Param]\nUseAutoLock=1\nAutoLockTime=0\n",
       [](const TTradeSettings& s) { return std::to_string(s.AutoLockSeconds()); }, "0"},
      {"[Param]\nUseAutoLock=0\nAutoLockTime=2\n",
       [](const TTradeSettings& s) { return std::to_string(s.AutoLockSeconds()); }, "0"},
      {"[Param]\n查持仓区分投机套保=1\nShowNameOnTask=0\n",
       [](const TTradeSettings& s) {
         // A bool prints as 1 or 0, so "10" means that the first key was switched on and the
         // second off.
         return std::to_string(s.QryHoldByAction) + std::to_string(s.ShowNameOnTask);
       },
       "10"},
      {"[EntrustOrder]\nStyle=0\n[Position]\nMainX=100\nMainY=50\n",
       [](const TTradeSettings& s) {
         return std::to_string(s.EntrustStyle) + ":" + std::to_string(s.Layout.MainX) + "," +
                std::to_string(s.Layout.MainY);
       },
       "0:100,50"},
      {"[PriceStyle]\nPriceUpColor=$000000FF\n", [](const TTradeSettings& s) { return s.PriceUpColor; },
       "$000000FF"},
      {"[Param]\nUseQuickMode=1\n[QuickMode]\n0=SR\n1= \n2=m\n",
       [](const TTradeSettings& s) {
         // The prefix shows which list is in force. The blank entry 1 is dropped by
         // QuickCodeItems, which leaves "SR;m;".
         std::string items = s.UseQuickMode && !s.UseQuickCode ? "modes:" : "codes:";
         for (const auto& i : fxdesk::QuickCodeItems(s.QuickModes)) items += i + ";";
         return items;
       },
       "modes:SR;m;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file);
    EXPECT_EQ(c.reading(Read()), c.expected);
  }
}

// A settings file as large as one may be, freshly written, its keys below a
// long section: every key is read from one reading of the file, each by a
// look-up rather than a walk over the lines above it.
TEST_F(VipSettingsFiles, ALargeFileIsReadOnceAndEachKeyLookedUp) {
  // Gives a file of about 1.39 million bytes. The [Param] keys come last, so a search from the top
  // would have to pass every filler line.
  constexpr int kFiller = 150000;
  std::string text = "[Radio]\r\nRadioCount=" + std::to_string(kFiller) + "\r\n";
  for (int n = 1; n <= kFiller; ++n) text += "k" + std::to_string(n) + "=\r\n";
  text += "[Param]\r\nWithDrawAllType=3\r\nShowPrice=0\r\n";
  // Makes sure that the file stays below the size limit, so that the test measures reading and not
  // a refusal.
  ASSERT_LT(text.size(), platform::IniFile::kMaxSettingsBytes);
  Write(text);
  // The five lines besides the filler are the two section heads, RadioCount, WithDrawAllType and
  // ShowPrice.
  const std::uint64_t lines = kFiller + 5;
  // The counters run on across IniFile objects, so the cost of this reading is the difference
  // between two snapshots.
  const auto before = platform::IniFile::work();
  const TTradeSettings s = Read();
  const auto after = platform::IniFile::work();
  EXPECT_EQ(s.WithDrawAllKind(), 3);
  EXPECT_FALSE(s.ShowPrice);
  // The bound is 600020 lines. A walk from the top passes over 150000 lines for each [Param] key,
  // so five such keys would already exceed it.
  EXPECT_LE(after.linesVisited - before.linesVisited, 4 * lines);
  // The text is pure ASCII, so its size is also the size of the GBK file.
  EXPECT_LE(after.bytesRead - before.bytesRead, 2 * text.size());
}

// Both switches are on in the file. Reading settles the conflict in favour of the codes, and it
// also writes the decision back, so ReadTradeSettings can change the file it reads.
TEST_F(VipSettingsFiles, QuickCodesWinOverQuickModesAndTheModesAreSwitchedOff) {
  Write("[Param]\nUseQuickCode=1\nUseQuickMode=1\n[QuickCode]\n0= IF2412 \n[QuickMode]\n0=SR\n");
  const TTradeSettings s = Read();
  EXPECT_TRUE(s.UseQuickCode);
  // The blanks around the code in the file are trimmed.
  EXPECT_EQ(fxdesk::QuickCodeItems(s.QuickCodes), std::vector<std::string>{"IF2412"});
  EXPECT_FALSE(s.UseQuickMode);
  // A new IniFile looks at the file itself, not at the settings just read.
  EXPECT_EQ(platform::IniFile(Ini()).readString("Param", "UseQuickMode"), "0");
}

// SaveFormLayout must change its own keys inside an existing file and not write a new one: the
// mini window's position and ConfirmEntrust are there beforehand and have to survive.
TEST_F(VipSettingsFiles, TheLayoutIsWrittenAsTopAndLeftAndReadBack) {
  Write("[Position]\nMiniX=7\nMiniY=8\n[Param]\nConfirmEntrust=1\n");
  TFormLayout layout;
  layout.MainX = 100;  // the top
  layout.MainY = 50;   // the left
  layout.Height = 700;
  layout.Width = 900;
  layout.PriceH = 220;
  layout.EntrustBusinWidth = 250;
  ASSERT_EQ(SaveFormLayout(Ini(), layout), "");
  const TTradeSettings s = Read();
  EXPECT_EQ(s.Layout.MainX, 100);
  EXPECT_EQ(s.Layout.MainY, 50);
  EXPECT_EQ(s.Layout.Height, 700);
  EXPECT_EQ(s.Layout.Width, 900);
  EXPECT_EQ(s.Layout.PriceH, 220);
  EXPECT_EQ(s.Layout.EntrustBusinWidth, 250);
  // What the layout does not own stays as it was.
  EXPECT_EQ(s.Layout.MiniX, 7);
  EXPECT_EQ(s.Layout.MiniY, 8);
  EXPECT_TRUE(s.ConfirmEntrust);
}

// Starts from the defaults and changes a few fields of different kinds: text, flags and single
// elements of arrays. The values set at index 3 and index 2 must come back at the same index.
TEST_F(VipSettingsFiles, TheDefaultTradingCodeIsStoredScrambledAndEveryKeyWrittenIsReadBack) {
  TTradeSettings s = DefaultTradeSettings(dir_);
  s.DefaultFutuAccount = "01234567|投机";
  s.UseQuickCode = true;
  s.QuickCodes[3] = "IF2412";
  s.EntrustOKTime[2] = 9;
  s.WithDrawAll = "Ctrl+F1";
  s.UseSoundHint = true;
  // This test does not call Write, so it has to make the account's folder itself.
  std::filesystem::create_directories(Ini().parent_path());
  ASSERT_EQ(WriteTradeSettings(Ini(), s), "");
  const std::string stored = platform::IniFile(Ini()).readString("Param", "DefaultFutuAccount");
  // The raw value in the file must differ from the plain one, yet unscramble to it; reading the
  // settings does that step by itself.
  EXPECT_NE(stored, s.DefaultFutuAccount);
  EXPECT_EQ(::TToolKit::UnscrambleText(stored), s.DefaultFutuAccount);
  const TTradeSettings back = Read();
  EXPECT_EQ(back.DefaultFutuAccount, s.DefaultFutuAccount);
  EXPECT_EQ(back.QuickCodes[3], "IF2412");
  EXPECT_EQ(back.EntrustOKTime[2], 9);
  EXPECT_EQ(back.WithDrawAll, "Ctrl+F1");
  EXPECT_TRUE(back.UseSoundHint);
}

TEST_F(VipSettingsFiles, QuickEntrustSetIsReadBesideTheSettings) {
  // The empty settings file is written for its folder, in which the table is placed next.
  Write("");
  fxdesk::testing::writeBytes(Ini().parent_path() / "QuickEntrustSet.csv",
                              "IF2412,2,3,0.2,0.4,\r\nSR701LONG,x,,abc,1,\r\n\r\n");
  const TTradeSettings s = Read();
  // The file has three lines, but the blank one gives no entry.
  ASSERT_EQ(s.QuickEntrustSets.size(), 2u);
  EXPECT_EQ(s.QuickEntrustSets[0].ContractCode, "IF2412");
  EXPECT_EQ(s.QuickEntrustSets[0].BuyAmount, 2);
  EXPECT_DOUBLE_EQ(s.QuickEntrustSets[0].OverSell, 0.4);
  // Cut to 7 characters; what is no number takes its default.
  EXPECT_EQ(s.QuickEntrustSets[1].ContractCode, "SR701LO");
  // The amounts "x" and "" both become 1, while the price offset "abc" becomes 0.
  EXPECT_EQ(s.QuickEntrustSets[1].BuyAmount, 1);
  EXPECT_EQ(s.QuickEntrustSets[1].SellAmount, 1);
  EXPECT_DOUBLE_EQ(s.QuickEntrustSets[1].OverBuy, 0);
}

TEST_F(VipSettingsFiles, ClientIniGivesTheServersProxyAndClientOptions) {
  const std::filesystem::path client = dir_ / kClientIniFile;
  fxdesk::testing::writeBytes(
      client, platform::utf8ToGbk(
                  "[LoginServer]\nCount=2\nServer1=一个很长的站点名字超过十六个字节;10.0.0.1;8008\n"
                  "Server2=无端口;10.0.0.2\n[proxy]\nUseProxy=1\nProxyType=1\nip=10.0.0.9\nport=1081\n"
                  "[Param]\nMoveHint=公告\n转帐提示信息=第一行^第二行\n[CFMMC]\nAutoLogin=1\n"
                  "[MonthBill]\nQueryType=1\n"));
  // Added through IniFile because the value is stored scrambled; the plain text is "1001".
  platform::IniFile(client).writeString("Param", "CommFiled", ::TToolKit::ScrambleText("1001"));
  std::vector<fxdesk::TLoginServerRecord> servers;
  fxdesk::TProxyInfo proxy;
  fxdesk::LoadLoginServers(platform::IniFile(client), servers, proxy, kServerNameBytes);
  ASSERT_EQ(servers.size(), 2u);
  // The name is 16 Chinese characters, which is 32 bytes in GBK, so a 16-byte limit would cut it.
  // kServerNameBytes, passed above, sets the longer one.
  EXPECT_EQ(servers[0].Name, "一个很长的站点名字超过十六个字节");  // a VIP name holds 50 bytes
  EXPECT_EQ(servers[0].Port, 8008);
  EXPECT_EQ(servers[1].Port, 0);  // a server without a port
  EXPECT_EQ(proxy.Enabled, 1);
  EXPECT_EQ(proxy.Kind, 1);
  EXPECT_EQ(proxy.Port, 1081);

  TClientOptions options;
  ASSERT_EQ(LoadClientOptions(client, options), "");
  EXPECT_EQ(options.MoveHint, "公告");
  EXPECT_TRUE(options.CfmmcAutoLogin);
  EXPECT_EQ(options.MonthBillQueryType, 2);
  // Each character of "1001" becomes one flag, in order.
  EXPECT_EQ(options.CommFiled, (fxdesk::TCommFiledFlags{1, 0, 0, 1}));
  // The file keeps the text on one line; "^" marks where a line break goes.
  EXPECT_EQ(options.TransferRemark, "第一行\r\n第二行");
  // Without the file: the defaults.
  ASSERT_EQ(LoadClientOptions(dir_ / "none.ini", options), "");
  EXPECT_EQ(options.MonthBillQueryType, 2);
  // The same options object was loaded with true above, so false shows that loading resets a field
  // whose key is absent.
  EXPECT_FALSE(options.CfmmcAutoLogin);
}

}  // namespace
}  // namespace vip
