/*
 * Turns raw order, fill and account values into the texts and colours of the trade tables. Codes
 * become names, and figures go through FormatNumber, which TrimmedNumber and RiskRateText build
 * on. Colours are chosen from the finished text, with ProfitColor reading a figure back through
 * ParseNumber, so the format and the colour rules have to agree. The functions keep no state
 * between calls.
 */
#include "mainwindow/tables/uTradeTableRules.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/TextUtil.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace fxdesk {

bool IsCancellableStatus(char status) {
  return status != '\0' && kCancellableStatuses.find(status) != std::string_view::npos;
}

std::string EntrustStatusText(std::string_view statusCode, std::string_view dictPrompt) {
  // The tool kit's own wording wins; the dictionary prompt serves only when it has none.
  std::string text = TBusinessToolKit::OrderStatusText(platform::trimView(statusCode));
  return text.empty() ? std::string(dictPrompt) : text;
}

namespace {
// Blank or unreadable codes become 0, so the name functions below give them their first entry, as
// they do codes out of range.
int codeOf(std::string_view code) { return platform::parseInt32(platform::trimView(code)).value_or(0); }
}  // namespace

std::string EntrustPropName(std::string_view code) {
  static constexpr std::array<const char*, 8> names{"限价单",       "市价单",       "止损定单", "止盈定单",
                                                    "限价止损定单", "限价止盈定单", "止损",     "组合定单"};
  const int n = codeOf(code);
  return n >= 0 && n < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(n)] : "限价单";
}

std::string WeaveTypeName(std::string_view code) {
  static constexpr std::array<const char*, 10> names{
      "基本订单",     "套利定单", "组合定单", "批量定单",   "期权执行申请定单",
      "双边报价定单", "互换订单", "跨期套利", "跨品种套利", "期权垂直买权套利"};
  const int n = codeOf(code);
  return n >= 0 && n < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(n)] : "基本订单";
}

std::string HedgeZeroOneText(int hedge) {
  if (hedge == 0) return "投机";
  if (hedge == 1) return "套保";
  return {};
}

std::string BusinessTimeText(std::string_view time) {
  std::string t(platform::trimView(time));
  // A time that lost its leading zero is padded: "93005" becomes "093005" and then "09:30:05".
  if (t.size() < 6) t.insert(0, 6 - t.size(), '0');
  if (t == "000000") return {};
  return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
}

std::optional<double> AveragePrice(double businessBalance, double businessAmount, double amountPerHand,
                                   double minAmount) {
  // An amount below the minimum gives 0 rather than no value, and is sorted out before the
  // division. With balance 70010, amount 2 and 10 per hand the price is 3500.5.
  if (businessAmount < minAmount) return 0.0;
  if (amountPerHand == 0) return std::nullopt;
  const double v = businessBalance / businessAmount / amountPerHand * 10000.0;
  if (!std::isfinite(v)) return std::nullopt;
  return std::nearbyint(v) / 10000.0;  // the default rounding mode is to nearest, ties to even
}

namespace {

// The width and precision of a "%<width>.<precision>f" pattern; false for
// any other pattern.
bool FixedPattern(const char* p, int& width, int& precision) {
  // Each test stops at the terminator, so a short pattern is not read past its end. "%10.2f" gives
  // 10 and 2; "%-8.2f" fails at the minus and is left to snprintf.
  if (*p++ != '%') return false;
  width = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) width = width * 10 + (*p++ - '0');
  if (*p++ != '.' || !std::isdigit(static_cast<unsigned char>(*p))) return false;
  precision = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) precision = precision * 10 + (*p++ - '0');
  return p[0] == 'f' && p[1] == '\0' && width < 64 && precision < 64;
}

}  // namespace

std::string FormatNumber(const char* pattern, double value) {
  char buf[64];
  std::string text;
  // The patterns the tables use ("%.2f", "%10.2f", ...) by std::to_chars,
  // which writes the same text as printf several times faster: the position
  // and fund figures are written again with every quote. Others, and a
  // figure too long for the buffer, by snprintf.
  int width = 0, precision = 0;
  const auto fixed =
      FixedPattern(pattern, width, precision)
          ? std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, precision)
          : std::to_chars_result{nullptr, std::errc::invalid_argument};
  if (fixed.ec == std::errc()) {
    text.assign(buf, fixed.ptr);
    if (text.size() < static_cast<std::size_t>(width))
      text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  } else {
    std::snprintf(buf, sizeof buf, pattern, value);
    text = buf;
  }
  // A figure that rounds to nothing has no sign: "-0.00" (a negated zero, a
  // tiny loss left by the arithmetic) would read as a loss and take its
  // colour.
  const std::size_t minus = text.find('-');
  // An exponent or the letters of nan and inf keep the sign. -0.001 by "%10.2f" ends as "0.00"
  // padded to ten characters, by "%.2f" as plain "0.00".
  if (minus != std::string::npos && text.find_first_of("123456789", minus) == std::string::npos &&
      text.find_first_of("eEnN") == std::string::npos) {
    // A padded field keeps its width.
    if (minus > 0)
      text[minus] = ' ';
    else
      text.erase(minus, 1);
  }
  return text;
}

std::string FormatInt(long long value) { return std::to_string(value); }

std::string TrimmedNumber(const char* pattern, double value) {
  return platform::trimBlanks(FormatNumber(pattern, value));
}

std::string RiskRateText(double margin, double equity) {
  // Equity near zero is caught before the division and shown as no risk, negative equity as a
  // fixed top figure. Margin 2500 on equity 10000 gives "25.00%".
  if (std::fabs(equity) < 0.001) return "0.00%";
  if (equity < -0.001) return "999999%";
  const double rate = margin / equity * 100.0;
  if (!std::isfinite(rate)) return "0.00%";
  return FormatNumber("%.2f", rate) + "%";
}

std::optional<double> ParseNumber(std::string_view text) {
  const std::string t(platform::trimView(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole text must be a number: "12.5" passes, "12.5%" and "1,234" do not.
  if (end == nullptr || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

QColor BuySellColor(std::string_view text) {
  if (text.find("买") != std::string_view::npos) return kColorMaroon;
  if (text.find("卖") != std::string_view::npos) return kColorGreen;
  return Qt::black;
}

QColor ProfitColor(std::string_view text) {
  // The small addition makes zero red, and text that is no number counts as zero. "-0.01" gives
  // -0.0099 and is green.
  return ParseNumber(text).value_or(0.0) + 0.0001 > 0 ? kColorRed : kColorGreen;
}

std::vector<std::string_view> GridMenuItems(std::string_view grid) {
  // Names are matched exactly; a grid not listed has no items of its own.
  if (grid == "AdvGridEntrust") return {"NWithDraw", "NModiEntrustPrice", "mniNWithDrawAll", "mniHideCancel"};
  if (grid == "AdvGridQueryEntrust")
    return {"NWithDraw", "NModiEntrustPrice", "mniNExportData", "mniNWithDrawAll"};
  if (grid == "AdvGridQueryBusin") return {"mniNExportData"};
  if (grid == "AdvGridQueryHold") return {"mniNExportData", "mniNDropOpen", "mniNLockHold"};
  return {};
}

}  // namespace fxdesk
