#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/SettingsNotices.h"
#include "platform/core/TextCodec.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "inifile_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path file(const char* name = "Client.ini") const { return dir_ / name; }

  // Writes raw bytes (already GBK where it matters).
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The fixture text is written in UTF-8 here and stored as GBK, as on disk.
  IniFile iniWith(const std::string& utf8) {
    put(file(), utf8ToGbk(utf8));
    return IniFile(file());
  }

  fs::path dir_;
};

// Reading: one table over names, duplicates, trimming and encodings.
TEST_F(IniFileTest, ReadsValuesWithProfileSemantics) {
  const std::string text =
      "orphan=before any section\r\n"
      "; comment=not a key\r\n"
      "[Server]\r\n"
      "Host = 127.0.0.1 \r\n"
      "  Port=\t7001\t\r\n"
      "host=second host\r\n"
      "=no key\r\n"
      "just text\n"
      "DQuoted=\"  padded  \"\n"
      "SQuoted=' x '\n"
      "Inner=\"a\" and \"b\"\n"
      "Half=\"open\n"
      "Mixed=\"x'\n"
      "Empty=\n"
      "  ;Host=commented\n"
      "[ server ]\n"
      "Host=duplicate section\n"
      "Extra=only in duplicate\n"
      "[行情]\r\n"
      "服务器=上海电信\r\n"
      "Name=中文值\r\n"
      "[癆]\r\n"
      "k=trail byte A\r\n"
      "[癮]\r\n"
      "k=trail byte a\r\n"
      "[乚x]\r\n"
      "k=trail byte bracket\r\n"
      "[Tail";
  IniFile ini = iniWith(text);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Server", "Host", "127.0.0.1"},
      {"SERVER", "hOsT", "127.0.0.1"},  // ASCII case folding, first duplicate key wins
      {"Server", "Port", "7001"},
      {"Server", "DQuoted", "  padded  "},
      {"Server", "SQuoted", " x "},
      {"Server", "Inner", "a\" and \"b"},  // one surrounding pair only
      {"Server", "Half", "\"open"},
      {"Server", "Mixed", "\"x'"},
      {"Server", "Empty", ""},
      {"Server", "Extra", "<def>"},  // the duplicate section is not read
      {"Server", "orphan", "<def>"},
      {"Server", "comment", "<def>"},
      {"Server", "just text", "<def>"},
      {"Server", ";Host", "<def>"},
      {"", "orphan", "<def>"},
      {"行情", "服务器", "上海电信"},
      {"行情", "NAME", "中文值"},
      {"癆", "k", "trail byte A"},  // GBK trail bytes 0x41/0x61 are not folded
      {"癮", "k", "trail byte a"},
      {"乚x", "k", "trail byte bracket"},  // ']' as a trail byte does not end the name
      {"Missing", "Host", "<def>"},
      {"Server", "\xF0\x9F\x98\x80", "<def>"},  // not representable in GBK
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.readString(c.section, c.key, "<def>"), c.expected);
  }
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Server", "行情", "癆", "癮", "乚x", "Tail"}));
  EXPECT_EQ(ini.keys("server"), (std::vector<std::string>{"Host", "Port", "DQuoted", "SQuoted", "Inner",
                                                          "Half", "Mixed", "Empty"}));
  EXPECT_EQ(ini.keys("行情"), (std::vector<std::string>{"服务器", "Name"}));
  EXPECT_TRUE(ini.sectionExists("TAIL"));
  EXPECT_FALSE(ini.sectionExists("Nope"));
  EXPECT_TRUE(ini.valueExists("Server", "empty"));
  EXPECT_FALSE(ini.valueExists("Server", "Extra"));
}

TEST_F(IniFileTest, ParsesIntegersBoolsAndFloats) {
  struct Case {
    const char* text;
    int asInt;   // with default -7
    int asBool;  // 1/0, or -1 for "the default"
  } cases[] = {
      {"42", 42, 1},
      {"-15", -15, 1},
      {"+8", 8, 1},
      {"0", 0, 0},
      {"0x1F", 31, 1},
      {"0X1f", 31, 1},
      {"$ff", 255, 1},
      {"-$10", -16, 1},
      {"$FFFFFFFF", -1, 1},
      {"0x0", 0, 0},
      {"2147483647", 2147483647, 1},
      {"-2147483648", -2147483647 - 1, 1},
      {"2147483648", -7, -1},
      {"$100000000", -7, -1},
      {"12abc", -7, -1},
      {"", -7, -1},
      {"true", -7, -1},
      {"0x", -7, -1},
      {"$", -7, -1},
      {"- 1", -7, -1},
      {"1.5", -7, -1},
      {"--1", -7, -1},
      {"\" 5 \"", -7, -1},
  };
  std::string text = "[N]\r\n";
  // append: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string
  for (std::size_t i = 0; i < std::size(cases); ++i)
    text.append("k").append(std::to_string(i)).append("=").append(cases[i].text).append("\r\n");
  IniFile ini = iniWith(text);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    const std::string key = std::string("k").append(std::to_string(i));
    EXPECT_EQ(ini.readInteger("N", key, -7), cases[i].asInt);
    bool expectTrueDefault = cases[i].asBool == -1 ? true : cases[i].asBool == 1;
    bool expectFalseDefault = cases[i].asBool == -1 ? false : cases[i].asBool == 1;
    EXPECT_EQ(ini.readBool("N", key, true), expectTrueDefault);
    EXPECT_EQ(ini.readBool("N", key, false), expectFalseDefault);
  }
  EXPECT_EQ(ini.readInteger("N", "missing", 99), 99);

  IniFile floats = iniWith("[F]\nA=1.25\nB=-3e2\nC=abc\nD=inf\nE=nan\nG=.5\nH=1,5\n");
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "A", 9), 1.25);
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "B", 9), -300);
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "C", 9), 9);
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "D", 9), 9);
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "E", 9), 9);
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "G", 9), 0.5);
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "H", 9), 9);
  EXPECT_DOUBLE_EQ(floats.readFloat("F", "missing", 2.5), 2.5);
}

// Writing: the exact bytes on disk before and after.
TEST_F(IniFileTest, WritesChangeOnlyWhatTheyMust) {
  const std::string before =
      "; header comment\r\n"
      "top=1\r\n"
      "[Server]\r\n"
      "Host = old value ; kept?\r\n"
      "host=duplicate\n"
      "Port=7001\r\n"
      "; section comment\r\n"
      "\r\n"
      "[Other]\n"
      "x=1";
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"replace first key, keep its spelling, spacing and LF/CRLF of others", "SERVER", "HOST", "new",
       "; header comment\r\ntop=1\r\n[Server]\r\nHost = new\r\nhost=duplicate\nPort=7001\r\n"
       "; section comment\r\n\r\n[Other]\nx=1"},
      {"new key after the last key of the section", "Server", "User", "张三",
       "; header comment\r\ntop=1\r\n[Server]\r\nHost = old value ; kept?\r\nhost=duplicate\nPort=7001\r\n"
       "User=张三\r\n; section comment\r\n\r\n[Other]\nx=1"},
      {"new key after a last line without line end", "other", "y", "2",
       "; header comment\r\ntop=1\r\n[Server]\r\nHost = old value ; kept?\r\nhost=duplicate\nPort=7001\r\n"
       "; section comment\r\n\r\n[Other]\nx=1\r\ny=2\r\n"},
      {"new section at the end after a blank line", "行情", "地址", "上海",
       "; header comment\r\ntop=1\r\n[Server]\r\nHost = old value ; kept?\r\nhost=duplicate\nPort=7001\r\n"
       "; section comment\r\n\r\n[Other]\nx=1\r\n\r\n[行情]\r\n地址=上海\r\n"},
      {"blanks and quotes are quoted so they read back", "Server", "Port", " 8 ",
       "; header comment\r\ntop=1\r\n[Server]\r\nHost = old value ; kept?\r\nhost=duplicate\nPort=\" 8 \"\r\n"
       "; section comment\r\n\r\n[Other]\nx=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(file(), utf8ToGbk(before));
    IniFile ini(file());
    ASSERT_TRUE(ini.writeString(c.section, c.key, c.value));
    EXPECT_EQ(get(file()), utf8ToGbk(c.after));
    EXPECT_EQ(ini.readString(c.section, c.key), c.value);
  }
}

TEST_F(IniFileTest, WritesRoundTripAndCreateTheFile) {
  IniFile ini(file());
  EXPECT_EQ(ini.readString("A", "k", "d"), "d");  // missing file reads as empty
  EXPECT_TRUE(ini.sections().empty());
  ASSERT_TRUE(ini.writeInteger("A", "i", -12));
  ASSERT_TRUE(ini.writeBool("A", "b", true));
  ASSERT_TRUE(ini.writeFloat("A", "f", 0.1));
  ASSERT_TRUE(ini.writeString("B", "s", "'quoted'"));
  ASSERT_TRUE(ini.writeString("B", "e", ""));
  EXPECT_EQ(get(file()), "[A]\r\ni=-12\r\nb=1\r\nf=0.1\r\n\r\n[B]\r\ns=\"'quoted'\"\r\ne=\r\n");
  EXPECT_EQ(ini.readInteger("a", "I"), -12);
  EXPECT_TRUE(ini.readBool("A", "b"));
  EXPECT_DOUBLE_EQ(ini.readFloat("A", "f"), 0.1);
  EXPECT_EQ(ini.readString("B", "s"), "'quoted'");
  EXPECT_TRUE(ini.valueExists("B", "e"));
  ASSERT_TRUE(ini.writeBool("A", "b", false));
  EXPECT_FALSE(ini.readBool("A", "b", true));
  // No temporary file is left next to the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, RefusesWhatWouldNotReadBack) {
  put(file(), "[A]\r\nk=1\r\n");
  IniFile ini(file());
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"A", "k", "1\r\n[Injected]\r\nx=1"},  // a line break would add lines
      {"A", "k", "a\nb"},
      {"A\n", "k", "v"},
      {"A", "k\r", "v"},
      {"", "k", "v"},
      {"A", "", "v"},
      {" A", "k", "v"},
      {"A", "k ", "v"},
      {"A", "a=b", "v"},
      {"A", ";k", "v"},
      {"A", "[k", "v"},
      {"A", "k", "\xF0\x9F\x98\x80"},  // no GBK form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
    EXPECT_FALSE(ini.writeString(c.section, c.key, c.value));
  }
  EXPECT_FALSE(ini.writeFloat("A", "f", std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(get(file()), "[A]\r\nk=1\r\n");
}

TEST_F(IniFileTest, ErasesKeysAndSectionsWithTheirDuplicates) {
  const std::string before =
      "[A]\r\n"
      "k=1\r\n"
      "; about B\r\n"
      "K=2\n"
      "other=3\r\n"
      "\r\n"
      "[B]\r\n"
      "x=1\r\n"
      "[a]\r\n"
      "k=in duplicate\r\n"
      "[C]\n"
      "y=2\n";
  put(file(), before);
  IniFile ini(file());
  ASSERT_TRUE(ini.eraseKey("a", "K"));
  EXPECT_EQ(get(file()),
            "[A]\r\n; about B\r\nother=3\r\n\r\n[B]\r\nx=1\r\n[a]\r\nk=in duplicate\r\n[C]\ny=2\n");
  EXPECT_FALSE(ini.valueExists("A", "k"));
  ASSERT_TRUE(ini.eraseSection("A"));
  EXPECT_EQ(get(file()), "[B]\r\nx=1\r\n[C]\ny=2\n");
  EXPECT_FALSE(ini.sectionExists("a"));
  // Erasing what is not there succeeds and leaves the file alone.
  EXPECT_TRUE(ini.eraseKey("B", "nope"));
  EXPECT_TRUE(ini.eraseSection("nope"));
  EXPECT_EQ(get(file()), "[B]\r\nx=1\r\n[C]\ny=2\n");
  IniFile missing(file("none.ini"));
  EXPECT_TRUE(missing.eraseKey("B", "x"));
  EXPECT_TRUE(missing.eraseSection("B"));
  EXPECT_FALSE(fs::exists(file("none.ini")));
}

TEST_F(IniFileTest, FailedWritesReturnFalse) {
  IniFile noDir(dir_ / "missing" / "Client.ini");
  EXPECT_FALSE(noDir.writeString("A", "k", "v"));

  IniFile aDirectory(dir_);  // the path is a folder, not a file
  EXPECT_FALSE(aDirectory.writeString("A", "k", "v"));
  EXPECT_EQ(aDirectory.readString("A", "k", "d"), "d");

  put(file(), "[A]\r\nk=1\r\n");
  fs::permissions(file(), fs::perms::owner_read, fs::perm_options::replace);
  IniFile readOnlyFile(file());
  EXPECT_FALSE(readOnlyFile.writeString("A", "k", "2"));
  EXPECT_FALSE(readOnlyFile.eraseKey("A", "k"));
  EXPECT_EQ(readOnlyFile.readString("A", "k"), "1");

  // A file where the folder should be fails for root as well.
  put(file("plain"), "not a folder");
  IniFile underAFile(file("plain") / "Client.ini");
  EXPECT_FALSE(underAFile.writeString("A", "k", "v"));
  EXPECT_EQ(get(file("plain")), "not a folder");
}

TEST_F(IniFileTest, FailedWritesInAFolderOrFileWithoutRightsReturnFalse) {
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";

  put(file(), "[A]\r\nk=1\r\n");
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  IniFile readOnlyDir(file());
  EXPECT_FALSE(readOnlyDir.writeString("A", "k", "3"));
  EXPECT_FALSE(IniFile(file("new.ini")).writeString("A", "k", "3"));
  EXPECT_EQ(readOnlyDir.readString("A", "k"), "1");
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);

  // A file that exists but cannot be read is never overwritten.
  fs::permissions(file(), fs::perms::owner_write, fs::perm_options::replace);
  EXPECT_EQ(readOnlyDir.readString("A", "k", "d"), "d");
  EXPECT_FALSE(readOnlyDir.writeString("A", "k", "4"));
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  EXPECT_EQ(get(file()), "[A]\r\nk=1\r\n");
}

TEST_F(IniFileTest, WritesThroughASymlinkAndKeepsTheMode) {
  fs::create_directory(dir_ / "real");
  put(dir_ / "real" / "Client.ini", "[A]\nk=1\n");
  fs::permissions(dir_ / "real" / "Client.ini", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  fs::create_symlink(dir_ / "real" / "Client.ini", file("link.ini"));
  IniFile ini(file("link.ini"));
  ASSERT_TRUE(ini.writeString("A", "k", "2"));
  EXPECT_TRUE(fs::is_symlink(file("link.ini")));
  EXPECT_EQ(get(dir_ / "real" / "Client.ini"), "[A]\nk=2\n");
  EXPECT_EQ(fs::status(dir_ / "real" / "Client.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

// Several values in one rewrite: all land, or none when one cannot be written.
TEST_F(IniFileTest, WritesSeveralValuesAllOrNone) {
  IniFile ini = iniWith("[A]\r\nx=1\r\n; kept\r\n");
  ASSERT_TRUE(ini.writeStrings({{"A", "x", "2"}, {"B", "名", "值"}, {"A", "y", "3"}, {"B", "k", "v"}}));
  EXPECT_EQ(gbkToUtf8(get(file())), "[A]\r\nx=2\r\ny=3\r\n; kept\r\n\r\n[B]\r\n名=值\r\nk=v\r\n");

  const std::string before = get(file());
  EXPECT_FALSE(ini.writeStrings({{"A", "x", "4"}, {"A", "bad", "line\nbreak"}}));
  EXPECT_EQ(get(file()), before);
}

// Reads see the file as it is on disk now, however many keys one object reads
// and whoever changed the file meanwhile.
TEST_F(IniFileTest, ReadsFollowEveryChangeOfTheFile) {
  IniFile reader = iniWith("[A]\r\nk=1\r\n");
  EXPECT_EQ(reader.readString("A", "k"), "1");
  IniFile writer(file());
  ASSERT_TRUE(writer.writeString("A", "k", "2"));  // same size, this process
  EXPECT_EQ(reader.readString("A", "k"), "2");
  put(file(), "[A]\r\nk=3\r\n");  // same size and inode, another writer
  EXPECT_EQ(reader.readString("A", "k"), "3");
  put(file(), "[A]\r\nk=4\r\n[B]\r\nx=5\r\n");
  EXPECT_EQ(reader.readString("B", "x"), "5");
  fs::remove(file());
  EXPECT_EQ(reader.readString("A", "k", "gone"), "gone");
  IniFile copy = writer;
  put(file(), "[A]\r\nk=6\r\n");
  EXPECT_EQ(copy.readString("A", "k"), "6");
}

// A reader of many keys under a hold reads one picture of the file while
// another writer changes it; its own write, and the end of the hold, bring
// the file as it is.
TEST_F(IniFileTest, AHoldReadsOnePictureOfTheFile) {
  IniFile reader = iniWith("[A]\r\nk=1\r\nj=1\r\n");
  {
    const IniFile::Hold hold(reader);
    EXPECT_EQ(reader.readString("A", "k"), "1");
    put(file(), "[A]\r\nk=2\r\nj=2\r\n");  // another writer
    EXPECT_EQ(reader.readString("A", "j"), "1") << "the picture of the first read";
    ASSERT_TRUE(reader.writeString("A", "own", "x"));
    EXPECT_EQ(reader.readString("A", "j"), "2");
    EXPECT_EQ(reader.readString("A", "own"), "x");
    put(file(), "[A]\r\nk=3\r\n");
    EXPECT_EQ(reader.readString("A", "k"), "2");
  }
  EXPECT_EQ(reader.readString("A", "k"), "3");
  EXPECT_FALSE(reader.valueExists("A", "own"));
}

// A file too large to be a settings file reads as empty, is reported once
// and is never written.
TEST_F(IniFileTest, RefusesAFileTooLargeForSettings) {
  std::vector<SettingsNotice> notices;
  setSettingsNoticeSink([&](const SettingsNotice& n) { notices.push_back(n); });
  std::string big = "[A]\r\nk=1\r\n";
  big.resize(IniFile::kMaxSettingsBytes + 1, ';');
  put(file(), big);
  IniFile ini(file());
  EXPECT_EQ(ini.readString("A", "k", "d"), "d");
  EXPECT_EQ(ini.readInteger("A", "k", 7), 7);
  EXPECT_FALSE(ini.sectionExists("A"));
  EXPECT_FALSE(ini.writeString("A", "k", "2"));
  EXPECT_FALSE(ini.eraseKey("A", "k"));
  EXPECT_EQ(get(file()), big);
  setSettingsNoticeSink({});
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].kind, SettingsProblem::TooLarge);
  EXPECT_EQ(notices[0].text, "设置文件过大，未读取，已按默认值处理：" + file().string());
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(notices[i].kind, SettingsProblem::WriteFailed);
    EXPECT_EQ(notices[i].text, "设置文件无法写入，原内容未改动：" + file().string());
  }
  // At the limit it is an ordinary file.
  big.resize(IniFile::kMaxSettingsBytes);
  put(file(), big);
  EXPECT_EQ(IniFile(file()).readString("A", "k"), "1");
}

// Numbers the program can use only within bounds: a bad one reads as the
// default and is reported with its file, section, key and value.
TEST_F(IniFileTest, BoundedNumbersAndCountsTakeTheirDefaultWhenBad) {
  std::vector<std::string> notices;
  setSettingsNoticeSink([&](const SettingsNotice& n) { notices.push_back(n.text); });
  IniFile ini = iniWith(
      "[S]\r\nok=12\r\nlow=0\r\nhigh=2147483647\r\nword=big\r\nempty=\r\n"
      "[L]\r\nCount=2147483647\r\nItem1=a\r\nitem3=c\r\nItemX=x\r\n"
      "[M]\r\nCount=2\r\nItem1=a\r\nItem2=b\r\nItem3=c\r\n"
      "[Z]\r\nCount=1\r\nItem0=a\r\n"
      "[H]\r\nCount=2147483647\r\nItem2147483647=x\r\n"
      "[G]\r\nCount=3\r\nItem1=a\r\nItem3=c\r\n");
  struct Case {
    const char* key;
    int expected;
    bool reported;
  };
  for (const Case& c : {Case{"ok", 12, false}, Case{"low", 9, true}, Case{"high", 9, true},
                        Case{"word", 9, true}, Case{"empty", 9, false}, Case{"missing", 9, false}}) {
    SCOPED_TRACE(c.key);
    notices.clear();
    EXPECT_EQ(ini.readInteger("S", c.key, 9, 1, 72), c.expected);
    EXPECT_EQ(notices.size(), c.reported ? 1u : 0u);
  }
  notices.clear();
  EXPECT_EQ(ini.readInteger("S", "high", 9, 1, 72), 9);
  EXPECT_EQ(notices, std::vector<std::string>{"设置值无效，已按默认值处理：" + file().string() +
                                              " [S] high=2147483647"});
  // Counts: no more than the numbered keys present reach.
  notices.clear();
  EXPECT_EQ(ini.highestKeyNumber("L", {"Item"}), 3);
  EXPECT_EQ(ini.readCount("L", "Count", {"Item"}), 3);
  EXPECT_EQ(notices.size(), 1u);
  notices.clear();
  EXPECT_EQ(ini.readCount("M", "Count", {"Item"}), 2);
  EXPECT_EQ(ini.readCount("Z", "Count", {"Item"}, 0), 1);
  EXPECT_EQ(ini.readCount("none", "Count", {"Item"}, 1, -1), -1);
  // A gap smaller than the list is kept: the missing entry reads as its default.
  EXPECT_EQ(ini.readCount("G", "Count", {"Item"}), 3);
  EXPECT_TRUE(notices.empty());
  // One key with a huge number does not lift a huge count: no list of two
  // keys reaches that far.
  EXPECT_EQ(ini.readCount("H", "Count", {"Item"}), 0);
  EXPECT_EQ(notices.size(), 1u);
  setSettingsNoticeSink({});
}

// A file whose bytes are no settings text (binary or random bytes, or not
// GBK) is read as far as its lines go and said to be damaged, once per
// object; a write keeps every byte it held. Text of any language is no
// damage.
TEST_F(IniFileTest, AFileOfNoSettingsTextIsSaidToBeDamagedAndKept) {
  struct Case {
    const char* name;
    std::string bytes;
    bool damaged;
  };
  const Case cases[] = {
      {"GBK text", utf8ToGbk("[参数]\r\n名称=值\r\n[A]\r\nk=1\tv\r\n"), false},
      {"control bytes", std::string("[A]\r\nk=1\r\n\x01\x02\x00junk\r\n", 19), true},
      {"not GBK", "[A]\r\nk=1\r\n\x81\x20\xff\xfe\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(file(), c.bytes);
    std::vector<SettingsNotice> notices;
    setSettingsNoticeSink([&](const SettingsNotice& n) { notices.push_back(n); });
    IniFile ini(file());
    EXPECT_EQ(ini.readString("A", "k"), c.damaged ? "1" : "1\tv");
    EXPECT_EQ(ini.readInteger("A", "missing", 7), 7);
    ASSERT_TRUE(ini.writeString("B", "x", "2"));
    EXPECT_EQ(ini.readString("B", "x"), "2");
    setSettingsNoticeSink({});
    EXPECT_EQ(get(file()).substr(0, c.bytes.size()), c.bytes);
    if (!c.damaged) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, SettingsProblem::Damaged);
    EXPECT_EQ(notices[0].text, "设置文件已损坏，缺少或无法识别的内容已按默认值处理：" + file().string());
  }
}

// The write of a file the program owns whole (a grid's style file): a file
// of no settings text is written anew from its lines that are and the new
// values, so that the next reader finds no damage; a healthy file is written
// as writeStrings writes it, odd lines and comments kept.
TEST_F(IniFileTest, AMendingWriteDropsTheLinesOfADamagedFileThatAreNoSettingsText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string after;  // the file once [B] x=2 is written
  };
  const std::string healthy = utf8ToGbk("; note\r\n[参数]\r\n名称=值\r\nodd line\r\n[A]\r\nk=1\r\n");
  const Case cases[] = {
      {"healthy", healthy, healthy + "\r\n[B]\r\nx=2\r\n"},
      {"control bytes", std::string("[A]\r\nk=1\r\n\x01\x02\x00junk\r\n[C]\r\nc=3\r\n", 29),
       "[A]\r\nk=1\r\n[C]\r\nc=3\r\n\r\n[B]\r\nx=2\r\n"},
      {"not GBK, cut at the end", "[A]\r\nk=1\r\n\x81\x20\xff\xfe\r\n[C]\r\nc=\xb2",
       "[A]\r\nk=1\r\n[C]\r\n\r\n[B]\r\nx=2\r\n"},
      {"nothing of it reads", std::string("\x01\xff\x00\x80\n\x7f\x02", 7), "[B]\r\nx=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(file(), c.bytes);
    IniFile ini(file());
    ASSERT_TRUE(ini.writeStringsMendingDamage({{"B", "x", "2"}}));
    EXPECT_EQ(get(file()), c.after);
    std::vector<SettingsNotice> notices;
    setSettingsNoticeSink([&](const SettingsNotice& n) { notices.push_back(n); });
    EXPECT_EQ(IniFile(file()).readString("B", "x"), "2");
    setSettingsNoticeSink({});
    EXPECT_TRUE(notices.empty()) << notices.front().text;
  }
}

// Edits in one rewrite that build on each other: a key set twice, keys
// added to a new section after another new one, a key added where the last
// one was erased, a duplicate erased whole. The file reads and looks as if
// each edit had been written on its own.
TEST_F(IniFileTest, EditsOfOneRewriteSeeEachOther) {
  put(file(), "[A]\r\nk=1\r\nK=dup\r\nlast=2\r\n; note\r\n[B]\r\nx=1");
  IniFile ini(file());
  ASSERT_TRUE(ini.replaceKeys({{"A", "last"}, {"a", "k"}}, {{"A", "new", "3"},
                                                            {"C", "c1", "4"},
                                                            {"D", "d1", "5"},
                                                            {"c", "c2", "6"},
                                                            {"A", "NEW", "7"},
                                                            {"B", "y", "8"}}));
  EXPECT_EQ(get(file()),
            "[A]\r\nnew=7\r\n; note\r\n[B]\r\nx=1\r\ny=8\r\n\r\n[C]\r\nc1=4\r\nc2=6\r\n\r\n[D]\r\nd1=5\r\n");
  EXPECT_EQ(ini.keys("A"), (std::vector<std::string>{"new"}));
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B", "C", "D"}));
  ASSERT_TRUE(ini.eraseSection("c"));
  ASSERT_TRUE(ini.writeString("C", "again", "9"));
  EXPECT_EQ(get(file()),
            "[A]\r\nnew=7\r\n; note\r\n[B]\r\nx=1\r\ny=8\r\n\r\n[D]\r\nd1=5\r\n\r\n[C]\r\nagain=9\r\n");
}
