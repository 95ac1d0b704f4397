// The VIP entry's rules without a window: contract lookups, price formats,
// the record heads, the trading-code lookup and the codes an exchange offers.

#include <gtest/gtest.h>

#include "EntryFixture.h"
#include "support/QtTestApp.h"
#include "vip/link/records/uContractList.h"
#include "vip/window/entry/uEntrustFill.h"

namespace vipentry_test {
namespace {

// Matching ignores case but needs the whole code between commas: "sr601" finds "SR601", while
// "SR60", a mere prefix of it, does not. A miss returns the typed code, an empty exchange and a
// step of 0, so callers must treat 0 as no known step.
TEST(ContractList, LookupsByCodeBetweenCommas) {
  Fake main;
  FillAccount(main);
  const TContractLines& list = main.lists.FContractList;
  struct Case {
    const char* code;
    const char* found;
    const char* exch;
    double step;
  } cases[] = {
      {"sr601", "SR601", "F1", 1},     {"CU2601", "cu2601", "F3", 10},
      {"IF2601", "IF2601", "F4", 0.2}, {"zz9999", "zz9999", "", 0},  // unknown: the input as typed
      {"SR60", "SR60", "", 0},  // 4 characters: never looked up for code and exchange
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindContract(list, c.code), c.found) << c.code;
    EXPECT_EQ(GetContractExchType(list, c.code), c.exch) << c.code;
    EXPECT_DOUBLE_EQ(GetContractPriceStep(list, c.code), c.step) << c.code;
  }
  // The step is looked up whatever the length of the code.
  EXPECT_DOUBLE_EQ(GetContractPriceStep({"F2,a01,豆一,10,2.000,1,1,5%"}, "a01"), 2);
  // A step field that is not a number reads as 0, the same result as for an unknown contract.
  EXPECT_DOUBLE_EQ(GetContractPriceStep({"F2,a01,豆一,10,x,1,1,5%"}, "a01"), 0);
}

// The cases pin the borders: 1000 gives no decimals, 999 and 100 give one, 10 gives two, 5 and 1
// give three, and zero or below gives an empty format. GetPriceFormat starts from the contract's
// own step, so 0.2 leads to one decimal and 10 to none; an unknown contract gets the empty format.
TEST(ContractList, PriceFormats) {
  struct Case {
    int tag;
    const char* format;
  } cases[] = {{1000, "%.0f"}, {999, "%.1f"}, {100, "%.1f"}, {10, "%.2f"},
               {5, "%.3f"},    {1, "%.3f"},   {0, ""},       {-5, ""}};
  for (const Case& c : cases) EXPECT_EQ(GetPriceFormatByStep(c.tag), c.format) << c.tag;
  Fake main;
  FillAccount(main);
  EXPECT_EQ(GetPriceFormat(main.lists.FContractList, "IF2601"), "%.1f");
  EXPECT_EQ(GetPriceFormat(main.lists.FContractList, "cu2601"), "%.0f");
  EXPECT_EQ(GetPriceFormat(main.lists.FContractList, "zz9999"), "");
  // 3500.26 is rounded to one decimal. An empty format still writes the number, without trailing
  // zeros, and "%s" is treated the same way, because handing a double to that conversion would be
  // undefined behaviour.
  EXPECT_EQ(FormatPrice("%.1f", 3500.26), "3500.3");
  EXPECT_EQ(FormatPrice("", 3500.50), "3500.5");
  EXPECT_EQ(FormatPrice("%s", 2), "2") << "only the formats of a step are written";
}

// The junk contract code proves that FillEntrustHeader also empties the fields it does not fill.
// Contract, price and amount must therefore be written after the head, or they are lost.
TEST(EntrustFill, TheHeadComesFromTheSession) {
  Fake main;
  FillAccount(main);
  TEntrustRecord r;
  ClearEntrust(r);
  platform::writeFixed(r.contract_code, "junk");
  FillEntrustHeader(r, main.session, main.op);
  EXPECT_EQ(readFixed(r.fund_account), "80001234");
  EXPECT_EQ(viptest::HeldPassword(r.password), "Pw#1");
  EXPECT_EQ(readFixed(r.op_station), "10.0.0.9;AABBCC");
  EXPECT_EQ(readFixed(r.branch_no), "8");
  EXPECT_EQ(readFixed(r.contract_code), "");
}

// The account already in the record chooses among the codes of an exchange, so it must be written
// before the call. CF_B belongs to F4: asking for F3 returns false and changes nothing, while F4
// picks the second of its two codes, the one with rights "B". The limit text is copied with its
// blanks.
TEST(EntrustFill, TradingCodeOfTheExchangeAndTheComboText) {
  Fake main;
  FillAccount(main);
  TEntrustRecord r;
  ClearEntrust(r);
  platform::writeFixed(r.futures_account, "CF_B");
  EXPECT_FALSE(FillTradingCode(r, "F3", main.lists, main.op, {}));
  EXPECT_EQ(readFixed(r.seat_no), "") << "no match leaves the record";
  ASSERT_TRUE(FillTradingCode(r, "F4", main.lists, main.op, {" 3850.6 ", "3150.8", true}));
  EXPECT_EQ(readFixed(r.futu_exch_type), "F4");
  EXPECT_EQ(readFixed(r.seat_no), "S01");
  EXPECT_EQ(readFixed(r.futures_rights), "B");
  EXPECT_EQ(readFixed(r.futures_restricts), "R");
  EXPECT_EQ(readFixed(r.branch_no), "8");
  EXPECT_EQ(readFixed(r.uplimited_price), " 3850.6 ");
  // The unary plus promotes the field to int, so that it is compared and printed as a number.
  EXPECT_EQ(+r.entrust_source, 4);
  EXPECT_EQ(+r.entrust_kind, 4);
  EXPECT_EQ(TradingCodeOf("CF_B|套保"), "CF_B");
  EXPECT_EQ(TradingCodeOf("ZZ001"), "ZZ001");
}

// F1 now has ZZ001 and ZZ002, and only the later one is offered. F4 offers its whole account list,
// and the default code counts only when quick is true: it may be given with or without the text
// after the bar, and an unknown one falls back to index 0. An exchange without codes selects -1.
TEST(EntrustFill, TradingCodesAnExchangeOffers) {
  Fake main;
  FillAccount(main);
  AddTradingCode(main.lists, "F1", "ZZ002", "");
  struct Case {
    const char* exch;
    bool quick;
    const char* defaultCode;
    std::vector<std::string> items;
    int selected;
  } cases[] = {
      {"F1", false, "", {"ZZ002"}, 0},  // the last code of the exchange alone
      {"F5", false, "", {}, -1},
      {"F4", false, "CF_B|套保", {"CF_A|投机", "CF_B|套保"}, 0},
      {"F4", true, "CF_B|套保", {"CF_A|投机", "CF_B|套保"}, 1},
      {"F4", true, "CF_B", {"CF_A|投机", "CF_B|套保"}, 1},
      {"F4", true, "CF_X", {"CF_A|投机", "CF_B|套保"}, 0},
  };
  for (const Case& c : cases) {
    const TTradingCodeItems got = TradingCodeItems(main.lists, c.exch, c.quick, c.defaultCode);
    EXPECT_EQ(got.items, c.items) << c.exch << c.quick << c.defaultCode;
    EXPECT_EQ(got.selected, c.selected) << c.exch << c.quick << c.defaultCode;
  }
}

}  // namespace
}  // namespace vipentry_test
