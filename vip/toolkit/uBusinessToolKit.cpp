/*
 * Turns codes into display text and display text back into codes where this edition departs from
 * fxdesk. Function names and grid numbers try this edition's entries first and then fall back to
 * the fxdesk class, while the open/close table stands alone. The text-to-code direction goes
 * through the language module, so its results depend on the language library loaded.
 */
#include "vip/toolkit/uBusinessToolKit.h"

#include <array>
#include <utility>

#include "platform/core/TextUtil.h"
#include "vip/toolkit/uTranslation.h"

namespace vip {

namespace {

using platform::trimView;

// Linear search; null means the key is absent, and each caller then applies its own fallback.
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

// Names of the numbers this edition adds to fxdesk's (the older numbers of
// the order requests and queries, and the 622xxx function set).
constexpr auto kFunctionNames = std::to_array<std::pair<std::int32_t, const char*>>({
    {1002, "检查合约代码"},
    {622102, "检查合约代码"},
    {1003, "检查委托价格"},
    {622103, "检查委托价格"},
    {1004, "委托确认"},
    {622104, "委托确认"},
    {1005, "委托撤单"},
    {622106, "设置预留信息"},
    {1500, "查询交易帐号信息"},
    {1503, "查持仓"},
    {1504, "查委托"},
    {622201, "查委托"},
    {1506, "查成交"},
    {622202, "查成交"},
    {1508, "查资金"},
    {622203, "查询预留身份验证信息"},
});
// fxdesk's own function set (634xxx), which this edition does not name.
constexpr std::int32_t kFxdeskFunctionsFirst = 634000;
constexpr std::int32_t kFxdeskFunctionsLast = 634999;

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
  // "+2" loses its sign and reads as 2, giving " 平仓" with its leading blank. Empty or non-numeric
  // text becomes 0, which the table lacks, so it gives "未知".
  if (!futuresDirection.empty() && futuresDirection.front() == '+') futuresDirection.remove_prefix(1);
  const char* text = lookup(kOpenClose, platform::parseInt32(futuresDirection).value_or(0));
  return text ? text : "未知";
}

std::string TBusinessToolKit::EntrustStatusName(char status, std::string_view codeSet) {
  // Set "2006": the table of a newly accepted order's status, which alone
  // knows "B".
  if (codeSet != "2006") return OlderEntrustStatusName(status);
  return status == 'B' ? std::string() : OrderStatusText(std::string_view(&status, 1));
}

std::string TBusinessToolKit::FunctionName(std::int32_t functionNo) {
  if (const char* text = lookup(kFunctionNames, functionNo)) return text;
  // Tested before the fallback, so 634001 gives "未定义[634001]" even if fxdesk has a name for it.
  if (functionNo >= kFxdeskFunctionsFirst && functionNo <= kFxdeskFunctionsLast) {
    return "未定义[" + std::to_string(functionNo) + "]";
  }
  return fxdesk::TBusinessToolKit::FunctionName(functionNo);
}

std::uint8_t TBusinessToolKit::GridIndexByName(std::string_view gridName) {
  // fxdesk's numbering, except that grid 13 is the fills beside the pending
  // orders.
  if (gridName == "AdvGridEntrustBusin") return 13;
  // Answered here so that a number fxdesk may hold for this name is not passed on.
  if (gridName == "AdvGridQueryBusinF") return kNoGridIndex;
  return fxdesk::TBusinessToolKit::GridIndexByName(gridName);
}

std::string TBusinessToolKit::BuySellToCode(std::string_view text) {
  const std::string_view trimmed = trimView(text);
  for (const WordCode& w : kBuySellWords) {
    // Without a translation, translated returns the word itself and both tests are the same.
    if (trimmed == w.word || trimmed == translated(w.word)) return w.code;
  }
  // The untrimmed input goes back, so an unknown text keeps its blanks.
  return std::string(text);
}

std::string TBusinessToolKit::OpenCloseToCode(std::string_view text) {
  const std::string_view trimmed = trimView(text);
  for (const WordCode& w : kOpenCloseWords) {
    // With translation off, the second test accepts " 平仓" as OpenCloseText gives it, blank
    // included, and returns "2". "平今+平仓" has no entry and comes back as it is.
    if (text == w.word || trimmed == translated(w.word)) return w.code;
  }
  return std::string(text);
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::string* error) {
  // The clock is read only here, so the overload below can be given a fixed moment.
  return ListPreEntrusts(file, list, filter, std::time(nullptr), error);
}

bool TBusinessToolKit::ListPreEntrusts(const std::filesystem::path& file, std::vector<std::string>& list,
                                       std::string_view filter, std::time_t now, std::string* error) {
  return TPreEntrustStore::List(file, list, filter, now, kLayout, error);
}

}  // namespace vip
