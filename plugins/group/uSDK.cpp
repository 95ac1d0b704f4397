/*
 * Turns single-character order status codes into Chinese text by a linear search of one table, or
 * of the older toolkit's names when the code set is not "2006".
 */
#include "plugins/group/uSDK.h"

#include <array>
#include <utility>

namespace basketplug {

namespace {

// The size must equal the number of rows: a spare slot would hold a null text, which cannot become
// a std::string.
constexpr std::array<std::pair<char, const char*>, 17> kStatus2006 = {{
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
    {'Y', "待报待撤"},
    {'Z', "待报待撤待确认"},
}};

template <std::size_t N>
std::string find(const std::array<std::pair<char, const char*>, N>& table, char code) {
  for (const auto& [key, text] : table) {
    if (key == code) return text;
  }
  return {};
}

}  // namespace

std::string TBusinessToolKit::OrderStatusText(std::string_view entrustStatus) {
  if (entrustStatus.empty()) return {};
  // Later characters are ignored, so "8x" gives the text of '8'.
  return find(kStatus2006, entrustStatus.front());
}

std::string TBusinessToolKit::EntrustStatusName(char status, std::string_view codeSet) {
  if (codeSet == "2006") return find(kStatus2006, status);
  return OlderEntrustStatusName(status);
}

}  // namespace basketplug
