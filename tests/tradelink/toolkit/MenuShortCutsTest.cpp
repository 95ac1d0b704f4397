/*
 * Checks the conversion between shortcut values and their texts, and the saving and loading of
 * menu shortcuts as an XML file. Fake menus stand in for the real menu bar behind the two key
 * interfaces. The file tests work in a temporary directory: they save or write a file, load it
 * into a menu, and compare the keys or the raw bytes. Files are written in GBK while captions in
 * memory are UTF-8, so expected bytes are converted before the search.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "support/TempDir.h"
#include "tradelink/toolkit/uSDKMenuShortCuts.h"

namespace fxdesk {
namespace {

using testing::readBytes;
using testing::writeBytes;

class FakeItem : public MenuItemKeys {
 public:
  FakeItem(std::string caption, TShortCut key) : caption_(std::move(caption)), key_(key) {}
  std::string Caption() const override { return caption_; }
  TShortCut ShortCut() const override { return key_; }
  void SetShortCut(TShortCut key) override {
    key_ = key;
    ++sets_;
  }
  // Counts the SetShortCut calls, which tells an item that was never touched from one that was
  // given the key it already had.
  int sets_ = 0;

 private:
  std::string caption_;
  TShortCut key_;
};

class FakeMenu : public MenuBarKeys {
 public:
  std::vector<std::vector<FakeItem>> menus;
  int MenuCount() const override { return static_cast<int>(menus.size()); }
  int ItemCount(int menu) const override { return static_cast<int>(menus[menu].size()); }
  // Hands out a reference into the nested vectors, so the menus must not be resized while an item
  // is in use.
  MenuItemKeys& Item(int menu, int index) override { return menus[menu][index]; }
  TShortCut key(int m, int i) const { return menus[m][i].ShortCut(); }
};

// The separator "-" carries a key on purpose, so that the tests can see it being skipped. Two
// items have no key, to cover entries that are left out of the file.
FakeMenu mainMenu() {
  FakeMenu menu;
  menu.menus = {
      {{"普通委托", 0x72}, {"迷你委托", scCtrl | 'M'}, {"-", scCtrl | 'X'}, {"退出系统", 0}},
      {{"锁屏", scShift | scCtrl | scAlt | 0x65}, {"修改密码", 0}},
  };
  return menu;
}

class MenuHotKeyFile : public testing::TempDirTest {
 protected:
  std::filesystem::path file() const { return dir_ / std::string(kMenuHotKeyFileName); }
};

// A shortcut is a key code with modifier bits added: 0x72 is F3, and scCtrl | 'Q' is Ctrl+Q.
// Modifiers are written in the fixed order Shift, Ctrl, Alt. Each row is checked in both
// directions.
TEST(ShortCutText, NamesAndModifiers) {
  const struct {
    TShortCut key;
    const char* text;
  } cases[] = {
      {0x72, "F3"},
      {scCtrl | 'Q', "Ctrl+Q"},
      {scShift | scCtrl | scAlt | 0x65, "Shift+Ctrl+Alt+Num 5"},
      {'7', "7"},
      {0x2E, "Del"},
      {scAlt | 0x7B, "Alt+F12"},
      {scCtrl | 0xBC, "Ctrl+,"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.key), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.key) << c.text;
  }
  EXPECT_EQ(ShortCutToText(0), "");
  EXPECT_EQ(ShortCutToText(scCtrl | 0x07), "");  // a key without a name
  // Reading ignores case. A text with no key after the modifier, or with an unknown modifier,
  // gives 0, the value for no shortcut.
  EXPECT_EQ(TextToShortCut("ctrl+q"), scCtrl | 'Q');
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);
  EXPECT_EQ(TextToShortCut(""), 0);
}

// "Numpad n" becomes 96 + n, so "Numpad 9" gives 105. Other texts use their first character in
// upper case, which is why "Numpad" without a digit ends up as 'N'. An empty or non-ASCII text
// clears the key.
TEST(SetMenuShortCut, FromTheKeyTextsOfTheSettings) {
  const struct {
    const char* text;
    TShortCut key;
  } cases[] = {
      {"", 0},    {"Numpad 0", 96}, {"Numpad 9", 105}, {"F", 'F'},
      {"f", 'F'}, {"5", '5'},       {"Numpad", 'N'},   {"买", 0},
  };
  for (const auto& c : cases) {
    // The odd starting key shows that the rows expecting 0 really clear it.
    FakeItem item("x", 0x1234);
    TToolKit::SetMenuShortCut(item, c.text);
    EXPECT_EQ(item.ShortCut(), c.key) << c.text;
  }
}

TEST_F(MenuHotKeyFile, RoundTripInGbk) {
  FakeMenu menu = mainMenu();
  ASSERT_TRUE(TToolKit::SaveMenuShortCuts(menu, file()));

  const std::string bytes = readBytes(file());
  // A reverse search limited to position 0 tests for a prefix: the declaration has to open the
  // file.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gbk\"?>", 0), 0u) << bytes;
  EXPECT_NE(
      bytes.find(platform::utf8ToGbk("<MenuShorCut version=\"1.0\" note=\"请不要尝试手工修改以下内容\">")),
      std::string::npos);
  EXPECT_NE(bytes.find(platform::utf8ToGbk("menuname=\"普通委托\" hotkeys=\"F3\"")), std::string::npos);
  EXPECT_EQ(bytes.find("普通委托"), std::string::npos);  // no UTF-8 on disk
  EXPECT_EQ(bytes.find("退出系统"), std::string::npos);
  EXPECT_EQ(bytes.find(platform::utf8ToGbk("退出系统")), std::string::npos);  // no key, no entry
  EXPECT_EQ(bytes.find("Ctrl+X"), std::string::npos);                         // separator skipped

  FakeMenu loaded = mainMenu();
  // All items except the separators get a wrong key first. Any item the load passes over would
  // still show Ctrl+Z, so the 0 expected for unlisted items proves that they were cleared.
  for (auto& m : loaded.menus)
    for (auto& item : m)
      if (item.Caption() != "-") item.SetShortCut(scCtrl | 'Z');
  ASSERT_TRUE(TToolKit::LoadMenuShortCuts(loaded, file()));
  EXPECT_EQ(loaded.key(0, 0), 0x72);
  EXPECT_EQ(loaded.key(0, 1), scCtrl | 'M');
  EXPECT_EQ(loaded.key(0, 3), 0);  // not listed: no key
  EXPECT_EQ(loaded.key(1, 0), scShift | scCtrl | scAlt | 0x65);
  EXPECT_EQ(loaded.key(1, 1), 0);
  EXPECT_EQ(loaded.key(0, 2), scCtrl | 'X');  // separator untouched
}

TEST_F(MenuHotKeyFile, ClearTakesEveryKeyButTheSeparators) {
  FakeMenu menu = mainMenu();
  TToolKit::ClearMenuShortCuts(menu);
  EXPECT_EQ(menu.key(0, 0), 0);
  EXPECT_EQ(menu.key(1, 0), 0);
  EXPECT_EQ(menu.key(0, 2), scCtrl | 'X');
  // The key alone could have been cleared and set again; the count of 0 rules that out.
  EXPECT_EQ(menu.menus[0][2].sets_, 0);
}

TEST_F(MenuHotKeyFile, MissingDamagedOrForeignFileLeavesTheMenuAsItIs) {
  FakeMenu menu = mainMenu();
  EXPECT_EQ(TToolKit::LoadMenuShortCuts(menu, file()).status, XmlFileStatus::Missing);

  // Three ways to fail: a file cut off inside an attribute, bytes that are not valid GBK, and
  // well-formed XML with a foreign root element.
  const std::string cases[] = {
      platform::utf8ToGbk(
          "<?xml version=\"1.0\" encoding=\"gbk\"?><MenuShorCut><enum menuname=\"锁屏\" hotkeys="),
      "<?xml version=\"1.0\" encoding=\"gbk\"?><MenuShorCut><enum menuname=\"\xFF\xFF\" "
      "hotkeys=\"F3\"/></MenuShorCut>",
      "<?xml version=\"1.0\" encoding=\"gbk\"?><Other/>",
  };
  for (const std::string& bytes : cases) {
    writeBytes(file(), bytes);
    XmlFileResult result = TToolKit::LoadMenuShortCuts(menu, file());
    EXPECT_FALSE(result);
    EXPECT_NE(result.message.find("menuhotkeycfg.xml"), std::string::npos) << result.message;
    // The same menu serves all cases, so a count of 0 shows that no failed load has changed even a
    // single key, not even by clearing it before the error was found.
    for (const auto& m : menu.menus)
      for (const auto& item : m) EXPECT_EQ(item.sets_, 0) << item.Caption();
  }
}

TEST_F(MenuHotKeyFile, HandWrittenUtf8FileIsReadAndWrittenBackInGbk) {
  writeBytes(file(),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MenuShorCut><enum menuname=\"锁屏\" "
             "hotkeys=\"F9\"/></MenuShorCut>");
  FakeMenu menu = mainMenu();
  ASSERT_TRUE(TToolKit::LoadMenuShortCuts(menu, file()));
  // F9 is 0x78 and replaces the three-modifier key that this item starts with, so the value can
  // only come from the file.
  EXPECT_EQ(menu.key(1, 0), 0x78);
  ASSERT_TRUE(TToolKit::SaveMenuShortCuts(menu, file()));
  EXPECT_NE(readBytes(file()).find(platform::utf8ToGbk("menuname=\"锁屏\" hotkeys=\"F9\"")),
            std::string::npos);
}

// A save goes through a temporary file of its own: another writer's file
// beside it is not taken over, and a read-only file is left as it is.
TEST_F(MenuHotKeyFile, SaveTouchesNoOtherWritersFileAndLeavesAReadOnlyFileAsItIs) {
  // This is the name a simple save would pick for its temporary file, so a fixed ".tmp" suffix
  // would overwrite it here.
  std::filesystem::path other = file();
  other += ".tmp";
  writeBytes(other, "another writer");
  FakeMenu menu = mainMenu();
  ASSERT_TRUE(TToolKit::SaveMenuShortCuts(menu, file()));
  EXPECT_EQ(readBytes(other), "another writer");
  std::filesystem::remove(other);
  // With the other writer's file removed, a single directory entry means the save has left no
  // temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);

  const std::string saved = readBytes(file());
  std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
  // The changed key makes the new content differ from the saved one; otherwise an overwritten file
  // would look the same as an untouched one.
  menu.menus[0][0].SetShortCut(0x74);
  EXPECT_FALSE(TToolKit::SaveMenuShortCuts(menu, file()));
  EXPECT_EQ(readBytes(file()), saved);
  // A refused save has to clean up too, so the menu file is again the only entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

}  // namespace
}  // namespace fxdesk
