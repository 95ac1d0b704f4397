#pragma once
// Text at the edges: every text in memory is UTF-8, every text that leaves the
// program (packets, records, files, logs) is GBK (Windows code page 936).
// Convert in one place per edge with these helpers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Replacement byte for a character that has no form on the other side.
inline constexpr char kReplacementChar = '?';

// UTF-8 -> GBK. Invalid UTF-8 and characters GBK cannot hold become '?'.
std::string utf8ToGbk(std::string_view utf8);
// The same into out (not the input), whose capacity is reused.
void utf8ToGbk(std::string_view utf8, std::string& out);
// GBK -> UTF-8. Invalid or truncated GBK sequences become '?'.
std::string gbkToUtf8(std::string_view gbk);
// The same into out (not the input), whose capacity is reused: no
// allocation once out has held a text as long.
void gbkToUtf8(std::string_view gbk, std::string& out);

// Strict forms: nullopt when any byte cannot be converted.
std::optional<std::string> utf8ToGbkStrict(std::string_view utf8);
std::optional<std::string> gbkToUtf8Strict(std::string_view gbk);

// True when every byte is below 0x80 (the same bytes in both encodings).
// Eight bytes at a time: it runs on every text that crosses an edge.
inline bool isAscii(std::string_view text) noexcept {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t bits = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    bits |= w;
  }
  for (; n > 0; ++p, --n) bits |= static_cast<unsigned char>(*p);
  return (bits & 0x8080808080808080ull) == 0;
}

// Number of bytes the UTF-8 text takes in GBK.
std::size_t gbkWidth(std::string_view utf8);

// Longest prefix of a GBK byte string of at most maxBytes bytes that does not
// split a double-byte character.
std::size_t gbkCutLength(std::string_view gbk, std::size_t maxBytes) noexcept;

// The UTF-8 text cut so that its GBK form takes at most maxBytes bytes,
// never splitting a character.
std::string cutToGbkBytes(std::string_view utf8, std::size_t maxBytes);

// Fixed-width record fields. writeFixed zero-fills the field and writes the
// GBK form of the text cut to width bytes: NUL-terminated when shorter,
// unterminated when full. readFixed takes at most width bytes up to the
// first NUL and returns UTF-8.
void writeFixed(char* field, std::size_t width, std::string_view utf8);
std::string readFixed(const char* field, std::size_t width);

// The same for fields that carry raw GBK bytes (scrambled texts, bytes already
// in the wire encoding): no conversion, cut without splitting a character.
void writeFixedGbk(char* field, std::size_t width, std::string_view gbk);
std::string_view readFixedGbk(const char* field, std::size_t width) noexcept;

template <std::size_t N>
void writeFixed(char (&field)[N], std::string_view utf8) {
  writeFixed(field, N, utf8);
}
template <std::size_t N>
std::string readFixed(const char (&field)[N]) {
  return readFixed(field, N);
}

namespace detail {
// GBK -> UTF-8 by iconv alone, sequence by sequence: the reference the
// table-driven gbkToUtf8 is checked against.
std::string gbkToUtf8ByIconv(std::string_view gbk);
}  // namespace detail

}  // namespace platform
