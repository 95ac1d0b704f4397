/*
 * Exercises the file that holds pre-entered orders, through the four TBusinessToolKit functions
 * that add, list, read and update its items. Each test works on a file in its own temporary
 * directory, and the state between calls lives in that file. The expected rows fix the field order
 * of a listing: id, code, side, direction, price, amount, hedge type, time and status, with the
 * newest item first. The later tests cover repeated ids, a file from an earlier day, damaged XML
 * and a foreign root element.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "support/TempDir.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {
namespace {

using TK = TBusinessToolKit;
using testing::readBytes;
using testing::writeBytes;

// ClearEntrust has to come first, because the record starts uninitialized and the fields not
// written here must read as empty.
TEntrustRecord order(const char* code, const char* bs, const char* price) {
  TEntrustRecord r;
  ClearEntrust(r);
  platform::writeFixed(r.contract_code, code);
  platform::writeFixed(r.entrust_bs, bs);
  platform::writeFixed(r.futures_direction, "1");
  platform::writeFixed(r.futu_entrust_price, price);
  platform::writeFixed(r.entrust_amount, "3");
  platform::writeFixed(r.hedge_type, "0");
  platform::writeFixed(r.uplimited_price, "3300");
  platform::writeFixed(r.downlimited_price, "2700");
  platform::writeFixed(r.fund_account, "8001");  // not stored
  return r;
}

class PreEntrustStore : public testing::TempDirTest {
 protected:
  // This just names the path. The first AddPreEntrust creates the file, so a test may also start
  // without one.
  std::filesystem::path file() const { return dir_ / std::string(kPreEntrustFileName); }
};

TEST_F(PreEntrustStore, AddListUpdateAndReadBack) {
  EXPECT_EQ(TK::AddPreEntrust(file(), order("郑棉", "1", "3010"), "09:01:02"), "1");
  // Ids count up from 1. The blanks around this price are gone in the listing below.
  EXPECT_EQ(TK::AddPreEntrust(file(), order("a1109", "2", " 3020 "), "09:05:00"), "2");

  std::vector<std::string> rows{"stale"};
  ASSERT_TRUE(TK::ListPreEntrusts(file(), rows, ""));
  EXPECT_EQ(rows, (std::vector<std::string>{"2;a1109;2;1;3020;3;0;09:05:00;0;",
                                            "1;郑棉;1;1;3010;3;0;09:01:02;0;"}));

  // The status filter is a list with a comma on both sides of the value, and an empty filter lets
  // all items through. After this update item 1 no longer passes \",0,\" but does pass \",-1,\".
  ASSERT_TRUE(TK::UpdatePreEntrust(file(), "1", kPreEntrustDone));
  ASSERT_TRUE(TK::ListPreEntrusts(file(), rows, ",0,"));
  EXPECT_EQ(rows, (std::vector<std::string>{"2;a1109;2;1;3020;3;0;09:05:00;0;"}));
  ASSERT_TRUE(TK::ListPreEntrusts(file(), rows, ",-1,"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(0, 2), "1;");

  TEntrustRecord back;
  // The record is filled with the letter A so that a field the read fails to reset would show up,
  // as in the fund_account check below.
  std::memset(&back, 0x41, sizeof back);
  ASSERT_TRUE(TK::ReadPreEntrust(file(), "1", back));
  EXPECT_EQ(platform::readFixed(back.contract_code), "郑棉");
  EXPECT_EQ(platform::readFixed(back.futu_entrust_price), "3010");
  EXPECT_EQ(platform::readFixed(back.downlimited_price), "2700");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+back.entrust_source, kEntrustSourcePreEntrust);
  EXPECT_EQ(platform::readFixed(back.fund_account), "");  // the caller fills the head
  EXPECT_FALSE(TK::ReadPreEntrust(file(), "9", back));
  EXPECT_FALSE(TK::UpdatePreEntrust(file(), "9", -1));
}

TEST_F(PreEntrustStore, FileIsGbkAndSaysSo) {
  ASSERT_EQ(TK::AddPreEntrust(file(), order("郑棉", "1", "1"), "10:00:00"), "1");
  const std::string bytes = readBytes(file());
  // rfind with position 0 can match just at the start, so a result of 0 means that the file begins
  // with this declaration.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gbk\"?>", 0), 0u) << bytes;
  EXPECT_NE(bytes.find(platform::utf8ToGbk("code=\"郑棉\"")), std::string::npos);
  EXPECT_EQ(bytes.find("郑棉"), std::string::npos);  // no UTF-8 on disk
  EXPECT_NE(bytes.find("<PreEntrust version=\"1.0\" count=\"1\">"), std::string::npos);
  ASSERT_EQ(TK::AddPreEntrust(file(), order("cu1105", "1", "1"), "10:00:01"), "2");
  // The count attribute is rewritten with the second add, not just set when the file is created.
  EXPECT_NE(readBytes(file()).find("count=\"2\""), std::string::npos);
}

// Both items have id 1 and status 0. Reading and updating must pick the same one, the later in the
// file: after the update the item still listed under status 0 is the old one. Its missing
// attributes list as empty fields.
TEST_F(PreEntrustStore, LatestItemWinsWhenIdsRepeat) {
  writeBytes(file(), platform::utf8ToGbk(
                         "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<PreEntrust version=\"1.0\" count=\"2\">"
                         "<enum id=\"1\" code=\"old\" status=\"0\"/><enum id=\"1\" code=\"new\" "
                         "price=\"12345678901234567890\" status=\"0\"/></PreEntrust>"));
  TEntrustRecord r;
  ASSERT_TRUE(TK::ReadPreEntrust(file(), "1", r));
  EXPECT_EQ(platform::readFixed(r.contract_code), "new");
  EXPECT_EQ(platform::readFixed(r.futu_entrust_price), "1234567890123456");  // cut to 16
  ASSERT_TRUE(TK::UpdatePreEntrust(file(), "1", -1));
  std::vector<std::string> rows;
  ASSERT_TRUE(TK::ListPreEntrusts(file(), rows, ",0,"));
  EXPECT_EQ(rows, std::vector<std::string>{"1;old;;;;;;;0;"});
}

TEST_F(PreEntrustStore, FileFromAnEarlierDayIsDeletedOnFirstListing) {
  ASSERT_EQ(TK::AddPreEntrust(file(), order("cu1105", "1", "1"), "10:00:00"), "1");
  std::vector<std::string> rows{"kept"};
  // The listing takes the current time as an argument, so a file written now can be made to look a
  // day old without touching the clock.
  const std::time_t tomorrow = std::time(nullptr) + 24 * 3600;
  EXPECT_FALSE(TK::ListPreEntrusts(file(), rows, "", tomorrow, nullptr));
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(rows, std::vector<std::string>{"kept"});  // untouched without a file
  TEntrustRecord r;
  EXPECT_FALSE(TK::ReadPreEntrust(file(), "1", r));
  EXPECT_FALSE(TK::UpdatePreEntrust(file(), "1", -1));
}

// Damage anywhere makes the whole file unusable: the first item is intact in the first three
// inputs, yet no row is listed.
TEST_F(PreEntrustStore, DamagedFileIsReportedAndNeverChanged) {
  const std::string valid = platform::utf8ToGbk(
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<PreEntrust version=\"1.0\" count=\"2\">"
      "<enum id=\"1\" code=\"郑棉\" status=\"0\"/><enum id=\"2\" code=\"a1109\" status=\"0\"/>");
  // In the fourth input 0x81 opens a two-byte GBK character that 0x20 cannot complete. The last
  // input, an empty file, counts as damaged too, unlike a file that does not exist.
  const std::string damaged[] = {
      valid.substr(0, valid.size() - 10),  // cut off in the middle of an item
      valid,                               // root never closed
      valid + "</PreEntrust",
      std::string("<?xml version=\"1.0\" encoding=\"gbk\"?><PreEntrust><enum id=\"1\" "
                  "code=\"\x81\x20\"/></PreEntrust>"),
      "",
  };
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    writeBytes(file(), bytes);
    std::string error;
    std::vector<std::string> rows{"stale"};
    EXPECT_FALSE(TK::ListPreEntrusts(file(), rows, "", &error));
    // A damaged file empties rows, whereas a missing file leaves them as they were.
    EXPECT_TRUE(rows.empty());  // no partial rows
    EXPECT_NE(error.find("PreEntrust.xml"), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(TK::AddPreEntrust(file(), order("cu1105", "1", "1"), "10:00:00", &error), "");
    EXPECT_FALSE(error.empty());
    TEntrustRecord r;
    EXPECT_FALSE(TK::ReadPreEntrust(file(), "1", r));
    EXPECT_FALSE(TK::UpdatePreEntrust(file(), "1", -1));
    // The comparison covers the whole file, so a refused add or update may not even rewrite it in
    // another form.
    EXPECT_EQ(readBytes(file()), bytes);
  }
}

TEST_F(PreEntrustStore, AFileOfAnotherKindIsLeftAlone) {
  const std::string other =
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<Other><enum id=\"1\" status=\"0\"/></Other>";
  writeBytes(file(), other);
  EXPECT_EQ(TK::AddPreEntrust(file(), order("cu1105", "1", "1"), "10:00:00"), "");
  EXPECT_FALSE(TK::UpdatePreEntrust(file(), "1", -1));
  TEntrustRecord r;
  EXPECT_FALSE(TK::ReadPreEntrust(file(), "1", r));
  std::vector<std::string> rows{"stale"};
  // Listing succeeds with no rows here, while adding, updating and reading refuse the file. The
  // true result therefore does not promise that an add will work.
  EXPECT_TRUE(TK::ListPreEntrusts(file(), rows, ""));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(readBytes(file()), other);
}

}  // namespace
}  // namespace fxdesk
