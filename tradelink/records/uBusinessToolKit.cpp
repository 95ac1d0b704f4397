/*
 * Turns codes into display texts and back, and derives the price and amount of a two-leg spread
 * from its legs' quotes. The conversions search constant tables through one shared lookup, and
 * each method picks its own answer for a code that is not found: a fixed text, the input itself,
 * the number or an empty text. The methods change no state, so they can be called in any order.
 */
#include "tradelink/records/uBusinessToolKit.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/TextUtil.h"

namespace fxdesk {

namespace {

using platform::trimView;

// The whole text as a signed 32-bit decimal number, else the default. Code
// fields may carry an explicit '+', which the shared parser refuses.
std::int32_t toIntDef(std::string_view s, std::int32_t def) {
  // "+2" gives 2; an empty text or one that is not a number gives def.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  return platform::parseInt32(s).value_or(def);
}

// Searches from the front, so a table needs no sorted order and the first of two equal keys wins.
// A null result means the key is absent and leaves the fallback to the caller.
template <typename Key, std::size_t N>
const char* lookup(const std::array<std::pair<Key, const char*>, N>& table, const Key& key) {
  for (const auto& [k, text] : table) {
    if (k == key) return text;
  }
  return nullptr;
}

constexpr std::array<std::pair<std::string_view, const char*>, 4> kExchangeNames{{
    {"F1", "郑州"},
    {"F2", "大连"},
    {"F3", "上海"},
    {"F4", "中金"},
}};

// The blank in front of the second text is part of what is returned. BuySellToCode trims it, so
// "2" becomes " 卖出" and then "2" again.
constexpr std::array<std::pair<std::int32_t, const char*>, 2> kBuySell{{{1, "买入"}, {2, " 卖出"}}};
constexpr std::array<std::pair<std::int32_t, const char*>, 2> kBuySellShort{{{1, "买"}, {2, " 卖"}}};
constexpr std::array<std::pair<std::int32_t, const char*>, 4> kOpenClose{{
    {1, "开仓"},
    {2, " 平仓"},
    {4, " 平今仓"},
    {7, "自动"},
}};
constexpr std::array<std::pair<std::int32_t, const char*>, 4> kOpenCloseShort{{
    {1, "开仓"},
    {2, " 平仓"},
    {4, " 平今"},
    {7, "自动"},
}};
constexpr std::array<std::pair<std::int32_t, const char*>, 2> kHedge{{{0, "投机"}, {1, "套保"}}};
constexpr std::array<std::pair<std::int32_t, const char*>, 3> kEntrustSource{{
    {0, "普通委托"},
    {1, "预埋委托"},
    {4, "一键下单"},
}};
constexpr const char* kUnknown = "未知";

// Codes '0' and 'B' share one text, so a status cannot be recovered from what is displayed.
constexpr std::array<std::pair<char, const char*>, 15> kOrderStatus{{
    {'0', "未报"},
    {'1', "待报"},
    {'2', "已报"},
    {'3', "已报待撤"},
    {'4', "部成待撤"},
    {'5', "部撤"},
    {'6', "已撤"},
    {'7', "部成"},
    {'8', "已成"},
    {'9', "废单"},
    {'B', "未报"},
    {'C', "正报"},
    {'D', "撤废"},
    {'G', "单腿成交"},
    {'W', "待确认"},
}};

constexpr std::array<std::pair<std::int32_t, const char*>, 37> kFunctionNames{{
    {200, "客户校验"},
    {201, "修改密码"},
    {404, "查流水"},
    {417, "查历史流水"},
    {452, "取转帐帐户信息"},
    {1000, "取系统信息"},
    {1008, "帐单确认"},
    {1011, "转帐请求"},
    {1012, "查询转帐请求"},
    {1013, "查询银行余额"},
    {1016, "查询系统消息"},
    {1051, "预约登记"},
    {1052, "预约取款"},
    {1053, "预约作废"},
    {1056, "校验资金密码"},
    {1057, "设置预留信息"},
    {1505, "查历史委托"},
    {1507, "查历史成交"},
    {1510, "取合约保证金设置"},
    {1521, "查询帐单"},
    {1525, "查询预约服务"},
    {1527, "查询期货银行帐户"},
    {1528, "取交易所时间"},
    {1532, "取监控中心密钥"},
    {1533, "查询组合合约代码"},
    {1534, "查询转帐保底资金"},
    {1535, "查询预留身份验证信息"},
    {201888, "客户修改资金密码"},
    {634010, "检查合约代码"},
    {634011, "检查委托价格"},
    {634012, "委托确认"},
    {634014, "委托撤单"},
    {634100, "查询交易帐号信息"},
    {634101, "查资金"},
    {634102, "查持仓"},
    {634103, "查委托"},
    {634104, "查成交"},
}};

// Text to code. BuySellToCode compares trimmed texts; the other two exactly.
constexpr std::array<std::pair<std::string_view, const char*>, 4> kBuySellCodes{{
    {"买入", "1"},
    {"买", "1"},
    {"卖出", "2"},
    {"卖", "2"},
}};
constexpr std::array<std::pair<std::string_view, const char*>, 4> kOpenCloseCodes{{
    {"开仓", "1"},
    {"平仓", "2"},
    {"平今仓", "4"},
    {"平今", "4"},
}};
constexpr std::array<std::pair<std::string_view, const char*>, 2> kHedgeCodes{{{"投机", "0"}, {"套保", "1"}}};

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 15> kGridIndexes{{
    {"AdvGridPrice_Select", 0},
    {"AdvGridEntrust", 1},
    {"AdvGridQueryEntrust", 2},
    {"AdvGridQueryBusin", 3},
    {"AdvGridQueryHold", 4},
    {"AdvGridQueryCurrent", 5},
    {"AdvGridBankReq", 6},
    {"AdvGridPreEntrust", 7},
    {"AdvGridPrice_ZZ", 8},
    {"AdvGridPrice_DL", 9},
    {"AdvGridPrice_SH", 10},
    {"AdvGridPrice_ZJ", 11},
    {"AdvGridPrice_Arbit", 12},
    {"AdvGridQueryBusinF", 13},
    {"AdvGridQueryHoldF", 14},
}};
// Lies outside the indexes 0 to 14 of the table; test for it before using a result as an index.
constexpr std::uint8_t kNoGridIndex = 255;

// Text of a digit code; "未知" for a code the table does not hold.
template <std::size_t N>
std::string codeText(const std::array<std::pair<std::int32_t, const char*>, N>& table, std::int32_t code) {
  const char* text = lookup(table, code);
  return text ? text : kUnknown;
}

}  // namespace

// An unknown code is returned as it came, so "F9" is shown as "F9".
std::string TBusinessToolKit::ExchangeName(std::string_view exchType) {
  const char* text = lookup(kExchangeNames, exchType);
  return text ? text : std::string(exchType);
}

// Text that is empty or no number counts as 0, which the table does not hold, so it gives "未知".
std::string TBusinessToolKit::BuySellText(std::string_view entrustBs) {
  return codeText(kBuySell, toIntDef(trimView(entrustBs), 0));
}

std::string TBusinessToolKit::BuySellShortText(std::string_view entrustBs) {
  return codeText(kBuySellShort, toIntDef(trimView(entrustBs), 0));
}

std::string TBusinessToolKit::OpenCloseText(std::string_view futuresDirection) {
  return codeText(kOpenClose, toIntDef(futuresDirection, 0));
}

std::string TBusinessToolKit::OpenCloseShortText(std::string_view futuresDirection) {
  return codeText(kOpenCloseShort, toIntDef(futuresDirection, 0));
}

// Unlike the buy/sell and open/close codes, 0 is a real entry here: an empty or unreadable text
// gives "投机", and only a number outside the table, such as 2, gives "未知".
std::string TBusinessToolKit::HedgeText(std::string_view hedgeType) {
  return codeText(kHedge, toIntDef(hedgeType, 0));
}

// A source outside the table is shown as its number: 2 gives "2".
std::string TBusinessToolKit::EntrustSourceText(std::int32_t entrustSource) {
  const char* text = lookup(kEntrustSource, entrustSource);
  return text ? text : std::to_string(entrustSource);
}

std::string TBusinessToolKit::OrderStatusText(std::string_view entrustStatus) {
  // Needed because front() on an empty view is undefined. Only the first character is looked up,
  // so anything after it is ignored.
  if (entrustStatus.empty()) return {};
  const char* text = lookup(kOrderStatus, entrustStatus.front());
  return text ? text : std::string();
}

std::string TBusinessToolKit::EntrustStatusName(char status, std::string_view codeSet) {
  // Only the code set "2006" is known; any other gives the empty text.
  if (codeSet != "2006") return {};
  const char* text = lookup(kOrderStatus, status);
  return text ? text : std::string();
}

// An unlisted number stays visible in the text: 999 gives "未定义[999]".
std::string TBusinessToolKit::FunctionName(std::int32_t functionNo) {
  const char* text = lookup(kFunctionNames, functionNo);
  return text ? text : "未定义[" + std::to_string(functionNo) + "]";
}

// Text that matches nothing comes back untrimmed and unchanged, so a value that is already a code,
// such as "1", passes through.
std::string TBusinessToolKit::BuySellToCode(std::string_view text) {
  const char* code = lookup(kBuySellCodes, trimView(text));
  return code ? code : std::string(text);
}

std::string TBusinessToolKit::OpenCloseToCode(std::string_view text) {
  const char* code = lookup(kOpenCloseCodes, text);
  return code ? code : std::string(text);
}

std::string TBusinessToolKit::HedgeToCode(std::string_view text) {
  const char* code = lookup(kHedgeCodes, text);
  return code ? code : std::string(text);
}

// Everything before the first digit: "IF2406" gives "IF". A text without digits is returned whole,
// and one that starts with a digit gives an empty prefix.
std::string TBusinessToolKit::ProductPrefix(std::string_view contractCode) {
  auto digit =
      std::find_if(contractCode.begin(), contractCode.end(), [](char c) { return c >= '0' && c <= '9'; });
  return std::string(contractCode.begin(), digit);
}

// Kinds '1' and '2' settle the answer without looking at the code. Only '-' and '0' compare the
// products of the two legs; any other kind gives an empty text.
std::string TBusinessToolKit::ArbitrageKindText(char kind, std::string_view arbitCode) {
  if (kind == '1') return "跨期";
  if (kind == '2') return "跨品种";
  if (kind != '-' && kind != '0') return {};
  // First leg: before the first "&", without a prefix such as an exchange's
  // spread tag that a blank separates; second leg: up to the second "&".
  const auto amp = arbitCode.find('&');
  // "SPD CF405&CF409" gives the legs "CF405" and "CF409", both with prefix "CF", hence "跨期".
  // Without an "&" the first leg is the whole code and the second stays empty, so a code with a
  // product prefix gives "跨品种".
  std::string_view first = arbitCode.substr(0, amp);
  if (const auto blank = first.find(' '); blank != std::string_view::npos) first = first.substr(blank + 1);
  std::string_view second;
  if (amp != std::string_view::npos) {
    second = arbitCode.substr(amp + 1);
    second = second.substr(0, second.find('&'));
  }
  return ProductPrefix(first) == ProductPrefix(second) ? "跨期" : "跨品种";
}

std::uint8_t TBusinessToolKit::GridIndexByName(std::string_view gridName) {
  for (const auto& [name, index] : kGridIndexes) {
    if (name == gridName) return index;
  }
  return kNoGridIndex;
}

// The legs imply a bid of A's bid less B's ask, and the higher of the two bids wins. With A bid
// 3500 and B ask 3450 the implied bid is 50: it beats an exchange bid of 48 but yields to 55.
double TBusinessToolKit::SpreadBidPrice(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB,
                                        double exchangeBid) {
  const double implied = legA.BidPrice - legB.AskPrice;
  return implied > exchangeBid ? implied : exchangeBid;
}

// Gives the amount behind the price SpreadBidPrice returns, so both must keep the same formula and
// comparison. The legs can fill only the smaller of their two amounts. At equal prices both
// sources count: A bidding 10, B asking 4 and an exchange amount of 7 give 4 + 7 = 11.
std::int32_t TBusinessToolKit::SpreadBidAmount(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB,
                                               double exchangeBid, std::int32_t exchangeBidAmount) {
  const double implied = legA.BidPrice - legB.AskPrice;
  // Values, not references, of the packed records' fields.
  const std::int32_t legs = std::min(std::int32_t{legA.BidAmount}, std::int32_t{legB.AskAmount});
  if (implied < exchangeBid) return exchangeBidAmount;
  if (implied == exchangeBid) return exchangeBidAmount + legs;
  return legs;
}

// Mirror of the bid side: A's ask less B's bid, and the lower ask wins. A ask 3502 and B bid 3448
// imply 54, which beats an exchange ask of 56.
double TBusinessToolKit::SpreadAskPrice(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB,
                                        double exchangeAsk) {
  const double implied = legA.AskPrice - legB.BidPrice;
  return implied < exchangeAsk ? implied : exchangeAsk;
}

// Follows the choice made in SpreadAskPrice. The comparisons are the reverse of the bid side's,
// because a higher implied ask is the worse one and leaves the exchange amount alone.
std::int32_t TBusinessToolKit::SpreadAskAmount(const TLegQuoteRecord& legA, const TLegQuoteRecord& legB,
                                               double exchangeAsk, std::int32_t exchangeAskAmount) {
  const double implied = legA.AskPrice - legB.BidPrice;
  const std::int32_t legs = std::min(std::int32_t{legB.BidAmount}, std::int32_t{legA.AskAmount});
  if (implied > exchangeAsk) return exchangeAskAmount;
  if (implied == exchangeAsk) return exchangeAskAmount + legs;
  return legs;
}

}  // namespace fxdesk
