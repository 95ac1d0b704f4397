/*
 * Each reader checks the shape of the whole text first and only then converts it with
 * std::from_chars, so forms the conversion alone would take, such as "inf" or ".5", are turned
 * away before it. Money and prices share the decimal reader, each with its own bound, and counts
 * go through the integer reader. No state is kept between calls.
 */
#include "sim/answers/Numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace fxsim {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at` on; returns how many.
std::size_t DigitsFrom(std::string_view text, std::size_t at) {
  std::size_t n = 0;
  while (at + n < text.size() && Digit(text[at + n])) ++n;
  return n;
}

// "-"? digits ("." digits)? and nothing else.
bool DecimalShape(std::string_view text) {
  std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t whole = DigitsFrom(text, at);
  if (whole == 0) return false;
  at += whole;
  if (at == text.size()) return true;
  if (text[at] != '.') return false;
  const std::size_t fraction = DigitsFrom(text, at + 1);
  // "5." fails for want of a fraction; "1.2.3" fails because the digits end at 3 of 5 characters.
  return fraction > 0 && at + 1 + fraction == text.size();
}

}  // namespace

std::optional<std::int64_t> ReadWholeInt(std::string_view text, std::int64_t min, std::int64_t max) {
  const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  // The first test catches both an empty text and a lone "-".
  if (text.size() == sign || DigitsFrom(text, sign) != text.size() - sign) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits too many for 64 bits pass the shape test and are refused here.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<std::int32_t> ReadWholeCount(std::string_view text, std::int32_t absent) {
  if (text.empty()) return absent;
  // The upper bound keeps the cast below lossless.
  const auto n = ReadWholeInt(text, 0, INT32_MAX);
  if (!n) return std::nullopt;
  return static_cast<std::int32_t>(*n);
}

std::optional<double> ReadWholeDecimal(std::string_view text, double most) {
  if (!DecimalShape(text)) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || std::fabs(value) > most) return std::nullopt;
  return value == 0 ? 0.0 : value;  // "-0" is 0
}

std::optional<double> ReadWholeMoney(std::string_view text) {
  const auto value = ReadWholeDecimal(text, kMaxMoney);
  if (!value) return std::nullopt;
  // Cents are checked in the text, as binary doubles hold few of them exactly: "1.234" stops at
  // the "4", "1.5" has nothing to check.
  if (const std::size_t point = text.find('.'); point != std::string_view::npos)
    for (std::size_t i = point + 3; i < text.size(); ++i)
      if (text[i] != '0') return std::nullopt;
  return value;
}

std::optional<double> ReadWholePrice(std::string_view text) { return ReadWholeDecimal(text, kMaxPrice); }

}  // namespace fxsim
