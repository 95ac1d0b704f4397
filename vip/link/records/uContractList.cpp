/*
 * Searches comma-separated contract lines for a code and takes from the hit its spelling, exchange
 * type, lot units or price step. FindLine does each search from the first line down, and nothing
 * is cached between calls. To show a price, the result of GetPriceFormat is passed to FormatPrice,
 * which also accepts the empty format that an unknown contract yields.
 */
#include "vip/link/records/uContractList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "vip/toolkit/uSDK.h"

namespace vip {

namespace {

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = platform::asciiUpper(c);
  return s;
}

// The line that holds the code between two commas; null when none.
const std::string* FindLine(const TContractLines& list, std::string_view code) {
  // The commas force a whole-field match: "cu24" becomes ",CU24," and misses "F1,cu2405,". A
  // line's first field has no comma before it, so it cannot match.
  const std::string needle = "," + Upper(platform::trimBlanks(code)) + ",";
  for (const std::string& line : list)
    if (Upper(line).find(needle) != std::string::npos) return &line;
  return nullptr;
}

std::string Field(const std::string& line, int n) { return TToolKit::GetField(line, n, ','); }

}  // namespace

std::string FindContract(const TContractLines& list, std::string_view code) {
  if (platform::trimBlanks(code).size() <= 4) return std::string(code);
  const std::string* line = FindLine(list, code);
  return line ? Field(*line, 1) : std::string(code);
}

std::string GetContractExchType(const TContractLines& list, std::string_view code) {
  if (platform::trimBlanks(code).size() <= 4) return {};
  const std::string* line = FindLine(list, code);
  return line ? Field(*line, 0) : std::string();
}

double GetContractPriceStep(const TContractLines& list, std::string_view code) {
  const std::string* line = FindLine(list, code);
  return line ? fxdesk::answers::NumberOrZero(Field(*line, 4)) : 0;
}

int GetContractUnits(const TContractLines& list, std::string_view code) {
  const std::string* line = FindLine(list, code);
  if (line == nullptr) return 0;
  // Text that is no number and negative values both end as 0.
  return std::max(0, platform::parseInt32(platform::trimView(Field(*line, 3))).value_or(0));
}

std::string GetPriceFormatByStep(int stepTag) {
  // Tested from the largest down, so the first hit decides: 200 (a step of 0.2) fails 1000, passes
  // 100 and gives "%.1f".
  if (stepTag >= 1000) return "%.0f";
  if (stepTag >= 100) return "%.1f";
  if (stepTag >= 10) return "%.2f";
  if (stepTag >= 1) return "%.3f";
  return {};
}

std::string GetPriceFormat(const TContractLines& list, std::string_view code) {
  const double step = GetContractPriceStep(list, code);
  // Without a positive step the tag is 0, which selects the empty format.
  return GetPriceFormatByStep(step > 0 ? fxdesk::answers::PriceStepTag(step) : 0);
}

int PriceFormatDecimals(std::string_view format) {
  if (format.size() != 4 || format.substr(0, 2) != "%." || format[3] != 'f') return -1;
  const char d = format[2];
  return d >= '0' && d <= '9' ? d - '0' : -1;
}

std::string FormatPrice(std::string_view format, double value) {
  const int decimals = PriceFormatDecimals(format);
  if (decimals < 0) return fxdesk::answers::FloatText(value);
  // A string_view need not end in NUL, so the matching literal is used instead; decimals is 0 to 9
  // here, one row each.
  const char formats[][5] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%.7f", "%.8f", "%.9f"};
  return fxdesk::answers::FormatNumber(formats[decimals], value);
}

}  // namespace vip
