/*
 * Turns answer fields and numbers into the text and records that the answer handlers show or keep.
 * The price helpers build on each other: a price step becomes a mask through its shortest text,
 * and the mask then sets the digits of a price. Input that can't be used mostly yields a neutral
 * value such as 0, 1 or an empty string instead of an error.
 */
#include "tradelink/answers/uProcessRecvDataText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk::answers {

std::string Trimmed(TBizUnpacker& u, std::string_view field) {
  return platform::trimBlanks(u.FieldByName(field)->AsText());
}

std::string FloatText(double value) {
  // Infinities and NaN get fixed names here, so their text doesn't depend on the C library.
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s = buf;
  if (s == "-0") s = "0";
  return s;
}

std::string FormatWithMask(double value, std::string_view mask) {
  const auto dot = mask.find('.');
  // The mask "0.00" has its dot at 1 and a length of 4, which gives 4 - 1 - 1 = 2 decimals.
  const int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(mask.size() - dot - 1);
  const std::size_t intDigits = dot == std::string_view::npos ? mask.size() : dot;
  // Formatted without its sign so that padding zeros go before the digits: -3.5 with "00.0"
  // becomes "3.5", "03.5" and then "-03.5".
  std::string s = FormatNumber(("%." + std::to_string(decimals) + "f").c_str(), std::fabs(value));
  const auto sdot = s.find('.');
  const std::size_t have = sdot == std::string::npos ? s.size() : sdot;
  if (have < intDigits) s.insert(0, intDigits - have, '0');
  // A value that rounds to zero loses its sign: -0.04 with "0.0" gives "0.0".
  bool zero = s.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !zero) s.insert(0, 1, '-');
  return s;
}

std::string PriceMaskOfStep(double step) {
  std::string mask = FloatText(step);
  for (char& c : mask)
    if (c != '.' && c != '0') c = '0';
  return mask;
}

int PriceStepTag(double step) {
  const double r = std::nearbyint(step * 1000.0);
  // Checked before the cast, because converting an out-of-range double to an integer is undefined.
  if (!std::isfinite(r) || r > std::numeric_limits<std::int32_t>::max() ||
      r < std::numeric_limits<std::int32_t>::min())
    return 1;
  return static_cast<int>(r);
}

std::string FormatNumber(const char* format, double value) {
  // The first call only measures; the second needs one more byte for the terminator, which the
  // resize then drops.
  const int n = std::snprintf(nullptr, 0, format, value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

double NumberOrZero(std::string_view text) {
  std::string t = platform::trimBlanks(text);
  if (t.empty()) return 0;
  double v = 0;
  const char* b = t.data();
  // std::from_chars doesn't accept a leading plus.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
  // The whole text must be a number: "12.5x" gives 0, not 12.5.
  if (ec != std::errc() || p != t.data() + t.size()) return 0;
  return v;
}

std::string CheckFieldOf(std::string_view initDate) {
  try {
    return ::TBusinessToolKit::EncodeCheckField(initDate);
  } catch (const std::invalid_argument&) {
    return {};
  }
}

std::uint8_t HasRight(std::string_view rights, char right) {
  return rights.find(right) != std::string_view::npos ? 1 : 0;
}

std::unique_ptr<TTradingCodeRecord> TradingCodeRecordOf(TBizUnpacker& u) {
  auto record = std::make_unique<TTradingCodeRecord>();
  std::memset(record.get(), 0, sizeof(TTradingCodeRecord));
  platform::writeFixed(record->futu_exch_type, Trimmed(u, "futu_exch_type"));
  platform::writeFixed(record->seat_no, Trimmed(u, "seat_no"));
  platform::writeFixed(record->futures_account, Trimmed(u, "futures_account"));
  platform::writeFixed(record->futures_rights, Trimmed(u, "futures_rights"));
  platform::writeFixed(record->futures_restricts, Trimmed(u, "futures_restricts"));
  return record;
}

}  // namespace fxdesk::answers
