// The VIP edition's pre-order store and menu hot-key file on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "support/TempDir.h"
#include "vip/link/records/uEntrustRecord.h"
#include "vip/toolkit/uBusinessToolKit.h"
#include "vip/toolkit/uSDK.h"

namespace vip {
namespace {

using fxdesk::testing::readBytes;
using fxdesk::testing::writeBytes;
using TK = TBusinessToolKit;

// Builds the record that the additions below store. Direction "1", amount "3", hedge "0" and the
// limits "3300" and "2700" are the same for each order, so they turn up again in the expected file
// text and rows; only code, side, price and trading code vary.
TEntrustRecord order(const char* code, const char* bs, const char* price, const char* tradingCode) {
  TEntrustRecord r;
  // Zeroing comes before the writes so that a field not set here reads as empty and not as
  // whatever was on the stack.
  std::memset(&r, 0, sizeof r);
  platform::writeFixed(r.contract_code, code);
  platform::writeFixed(r.entrust_bs, bs);
  platform::writeFixed(r.futures_direction, "1");
  platform::writeFixed(r.futu_entrust_price, price);
  platform::writeFixed(r.entrust_amount, "3");
  platform::writeFixed(r.hedge_type, "0");
  platform::writeFixed(r.futures_account, tradingCode);
  platform::writeFixed(r.uplimited_price, "3300");
  platform::writeFixed(r.downlimited_price, "2700");
  return r;
}

class PreEntrustFile : public fxdesk::testing::TempDirTest {
 protected:
  std::filesystem::path file() const { return dir_ / std::string(kPreEntrustFileName); }
};

// Follows two orders through the store: written by AddPreEntrust, checked as raw bytes, listed,
// marked as done and read back into a record. The padded inputs " 09:01:02 " and " 3020 " must be
// stored without their spaces.
TEST_F(PreEntrustFile, RoundTripWithTheTradingCodeInGbk) {
  // The answer is the new item's id as text; ids count up from "1" within one file.
  EXPECT_EQ(TK::AddPreEntrust(file(), order("郑棉", "1", "13010", "11223344"), " 09:01:02 "), "1");
  EXPECT_EQ(TK::AddPreEntrust(file(), order("a1109", "2", " 3020 ", "商品99"), "09:05:00"), "2");

  const std::string bytes = readBytes(file());
  // rfind with start position 0 can match only at the very beginning, so this checks that the file
  // starts with the declaration.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gbk\"?>", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("<PreEntrust version=\"1.0\" count=\"2\">"), std::string::npos) << bytes;
  // The literals in this source are UTF-8 while the file is GBK, so the expected text is converted
  // before the byte search.
  EXPECT_NE(
      bytes.find(platform::utf8ToGbk("<enum id=\"1\" code=\"郑棉\" bs=\"1\" kp=\"1\" price=\"13010\" "
                                     "amount=\"3\" hedge=\"0\" time=\"09:01:02\" uplimitprice=\"3300\" "
                                     "downlimitprice=\"2700\" futures_account=\"11223344\" status=\"0\"")),
      std::string::npos)
      << bytes;
  EXPECT_EQ(bytes.find("商品99"), std::string::npos);  // no UTF-8 on disk

  // The stale row must be gone after a successful listing: the call replaces the caller's rows and
  // does not append to them.
  std::vector<std::string> rows{"stale"};
  ASSERT_TRUE(TK::ListPreEntrusts(file(), rows, ""));
  // The highest id comes first. A row holds id, code, side, direction, price, amount, hedge, time,
  // trading code and status, each closed by ";". The empty filter lets items of any status
  // through.
  EXPECT_EQ(rows, (std::vector<std::string>{"2;a1109;2;1;3020;3;0;09:05:00;商品99;0;",
                                            "1;郑棉;1;1;13010;3;0;09:01:02;11223344;0;"}));
  ASSERT_TRUE(TK::UpdatePreEntrust(file(), "2", kPreEntrustDone));
  // The filter is a list of statuses with a comma on both sides of each. Item 2 no longer has
  // status 0 after the update, so ",0," leaves item 1 alone.
  ASSERT_TRUE(TK::ListPreEntrusts(file(), rows, ",0,"));
  EXPECT_EQ(rows, (std::vector<std::string>{"1;郑棉;1;1;13010;3;0;09:01:02;11223344;0;"}));

  TEntrustRecord back;
  // Filling the record with the letter A makes leftovers visible: a text field that the read left
  // unwritten or without an end would show A's in the comparisons below.
  std::memset(&back, 0x41, sizeof back);
  ASSERT_TRUE(TK::ReadPreEntrust(file(), "2", back));
  EXPECT_EQ(platform::readFixed(back.contract_code), "a1109");
  EXPECT_EQ(platform::readFixed(back.futu_entrust_price), "3020");
  EXPECT_EQ(platform::readFixed(back.futures_account), "商品99");
  EXPECT_EQ(platform::readFixed(back.downlimited_price), "2700");
  EXPECT_EQ(+back.entrust_source, TK::kPreEntrustSource);
  // An id that is not in the file makes the read fail.
  EXPECT_FALSE(TK::ReadPreEntrust(file(), "3", back));
}

// The file is written by hand because AddPreEntrust is not used for an item that lacks the
// futures_account attribute; such an item must still list and read.
TEST_F(PreEntrustFile, ItemWithoutTradingCodeReadsEmptyAndLongTextsAreCut) {
  writeBytes(file(),
             platform::utf8ToGbk("<?xml version=\"1.0\" encoding=\"gbk\"?>\n"
                                 "<PreEntrust version=\"1.0\" count=\"1\">"
                                 "<enum id=\"1\" code=\"cu1105\" bs=\"1\" kp=\"2\" "
                                 "price=\"12345678901234567890\" amount=\"5\" hedge=\"1\" time=\"10:00:00\" "
                                 "uplimitprice=\"\" downlimitprice=\"\" status=\"0\"/></PreEntrust>"));
  std::vector<std::string> rows;
  ASSERT_TRUE(TK::ListPreEntrusts(file(), rows, ",0,"));
  // The listing keeps all 20 characters of the price, since rows are strings without a fixed
  // width. The missing trading code leaves an empty place, the ";;" before the status.
  EXPECT_EQ(rows, (std::vector<std::string>{"1;cu1105;1;2;12345678901234567890;5;1;10:00:00;;0;"}));

  // The record starts with a trading code of its own, so the empty value expected below proves
  // that a missing attribute clears the field.
  TEntrustRecord back = order("x", "2", "1", "old code");
  ASSERT_TRUE(TK::ReadPreEntrust(file(), "1", back));
  EXPECT_EQ(platform::readFixed(back.futures_account), "");
  // The record's price field is of fixed width: the 20 digits are cut after the 16th and nothing
  // runs into the next field.
  EXPECT_EQ(platform::readFixed(back.futu_entrust_price), "1234567890123456");
  EXPECT_EQ(platform::readFixed(back.hedge_type), "1");
}

TEST_F(PreEntrustFile, FirstAdditionAfterYesterdaysFileWentIsOne) {
  ASSERT_EQ(TK::AddPreEntrust(file(), order("cu1105", "1", "1", "1"), "10:00:00"), "1");
  ASSERT_EQ(TK::AddPreEntrust(file(), order("cu1105", "1", "1", "1"), "10:00:01"), "2");
  std::vector<std::string> rows{"kept"};
  // The time argument is moved on by 24 * 3600 seconds, so the file just written counts as one
  // from an earlier day. The listing then fails and, unlike a successful one, leaves the caller's
  // rows alone.
  EXPECT_FALSE(TK::ListPreEntrusts(file(), rows, "", std::time(nullptr) + 24 * 3600, nullptr));
  EXPECT_EQ(rows, std::vector<std::string>{"kept"});
  // Numbering starts again at "1" and not at "3": the two items of the earlier day no longer
  // count.
  EXPECT_EQ(TK::AddPreEntrust(file(), order("cu1105", "1", "1", "1"), "10:00:02"), "1");
}

// One menu entry held in memory, which lets the save and load code run without a real window.
class FakeItem : public fxdesk::MenuItemKeys {
 public:
  FakeItem(std::string caption, fxdesk::TShortCut key) : caption_(std::move(caption)), key_(key) {}
  std::string Caption() const override { return caption_; }
  fxdesk::TShortCut ShortCut() const override { return key_; }
  void SetShortCut(fxdesk::TShortCut key) override { key_ = key; }

 private:
  std::string caption_;
  fxdesk::TShortCut key_;
};

// A menu bar as a list of menus, each a list of entries. Indexes are not checked, so callers must
// stay within MenuCount and ItemCount, and a reference from Item holds only while the vectors are
// not resized.
class FakeMenu : public fxdesk::MenuBarKeys {
 public:
  std::vector<std::vector<FakeItem>> menus;
  int MenuCount() const override { return static_cast<int>(menus.size()); }
  int ItemCount(int menu) const override { return static_cast<int>(menus[menu].size()); }
  fxdesk::MenuItemKeys& Item(int menu, int index) override { return menus[menu][index]; }
  fxdesk::TShortCut key(int m, int i) const { return menus[m][i].ShortCut(); }
};

class MenuHotKeyFile : public fxdesk::testing::TempDirTest {
 protected:
  std::filesystem::path file() const { return dir_ / std::string(fxdesk::kMenuHotKeyFileName); }
};

// Keys are stored by caption and not by position, so entries that share a caption come back from
// the file with one common key.
TEST_F(MenuHotKeyFile, RoundTripInGbkWithOneKeyPerCaption) {
  using fxdesk::scCtrl;
  FakeMenu menu;
  // The same caption stands in two menus with different keys, F5 (0x74) and Ctrl+R, to show which
  // one survives. The separator and the entry with key 0 have no key to save.
  menu.menus = {
      {{"刷新(&R)", 0x74}, {"-", 0}, {"预埋单", scCtrl | 'P'}},
      {{"刷新(&R)", scCtrl | 'R'}, {"锁屏", 0}},
  };
  ASSERT_TRUE(TToolKit::SaveMenuShortCuts(menu, file()));
  const std::string bytes = readBytes(file());
  // The caption's "&" must be escaped as "&amp;" for the XML to stay readable, and the key is
  // written as its name, not as a number.
  EXPECT_NE(bytes.find(platform::utf8ToGbk("<enum menuname=\"刷新(&amp;R)\" hotkeys=\"F5\"")),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find(platform::utf8ToGbk("<enum menuname=\"预埋单\" hotkeys=\"Ctrl+P\"")),
            std::string::npos);
  EXPECT_EQ(bytes.find("预埋单"), std::string::npos);  // no UTF-8 on disk

  // Clearing first makes sure that the keys checked below come from the file and are not left over
  // from the setup.
  TToolKit::ClearMenuShortCuts(menu);
  menu.menus[1][1].SetShortCut(scCtrl | 'L');  // not in the file
  ASSERT_TRUE(TToolKit::LoadMenuShortCuts(menu, file()));
  EXPECT_EQ(menu.key(0, 0), 0x74);
  EXPECT_EQ(menu.key(1, 0), 0x74);  // the first entry of the caption wins
  EXPECT_EQ(menu.key(0, 2), scCtrl | 'P');
  // Ctrl+L was set just before the load and is gone after it: loading also takes the key away from
  // an entry for which the file gives none.
  EXPECT_EQ(menu.key(1, 1), 0);
}

}  // namespace
}  // namespace vip
