#include "vip/toolkit/uBusinessToolKit.h"

#include <array>
#include <utility>

#include "platform/core/TextUtil.h"
#include "vip/toolkit/uTranslation.h"

namespace vip {

namespace {

using platform::trimView;

template <typename Key, std::size_t N>
const char* lookup(const std::array<std::pair<Key, const char*>, N>& table, const Key& key) {
  for (const auto& [k, text] : table) {
    if (k == key) return text;
  }
  return nullptr;
}

constexpr std::array<std::pair<std::int32_t, const char*>, 4> kOpenClose{{
    {1, "开仓"},
    {2, " 平仓"},
    {4, " 平今仓"},
    {6, "平今+平仓"},
}};

// Order statuses of code set "2006".
constexpr std::array<std::pair<char, const char*>, 14> kStatus2006{{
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
    {'C', "正报"},
    {'D', "撤废"},
    {'G', "单腿成交"},
    {'W', "待确认"},
}};

// Order statuses of the older code sets.
constexpr std::array<std::pair<char, const char*>, 16> kStatusOlder{{
    {'1', "待撤"},
    {'2', "正撤"},
    {'3', "部撤"},
    {'4', "已撤"},
    {'5', "未报"},
    {'6', "待报"},
    {'7', "正报"},
    {'8', "待查"},
    {'9', "已查"},
    {'A', "已报"},
    {'B', "部成"},
    {'C', "已成"},
    {'D', "查错"},
    {'E', "撤废"},
    {'F', "废单"},
    {'G', "转帐"},
}};

constexpr auto kFunctionNames = std::to_array<std::pair<std::int32_t, const char*>>({
    {200, "客户校验"},
    {201, "修改密码"},
    {404, "查流水"},
    {417, "查历史流水"},
    {452, "取转帐帐户信息"},
    {1000, "取系统信息"},
    {1002, "检查合约代码"},
    {622102, "检查合约代码"},
    {1003, "检查委托价格"},
    {622103, "检查委托价格"},
    {1004, "委托确认"},
    {622104, "委托确认"},
    {1005, "委托撤单"},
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
    {622106, "设置预留信息"},
    {1500, "查询交易帐号信息"},
    {1503, "查持仓"},
    {1504, "查委托"},
    {622201, "查委托"},
    {1505, "查历史委托"},
    {1506, "查成交"},
    {622202, "查成交"},
    {1507, "查历史成交"},
    {1508, "查资金"},
    {1510, "取合约保证金设置"},
    {1521, "查询帐单"},
    {1525, "查询预约服务"},
    {1527, "查询期货银行帐户"},
    {1528, "取交易所时间"},
    {1532, "取监控中心密钥"},
    {1533, "查询组合合约代码"},
    {1534, "查询转帐保底资金"},
    {1535, "查询预留身份验证信息"},
    {622203, "查询预留身份验证信息"},
    {201888, "客户修改资金密码"},
});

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
    {"AdvGridEntrustBusin", 13},
    {"AdvGridQueryHoldF", 14},
}};
constexpr std::uint8_t kNoGridIndex = 255;

struct WordCode {
  std::string_view word;
  const char* code;
};
constexpr WordCode kBuySellWords[] = {{"买入", "1"}, {"卖出", "2"}};
constexpr WordCode kOpenCloseWords[] = {{"开仓", "1"}, {"平仓", "2"}, {"平今仓", "4"}};

// The word in the chosen language (the word itself without a translation).
std::string translated(std::string_view word) { return TranslateText(word, "2", ""); }

}  // namespace

std::string TBusinessToolKit::OpenCloseText(std::string_view futuresDirection) {
  if (!futuresDirection.empty() && futuresDirection.front() == '+') futuresDirection.remove_prefix(1);
  const char* text = lookup(kOpenClose, platform::parseInt32(futuresDirection).value_or(0));
  return text ? text : "未知";
}

std::string TBusinessToolKit::EntrustStatusName(char status, std::string_view codeSet) {
  const char* text = codeSet == "2006" ? lookup(kStatus2006, status) : lookup(kStatusOlder, status);
  return text ? text : std::string();
}

std::string TBusinessToolKit::FunctionName(std::int32_t functionNo) {
  const char* text = lookup(kFunctionNames, functionNo);
  return text ? text : "未定义[" + std::to_string(functionNo) + "]";
}

std::uint8_t TBusinessToolKit::GridIndexByName(std::string_view gridName) {
  for (const auto& [name, index] : kGridIndexes) {
    if (name == gridName) return index;
  }
  return kNoGridIndex;
}

std::string TBusinessToolKit::BuySellToCode(std::string_view text) {
  const std::string_view trimmed = trimView(text);
  for (const WordCode& w : kBuySellWords) {
    if (trimmed == w.word || trimmed == translated(w.word)) return w.code;
  }
  return std::string(text);
}

std::string TBusinessToolKit::OpenCloseToCode(std::string_view text) {
  const std::string_view trimmed = trimView(text);
  for (const WordCode& w : kOpenCloseWords) {
    if (text == w.word || trimmed == translated(w.word)) return w.code;
  }
  return std::string(text);
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::string* error) {
  return ListPreEntrusts(file, list, filter, std::time(nullptr), error);
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::time_t now, std::string* error) {
  return TPreEntrustStore::List(file, list, filter, now, kLayout, error);
}

bool TBusinessToolKit::UpdatePreEntrust(const std::filesystem::path& file, std::string_view id,
                                        std::int32_t status, std::string* error) {
  return TPreEntrustStore::Update(file, id, status, error);
}

}  // namespace vip
