/*
 * Checks how a language library is chosen, vetted, loaded and asked for texts. A test writes the
 * language number to Client.ini, puts a built pack into the locales folder and loads it; the
 * lookups and the toolkit's text-to-code functions then answer from it. The loaded library is
 * state shared by the whole process, so it has to be freed between tests and before another pack
 * takes its place. A load that fails must leave the built-in Chinese texts working. The last test
 * covers the text-splitting helpers, which need no library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/IniFile.h"
#include "support/TempDir.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/toolkit/uTranslation.h"

namespace vip {
namespace {

namespace fs = std::filesystem;

// A program folder with Client.ini and, when asked, a language library in
// "locales"; the module is unloaded after every test.
class LanguagePack : public fxdesk::testing::TempDirTest {
 protected:
  // The library is freed before the base class tears down the folder it was loaded from. This also
  // runs after a failed ASSERT, so one test's pack cannot answer in the next.
  void TearDown() override {
    FreeLanguageLibrary();
    TempDirTest::TearDown();
  }

  void chooseLanguage(int language) {
    platform::IniFile(dir_ / "Client.ini").writeInteger("Language", "LType", language);
  }
  // The default of -1 is no language number, so a missing entry cannot pass for a chosen language.
  int chosenLanguage() const {
    return platform::IniFile(dir_ / "Client.ini").readInteger("Language", "LType", -1);
  }
  fs::path locales() const { return dir_ / "locales"; }
  // The default name fits language 1033. An existing file is overwritten, which lets a test change
  // packs under the same name.
  void installPack(const char* built, const char* name = "langpack1033.so") {
    fs::create_directories(locales());
    fs::copy_file(built, locales() / name, fs::copy_options::overwrite_existing);
  }

  // The program's file name and the pack's version as the version rule reads
  // them.
  TLanguageSetting setting(std::string version = "1.0.0.3", std::string program = "fxdeskvip") const {
    TLanguageSetting s;
    s.programFolder = dir_;
    s.programFileName = std::move(program);
    // The lambda holds its own copy of the version because it is called after this function has
    // returned. It ignores the path, so the version rule sees the test's value whatever the pack
    // file itself carries.
    s.fileVersion = [version](const fs::path&) { return version; };
    return s;
  }

  bool load(const TLanguageSetting& s) {
    // Emptied first, so that a message from an earlier load cannot satisfy or spoil the check of
    // this one.
    error_.clear();
    return LoadLanguageLibrary(s, &error_);
  }

  std::string error_;
};

// The texts the toolkit shows with no library: every lookup gives its default.
void expectBuiltInTexts() {
  EXPECT_FALSE(TranslationOn());
  EXPECT_EQ(TranslateText("问候", "0", "你好"), "你好");
  // With an empty default the key itself is the answer, so a lookup without a library still shows
  // a usable word.
  EXPECT_EQ(TranslateText("买入", "2", ""), "买入");
  EXPECT_EQ(TranslateText("1001", "1", "[1001][密码错误]\r\n[相关参数:x]"),
            "[1001][密码错误]\r\n[相关参数:x]");
  // The English word is no code word until a library supplies it as a translation; here it comes
  // back unchanged.
  EXPECT_EQ(TBusinessToolKit::BuySellToCode("Buy"), "Buy");
  EXPECT_EQ(TBusinessToolKit::BuySellToCode(" 买入 "), "1");
}

TEST_F(LanguagePack, BuiltInChineseNeedsNoLibrary) {
  installPack(LANGPACK_FULL_PATH, "langpack2052.so");
  // The first pass has no Client.ini entry, the second names 2052. Both must skip the pack, though
  // one lies ready under the matching name, and the false result comes without an error text
  // because nothing went wrong.
  for (const bool iniWritten : {false, true}) {
    if (iniWritten) chooseLanguage(2052);
    EXPECT_FALSE(load(setting()));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(SelectLanguageLibrary(setting()).libraryName, "");
    expectBuiltInTexts();
  }
}

TEST_F(LanguagePack, MissingLibraryLeavesTheBuiltInTexts) {
  chooseLanguage(1033);
  EXPECT_FALSE(load(setting()));
  // The message names the file that was looked for; a missing pack is reported, unlike the choice
  // of the built-in language.
  EXPECT_NE(error_.find("langpack1033.so"), std::string::npos) << error_;
  EXPECT_EQ(SelectLanguageLibrary(setting()).libraryName, "");
  expectBuiltInTexts();
}

TEST_F(LanguagePack, TranslationsFoundAndNotFound) {
  chooseLanguage(1033);
  installPack(LANGPACK_FULL_PATH);
  ASSERT_TRUE(load(setting())) << error_;
  EXPECT_TRUE(TranslationOn());

  // A lookup that fails, is empty or cannot be decoded gives the default, or the key when the
  // default is empty too. Kind "1" takes a whole message apart instead: the text for 1001 is
  // replaced and the parameters kept, while 2002 has no translation and only loses the spaces
  // inside its brackets.
  const struct {
    const char* key;
    const char* kind;
    const char* defaultText;
    const char* expected;
  } cases[] = {
      {"问候", "0", "你好", "您好"},  // a GBK answer comes back as UTF-8
      {"不存在", "0", "默认", "默认"},
      {"不存在", "0", "", "不存在"},    // no default: the key
      {"broken", "0", "默认", "默认"},  // bytes that are no GBK
      {"卖出", "2", "", "Sell"},
      {"平今仓", "2", "", "平今仓"},  // an empty answer
      {"E7", "3", "错误", "Error seven"},
      {"E8", "9", "错误", "错误"},
      {"", "1", "[1001][密码错误]\r\n[相关参数: 账号]", "[1001][Wrong password]\r\n[Parameters: 账号]"},
      {"", "1", "[ 2002 ][ 系统忙 ]\r\n[ 稍后再试 ]", "[2002][系统忙]\r\n[稍后再试]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateText(c.key, c.kind, c.defaultText), c.expected) << c.key << " kind " << c.kind;
  }
}

TEST_F(LanguagePack, TextToCodeTakesTheWordsOfBothLanguages) {
  chooseLanguage(1033);
  installPack(LANGPACK_FULL_PATH);
  ASSERT_TRUE(load(setting())) << error_;

  // The Chinese words keep working beside the translated ones, and both are trimmed. Letter case
  // counts, so "buy" is returned as it came.
  const std::pair<const char*, const char*> buySell[] = {
      {"买入", "1"}, {" 买入 ", "1"}, {"Buy", "1"},   {" Sell ", "2"},
      {"卖出", "2"}, {"买", "买"},    {"buy", "buy"},
  };
  for (const auto& [text, code] : buySell) EXPECT_EQ(TBusinessToolKit::BuySellToCode(text), code) << text;

  // The Chinese word only as given, its translation also trimmed.
  const std::pair<const char*, const char*> openClose[] = {
      {"开仓", "1"},      {"Open", "1"},    {" Close ", "2"},     {"平今仓", "4"},
      {" 开仓", " 开仓"}, {"平今", "平今"}, {"Close2", "Close2"},
  };
  for (const auto& [text, code] : openClose) EXPECT_EQ(TBusinessToolKit::OpenCloseToCode(text), code) << text;
}

TEST_F(LanguagePack, MissingEntriesAnswerNothing) {
  chooseLanguage(1033);
  installPack(LANGPACK_NOLOOKUPS_PATH);
  // A pack without the lookup functions still loads and counts as switched on; each lookup then
  // falls back to its default or key.
  ASSERT_TRUE(load(setting())) << error_;
  EXPECT_TRUE(TranslationOn());
  EXPECT_EQ(TranslateText("问候", "0", "你好"), "你好");
  EXPECT_EQ(TranslateText("卖出", "2", ""), "卖出");
  EXPECT_EQ(TranslateText("E7", "3", "错误"), "错误");
  EXPECT_EQ(TranslateText("", "1", "[1001][密码错误]\r\n[相关参数]"), "[1001][密码错误]\r\n[相关参数]");
  EXPECT_EQ(TBusinessToolKit::BuySellToCode("Buy"), "Buy");

  // Freed before the file is replaced, since overwriting a shared library that is still mapped can
  // crash the process, and the next load must not meet the old one.
  FreeLanguageLibrary();
  installPack(LANGPACK_NOSWITCH_PATH);
  EXPECT_FALSE(load(setting()));
  // This function is required, unlike the lookups: without it the load fails, and the message
  // gives its name.
  EXPECT_NE(error_.find("GetTransNoToMsgInfo"), std::string::npos) << error_;
  expectBuiltInTexts();
}

TEST_F(LanguagePack, LibraryOutsideTheLocalesFolderIsRefused) {
  chooseLanguage(1033);
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(LANGPACK_FULL_PATH, elsewhere / "langpack1033.so");

  // The library file a link to another folder.
  fs::create_directories(locales());
  // The path lies inside locales but its target does not, so the check has to follow links and not
  // just compare the path's text.
  fs::create_symlink(elsewhere / "langpack1033.so", locales() / "langpack1033.so");
  EXPECT_FALSE(load(setting()));
  EXPECT_NE(error_.find("outside"), std::string::npos) << error_;
  expectBuiltInTexts();

  // The locales folder itself a link to another folder.
  fs::remove_all(locales());
  // Now the file and the locales folder both resolve to the same outside folder. Comparing the
  // file only with the resolved locales folder would let it through.
  fs::create_directory_symlink(elsewhere, locales());
  EXPECT_FALSE(load(setting()));
  EXPECT_NE(error_.find("outside"), std::string::npos) << error_;
  expectBuiltInTexts();

  // A link inside the folder is the folder's own file.
  fs::remove(locales());
  fs::create_directories(locales());
  fs::copy_file(LANGPACK_FULL_PATH, locales() / "pack.so");
  // A relative link target is looked up from the link's own folder, so this one leads to
  // locales/pack.so and is accepted.
  fs::create_symlink("pack.so", locales() / "langpack1033.so");
  EXPECT_TRUE(load(setting())) << error_;
}

TEST_F(LanguagePack, FileThatIsNoLibraryIsReported) {
  chooseLanguage(1033);
  fs::create_directories(locales());
  // The name and place are right, so the failure comes from opening the file as a library.
  fxdesk::testing::writeBytes(locales() / "langpack1033.so", "not a library");
  EXPECT_FALSE(load(setting()));
  EXPECT_NE(error_.find("langpack1033.so"), std::string::npos) << error_;
  expectBuiltInTexts();
}

TEST_F(LanguagePack, VersionRule) {
  // A last version part of 3 or 7 is accepted, 8 and 12 are refused, and a refusal sets the
  // language back to 2052. The program name matters as well: "fxvip" takes 1.0.0.8. A version
  // without four numeric parts also gives no translation, but it leaves the chosen 1033 in place.
  const struct {
    const char* version;
    const char* program;
    bool translates;
    int languageAfter;  // LType in Client.ini after the load
  } cases[] = {
      {"1.0.0.3", "fxdeskvip", true, 1033},  {"1.0.0.7", "fxdeskvip", true, 1033},
      {"1.0.0.8", "fxdeskvip", false, 2052}, {"2.1.0.12", "deskvip", false, 2052},
      {"1.0.0.8", "fxvip", true, 1033},      {"1.0.0", "fxdeskvip", false, 1033},
      {"1.0.0.x", "fxdeskvip", false, 1033}, {"", "fxdeskvip", false, 1033},
  };
  installPack(LANGPACK_FULL_PATH);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.program);
    // Written anew for each case, because a refused version has changed the entry to 2052 and the
    // next case would then choose no library.
    chooseLanguage(1033);
    EXPECT_EQ(load(setting(c.version, c.program)), c.translates) << error_;
    EXPECT_EQ(TranslateText("卖出", "2", ""), c.translates ? "Sell" : "卖出");
    EXPECT_EQ(chosenLanguage(), c.languageAfter);
    FreeLanguageLibrary();
  }

  // After the rule turned the pack off, the next start chooses no library.
  chooseLanguage(1033);
  load(setting("1.0.0.8"));
  EXPECT_EQ(SelectLanguageLibrary(setting("1.0.0.3")).libraryName, "");
  EXPECT_FALSE(load(setting("1.0.0.3")));
  expectBuiltInTexts();
}

TEST(LanguageText, CharFields) {
  // The split is at the first separator: "a]b]c" gives "a" and "b]c". Without a separator both
  // halves are empty, so the text before it is not the whole text.
  const struct {
    const char* text;
    char c;
    const char* before;
    const char* after;
  } cases[] = {
      {"a]b]c", ']', "a", "b]c"},
      {"abc", ']', "", ""},
      {"]x", ']', "", "x"},
      {"合约:cu1105", ':', "合约", "cu1105"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBeforeChar(c.text, c.c), c.before) << c.text;
    EXPECT_EQ(TextAfterChar(c.text, c.c), c.after) << c.text;
  }

  // Fields count from 1; 0 and numbers past the last field give an empty text. Empty fields count
  // too: in "]]x]" the first two are empty and "x" is the third.
  const struct {
    const char* text;
    std::uint8_t n;
    const char* field;
  } fields[] = {
      {"a]b]c", 2, "b"}, {"a]b]c", 4, ""}, {"a]b]c", 3, "c"}, {"a]b]c", 1, "a"},
      {"a]b]c", 0, ""},  {"", 1, ""},      {"]]x]", 3, "x"},  {"错]误", 2, "误"},
  };
  for (const auto& f : fields)
    EXPECT_EQ(NthCharField(f.text, ']', f.n), f.field) << f.text << " " << int{f.n};
}

}  // namespace
}  // namespace vip
