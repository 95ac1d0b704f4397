/*
 * Converts between numbers, texts and field values for business packets, moves a row cursor, finds
 * names and grows the outgoing buffer. The strict parsers report failure and leave the result
 * untouched, while the lenient converters built on them fall back to 0. A field answers either
 * from a value set by the caller or from raw packet text, and loaded_ decides which one its
 * getters read. WireText goes the other way and renders a value as packet bytes. Several functions
 * return views into a reused buffer, so a caller must use or copy the text before the next
 * conversion.
 */
#include "tradelink/BizPacketCommon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/TextCodec.h"

namespace bizpacket {

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

}  // namespace

bool ParseInt32(std::string_view text, std::int32_t& out) noexcept {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Blank text or a lone sign fails. Trailing blanks fail too, in the digit loop, though
  // ParseDouble accepts them.
  if (i == n) return false;
  std::int64_t v = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v stays far from overflowing 64 bits. 2147483648 has to pass
    // here because it is valid after a minus sign; without one, the check after the loop rejects
    // it.
    if (v > std::int64_t{0x80000000}) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool ParseDouble(std::string_view text, double& out) noexcept {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  // from_chars takes a minus but no plus, so the plus is skipped by hand. Without the second test
  // "+-5" would then read as -5.
  if (b < e && text[b] == '+') {
    ++b;
    if (b < e && text[b] == '-') return false;
  }
  if (b == e) return false;
  double v = 0;
  auto r = std::from_chars(text.data() + b, text.data() + e, v, std::chars_format::general);
  // The number must use up the whole text, so "1.5x" fails. from_chars also reads "inf" and "nan",
  // which the finite test turns away.
  if (r.ec != std::errc() || r.ptr != text.data() + e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::int32_t DoubleToInt32(double v) noexcept {
  if (!std::isfinite(v)) return 0;
  const double r = std::round(v);
  // Tested after rounding, since casting a value out of range is undefined: 2147483647.4 rounds
  // down and fits, 2147483647.5 rounds up and gives 0. Halves go away from zero, so -2.5 becomes
  // -3.
  if (r < -2147483648.0 || r > 2147483647.0) return 0;
  return static_cast<std::int32_t>(r);
}

std::int32_t TextToInt32(std::string_view text) noexcept {
  std::int32_t i = 0;
  // Whole numbers take the exact path; the rest goes through double. "12.6" stops at the dot here
  // and ends as 13, and "3000000000" ends as 0 because it does not fit.
  if (ParseInt32(text, i)) return i;
  double d = 0;
  if (ParseDouble(text, d)) return DoubleToInt32(d);
  return 0;
}

double TextToDouble(std::string_view text) noexcept {
  double d = 0;
  return ParseDouble(text, d) ? d : 0.0;
}

std::string_view NumberText::Int(std::int64_t v) noexcept {
  // The view points into buf, so the next Int or Double on the same object overwrites it.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

std::string_view NumberText::Double(double v) noexcept {
  if (v == 0) {  // also -0
    buf[0] = '0';
    return std::string_view(buf, 1);
  }
  const double a = std::fabs(v);
  // Sizes from 0.00001 up to but not including 1e16 are written without an exponent; 1e16 itself
  // comes out as "1e+16".
  const bool plain = a >= 1e-5 && a < 1e16;
  auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                 : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
  return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

// ---- FieldState -------------------------------------------------------------

void FieldState::Describe(std::string_view nameUtf8, std::int32_t index, char type, std::int32_t width,
                          std::uint8_t scale) {
  name_.assign(nameUtf8);
  index_ = index;
  type_ = type;
  width_ = width;
  scale_ = scale;
  Reset(TBizValue::Kind::Empty);
}

void FieldState::DescribeGbk(std::string_view nameGbk, std::int32_t index, char type, std::int32_t width,
                             std::uint8_t scale) {
  // ASCII bytes are the same in GBK and UTF-8, so such a name needs no conversion.
  if (platform::isAscii(nameGbk)) {
    Describe(nameGbk, index, type, width, scale);
  } else {
    Describe(platform::gbkToUtf8(nameGbk), index, type, width, scale);
  }
}

void FieldState::Set(const TBizValue& v) {
  value_ = v;
  loaded_ = false;
}

void FieldState::SetText(std::string_view utf8) {
  value_.SetText(utf8);
  loaded_ = false;
}

void FieldState::Reset(TBizValue::Kind emptyOrNull) noexcept {
  value_.Clear(emptyOrNull);
  loaded_ = false;
}

TBizValue::Kind FieldState::Kind() const noexcept {
  if (!loaded_) return value_.GetKind();
  switch (type_) {
    case kBizTypeInt:
      return TBizValue::Kind::Int;
    case kBizTypeFloat:
      return TBizValue::Kind::Double;
    case kBizTypeRaw:
      // An empty raw field counts as Null, whereas an empty loaded text is still Text.
      return raw_.empty() ? TBizValue::Kind::Null : TBizValue::Kind::Bytes;
    default:
      return TBizValue::Kind::Text;
  }
}

TBizValue FieldState::Get() const {
  if (!loaded_) return value_;
  switch (type_) {
    case kBizTypeInt:
      return TBizValue(AsInteger());
    case kBizTypeFloat:
      return TBizValue(AsFloat());
    case kBizTypeRaw:
      return raw_.empty() ? TBizValue::Null() : TBizValue::FromBytes(raw_);
    default:
      return TBizValue(std::string(AsText()));
  }
}

std::int32_t FieldState::AsInteger() const noexcept {
  if (!loaded_) return value_.AsInteger();
  switch (type_) {
    case kBizTypeInt: {
      std::int32_t v = 0;
      // An integer field is parsed strictly: a loaded "12.6" gives 0 here, but 13 in a text field.
      return ParseInt32(raw_, v) ? v : 0;
    }
    case kBizTypeFloat:
      return DoubleToInt32(TextToDouble(raw_));
    case kBizTypeRaw:
      return 0;
    default:
      return TextToInt32(raw_);
  }
}

double FieldState::AsFloat() const noexcept {
  if (!loaded_) return value_.AsFloat();
  switch (type_) {
    case kBizTypeInt: {
      std::int32_t v = 0;
      return ParseInt32(raw_, v) ? v : 0.0;
    }
    case kBizTypeRaw:
      return 0.0;
    default:
      return TextToDouble(raw_);
  }
}

// Numbers are formatted anew into num_, so a loaded integer "007" reads as "7". GBK text is
// converted on first use and kept in cache_ while cacheValid_ holds.
std::string_view FieldState::AsText() const {
  if (!loaded_) {
    switch (value_.GetKind()) {
      case TBizValue::Kind::Int:
        return num_.Int(value_.IntValue());
      case TBizValue::Kind::Double:
        return num_.Double(value_.DoubleValue());
      default:
        return value_.TextView();
    }
  }
  switch (type_) {
    case kBizTypeInt:
      return num_.Int(AsInteger());
    case kBizTypeFloat:
      return num_.Double(AsFloat());
    case kBizTypeRaw:
      return raw_;
    default:
      if (platform::isAscii(raw_)) return raw_;
      if (!cacheValid_) {
        cache_ = platform::gbkToUtf8(raw_);
        cacheValid_ = true;
      }
      return cache_;
  }
}

// ---- Cursor -----------------------------------------------------------------

bool Cursor::First() noexcept {
  if (rows_ > 0) {
    rec_ = 0;
    bof_ = eof_ = false;
    return true;
  }
  bof_ = eof_ = true;
  return false;
}

bool Cursor::Last() noexcept {
  if (rows_ > 0) {
    rec_ = rows_ - 1;
    bof_ = eof_ = false;
    return true;
  }
  bof_ = eof_ = true;
  return false;
}

bool Cursor::Next() noexcept {
  if (rec_ + 1 < rows_) {
    ++rec_;
    bof_ = eof_ = false;
    return true;
  }
  // The cursor stays on the last row and only eof_ changes, so with three rows a further Next
  // leaves rec_ at 2.
  eof_ = true;
  return false;
}

bool Cursor::Prior() noexcept {
  if (rec_ > 0) {
    --rec_;
    bof_ = eof_ = false;
    return true;
  }
  bof_ = true;
  return false;
}

bool Cursor::MoveBy(std::int64_t n) noexcept {
  if (n == 0) return false;
  const std::int64_t target = rec_ + n;
  // Overshooting stops at the end row: from row 3 of 5, moving by 4 lands on row 4 with eof_ set.
  // The flag is set after Last because Last clears it. The result is true whenever there is a row
  // to load.
  if (n > 0 && target >= rows_) {
    const bool load = Last();
    eof_ = true;
    return load;
  }
  if (n < 0 && target < 0) {
    const bool load = First();
    bof_ = true;
    return load;
  }
  rec_ = static_cast<std::int32_t>(target);
  bof_ = eof_ = false;
  return true;
}

// ---- NameIndex --------------------------------------------------------------

void NameIndex::Build() {
  // Pairs sort by name and then by number, so of a repeated name the lowest number survives:
  // ("a",2) and ("a",0) leave 0.
  std::sort(entries_.begin(), entries_.end());
  auto last = std::unique(entries_.begin(), entries_.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; });
  entries_.erase(last, entries_.end());
}

std::int32_t NameIndex::Find(std::string_view name) const noexcept {
  // The binary search needs the order made by Build, so Build must run after entries are added.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const auto& e, std::string_view key) { return e.first < key; });
  return it != entries_.end() && it->first == name ? it->second : -1;
}

// ---- PackBuffer -------------------------------------------------------------

namespace {
constexpr std::size_t kMaxPacket = 0x7FFFFFFF;
}

void PackBuffer::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto fresh = std::make_unique_for_overwrite<char[]>(capacity);
  // Only the filled bytes move; the rest of the new block is uninitialised. Pointers into the old
  // block end here.
  if (size_ > 0) std::memcpy(fresh.get(), data_.get(), size_);
  data_ = std::move(fresh);
  capacity_ = capacity;
}

void PackBuffer::Grow(std::size_t needed) {
  if (needed > kMaxPacket) throw EBizPacketError("Packet too large");
  std::size_t next;
  // Large requests get exactly what they need. Smaller ones grow by 1024 bytes up to a capacity of
  // 8192 and by a quarter beyond it: 8192 becomes 9216, 10000 becomes 12500.
  if (needed >= capacity_ + 1024) {
    next = needed;
  } else if (capacity_ <= 8192) {
    next = capacity_ + 1024;
  } else {
    next = capacity_ + capacity_ / 4;
  }
  Reserve(std::min(std::max(next, needed), kMaxPacket));
}

void PackBuffer::EnsureFree(std::size_t n) {
  // Relies on size_ not exceeding capacity_, or the unsigned difference would wrap.
  if (n > capacity_ - size_) Grow(size_ + n);
}

void PackBuffer::Append(const void* p, std::size_t n) {
  // This may replace the storage before the copy, so p must not point into this buffer.
  EnsureFree(n);
  if (n > 0) std::memcpy(data_.get() + size_, p, n);
  size_ += n;
}

void PackBuffer::PutBE32(std::size_t at, std::uint32_t v) noexcept {
  // Highest byte first: 0x01020304 is stored as 01 02 03 04. It overwrites in place and leaves
  // size_ alone, so the four bytes at this offset must already exist.
  auto* b = reinterpret_cast<unsigned char*>(data_.get() + at);
  b[0] = static_cast<unsigned char>(v >> 24);
  b[1] = static_cast<unsigned char>(v >> 16);
  b[2] = static_cast<unsigned char>(v >> 8);
  b[3] = static_cast<unsigned char>(v);
}

// ---- Wire texts -------------------------------------------------------------

std::string_view WireText(const TBizValue& v, char type, std::uint8_t scale, WireScratch& scratch) {
  // The result may view scratch or v itself, so both must outlive its use.
  switch (type) {
    case kBizTypeInt:
      return scratch.num.Int(v.AsInteger());
    case kBizTypeFloat: {
      double d = v.AsFloat();
      if (!std::isfinite(d)) d = 0;
      // The scale fixes the number of decimals: with 2, 1.5 becomes "1.50".
      auto r = std::to_chars(scratch.fixed, scratch.fixed + sizeof scratch.fixed, d, std::chars_format::fixed,
                             static_cast<int>(scale));
      return std::string_view(scratch.fixed, static_cast<std::size_t>(r.ptr - scratch.fixed));
    }
    default:
      switch (v.GetKind()) {
        case TBizValue::Kind::Text: {
          std::string_view t = v.TextView();
          if (platform::isAscii(t)) return t;
          scratch.gbk = platform::utf8ToGbk(t);
          return scratch.gbk;
        }
        case TBizValue::Kind::Bytes:
          return v.TextView();
        case TBizValue::Kind::Int:
          return scratch.num.Int(v.IntValue());
        case TBizValue::Kind::Double:
          return scratch.num.Double(v.DoubleValue());
        // Empty and Null both go out as empty text.
        default:
          return {};
      }
  }
}

void ThrowUnsupportedType(char type) {
  std::string text = "Not support field type \"";
  text += type;
  text += "\".";
  throw EBizPacketError(text);
}

void ThrowFieldError(std::string_view field, std::string_view what) {
  std::string text = "Field \"";
  text += field;
  text += "\": ";
  text += what;
  throw EBizPacketError(text);
}

}  // namespace bizpacket
