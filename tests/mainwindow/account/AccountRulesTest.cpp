// The account pages' rules without a window: bill parts, throttle, names, the
// centre's address and daily marker, the margin file, the bank checks, the
// booking record and the query ranges.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "mainwindow/account/uAccountRules.h"
#include "platform/core/TextCodec.h"
#include "tests/support/TempDir.h"
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {
namespace {

// The collector is idle until "-1" starts a query and asks for part 0. From then on it answers a
// part number with the next one, so "2" gives 3.
TEST(BillCollector, PartNumbersFollowTheAnswerAndStopAtTheBound) {
  TBillCollector c;
  EXPECT_EQ(c.NextPart("2"), std::nullopt);  // no bill asked for
  EXPECT_EQ(c.NextPart("-1"), 0);
  EXPECT_EQ(c.NextPart("2"), 3);
  // An answer that is no number counts as part 0, so part 1 is asked for next.
  EXPECT_EQ(c.NextPart("x"), 1);
  ASSERT_TRUE(c.Append("a\r\nb"));
  // Finish splits the collected text at its line breaks and ends the query, so the collector is
  // idle again afterwards.
  EXPECT_EQ(c.Finish(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(c.Running());

  // A peer that always answers "one more part" is cut off.
  ASSERT_EQ(c.NextPart("-1"), 0);
  c.Append("part");
  // Starts at 1 because "-1" has already asked for part 0. The peer answers "0" each time, so the
  // part number never grows and only a count of the requests can end the loop.
  int asked = 1;
  while (c.NextPart("0")) ++asked;
  EXPECT_EQ(asked, kMaxBillParts);
  // Reaching the bound drops the text collected so far, so a cut-off bill cannot be taken for a
  // whole one.
  EXPECT_TRUE(c.Text().empty());
  EXPECT_FALSE(c.Running());
}

// A second "-1" while a query is still running starts over with empty text, so parts of two bills
// never mix.
TEST(BillCollector, NewQueryDropsWhatAFailedOneLeft) {
  TBillCollector c;
  c.NextPart("-1");
  c.Append("stale");
  c.NextPart("-1");
  EXPECT_EQ(c.Text(), "");
}

TEST(QueryThrottle, AcceptsOneQueryInFiveSeconds) {
  TQueryThrottle t(5000);
  EXPECT_TRUE(t.Accept(10000));
  EXPECT_FALSE(t.Accept(13000));
  // Exactly 5000 ms after the accepted query is enough. The refused try at 13000 did not restart
  // the wait, or this one, 2000 ms later, would be refused too.
  EXPECT_TRUE(t.Accept(15000));
  EXPECT_FALSE(t.Accept(19999));
  // The tick count wraps around without a false refusal.
  TQueryThrottle w(5000);
  EXPECT_TRUE(w.Accept(0xFFFFF000u));
  // In unsigned arithmetic the distance across the wrap is 0x2000 + 5000 = 13192 ms, well over the
  // interval.
  EXPECT_TRUE(w.Accept(0x00001000u + 5000));
}

// Month and day are padded to two digits. A monthly name ignores the day passed in, so the 28 does
// not appear.
TEST(BillSaveName, DailyAndMonthly) {
  EXPECT_EQ(BillSaveName(false, 2026, 12, 3), "20261203日帐单.txt");
  EXPECT_EQ(BillSaveName(true, 2026, 2, 28), "202602月帐单.txt");
}

// The user id loses its outer blanks before it goes into the address. The password's "&" and "="
// must be escaped, or they would split it into further parameters.
TEST(CfmmcAddress, EveryValueIsEscaped) {
  EXPECT_EQ(CfmmcLoginAddress("https://site", "0001", " 80001234 ", "3", "a&b=c d"),
            "https://site/loginByKey.do?companyID=0001&userid=80001234&keyid=3&passwd=a%26b%3Dc%20d");
  // Escaping works on the UTF-8 bytes, so this one character gives three escapes.
  EXPECT_EQ(UrlEscape("中"), "%E4%B8%AD");
  // Letters, digits and the four marks "-", "_", "." and "~" pass unchanged.
  EXPECT_EQ(UrlEscape("A-z_0.~"), "A-z_0.~");
}

class DailyMarker : public testing::TempDirTest {};

TEST_F(DailyMarker, OpensOnceADay) {
  const auto marker = dir_ / "ShowCfmmcBill.ini";
  std::tm day{};
  // std::tm counts years from 1900 and months from 0, so this is 14 December 2026, 09:00 local
  // time. Six hours later is still the same day, while 24 and 25 hours later both fall on the
  // 15th.
  day.tm_year = 126;
  day.tm_mon = 11;
  day.tm_mday = 14;
  day.tm_hour = 9;
  const std::time_t morning = std::mktime(&day);
  EXPECT_TRUE(TakeDailyCfmmcMarker(marker, morning));              // created
  EXPECT_FALSE(TakeDailyCfmmcMarker(marker, morning + 6 * 3600));  // same day
  EXPECT_TRUE(TakeDailyCfmmcMarker(marker, morning + 24 * 3600));  // next day: rewritten
  EXPECT_FALSE(TakeDailyCfmmcMarker(marker, morning + 25 * 3600));
  // The marker stays empty even after the rewrite, so the day is not kept in its contents.
  EXPECT_EQ(std::filesystem::file_size(marker), 0u);
}

// Builds a zeroed contract with the same hands, price step and limits each time; the tests vary
// only exchange, code, name and ratio. The ratio is a fraction: 0.05 is printed as 5.000000%.
TContractInfo Contract(const char* exch, const char* code, const char* name, double ratio) {
  TContractInfo c{};
  platform::writeFixed(c.futu_exch_type, exch);
  platform::writeFixed(c.contract_code, code);
  platform::writeFixed(c.contract_name, name);
  c.amount_per_hand = 10;
  c.futu_price_step = 1;
  c.hold_unit = 1;
  c.limited_amount = 500;
  c.open_bail_ratio = ratio;
  return c;
}

// The contracts are inserted out of order. The blank after the cotton name must be gone in its
// line, and the price step 1 is written with three decimals.
TEST(BailInfo, LinesAreOrderedByExchangeThenCode) {
  std::multimap<std::string, std::unique_ptr<TContractInfo>> list;
  for (auto c : {Contract("F2", "m2701", "豆粕", 0.08), Contract("F1", "SR701", "白糖", 0.07),
                 Contract("F2", "a2701", "豆一", 0.09), Contract("F1", "CF701", "棉花 ", 0.05)})
    list.emplace(platform::readFixed(c.contract_code), std::make_unique<TContractInfo>(c));
  EXPECT_EQ(BailInfoLines(list), (std::vector<std::string>{
                                     "F1,CF701,棉花,10,1.000,1,500,5.000000%",
                                     "F1,SR701,白糖,10,1.000,1,500,7.000000%",
                                     "F2,a2701,豆一,10,1.000,1,500,9.000000%",
                                     "F2,m2701,豆粕,10,1.000,1,500,8.000000%",
                                 }));
}

// The checks run in the order of the inputs: bank, amount, confirmation, transfer type. The first
// one that fails gives the message and the field to focus. With the amounts disabled, as for a
// balance query, both amount checks are skipped.
TEST(CheckBankRequest, TheTenChecks) {
  struct Case {
    const char* what;
    std::vector<std::string> banks;
    bool amountEnabled;
    std::string amount;
    std::string confirm;
    int busiFlag;
    std::string message;
    TBankFocus focus;
  };
  const std::vector<std::string> bank{"0102 工商银行", "0103 农业银行"};
  const std::vector<Case> cases{
      {"no bank", {}, true, "100", "100", 0, "没有开通转帐！", TBankFocus::None},
      {"empty amount", bank, true, " ", "100", 0, "请输入转帐金额！", TBankFocus::Amount},
      {"zero", bank, true, "0", "0", 0, "转帐金额输入不符合要求！", TBankFocus::Amount},
      {"letters", bank, true, "abc", "abc", 0, "转帐金额输入不符合要求！", TBankFocus::Amount},
      {"no confirmation", bank, true, "100", "", 0, "请输入确认金额！", TBankFocus::Confirm},
      {"trailing blank", bank, true, "100", "100 ", 0, "两次金额输入不一致！", TBankFocus::Confirm},
      {"no type", bank, true, "100", "100", -1, "请选择转帐类型！", TBankFocus::BusiFlag},
      {"to futures", bank, true, "100", "100", 0, "", TBankFocus::None},
      {"balance, amounts disabled", bank, false, "", "", 2, "", TBankFocus::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBankRequestInput in;
    in.bankEntries = c.banks;
    // An empty bank list has no selection, which is index -1; otherwise the first entry is chosen.
    in.bankIndex = c.banks.empty() ? -1 : 0;
    in.amountEnabled = in.confirmEnabled = c.amountEnabled;
    in.amount = c.amount;
    in.confirm = c.confirm;
    in.busiFlagIndex = c.busiFlag;
    in.fundPassword = " 1234 ";
    TBankReqParam p;
    const auto r = CheckBankRequest(in, p);
    EXPECT_EQ(r.ok, c.message.empty());
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(static_cast<TBankFocus>(r.focus), c.focus);
  }
  // Filled by position: bank entries and index, amount with its enabled flag before it,
  // confirmation likewise, transfer type, fund password. Reordering the struct's fields would
  // silently change these inputs.
  TBankRequestInput in{{"0102 工商银行"}, 0, false, "", false, "", 2, "", ""};
  TBankReqParam p;
  ASSERT_TRUE(CheckBankRequest(in, p).ok);
  // The bank number is the part of the entry before the blank.
  EXPECT_EQ(p.bank_no, "0102");
  // The direction is not the list index: index 2 gives "4" with function 1013, index 1 below gives
  // "2" with function 1011.
  EXPECT_EQ(p.transfer_direction, "4");
  EXPECT_EQ(p.function_id, 1013);
  EXPECT_EQ(p.occur_balance, "");
  in = {{"0102 工商银行"}, 0, true, "100.5", true, "100.5", 1, " 8888 ", ""};
  ASSERT_TRUE(CheckBankRequest(in, p).ok);
  EXPECT_EQ(p.transfer_direction, "2");
  EXPECT_EQ(p.function_id, 1011);
  // The same parameter record is filled a second time, so the empty amount of the balance query
  // must be overwritten.
  EXPECT_EQ(p.occur_balance, "100.5");
  // The fund password is sent without its outer blanks.
  EXPECT_EQ(p.fund_password, "8888");
}

// The span is the difference of the two days: 1 to 8 September is 7 and passes, 1 to 9 is 8 and
// fails. A history range must also end before the trading day given as third argument; with 0
// there, that check is left out.
TEST(QueryRanges, BookingAndHistory) {
  const TDay sep1{2009, 9, 1}, sep2{2009, 9, 2}, sep8{2009, 9, 8}, sep9{2009, 9, 9}, sep10{2009, 9, 10};
  EXPECT_EQ(CheckQueryRange(sep1, sep8), "");
  EXPECT_EQ(CheckQueryRange(sep1, sep9), "查询跨度不能大于7天");
  EXPECT_EQ(CheckQueryRange(sep9, sep1), "查询起始日期不能大于结束日期");
  EXPECT_EQ(CheckHistoryRange(sep2, sep9, 20090910), "");
  EXPECT_EQ(CheckHistoryRange(sep1, sep9, 20090910), "查询跨度不能大于7天");
  EXPECT_EQ(CheckHistoryRange(sep9, sep10, 20090910), "查询结束日期不能大于等于当前日期");
  // Both days are the trading day here, and the start date's message comes first.
  EXPECT_EQ(CheckHistoryRange(sep10, sep10, 20090910), "查询起始日期不能大于等于当前日期");
  EXPECT_EQ(CheckHistoryRange(sep9, sep10, 0), "");
  // Across a month and a year end.
  EXPECT_EQ(CheckQueryRange({2026, 12, 28}, {2027, 1, 4}), "");
  // 2024 is a leap year, so the day before 1 March is the 29th.
  EXPECT_EQ(DayBefore({2024, 3, 1}).Text(), "20240229");
  EXPECT_EQ(DayBefore({2027, 1, 1}).Text(), "20261231");
}

TEST(QueryRanges, TradingDateParsesAsTheMainWindowPassesIt) {
  ASSERT_TRUE(ParseTradingDate("20090910"));
  EXPECT_EQ(ParseTradingDate("20090910")->Text(), "20090910");
  EXPECT_EQ(ParseTradingDate("2009-09-10")->Text(), "20090910");
  // September has 30 days, so eight digits alone are not enough: the day must exist.
  EXPECT_FALSE(ParseTradingDate("20090931"));
  EXPECT_FALSE(ParseTradingDate("2009091"));
  EXPECT_FALSE(ParseTradingDate("abc"));
}

TEST(BuildBooking, ChecksAndRecordBytes) {
  struct Case {
    int type;
    std::string bank, account, amount, message;
  };
  const std::vector<Case> cases{
      {-1, "3 银行", "6222", "100", "请选择预约类型！"},
      {1, "", "6222", "100", "尚未选择预约银行！"},
      {1, "3 银行", " ", "100", "银行帐号为空，预约操作不能继续进行！"},
      {1, "3 银行", "6222", "", "请输入预约金额！"},
      {1, "3 银行", "6222", "abc", "请检查预约金额输入是否符合要求！"},
      {1, "3 银行", "6222", "0", "预约金额必须大于0！"},
  };
  // Each case spoils one input and leaves the others good, so the message belongs to that check
  // alone. A type of -1 means nothing is selected.
  for (const Case& c : cases) {
    TPreServiceRecord r{};
    EXPECT_EQ(BuildBooking({c.type, c.bank, c.account, c.amount, "", {2026, 12, 15}}, r).message, c.message);
  }
  TPreServiceRecord r{};
  ASSERT_TRUE(BuildBooking({1, "3 银行", "6222", "5000", "备注", {2026, 12, 15}}, r).ok);
  TPreServiceRecord expected{};
  // Type index 1 is written as "3". The bank number, also "3", comes from the text before the
  // blank in the bank entry.
  std::memcpy(expected.draw_type, "3", 1);
  std::memcpy(expected.bank_no, "3", 1);
  std::memcpy(expected.occur_balance, "5000", 4);
  // The record holds GBK bytes while the source text is UTF-8, so the expected remark is converted
  // first.
  const std::string remark = platform::utf8ToGbk("备注");
  std::memcpy(expected.remark, remark.data(), remark.size());
  std::memcpy(expected.occur_date, "20261215", 8);
  // This date does not come from the input; the booking's own day goes into occur_date.
  std::memcpy(expected.valid_date, "29991231", 8);
  // The whole record is compared, so a field that should stay empty must still be all zero bytes.
  EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
}

// The password is checked first, and a blank one counts as missing. An amount that is no number
// gets the same message as one that is not above 0, and 6000 fails against a booking of 5000.
TEST(CheckDrawInput, AmountWithinTheBooking) {
  EXPECT_EQ(CheckDrawInput(" ", "100", "5000").message, "请输入资金密码！");
  EXPECT_EQ(CheckDrawInput("1", "", "5000").message, "请输入取款金额！");
  EXPECT_EQ(CheckDrawInput("1", "x", "5000").message, "取款金额必须大于0！");
  EXPECT_EQ(CheckDrawInput("1", "6000", "5000").message, "取款金额不能大于预约金额！");
  EXPECT_TRUE(CheckDrawInput("1", "3000", "5000").ok);
}

}  // namespace
}  // namespace fxdesk
