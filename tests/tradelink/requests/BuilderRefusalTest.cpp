// Requests that must not go out (a credential that does not unscramble, a
// text the packet format cannot carry, an empty list, a bill month that is
// no month) and the settlement bill's date range.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Samples.h"
#include "platform/core/FixedConstants.h"
#include "tradelink/requests/uRequestCheck.h"

namespace buildertest {
namespace {

using R = ERequestBuildError::TReason;
using P = TPreParePack;

// Drives the request builders with input they have to refuse and checks what a refusal reports and
// leaves behind. Cases() mostly spoils a value in a sample record and pairs a builder call with
// the function number, reason and field expected in the ERequestBuildError; the first test runs
// that table with a new packer for each row. Two more tests set the 0x01 rule of format 1 against
// format 2 and try a password that unscrambles but cannot be sent. The last one checks the bill's
// dates twice, from the range function and from the decoded packet.
struct RefusalCase {
  std::string name;
  TBizFormat format;
  std::function<void(TBizPacker&)> build;
  std::int32_t functionNo;
  R reason;
  std::string field;
};

// A scrambled text whose digits are not whole groups, and one with a group
// above 255: neither unscrambles.
constexpr std::string_view kBroken = "1234567";
// Taken in threes, these nine digits do make whole groups, 123, 456 and 999, so it is the values
// 456 and 999 that spoil the text, not its length.
constexpr std::string_view kBadGroup = "123456999";

// The lambdas capture by copy because they run after this function has returned, when a reference
// to one of its local records would dangle.
std::vector<RefusalCase> Cases() {
  const TPackContext ctx = Context();
  TSessionRecord brokenPassword = Session();
  SetSessionPassword(brokenPassword, kBroken);
  TSessionRecord brokenToken = Session();
  SetSessionToken(brokenToken, kBadGroup);
  TSessionRecord noToken = Session();
  SetSessionToken(noToken, "");
  TEntrustRecord entrust = Entrust();
  SetEntrustToken(entrust, kBroken);
  // This one header feeds both the history query and the system messages rows. The damage is the
  // same, yet 1505 must report password and 1016 combine_password, so the error names the field of
  // the request, not of the record.
  TRequestHeader header = Header();
  SetScrambledPassword(header, kBadGroup);
  TBillConfirmRecord bill = BillConfirm();
  SetScrambledToken(bill, kBroken);
  TPreServiceRecord remarkSoh = PreService();
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, "\x01b" would be the single byte 0x1b and the separator would be gone.
  platform::writeFixed(remarkSoh.remark,
                       "a\x01"
                       "b");
  TBankReqParam bankSoh = BankParam("1", 1011);
  // Joined from two parts for the same reason: 3 and 4 are hex digits and would be drawn into the
  // escape.
  bankSoh.bank_password = std::string("12\x01") + "34";
  TRequestHeader monthly = Header();
  // The monthly flag is what makes the date matter. With a daily bill 20230229 goes out as given,
  // as the DateRanges table shows, and nothing would be refused.
  monthly.month_bill = 1;
  monthly.begin_date = 20230229;  // no such day

  constexpr TBizFormat F1 = TBizFormat::Biz1;
  constexpr TBizFormat F2 = TBizFormat::Biz2;
  return {
      {"log-in with a damaged password", F1, [=](TBizPacker& p) { P::PackVerifyClient(p, brokenPassword); },
       200, R::UnreadableSecret, "password"},
      {"database token with a damaged password", F1,
       [=](TBizPacker& p) { P::PackGetDbToken(p, brokenPassword); }, 654099, R::UnreadableSecret, "password"},
      {"bank query with a damaged password", F1,
       [=](TBizPacker& p) { P::PackQueryTransferAccounts(p, brokenPassword, ctx); }, 452, R::UnreadableSecret,
       "password"},
      {"heart-beat with a damaged token", F2, [=](TBizPacker& p) { P::PackTokenHeartbeat(p, brokenToken); },
       634004, R::UnreadableSecret, "token"},
      {"positions page without a token", F2, [=](TBizPacker& p) { P::PackHoldsListPage(p, noToken, "0"); },
       634102, R::UnreadableSecret, "token"},
      {"order with a damaged token", F2, [=](TBizPacker& p) { P::PackSendEntrust(p, entrust); }, 634012,
       R::UnreadableSecret, "token"},
      {"history query with a damaged password", F1,
       [=](TBizPacker& p) { P::PackQueryHistoryEntrusts(p, header, ctx); }, 1505, R::UnreadableSecret,
       "password"},
      {"system messages with a damaged password", F1,
       [=](TBizPacker& p) { P::PackQuerySystemMessages(p, header, ctx); }, 1016, R::UnreadableSecret,
       "combine_password"},
      {"bill confirmation with a damaged token", F2, [=](TBizPacker& p) { P::PackQRTConfirmBill(p, bill); },
       634003, R::UnreadableSecret, "token"},
      {"booking remark holding 0x01", F1,
       [=](TBizPacker& p) { P::PackRegisterAppointment(p, remarkSoh, ctx); }, 1051, R::ForbiddenByte,
       "remark"},
      {"bank password holding 0x01", F1, [=](TBizPacker& p) { P::PackRequestTransfer(p, bankSoh, ctx); },
       1011, R::ForbiddenByte, "bank_password"},
      {"contract holding a NUL byte", F2,
       [](TBizPacker& p) {
         // The length 4 has to be given: built from the bare literal, the string would end at the
         // NUL and hold just "cu". The bad text comes second, so a check of the first contract
         // alone would miss it.
         P::PackSubscribeQuotes(p, {"ag2412", std::string("cu\0x", 4)});
       },
       620001, R::ForbiddenByte, "contract_code"},
      {"subscription of nothing", F2, [](TBizPacker& p) { P::PackSubscribeQuotes(p, {}); }, 620001,
       R::EmptyList, ""},
      {"snapshot of nothing", F2, [](TBizPacker& p) { P::PackQueryArbitrageSnapshot(p, {}); }, 620201,
       R::EmptyList, ""},
      {"monthly bill of a date that is none", F1,
       [=](TBizPacker& p) { P::PackQuerySettlementBill(p, monthly, ctx); }, 1521, R::InvalidValue,
       "begin_date"},
  };
}

TEST(RequestRefusals, RefusedWithTheRequestAndFieldNamed) {
  for (const RefusalCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto packer = Packer(c.format);
    try {
      c.build(*packer);
      // Records the failure without leaving the test, so the remaining rows still run; FAIL()
      // would return here.
      ADD_FAILURE() << "built";
    } catch (const ERequestBuildError& e) {
      EXPECT_EQ(e.FunctionNo(), c.functionNo);
      EXPECT_EQ(e.Reason(), c.reason);
      EXPECT_EQ(e.Field(), c.field);
      std::string status = e.StatusText();
      EXPECT_NE(status.find(std::to_string(c.functionNo)), std::string::npos) << status;
      // A row that names no field skips these searches: an empty text is found at position 0 of
      // any string, so they would pass whatever the message said.
      if (!c.field.empty()) {
        EXPECT_NE(status.find(c.field), std::string::npos) << status;
        EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
      }
    }
    // The packer is left reopened: no column, no value, no secret.
    std::string left(packer->GetPack());
    // These run after the catch, on the same packer, so they also cover columns a builder had
    // added before it threw.
    EXPECT_EQ(left.find(kDecryptFailureText), std::string::npos);
    EXPECT_EQ(left.find(kPassword), std::string::npos);
    EXPECT_EQ(left.find(kToken), std::string::npos);
    EXPECT_EQ(packer->FieldByName(0), nullptr);
  }
}

TEST(RequestRefusals, Format2CarriesTheFormat1Separator) {
  // 0x01 is only the separator of format 1; a format 2 text may hold it.
  auto packer = Packer(TBizFormat::Biz2);
  P::PackQueryQuoteSnapshot(*packer, {"a\x01"
                                      "b"});
  // Reading the body back shows that all three bytes arrive, with 0x01 neither dropped nor taken
  // as the end of the value.
  EXPECT_EQ(DecodeRequestBody(packer->GetPack()).Value("contract_code"),
            "a\x01"
            "b");
}

TEST(RequestRefusals, APasswordHoldingTheSeparatorIsRefusedWithoutShowingIt) {
  TSessionRecord s = Session();
  // Scrambling the text properly gets it past the unscrambling step. The reason must then be
  // ForbiddenByte, not UnreadableSecret, which means the separator is looked for in the clear
  // text.
  SetSessionPassword(s, EncryptText("pw\x01zq"));
  auto packer = Packer(TBizFormat::Biz1);
  try {
    P::PackVerifyClient(*packer, s);
    FAIL() << "built";
  } catch (const ERequestBuildError& e) {
    EXPECT_EQ(e.Reason(), R::ForbiddenByte);
    EXPECT_EQ(e.Field(), "password");
    // "zq" is the part of the password behind the separator and does not occur in the field name,
    // so finding it would mean the message quotes the secret.
    EXPECT_EQ(std::string(e.what()).find("zq"), std::string::npos);
    EXPECT_EQ(e.StatusText().find("zq"), std::string::npos);
  }
}

// date and monthly are the input and ok is the result expected from SettlementBillRange. begin and
// end are compared only when ok is true, so the zeros in the refused rows are just fill.
struct BillCase {
  std::int32_t date;
  bool monthly;
  bool ok;
  std::int32_t begin;
  std::int32_t end;
};

TEST(SettlementBill, DateRanges) {
  // A monthly row may start from any day of its month: 20240215 has to give 20240201 to 20240229.
  // December has its own row because an end worked out from the next month would have to cross
  // into the next year.
  const BillCase cases[] = {
      {20240315, false, true, 20240315, 20240315},  // daily: the day itself
      {20230229, false, true, 20230229, 20230229},  // daily dates go out as given
      {20240215, true, true, 20240201, 20240229},   // leap February
      {20230201, true, true, 20230201, 20230228},   // common February
      {19000210, true, true, 19000201, 19000228},   // century, not a leap year
      {20000228, true, true, 20000201, 20000229},   // fourth century, leap year
      {20240131, true, true, 20240101, 20240131},   // 31-day month
      {20240430, true, true, 20240401, 20240430},   // 30-day month
      {20241201, true, true, 20241201, 20241231},
      {20230229, true, false, 0, 0},  // no such day
      {20241301, true, false, 0, 0},  // no such month
      {0, true, false, 0, 0},
      {2024021, true, false, 0, 0},  // seven digits
  };
  for (const BillCase& c : cases) {
    SCOPED_TRACE(c.date);
    std::int32_t begin = 0, end = 0;
    ASSERT_EQ(TPreParePack::SettlementBillRange(c.date, c.monthly, begin, end), c.ok);
    // A refused date has no range to compare or send; the refusal by the packet builder itself is
    // covered by the monthly bill row in Cases().
    if (!c.ok) continue;
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);

    TRequestHeader h = Header();
    h.month_bill = c.monthly ? 1 : 0;
    h.begin_date = c.date;
    // Set to 2 for daily rows as well, so that the "0" expected from them below shows the builder
    // overriding the header's value.
    h.total_type = 2;
    auto packer = Packer(TBizFormat::Biz1);
    TPreParePack::PackQuerySettlementBill(*packer, h, Context());
    TDecodedRequest d = DecodeRequestBody(packer->GetPack());
    EXPECT_EQ(d.Value("begin_date"), std::to_string(c.begin));
    EXPECT_EQ(d.Value("end_date"), std::to_string(c.end));
    EXPECT_EQ(d.Value("total_type"), c.monthly ? "2" : "0");
  }
}

}  // namespace
}  // namespace buildertest
