/*
 * Spells out packet bytes by hand, so that a test can state the exact bytes of a packet. Bytes and
 * BE32 are the base for the format 2 pieces: Desc, Txt and RawValue make up the body of a Ds2,
 * Dataset2 puts the name and four big-endian numbers before that body, and Packet2 joins the
 * datasets behind a three-byte head. The strings carry raw bytes, embedded NULs included.
 */
#pragma once
// Small helpers that spell packet bytes in tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace packettest {

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

inline std::string BE32(std::uint32_t v) {
  return Bytes({static_cast<int>(v >> 24 & 0xFF), static_cast<int>(v >> 16 & 0xFF),
                static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)});
}

inline std::string Hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Format 2 pieces.
inline std::string Desc(std::string_view name, char type, std::uint32_t width, int scale = 0) {
  std::string s(name);
  s.push_back('\0');
  s.push_back(type);
  s += BE32(width);
  s.push_back(static_cast<char>(scale));
  return s;
}
inline std::string Txt(std::string_view text) {
  std::string s(text);
  s.push_back('\0');
  return s;
}
// n goes out as given and is not compared with bytes, so a test can announce a length that does
// not fit. The closing NUL follows in either case.
inline std::string RawValue(std::uint32_t n, std::string_view bytes) {
  return BE32(n) + std::string(bytes) + '\0';
}

struct Ds2 {
  std::string name;
  std::uint32_t fields;
  std::uint32_t rows;
  std::string body;  // descriptors and rows
  std::int32_t returnCode = 0;
  std::int64_t byteLength = -1;  // -1: the body's size
};

// A byteLength of 0 or more is written as it stands, even where it contradicts the body.
inline std::string Dataset2(const Ds2& d) {
  std::string s = d.name;
  s.push_back('\0');
  s += BE32(d.fields) + BE32(d.rows) +
       BE32(static_cast<std::uint32_t>(d.byteLength < 0 ? d.body.size() : d.byteLength)) +
       BE32(static_cast<std::uint32_t>(d.returnCode));
  return s + d.body;
}

// announced is independent of datasets.size(), which lets a test promise more or fewer datasets
// than follow.
inline std::string Packet2(int announced, const std::vector<Ds2>& datasets, int first = 0x21,
                           int headerLen = 3) {
  std::string s = Bytes({first, announced, headerLen});
  for (const auto& d : datasets) s += Dataset2(d);
  return s;
}

}  // namespace packettest
