// The VIP records' text fields and the push records read through fxdesk's
// layouts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Samples.h"
#include "vip/link/records/uPushRecords.h"

namespace viptest {
namespace {

// Fund accounts keep 16 bytes and drop the rest without an error. Code that reads a full field
// must therefore go by its width and not look for a terminator.
TEST(VipRecords, TextsAreCutToTheirWidthAndAFullFieldHasNoTerminator) {
  TSessionRecord s;
  ClearSession(s);
  SetSessionFundAccount(s, "1234567890123456789");  // 19 characters into 16
  SetSessionOpStation(s, "10.0.0.1;AA");
  EXPECT_EQ(SessionFundAccount(s), "1234567890123456");
  EXPECT_EQ(SessionOpStation(s), "10.0.0.1;AA");
  // The text takes 11 bytes, 0 to 10, so the shorter field does end in a zero at index 11.
  EXPECT_EQ(s.OpStation[11], '\0');
  // A character is never split: "账" is 2 GBK bytes and does not fit in 1.
  char narrow[2];
  platform::writeFixed(narrow, "A账");
  EXPECT_EQ(platform::readFixed(narrow), "A");
}

// The session keeps the password scrambled, as the text requests carry: cut
// to 16 GBK bytes without splitting a character, spaces at either end
// trimmed, a character GBK cannot hold as "?".
TEST(VipRecords, TheSessionHoldsThePasswordScrambledAsRequestsCarryIt) {
  struct Case {
    const char* typed;
    const char* carried;
  };
  const Case cases[] = {
      {"Pw#12345", "Pw#12345"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},   // exactly 16
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"},  // 17 into 16
      {"ABCDEFGHIJKLMNO账", "ABCDEFGHIJKLMNO"},   // 15 + 2 bytes: the character goes whole
      {" Pw 12 ", "Pw 12"},
      {"ab\xF0\x9F\x98\x80", "ab?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TSessionRecord s;
    ClearSession(s);
    // The setter takes text that is already scrambled; cutting and trimming show only once
    // HeldPassword turns it back.
    SetSessionPassword(s, ScramblePassword(c.typed));
    // The explicit size takes in every byte of the field, so a plain copy after a zero byte would
    // be found as well.
    const std::string held(s.Password, sizeof s.Password);
    EXPECT_EQ(held.find(c.carried), std::string::npos) << "no plain copy in the record";
    EXPECT_EQ(HeldPassword(s.Password), c.carried);
  }
}

// The order record is filled first, so the zeros prove that ClearEntrust erased it. The unary plus
// passes the fields to the macros by value.
TEST(VipRecords, AZeroedRecordReadsEmpty) {
  TSessionRecord s;
  ClearSession(s);
  EXPECT_EQ(SessionFundAccount(s), "");
  EXPECT_EQ(SessionServerAddress(s), "");
  EXPECT_EQ(+s.ServerPort, 0);
  TEntrustRecord e = Entrust();
  ClearEntrust(e);
  EXPECT_EQ(platform::readFixed(e.contract_code), "");
  EXPECT_EQ(platform::readFixed(e.password), "");
  EXPECT_EQ(+e.entrust_no, 0);
  EXPECT_EQ(+e.futu_entrust_prop, 0);
}

TEST(VipRecords, PasswordsAreWipedFromRecordsAndTheSession) {
  TSessionRecord s = Session();
  WipeSessionPassword(s);
  // Compares the whole field, because a wipe that only zeroed the first byte would also read as
  // empty.
  EXPECT_EQ(std::string(s.Password, sizeof s.Password), std::string(sizeof s.Password, '\0'));
  EXPECT_EQ(SessionFundAccount(s), std::string(kAccount) + " ") << "only the password goes";
  TBankReqParam bank = Bank();
  WipeRecord(bank);
  EXPECT_TRUE(bank.fund_password.empty());
  EXPECT_TRUE(bank.bank_password.empty());
  EXPECT_EQ(platform::readFixed(bank.password), "");
  TRequestHeader h = Header();
  WipeRecord(h);
  EXPECT_EQ(platform::readFixed(h.password), "");
}

// The number must fit a signed 32-bit integer: 2147483647 passes and one more does not. Spaces
// around it are accepted, a space inside is not, and empty text gives no number rather than 0.
TEST(VipRecords, OnlyAThirtyTwoBitNumberIsAFundAccount) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> number;
  };
  const Case cases[] = {
      {"80001234", 80001234},       {" 80001234 ", 80001234}, {"2147483647", 2147483647},
      {"2147483648", std::nullopt}, {"ABC123", std::nullopt}, {"", std::nullopt},
      {"12 34", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FundAccountNumber(c.text), c.number);
  }
}

TEST(VipRecords, PushRecordsAreCopiedCutOrPadded) {
  std::string raw(kQuoteRecordSize + 12, '\x55');
  // Seven bytes are copied so that the zero ends the code; without it the 0x55 filling would be
  // read as part of the name.
  std::memcpy(raw.data(), "IF2412\0", 7);
  const TQuoteRecord q = QuoteOf(raw);
  EXPECT_EQ(ReportText(q.ContractCode), "IF2412");
  EXPECT_EQ(std::string(q.Reserved7, sizeof q.Reserved7), std::string(4, '\0'))
      << "bytes past 308 never read";
  // The low byte comes first, so 05 gives order number 5. Everything after the given bytes must
  // read as zero, the status and the tail included.
  const TEntrustReportRecord shortReport = EntrustReportOf("\x05\x00\x00\x00");
  EXPECT_EQ(+shortReport.Shared.entrust_no, 5);
  EXPECT_EQ(shortReport.Shared.entrust_status, '\0');
  EXPECT_EQ(std::string(shortReport.Tail, sizeof shortReport.Tail), std::string(16, '\0'));
}

}  // namespace
}  // namespace viptest
