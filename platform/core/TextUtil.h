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

// ASCII letters in upper case; every other byte as it is.
inline char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Equal texts, ASCII letter case ignored (names of keys, columns, files).
inline bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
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

// Overwrites a text that held a secret (the writes are kept), then empties
// it.
inline void wipeText(std::string& text) {
  auto* p = reinterpret_cast<volatile char*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

}  // namespace platform
