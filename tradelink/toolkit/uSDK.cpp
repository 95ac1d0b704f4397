/*
 * Implements the text, money, date, file and random-digit helpers that the trading link and the
 * windows share. The operations keep no state between calls except a random generator for each
 * thread. FormatMoney and AmountToChineseText both take their digits from fixedHalfUp, so the
 * figure and the wording of an amount round alike. ScrambleText and UnscrambleText convert between
 * UTF-8 and GBK around the raw-byte forms, which apply RunningKey and spell each byte as two
 * letters. Process, file-version, network-card and INI work is handed to the platform layer.
 */
#include "tradelink/toolkit/uSDK.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

#include "platform/core/FixedConstants.h"
#include "platform/core/IniFile.h"
#include "platform/core/System.h"
#include "platform/core/TextCodec.h"
#include "tradelink/toolkit/RunningKey.h"

namespace {

// Each thread seeds its own engine on first use, so callers on different threads need no lock.
std::mt19937& generator() {
  thread_local std::mt19937 gen(std::random_device{}());
  return gen;
}

// Gives 0 to n - 1. n must be at least 1, since the distribution requires its lower bound not to
// exceed its upper one.
int randomBelow(int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator()); }

// |a| (finite, not negative) in fixed notation with `decimals` decimals,
// rounded half up from its 15-significant-digit decimal form, so that values
// such as 1.005 or 2.675 round as they read rather than as their binary
// approximation.
std::string fixedHalfUp(double a, int decimals) {
  // printf's "%.14e", by std::to_chars (the same text, several times
  // faster: money figures are formatted again with every quote).
  char buf[40];
  // One byte of buf is held back because to_chars writes no terminator and atoi below needs one.
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
  if (r.ec == std::errc())
    *r.ptr = '\0';
  else
    std::snprintf(buf, sizeof buf, "%.14e", a);
  std::string digits;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits.push_back(*p);
  }
  const int exponent = std::atoi(p + 1);
  // digits holds d.dddd...; the value has exponent + 1 digits before the point.
  const int keep = exponent + 1 + decimals;
  std::string scaled;  // the value times 10^decimals, as an integer's digits
  // With keep at 0 the first digit alone decides: 0.005 leaves scaled empty, then rounds it up to
  // "1", which ends as 0.01. With keep below 0 the value is under a tenth of the last place and
  // ends as zero.
  if (keep >= 0) {
    scaled = digits.substr(0, std::min<std::size_t>(static_cast<std::size_t>(keep), digits.size()));
    if (static_cast<int>(scaled.size()) < keep)
      scaled.append(static_cast<std::size_t>(keep) - scaled.size(), '0');
    if (static_cast<std::size_t>(keep) < digits.size() && digits[static_cast<std::size_t>(keep)] >= '5') {
      // Carries through trailing nines: 9.995 keeps "999", which turns to "000" and gets a 1 in
      // front, giving 10.00. Without a carry, 1.005 keeps "100" and becomes "101", giving 1.01.
      int i = static_cast<int>(scaled.size()) - 1;
      for (; i >= 0 && scaled[static_cast<std::size_t>(i)] == '9'; --i)
        scaled[static_cast<std::size_t>(i)] = '0';
      if (i >= 0) {
        ++scaled[static_cast<std::size_t>(i)];
      } else {
        scaled.insert(scaled.begin(), '1');
      }
    }
  }
  const auto width = static_cast<std::size_t>(decimals) + 1;
  // Guarantees one digit before the point: 0.05 arrives as "5" and is filled to "005".
  if (scaled.size() < width) scaled.insert(0, width - scaled.size(), '0');
  std::size_t intLen = scaled.size() - static_cast<std::size_t>(decimals);
  std::size_t lead = 0;
  while (lead + 1 < intLen && scaled[lead] == '0') ++lead;
  std::string out = scaled.substr(lead, intLen - lead);
  if (decimals > 0) {
    out.push_back('.');
    out.append(scaled, intLen, std::string::npos);
  }
  return out;
}

constexpr std::string_view kNumerals[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
// Unit of each digit position, aligned at the right: 12 is the yuan, 13 and 14 the two decimals.
// Positions 4 and 8 close the groups of 亿 and 万, so AmountToChineseText tests these indexes by
// number and the order must stay.
constexpr std::string_view kUnits[15] = {"万", "仟", "佰", "拾", "亿", "仟", "佰", "拾",
                                         "万", "仟", "佰", "拾", "元", "角", "分"};

constexpr std::pair<char, const char*> kOlderStatusNames[] = {
    {'1', "待撤"}, {'2', "正撤"}, {'3', "部撤"}, {'4', "已撤"}, {'5', "未报"}, {'6', "待报"},
    {'7', "正报"}, {'8', "待查"}, {'9', "已查"}, {'A', "已报"}, {'B', "部成"}, {'C', "已成"},
    {'D', "查错"}, {'E', "撤废"}, {'F', "废单"}, {'G', "转帐"},
};

// Every call starts from this same key, in both directions. Letters made by one call must
// therefore be unscrambled from their first pair on, not from the middle.
RunningKey letterKey() {
  return RunningKey{static_cast<std::uint32_t>(kFixedTagValue), kLetterMultiplier, kLetterAddend};
}

// Shared by both key handlers. The early returns leave key untouched, so an open list still
// receives its arrow keys. On a closed combo box an arrow is cleared even when the first control
// has nowhere to go back to; Enter is never cleared.
void moveFocus(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift, std::uint16_t nextKey,
               std::uint16_t previousKey) {
  if ((shift & (IFocusMover::kShift | IFocusMover::kAlt)) != 0) return;
  const bool combo = control.isComboBox();
  if (combo && control.isDroppedDown()) return;
  if (key == nextKey || key == IFocusMover::kKeyEnter) {
    control.focusNext();
  } else if (key == previousKey && control.tabOrder() != 0) {
    control.focusPrevious();
  }
  if (combo && (key == nextKey || key == previousKey)) key = 0;
}

}  // namespace

// The length counts GBK bytes but the classes are read from UTF-8 bytes, where a Chinese character
// falls under other. Three Chinese characters thus pass the length test and still give 1; "abc123"
// gives 2 and "Abc123" gives 3.
int TToolKit::PasswordStrength(std::string_view password) {
  if (platform::gbkWidth(password) < 6) return 1;
  bool digit = false, upper = false, lower = false, other = false;
  for (char ch : password) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c >= 'A' && c <= 'Z') {
      upper = true;
    } else if (c >= 'a' && c <= 'z') {
      lower = true;
    } else {
      other = true;
    }
  }
  int classes = int{digit} + int{upper} + int{lower} + int{other};
  return classes <= 1 ? 1 : classes == 2 ? 2 : 3;
}

void TToolKit::NextControlOnUpDown(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift) {
  moveFocus(control, key, shift, IFocusMover::kKeyDown, IFocusMover::kKeyUp);
}

void TToolKit::NextControlOnLeftRight(IFocusMover& control, std::uint16_t& key,
                                      IFocusMover::ShiftState shift) {
  moveFocus(control, key, shift, IFocusMover::kKeyRight, IFocusMover::kKeyLeft);
}

int TToolKit::DaysInMonth(std::chrono::year_month_day date) {
  using namespace std::chrono;
  // The day is not looked at; only the month must be valid for the calendar lookup below.
  if (!date.month().ok()) return 0;
  return static_cast<int>(
      static_cast<unsigned>(year_month_day_last(date.year(), month_day_last(date.month())).day()));
}

std::string TToolKit::PadLeft(std::string_view text, std::string_view pad, int width) {
  if (pad.empty()) pad = " ";
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::string out = platform::gbkWidth(text) > w ? platform::cutToGbkBytes(text, w) : std::string(text);
  const std::size_t padWidth = platform::gbkWidth(pad);
  // Measured again after the cut, because dropping a whole double-byte character can leave the
  // text one short of the width. The pad is added whole, so "a" with pad "xy" and width 4 becomes
  // "xyxya", five wide. A pad of no width would keep the loop running for ever.
  std::size_t have = platform::gbkWidth(out);
  if (have >= w || padWidth == 0) return out;
  std::string prefix;
  while (have < w) {
    prefix.append(pad);
    have += padWidth;
  }
  return prefix + out;
}

bool TToolKit::IsProcessRunning(std::string_view exeName) { return platform::isProcessRunning(exeName); }

std::string TToolKit::FormatMoney(double x) {
  // Written as a negation so that NaN, which fails every comparison, counts as negative. The sign
  // comes from x before rounding: -0.001 gives "-0.00".
  const bool negative = !(x >= 0);
  std::string body;
  if (std::isnan(x)) {
    body = "NAN";
  } else if (std::isinf(x)) {
    body = "INF";
  } else {
    std::string fixed = fixedHalfUp(std::fabs(x), 2);
    const std::size_t dot = fixed.find('.');
    body = GroupThousands(std::string_view(fixed).substr(0, dot)) + fixed.substr(dot);
  }
  return negative ? "-" + body : body;
}

std::string TToolKit::GroupThousands(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the characters still to come: in "1234567" six remain at index 1 and three at index
    // 4, so commas go there.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string TToolKit::AmountToChineseText(double x) {
  // NaN must leave here, since it would pass both range tests below and fixedHalfUp takes finite
  // values only. Infinity leaves through the upper limit.
  if (std::isnan(x)) return "零";
  const double a = std::fabs(x);
  if (a > 100000000000.0) return FormatMoney(a);
  if (a < 0.01) return "零";
  std::string fen = fixedHalfUp(a, 2);
  fen.erase(fen.find('.'), 1);
  // Drops leading zeros but keeps at least one digit: 0.05 has become "005" and is left as "5".
  fen.erase(0, std::min(fen.find_first_not_of('0'), fen.size() - 1));

  std::string out = x < 0 ? "负" : "";
  const std::size_t n = fen.size();
  // The upper limit of 100,000,000,000 has 14 digits here, so start is at least 1 and the unit
  // index stays in range. For 10.5 the digits are "1050" and start is 11, so the 1 takes 拾.
  const std::size_t start = 15 - n;  // position of the first digit
  auto digitAt = [&](std::size_t pos) { return pos < start ? '0' : fen[pos - start]; };
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = start + i;
    const int d = fen[i] - '0';
    if (d != 0) {
      out += kNumerals[d];
      out += kUnits[p];
      continue;
    }
    // A zero digit normally writes no unit, but 元 and 亿 must appear to close their groups. 万
    // appears only if its group holds another digit: 100,000,000 reads "壹亿元整", without 万.
    if (p == 12 || p == 4) {
      out += kUnits[p];
    } else if (p == 8 && (digitAt(5) != '0' || digitAt(6) != '0' || digitAt(7) != '0')) {
      out += kUnits[8];
    }
    // A run of zeros is spoken once, at its last zero before another digit: 1000.05 gives
    // "壹仟元零伍分".
    if (i + 1 < n && fen[i + 1] != '0' && p != 14) out += kNumerals[0];
  }
  if (fen.back() == '0') out += "整";
  return out;
}

std::string TToolKit::GetField(std::string_view text, int index, char sep) {
  if (index < 0) return {};
  // Bytes from 0x80 up occur inside UTF-8 characters, so searching for one could split a
  // character.
  if (static_cast<unsigned char>(sep) >= 0x80) return index == 0 ? std::string(text) : std::string();
  std::size_t begin = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t at = text.find(sep, begin);
    if (at == std::string_view::npos) return {};
    begin = at + 1;
  }
  const std::size_t end = text.find(sep, begin);
  return std::string(
      text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

std::string TToolKit::GetMacAddress(std::string_view sep) {
  auto mac = platform::primaryMacAddress();
  if (!mac) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < mac->size(); ++i) {
    if (i > 0) out.append(sep);
    out.push_back(kHex[(*mac)[i] >> 4]);
    out.push_back(kHex[(*mac)[i] & 0xF]);
  }
  return out;
}

std::string TToolKit::GetFileVersion(const std::filesystem::path& file) {
  return platform::fileVersion(file);
}

void TToolKit::ClearBuffer(void* buffer, std::size_t count) {
  if (count > 0) std::memset(buffer, 0, count);
}

std::string TToolKit::FormatDateNumber(std::int32_t n) {
  // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
  const std::int64_t v = n;
  std::string digits = PadLeft(std::to_string(v < 0 ? -v : v), "0", 8);
  std::string out = v < 0 ? "-" : "";
  out.append(digits, 0, 4);
  out.push_back('-');
  out.append(digits, 4, 2);
  out.push_back('-');
  out.append(digits, 6, 2);
  return out;
}

std::string TToolKit::ReplaceAll(std::string_view text, std::string_view old, std::string_view with) {
  // An empty old would be found at the same position again and again, and the loop would not end.
  if (old.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t at; (at = text.find(old, pos)) != std::string_view::npos; pos = at + old.size()) {
    out.append(text, pos, at - pos);
    out.append(with);
  }
  out.append(text, pos);
  return out;
}

std::string TToolKit::ReadIniString(const std::filesystem::path& file, std::string_view section,
                                    std::string_view key) {
  return platform::IniFile(file).readString(section, key);
}

bool TToolKit::WriteIniString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view value) {
  return platform::IniFile(file).writeString(section, key, value);
}

std::string TToolKit::ScrambleText(std::string_view text) { return ScrambleGbk(platform::utf8ToGbk(text)); }

std::string TToolKit::UnscrambleText(std::string_view letters) {
  return platform::gbkToUtf8(UnscrambleGbk(letters));
}

std::string TToolKit::ScrambleGbk(std::string_view gbk) {
  std::string bytes(gbk);
  letterKey().scramble(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto y = static_cast<unsigned char>(c);
    // Quotient and remainder by 26 as letters: byte 255 is 9 * 26 + 21 and becomes "JV".
    // UnscrambleGbk reverses this as p * 26 + q.
    out.push_back(static_cast<char>('A' + y / 26));
    out.push_back(static_cast<char>('A' + y % 26));
  }
  return out;
}

std::string TToolKit::UnscrambleGbk(std::string_view letters) {
  std::string bytes;
  bytes.reserve(letters.size() / 2);
  for (std::size_t i = 0; i + 1 < letters.size(); i += 2) {
    // Signed arithmetic as the letters are read: anything outside A..Z still
    // gives a byte (its low 8 bits).
    const int p = static_cast<unsigned char>(letters[i]) - 'A';
    const int q = static_cast<unsigned char>(letters[i + 1]) - 'A';
    bytes.push_back(static_cast<char>(static_cast<unsigned>(p * 26 + q) & 0xFFu));
  }
  letterKey().unscramble(bytes);
  return bytes;
}

std::string TBusinessToolKit::RandomDigits(std::int32_t n) {
  if (n <= 0) return {};
  // A number below 10^min(n, 18) without leading zeros, then single digits
  // appended until there are n.
  std::uint64_t limit = 1;
  for (int i = 0; i < n && i < 18; ++i) limit *= 10;
  std::string out = std::to_string(std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(generator()));
  while (out.size() < static_cast<std::size_t>(n)) out.push_back(static_cast<char>('0' + randomBelow(10)));
  return out;
}

// ASCII is required because positions count bytes, one for each character. An eight-character date
// with g = 3 takes 2 + 8 * 4 = 34 characters plus the tail; its first character is at position 5,
// its second at 9.
std::string TBusinessToolKit::EncodeCheckField(std::string_view text) {
  if (!platform::isAscii(text)) throw std::invalid_argument("check field text must be ASCII");
  std::string out;
  out.push_back(static_cast<char>('0' + randomBelow(10)));
  int g = randomBelow(10);
  if (g < 2) g = 2;
  out.push_back(static_cast<char>('0' + g));
  for (char c : text) {
    out += RandomDigits(g);
    out.push_back(c);
  }
  // Written without leading zeros, so the total length varies; the text has to be located from the
  // front, using g.
  out += std::to_string(randomBelow(10000));
  return out;
}

std::string TBusinessToolKit::OlderEntrustStatusName(char status) {
  for (const auto& [code, text] : kOlderStatusNames) {
    if (code == status) return text;
  }
  return {};
}
