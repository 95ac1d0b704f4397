// Record layouts are checked at compile time by the static_asserts in their
// headers; these tests check how the text fields are filled and read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/records/uRequestRecords.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {
namespace {

// The code is 13 bytes wide and starts at offset 3, so the name begins at 16 and hold_unit at 29.
// Checking raw bytes at those offsets shows that neither text spills over or leaves a gap.
TEST(RecordFields, FullWidthTextHasNoTerminatorAndReadsBackWhole) {
  TContractInfo contract{};
  // A non-zero fill exposes missing padding: 白糖 takes 4 bytes of its field, and leftover 0x7F
  // bytes would be read back behind it.
  std::memset(&contract, 0x7F, sizeof contract);
  platform::writeFixed(contract.contract_code, "ABCDEFGHIJKLM");  // 13 characters
  platform::writeFixed(contract.contract_name, "白糖");
  contract.hold_unit = 0x11223344;
  EXPECT_EQ(contract.contract_code[12], 'M');
  // The next field starts right after the last character, no NUL between.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&contract)[16], 0xB0);  // GBK lead byte of 白
  EXPECT_EQ(platform::readFixed(contract.contract_code), "ABCDEFGHIJKLM");
  EXPECT_EQ(platform::readFixed(contract.contract_name), "白糖");
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&contract);
  // The low byte of 0x11223344 comes first in memory.
  EXPECT_EQ(bytes[29], 0x44);  // little-endian integer right after the name
}

TEST(RecordFields, EntrustTextsAreCutToTheirWidthWithoutSplittingACharacter) {
  TEntrustRecord record;
  std::memset(&record, 0x55, sizeof record);
  ClearEntrust(record);
  // The check goes byte by byte over the whole record, so it also covers fields that this test
  // does not name.
  for (std::size_t i = 0; i < sizeof record; ++i) ASSERT_EQ(reinterpret_cast<const char*>(&record)[i], 0);

  platform::writeFixed(record.contract_code, "IF10061");  // 7 fits exactly
  EXPECT_EQ(platform::readFixed(record.contract_code), "IF10061");
  platform::writeFixed(record.contract_code, "IF1006123");  // longer: cut to 7
  EXPECT_EQ(platform::readFixed(record.contract_code), "IF10061");
  platform::writeFixed(record.contract_code, "a中文字");  // 1 + 2 + 2 + 2 bytes
  EXPECT_EQ(platform::readFixed(record.contract_code), "a中文字");
  // In GBK this is 2 + 2 + 2 + 2 = 8 bytes for a field of 7. Cutting at 7 would leave half of 字,
  // so the text stops at 6. The write before filled the field, so the seventh byte has to be reset
  // as well.
  platform::writeFixed(record.contract_code, "ab中文字");  // 8 bytes: the last character goes whole
  EXPECT_EQ(platform::readFixed(record.contract_code), "ab中文");
  EXPECT_EQ(record.entrust_bs[0], 0);  // nothing written past the field
}

// Plain session texts that are too long are cut without an error, and the setters differ in the
// room they keep. The 60 characters of the station text shrink to 39 plus a NUL at index 39, while
// the server address may use its 16 bytes without a terminator.
TEST(RecordFields, SessionTextsKeepTheirTerminator) {
  TSessionRecord session;
  // The fill makes sure that the empty values seen later come from ClearSession and not from
  // memory that happened to be zero.
  std::memset(&session, 0x33, sizeof session);
  ClearSession(session);
  SetSessionOpStation(session, std::string(60, 'x'));
  EXPECT_EQ(SessionOpStation(session), std::string(39, 'x'));
  EXPECT_EQ(session.OpStation[39], 0);
  SetSessionErrorText(session, std::string(300, 'e'));
  EXPECT_EQ(SessionErrorText(session).size(), 255u);
  SetSessionDbToken(session, std::string(70, 'd'));
  EXPECT_EQ(SessionDbToken(session), std::string(64, 'd'));
  SetSessionServerAddress(session, "192.168.100.200:");  // 16: this one may be full
  EXPECT_EQ(SessionServerAddress(session), "192.168.100.200:");
  SetSessionFundAccount(session, "资金帐号");
  EXPECT_EQ(SessionFundAccount(session), "资金帐号");
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+session.ClientIndex, 0);
}

TEST(QuoteRecords, RawValuesAreCutOrZeroFilledToTheRecord) {
  // 400 bytes are more than the record takes, so the surplus has to be dropped. Finding 0xAB at
  // byte 311 shows that the copy reaches that far.
  std::vector<unsigned char> raw(400, 0xAB);
  std::memcpy(raw.data(), "cu1105", 6);
  TQuoteRecord quote;
  CopyQuoteRecord(raw.data(), raw.size(), quote);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&quote)[311], 0xAB);

  // quote still holds 0xAB from the copy before, so the zeros checked below prove that the tail is
  // cleared. Byte 99 is the last one taken from the short value.
  CopyQuoteRecord(raw.data(), 100, quote);  // short value: the rest is zero
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&quote)[99], 0xAB);
  EXPECT_EQ(+quote.UpLimitPrice, 0.0);
  EXPECT_EQ(+quote.SellLevels[3].Amount, 0);

  TArbitQuoteRecord arbit;
  CopyArbitQuoteRecord(raw.data(), raw.size(), arbit);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&arbit)[127], 0xAB);
}

// A level is an 8-byte price followed by a 4-byte amount. The arrays start at level 2, so
// BuyLevels[3] is level 5 at 212 + 36 = 248, and the amount of SellLevels[1] lies at 260 + 12 + 8
// = 280.
TEST(QuoteRecords, LevelsFollowEachOtherInTwelveByteSteps) {
  TQuoteRecord quote{};
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&quote);
  const double price = 3012.5;
  const std::int32_t amount = 77;
  // memcpy puts the value at a byte offset without needing the address to be aligned for a double.
  std::memcpy(bytes + 212 + 3 * 12, &price, 8);   // bid level 5
  std::memcpy(bytes + 260 + 12 + 8, &amount, 4);  // ask level 3 amount
  EXPECT_EQ(+quote.BuyLevels[3].Price, price);
  EXPECT_EQ(+quote.SellLevels[1].Amount, amount);
}

// Reading stops at the first NUL, and blanks on both sides are dropped afterwards: \"IF1106
// \\0garbage\" loses the garbage first and then the blank. The size is passed along because the
// length of a text with embedded NULs cannot be found from its pointer.
TEST(QuoteRecords, NulPaddedAndBlankPaddedCodesAreTheSameKey) {
  const struct {
    const char* bytes;
    std::size_t size;
  } cases[] = {
      {"IF1106\0\0\0\0\0\0\0", 13},
      {"IF1106       ", 13},
      {"  IF1106     ", 13},
      {"IF1106 \0garbage", 13},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteText(c.bytes, c.size), "IF1106");
  // The array is full and has no terminator, so QuoteText must take its limit from the array size.
  const char full[13] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'};
  EXPECT_EQ(QuoteText(full), "ABCDEFGHIJKLM");
}

TEST(ReportRecords, WideTextsFillTheirFieldAndStopAtTheNextOne) {
  TEntrustReportRecord report;
  std::memset(&report, 0, sizeof report);
  report.fund_account = 1;
  // 21 digits fill the field completely. Writing the next text and then reading both back shows
  // that neither disturbs the other.
  platform::writeFixed(report.futures_account, std::string(21, '9'));
  platform::writeFixed(report.exchange_name, "郑州");
  EXPECT_EQ(platform::readFixed(report.futures_account), std::string(21, '9'));
  EXPECT_EQ(platform::readFixed(report.exchange_name), "郑州");
  report.time_condition = kDefaultTimeCondition;
  // Byte 219 ties the default time condition, the character 3, to its place in the record.
  EXPECT_EQ(reinterpret_cast<const char*>(&report)[219], '3');
}

TEST(QuoteRecords, TakenFromTheRawFieldOfEachRow) {
  auto packer = NewBizPacker(TBizFormat::Biz2);
  packer->BeginPack();
  packer->AddRawField(std::string(kQuoteRawField), 1024);
  std::string first(400, '\x11');
  // The seventh byte copied is a NUL. Without it the 0x11 filler would be read as part of the
  // contract code.
  std::memcpy(first.data(), "cu1105\0", 7);
  packer->FieldByName(0)->SetValue(TBizValue::FromBytes(first));
  packer->AddRow();
  // The explicit length of 8 keeps the two NULs in the value; a string_view built from the pointer
  // alone would end after IF1106.
  packer->FieldByName(0)->SetValue(TBizValue::FromBytes(std::string_view("IF1106\0\0", 8)));
  packer->EndPack();

  TBizPacketReader reader;
  TBizUnpacker& rows = reader.Open(packer->GetPack());
  TQuoteRecord quote;
  ASSERT_TRUE(TakeQuoteRecord(rows, quote));
  EXPECT_EQ(QuoteText(quote.ContractCode), "cu1105");
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&quote)[311], 0x11);
  rows.Next();
  ASSERT_TRUE(TakeQuoteRecord(rows, quote));
  EXPECT_EQ(QuoteText(quote.ContractCode), "IF1106");
  // The first row filled this record with 0x11 bytes, so the zero must come from taking the short
  // second value.
  EXPECT_EQ(+quote.PreSquarePrice, 0.0);  // short value: the rest is zero

  auto other = NewBizPacker(TBizFormat::Biz2);
  other->BeginPack();
  other->AddStrField("contract_code", 20);
  other->FieldByName(0)->SetText("cu1105");
  other->EndPack();
  // The same reader is opened again here, after the last use of rows.
  TBizUnpacker& noRaw = reader.Open(other->GetPack());
  // A row without the raw field must report failure and leave the caller's record as it was, which
  // the 0x22 fill makes visible.
  std::memset(&quote, 0x22, sizeof quote);
  EXPECT_FALSE(TakeQuoteRecord(noRaw, quote));
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&quote)[0], 0x22);
}

}  // namespace
}  // namespace fxdesk
