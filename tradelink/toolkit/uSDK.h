#pragma once
// Shared toolkit of the trading link and the windows: stateless helpers
// (class operations only, never instantiated), the field splitter TNetUnpack
// and the quick-entry key lookup of TVIPToolKit.
//
// Text sides:
// - Every text argument and result is UTF-8, except where a name says GBK.
// - Widths and lengths counted in "characters" are GBK bytes, the width the
//   text takes in records and on screen columns (PasswordStrength, PadLeft);
//   a double-byte character is never cut in half.
// - GetField and ReplaceAll search the UTF-8 text. A UTF-8 character never
//   holds an ASCII byte and matches can only start at character starts, so
//   this treats every Chinese character as one unit, exactly like stepping
//   over GBK double-byte characters: a separator such as '|' that is the
//   second byte of a character's GBK form is never taken for a separator.
// - TNetUnpack takes GBK bytes (it reads the log-in server's reply as it
//   arrives) and steps over double-byte characters itself; TField::AsString
//   gives UTF-8, TField::AsGbk the raw bytes.
// - The letter scrambler scrambles the GBK form of a text; the *Gbk forms take
//   and give raw bytes for traffic that is split before it is converted.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/IFocusMover.h"

class TToolKit {
 public:
  TToolKit() = delete;

  // 1 when shorter than 6 (GBK bytes); otherwise by the number of byte classes
  // present (digits, capitals, small letters, anything else): 0-1 gives 1,
  // 2 gives 2, 3-4 give 3.
  static int PasswordStrength(std::string_view password);

  // Key-down handlers of entry forms. Nothing with Shift or Alt held or while
  // a combo box's list is dropped down. Down/Enter move to the next control,
  // Up to the previous one unless the control is first in tab order. On a
  // combo box Down and Up are then cleared (key := 0) so that its selection
  // stays. The LeftRight form uses Right for Down and Left for Up.
  static void NextControlOnUpDown(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift);
  static void NextControlOnLeftRight(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift);

  // Days of the date's month (28 to 31, leap years counted); 0 for an invalid
  // month.
  static int DaysInMonth(std::chrono::year_month_day date);

  // The text cut to width GBK bytes when longer, then the pad (" " when
  // empty) put in front until it is at least width GBK bytes wide.
  static std::string PadLeft(std::string_view text, std::string_view pad, int width);

  // True when a running process's executable file name or full path equals
  // the name, ignoring letter case.
  static bool IsProcessRunning(std::string_view exeName);

  // |x| with two decimals (half up), thousands grouped, "-" in front when x is
  // not 0 or more: -1234567.891 -> "-1,234,567.89", 0.004 -> "0.00". A value
  // that is not a number gives "-NAN", infinities "INF" / "-INF".
  static std::string FormatMoney(double x);

  // A "," before every group of three characters counted from the right,
  // never at the front: "1234567" -> "1,234,567".
  static std::string GroupThousands(std::string_view digits);

  // Amount in Chinese capital numerals, e.g. 10.5 -> "壹拾元零伍角整",
  // -5.25 -> "负伍元贰角伍分"; below 0.01 (or not a number) "零"; above
  // 100,000,000,000 the money text of |x|.
  static std::string AmountToChineseText(double x);

  // Field index (0-based) of the text split at sep; the empty text when there
  // is no such field. sep is an ASCII character; any other byte is never
  // found, so field 0 is the whole text.
  static std::string GetField(std::string_view text, int index, char sep);

  static double MaxFloat(double a, double b) { return b > a ? b : a; }
  static double MinFloat(double a, double b) { return b < a ? b : a; }
  static std::int32_t MinInt(std::int32_t a, std::int32_t b) { return b < a ? b : a; }

  // The network card's address as six upper-case hex pairs joined by sep
  // ("" gives twelve hex digits); the empty text when there is none.
  static std::string GetMacAddress(std::string_view sep);

  // Version text of a file ("1.0.0.0" unless the build sets another).
  static std::string GetFileVersion(const std::filesystem::path& file);

  // Zero-fills a record before it is filled field by field.
  static void ClearBuffer(void* buffer, std::size_t count);

  // yyyymmdd -> "yyyy-mm-dd": the digits of |n| padded with "0" (or cut) to
  // eight, "-" in front when n is negative: 615 -> "0000-06-15".
  static std::string FormatDateNumber(std::int32_t n);

  // Every occurrence of old, left to right without overlaps, replaced; an
  // empty old changes nothing.
  static std::string ReplaceAll(std::string_view text, std::string_view old, std::string_view with);

  // INI access (GBK files, Windows profile semantics; see platform/core/IniFile.h).
  static std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                                   std::string_view key);
  // False when the file cannot be written.
  static bool WriteIniString(const std::filesystem::path& file, std::string_view section,
                             std::string_view key, std::string_view value);

  // Letter scrambler for the log-in server traffic and the order and message
  // logs: every scrambled byte becomes two capital letters (the first A..J).
  // Never fails; letters outside A..Z decode by the same arithmetic and a last
  // unpaired letter is ignored.
  static std::string ScrambleText(std::string_view text);       // UTF-8 in
  static std::string UnscrambleText(std::string_view letters);  // UTF-8 out ('?' for bytes GBK lacks)
  static std::string ScrambleGbk(std::string_view gbk);         // raw bytes in
  static std::string UnscrambleGbk(std::string_view letters);   // raw bytes out
};

// Request helpers of the business toolkit.
class TBusinessToolKit {
 public:
  TBusinessToolKit() = delete;

  // n random decimal digits (the empty text for n <= 0).
  static std::string RandomDigits(std::int32_t n);

  // Hides an ASCII text (the trading date) among random digits: a random
  // digit, the group size g (2..9), each character preceded by g random
  // digits, then one to four random digits. Character i sits at position
  // 2 + (g + 1) * i + g. Throws std::invalid_argument for a non-ASCII text.
  static std::string EncodeCheckField(std::string_view text);

  // Order-status text in the code sets older than "2006" (1 "待撤", 2 "正撤"
  // ... G "转帐"); "" for a character they lack.
  static std::string OlderEntrustStatusName(char status);
};

class TNetUnpack;

// One piece of the text last parsed by its TNetUnpack; valid until the next
// Parse or the TNetUnpack's destruction.
class TField {
 public:
  // The piece without leading and trailing blanks and control characters,
  // converted to UTF-8.
  std::string AsString() const;
  // The same piece as raw GBK bytes.
  std::string_view AsGbk() const;

 private:
  friend class TNetUnpack;
  TField(const char* start, std::size_t length) : start_(start), length_(length) {}
  const char* start_;
  std::size_t length_;
};

// Cuts a GBK text into pieces at a separator byte (',' until set otherwise).
class TNetUnpack {
 public:
  TNetUnpack();
  TNetUnpack(const TNetUnpack&) = delete;
  TNetUnpack& operator=(const TNetUnpack&) = delete;

  void SetSeparator(char separator) { separator_ = separator; }

  // Copies the text and cuts it: a separator byte or a NUL byte ends a piece;
  // the second byte of a double-byte character is never a separator. When the
  // text does not end with a separator one is appended and length grows by
  // one, so "a#b" and "a#b#" both give the pieces a and b and the empty text
  // gives one empty piece. Returns 0.
  int Parse(const char* buffer, std::size_t& length);
  int Parse(std::string_view gbk);

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // The i-th piece, or nullptr when i is out of range.
  const TField* FieldByIndex(int i) const;

 private:
  std::vector<char> buffer_;
  std::vector<TField> fields_;
  char separator_ = ',';
};

// Key and value texts kept as the object of a string-list entry.
struct TIndexMapItemInfo {
  std::string Key;
  std::string Value;
};

class TVIPToolKit {
 public:
  TVIPToolKit() = delete;

  // Index of the first rule whose key code equals key, or -1. keyOf reads a
  // rule's key code, so any list of quick-entry rules can be searched.
  template <std::ranges::input_range Rules, typename KeyOf>
  static int IndexOfKeyCode(std::uint16_t key, const Rules& rules, KeyOf keyOf) {
    int index = 0;
    for (const auto& rule : rules) {
      if (static_cast<std::uint16_t>(keyOf(rule)) == key) return index;
      ++index;
    }
    return -1;
  }

  static int IndexOfKeyCode(std::uint16_t key, std::span<const std::uint16_t> keyCodes) {
    return IndexOfKeyCode(key, keyCodes, [](std::uint16_t k) { return k; });
  }
};
