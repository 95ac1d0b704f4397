#pragma once
// Small text helpers shared by every subsystem: trimming and whole-number
// parsing with the exact rules the callers rely on.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The text without leading and trailing blanks and control characters (every
// byte up to and including ' '). Bytes of multi-byte characters are never
// touched: they are all above 0x7F.
inline std::string_view trimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// trimView as an owned string.
inline std::string trimBlanks(std::string_view text) { return std::string(trimView(text)); }

// The text without leading and trailing characters of the given set only, for
// formats that trim fewer characters than trimView (INI lines: space and tab;
// passwords: spaces).
inline std::string_view trimAny(std::string_view text, std::string_view chars) {
  while (!text.empty() && chars.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
  while (!text.empty() && chars.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  return text;
}

// The whole text as a signed 32-bit decimal number: an optional '-' and
// digits, nothing before or after (no blanks, no '+'). nullopt when the text is
// empty, holds anything else, or overflows 32 bits.
inline std::optional<std::int32_t> parseInt32(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace platform
