/*
 * Checks the static text and code conversions of TBusinessToolKit and its arithmetic for spread
 * quotes. Tables of inputs run through the functions, and a failing row names itself in the
 * message. The round-trip test feeds shown texts into the reverse functions, so a changed text has
 * to be changed on both sides. Some texts carry a leading blank and the functions differ in
 * whether they trim, so the tables pin down the exact spelling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/TextCodec.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {
namespace {

using TK = TBusinessToolKit;

// convert wraps a static function, so that functions of the same shape can share one table.
struct TextCase {
  std::function<std::string(std::string_view)> convert;
  const char* name;
  const char* input;
  const char* expected;
};

// Unknown input has no common fallback. ExchangeName and the reverse functions hand it back
// unchanged, BuySellText gives 未知, and OrderStatusText gives an empty text. HedgeText falls back
// to 投机 for an empty code or x, yet gives 未知 for 2.
TEST(CodeTables, CodeToTextAndBack) {
  const TextCase cases[] = {
      {TK::ExchangeName, "ExchangeName", "F1", "郑州"},
      {TK::ExchangeName, "ExchangeName", "F4", "中金"},
      {TK::ExchangeName, "ExchangeName", "F5", "F5"},
      {TK::ExchangeName, "ExchangeName", " F1", " F1"},  // compared exactly
      {TK::BuySellText, "BuySellText", "1", "买入"},
      {TK::BuySellText, "BuySellText", " 2 ", " 卖出"},
      {TK::BuySellText, "BuySellText", "B", "未知"},
      {TK::BuySellText, "BuySellText", "", "未知"},
      {TK::BuySellShortText, "BuySellShortText", "2", " 卖"},
      {TK::BuySellShortText, "BuySellShortText", "3", "未知"},
      {TK::OpenCloseText, "OpenCloseText", "4", " 平今仓"},
      {TK::OpenCloseText, "OpenCloseText", "7", "自动"},
      {TK::OpenCloseText, "OpenCloseText", "1 ", "未知"},  // not trimmed
      {TK::OpenCloseShortText, "OpenCloseShortText", "4", " 平今"},
      {TK::OpenCloseShortText, "OpenCloseShortText", "2", " 平仓"},
      {TK::HedgeText, "HedgeText", "", "投机"},  // default 0
      {TK::HedgeText, "HedgeText", "x", "投机"},
      {TK::HedgeText, "HedgeText", "1", "套保"},
      {TK::HedgeText, "HedgeText", "2", "未知"},
      {TK::OrderStatusText, "OrderStatusText", "8", "已成"},
      {TK::OrderStatusText, "OrderStatusText", "G", "单腿成交"},
      {TK::OrderStatusText, "OrderStatusText", "W1", "待确认"},  // first character
      {TK::OrderStatusText, "OrderStatusText", "A", ""},
      {TK::OrderStatusText, "OrderStatusText", "", ""},
      {TK::BuySellToCode, "BuySellToCode", " 卖出", "2"},
      {TK::BuySellToCode, "BuySellToCode", "买", "1"},
      {TK::BuySellToCode, "BuySellToCode", " 其他 ", " 其他 "},  // untrimmed when unknown
      {TK::OpenCloseToCode, "OpenCloseToCode", "平今", "4"},
      {TK::OpenCloseToCode, "OpenCloseToCode", "平今仓", "4"},
      {TK::OpenCloseToCode, "OpenCloseToCode", " 平仓", " 平仓"},  // compared exactly
      {TK::HedgeToCode, "HedgeToCode", "套保", "1"},
      {TK::HedgeToCode, "HedgeToCode", "投机 ", "投机 "},
      {TK::ProductPrefix, "ProductPrefix", "IF1006", "IF"},
      {TK::ProductPrefix, "ProductPrefix", "SRX", "SRX"},
      {TK::ProductPrefix, "ProductPrefix", "1006", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.convert(c.input), c.expected) << c.name << "(\"" << c.input << "\")";
  }
}

TEST(CodeTables, EveryShownTextReadsBackToItsCode) {
  // The long text of code 2 is " 卖出" with its leading blank, and BuySellToCode has to accept it
  // untrimmed.
  for (const char* code : {"1", "2"}) {
    EXPECT_EQ(TK::BuySellToCode(TK::BuySellText(code)), code);
    EXPECT_EQ(TK::BuySellToCode(TK::BuySellShortText(code)), code);
  }
  // OpenCloseToCode compares exactly; its callers pass trimmed texts.
  auto trim = [](std::string s) { return s.substr(s.find_first_not_of(' ')); };
  for (const char* code : {"1", "2", "4"}) {
    // Code 4 shows as " 平今仓" or " 平今", and both must lead back to 4. The trim needs a text with at
    // least one non-blank character: for a blank one find_first_not_of returns npos and substr
    // throws.
    EXPECT_EQ(TK::OpenCloseToCode(trim(TK::OpenCloseText(code))), code);
    EXPECT_EQ(TK::OpenCloseToCode(trim(TK::OpenCloseShortText(code))), code);
  }
  // Code 2 is left out because its text, 未知, stands for an unknown code and has no way back.
  for (const char* code : {"0", "1"}) EXPECT_EQ(TK::HedgeToCode(TK::HedgeText(code)), code);
}

TEST(CodeTables, NumberedNames) {
  const struct {
    std::int32_t number;
    const char* name;
  } functions[] = {
      {634012, "委托确认"}, {200, "客户校验"}, {1535, "查询预留身份验证信息"}, {201888, "客户修改资金密码"},
      {634104, "查成交"},   {1, "未定义[1]"},  {634001, "未定义[634001]"},     {-5, "未定义[-5]"},
  };
  // A number without a name comes back in brackets, and a negative one keeps its sign.
  for (const auto& f : functions) EXPECT_EQ(TK::FunctionName(f.number), f.name) << f.number;

  EXPECT_EQ(TK::EntrustSourceText(0), "普通委托");
  EXPECT_EQ(TK::EntrustSourceText(1), "预埋委托");
  EXPECT_EQ(TK::EntrustSourceText(4), "一键下单");
  // An unnamed source yields its bare number, unlike the bracketed form of FunctionName.
  EXPECT_EQ(TK::EntrustSourceText(3), "3");

  // The letter D does not decide alone: the second argument turns the same status into a name or
  // into an empty text.
  EXPECT_EQ(TK::EntrustStatusName('D', "2006"), "撤废");
  EXPECT_EQ(TK::EntrustStatusName('D', "2007"), "");

  EXPECT_EQ(TK::GridIndexByName("AdvGridPrice_Select"), 0);
  // AdvGridQueryHold is the beginning of AdvGridQueryHoldF, so matching by beginning would confuse
  // 4 with 14. Index 0 is a real result; a name that is not recognized, here one in lower case,
  // gives 255.
  EXPECT_EQ(TK::GridIndexByName("AdvGridQueryHoldF"), 14);
  EXPECT_EQ(TK::GridIndexByName("AdvGridQueryHold"), 4);
  EXPECT_EQ(TK::GridIndexByName("advgridentrust"), 255);
}

// The digits are random, so the check is on their number alone.
TEST(CodeTables, SharedRequestHelpersStayReachable) { EXPECT_EQ(TK::RandomDigits(5).size(), 5u); }

// Kinds 1 and 2 decide without looking at the code. Kinds 0 and - compare the product letters of
// the first two legs: a1105&a1109 share a, giving 跨期, while a1105 and m1109 differ, giving 跨品种.
// Kind 5 yields an empty text although its code could be read.
TEST(ArbitrageKind, ByKindOrByTheProductsOfTheLegs) {
  const struct {
    char kind;
    const char* code;
    const char* expected;
  } cases[] = {
      {'1', "anything", "跨期"},
      {'2', "anything", "跨品种"},
      {'0', "SP a1105&a1109", "跨期"},
      {'0', "SP a1105&m1109", "跨品种"},
      {'-', "SPC a1105&m1109&x", "跨品种"},
      {'-', "cu1105&cu1107", "跨期"},
      {'5', "SP a1105&a1109", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TK::ArbitrageKindText(c.kind, c.code), c.expected) << c.code;
}

TLegQuoteRecord leg(double bid, std::int32_t bidAmount, double ask, std::int32_t askAmount) {
  TLegQuoteRecord r{};
  r.BidPrice = bid;
  r.BidAmount = bidAmount;
  r.AskPrice = ask;
  r.AskAmount = askAmount;
  return r;
}

// Buying the spread back to a bidder means selling leg a at its bid and buying leg b at its ask,
// so the implied bid amount is min(5, 9) = 5. The higher bid wins and brings its own amount; at
// equal prices the amounts add up, 5 + 20 = 25.
TEST(SpreadQuotes, ImpliedAgainstExchangeQuote) {
  const TLegQuoteRecord a = leg(3010, 5, 3015, 7);
  const TLegQuoteRecord b = leg(2998, 4, 3000, 9);
  // Bid: implied 3010 - 3000 = 10.
  const struct {
    double exchange;
    std::int32_t amount;
    double price;
    std::int32_t total;
  } bids[] = {{8, 20, 10, 5}, {10, 20, 10, 25}, {12, 20, 12, 20}};
  for (const auto& c : bids) {
    EXPECT_EQ(TK::SpreadBidPrice(a, b, c.exchange), c.price) << c.exchange;
    EXPECT_EQ(TK::SpreadBidAmount(a, b, c.exchange, c.amount), c.total) << c.exchange;
  }
  // Ask: implied 3015 - 2998 = 17; leg amounts min(4, 7).
  const struct {
    double exchange;
    std::int32_t amount;
    double price;
    std::int32_t total;
  } asks[] = {{20, 30, 17, 4}, {17, 30, 17, 34}, {15, 30, 15, 30}};
  // For the ask the lower price wins: 20 loses to the implied 17, and 15 beats it. At 17 both
  // count, 4 + 30 = 34.
  for (const auto& c : asks) {
    EXPECT_EQ(TK::SpreadAskPrice(a, b, c.exchange), c.price) << c.exchange;
    EXPECT_EQ(TK::SpreadAskAmount(a, b, c.exchange, c.amount), c.total) << c.exchange;
  }
}

}  // namespace
}  // namespace fxdesk
