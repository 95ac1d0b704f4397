#include "tradelink/packets/BizPacketCommon.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/TextCodec.h"

namespace bizpacket {

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// Up to eight bytes of a text (1 to 8) in one word, the first in the lowest
// byte and zeros above the last, without reading past the text: two loads
// that overlap, or single bytes for the shortest texts. Bytes both loads
// read are the same, so or-ing them changes nothing.
[[gnu::always_inline]] inline std::uint64_t LoadShort(const char* p, std::size_t n) noexcept {
  if (n >= 4) [[likely]] {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return lo | std::uint64_t{hi} << (8 * (n - 4));
  }
  const auto at = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
  return at(0) | at(n / 2) << (8 * (n / 2)) | at(n - 1) << (8 * (n - 1));
}

// Digits with at most one full stop among them, 1 to 8 bytes ("634012",
// "3456.50"), read a word at a time: every byte classified at once, the
// digits gathered and turned into their number by three multiplications.
// `digits` gets the number the digits form, `fraction` how many follow the
// stop. False when a byte is neither, when there are two stops, or when the
// stop has no digit before or after it (the callers read such texts the
// long way, which decides about them).
[[gnu::always_inline]] inline bool ShortDigits(const char* p, std::size_t n, bool stopAllowed,
                                               std::uint64_t& digits, std::size_t& fraction) noexcept {
  if (n - 1 > 7) return false;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const std::uint64_t w = LoadShort(p, n);
  const std::uint64_t used = kHighs >> (64 - 8 * n);  // the high bit of each of the n bytes
  // d holds each digit's value; a byte is a digit exactly when its d is 0 to
  // 9. The sums below stay within their byte, so no byte affects another.
  std::uint64_t d = w ^ 0x3030303030303030ull;
  const std::uint64_t other = (((d & kLow7) + 0x7676767676767676ull) | d) & used;
  std::size_t count = n;
  fraction = 0;
  if (other != 0) {
    // Not digits alone: at most one stop, with a digit on either side.
    if (!stopAllowed) return false;
    const std::uint64_t z = w ^ 0x2E2E2E2E2E2E2E2Eull;  // zero where the byte is a stop
    const std::uint64_t stops = ~(((z & kLow7) + kLow7) | z) & used;
    if (other != stops || (stops & (stops - 1)) != 0) return false;
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(stops)) >> 3;
    if (at == 0 || at + 1 == n) return false;
    const std::uint64_t below = (std::uint64_t{1} << (8 * at)) - 1;
    d = (d & below) | ((d >> 8) & ~below);  // the stop taken out
    count = n - 1;
    fraction = n - 1 - at;
  }
  // Shifted up so that zero bytes below make the count up to eight digits
  // (the bytes above the digits, which are not zero, leave the word); the
  // first digit is then in the lowest byte that counts. Pairs, fours and
  // the eight are combined.
  d <<= 8 * (8 - count);
  d = d * 10 + (d >> 8);
  d = ((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
       ((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
      32;
  digits = d;
  return true;
}

// The short forms most numbers take, up to eight digits perhaps after a
// minus sign (the decimal: with one stop among them). False for any other
// form, which the callers read the long way.
[[gnu::always_inline]] inline bool ShortInt(std::string_view text, std::int32_t& out) noexcept {
  const bool minus = !text.empty() && text.front() == '-';
  std::uint64_t v;
  std::size_t fraction;
  if (!ShortDigits(text.data() + minus, text.size() - minus, false, v, fraction)) return false;
  out = static_cast<std::int32_t>(minus ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
  return true;
}

[[gnu::always_inline]] inline bool ShortDecimal(std::string_view text, double& out) noexcept {
  // The digits form an integer below 1e8 and the power of ten is exact, so
  // the one division is correctly rounded: the double from_chars gives.
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  const bool minus = !text.empty() && text.front() == '-';
  std::uint64_t m;
  std::size_t fraction;
  if (!ShortDigits(text.data() + minus, text.size() - minus, true, m, fraction)) return false;
  double v = static_cast<double>(m);
  if (fraction > 0) v /= kPow10[fraction];
  out = minus ? -v : v;
  return true;
}

// The conversions of every field read, with internal linkage so that the
// compiler takes them into their callers (functions of the library's
// interface may be replaced at link time in position-independent code, so
// they are not inlined).
[[gnu::always_inline]] inline bool ParseInt32In(std::string_view text, std::int32_t& out) noexcept {
  if (ShortInt(text, out)) [[likely]]
    return true;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && IsBlank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return false;
  // Digits only; any number past the limit fails, however it goes on.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t v = 0;
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
    if (v > limit) return false;
  }
  out = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
  return true;
}

// Plain decimals as prices and amounts come ("-3456.125", "0.00"): at most 15
// digits, so the digits form an integer that a double holds exactly, and at
// most 22 after the point, so that the power of ten is exact too. One IEEE
// division of two exact values is correctly rounded: the same double that
// from_chars gives, at a fraction of its cost. False for any other form.
[[gnu::always_inline]] inline bool ParsePlainDecimal(const char* p, const char* end, double& out) noexcept {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t m = 0;
  int digits = 0;
  int fraction = 0;
  bool point = false;
  bool before = false;  // a digit before the point
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d <= 9) {
      m = m * 10 + d;
      ++digits;
      if (point)
        ++fraction;
      else
        before = true;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!before || (point && fraction == 0) || digits > 15) return false;
  double v = static_cast<double>(m);
  if (fraction > 0) v /= kPow10[fraction];
  out = negative ? -v : v;
  return true;
}

[[gnu::always_inline]] inline bool ParseDoubleIn(std::string_view text, double& out) noexcept {
  if (ShortDecimal(text, out)) [[likely]]
    return true;
  // Most values are plain decimals without blanks or sign: read them at once.
  if (!text.empty() && !IsBlank(text.back()) && text.front() != '+' && !IsBlank(text.front()) &&
      ParsePlainDecimal(text.data(), text.data() + text.size(), out)) [[likely]]
    return true;
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  if (b < e && text[b] == '+') {
    ++b;
    if (b < e && text[b] == '-') return false;
  }
  if (b == e) return false;
  if (ParsePlainDecimal(text.data() + b, text.data() + e, out)) return true;
  double v = 0;
  auto r = std::from_chars(text.data() + b, text.data() + e, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != text.data() + e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

[[gnu::always_inline]] inline std::int32_t DoubleToInt32In(double v) noexcept {
  if (!std::isfinite(v)) return 0;
  const double r = std::round(v);
  if (r < -2147483648.0 || r > 2147483647.0) return 0;
  return static_cast<std::int32_t>(r);
}

[[gnu::always_inline]] inline std::int32_t TextToInt32In(std::string_view text) noexcept {
  std::int32_t i = 0;
  if (ParseInt32In(text, i)) return i;
  double d = 0;
  if (ParseDoubleIn(text, d)) return DoubleToInt32In(d);
  return 0;
}

[[gnu::always_inline]] inline double TextToDoubleIn(std::string_view text) noexcept {
  double d = 0;
  return ParseDoubleIn(text, d) ? d : 0.0;
}

}  // namespace

bool ParseInt32(std::string_view text, std::int32_t& out) noexcept { return ParseInt32In(text, out); }
bool ParseDouble(std::string_view text, double& out) noexcept { return ParseDoubleIn(text, out); }
std::int32_t DoubleToInt32(double v) noexcept { return DoubleToInt32In(v); }
std::int32_t TextToInt32(std::string_view text) noexcept { return TextToInt32In(text); }
double TextToDouble(std::string_view text) noexcept { return TextToDoubleIn(text); }

std::string_view NumberText::Int(std::int64_t v) noexcept {
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

std::string_view NumberText::Double(double v) noexcept {
  if (v == 0) {  // also -0
    buf[0] = '0';
    return std::string_view(buf, 1);
  }
  const double a = std::fabs(v);
  const bool plain = a >= 1e-5 && a < 1e16;
  auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                 : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
  return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

namespace {

template <bool kOverwrite>
char* SplitValuesIn(char* base, char* from, const char* end, char terminator, ValueRef* out,
                    std::size_t count) noexcept {
  char* start = from;  // of the value being looked at
  char* p = from;      // of the block to search next
  std::size_t k = 0;
  auto take = [&](char* t) {
    out[k++] = {static_cast<std::uint32_t>(start - base), static_cast<std::uint32_t>(t - start)};
    if constexpr (kOverwrite) *t = '\0';
    start = t + 1;
  };
#if defined(__SSE2__)
  // Values are short: sixteen bytes are compared at once and every
  // terminator among them taken from the mask, without a search per value.
  const __m128i pattern = _mm_set1_epi8(terminator);
  // While sixteen values or more are still to come, a block cannot hold
  // more terminators than are wanted: no count check per value.
  while (count - k >= 16 && end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
    while (mask != 0) {
      take(p + std::countr_zero(mask));
      mask &= mask - 1;
    }
    p += 16;
  }
  while (k < count && end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
    while (mask != 0 && k < count) {
      take(p + std::countr_zero(mask));
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  for (; k < count && p < end; ++p) {
    if (*p == terminator) take(p);
  }
  return k == count ? start : nullptr;
}

}  // namespace

char* SplitValues(char* base, char* from, const char* end, char terminator, bool overwrite, ValueRef* out,
                  std::size_t count) noexcept {
  return overwrite ? SplitValuesIn<true>(base, from, end, terminator, out, count)
                   : SplitValuesIn<false>(base, from, end, terminator, out, count);
}

// ---- FieldState -------------------------------------------------------------

ReadDataset::ReadDataset() { MakeEmptyField(emptyField_); }

TBizField* ReadDataset::FieldByName(std::int32_t column) {
  return column >= 0 && column < fieldCount_ ? fields_[static_cast<std::size_t>(column)].get() : &emptyField_;
}

void ReadDataset::Load() {
  const std::size_t n = static_cast<std::size_t>(fieldCount_);
  const ValueRef* row = values_.data() + static_cast<std::size_t>(cursor_.Rec()) * n;
  // Held in locals: the stores into the fields could otherwise be taken to
  // change them, and they would be read again for every field.
  const char* const base = base_;
  const std::unique_ptr<StateField>* const fields = fields_.data();
  for (std::size_t j = 0; j < n; ++j) {
    fields[j]->State().Load(std::string_view(base + row[j].offset, row[j].length));
  }
}

void ReadDataset::MoveBy(std::int32_t n) {
  if (cursor_.MoveBy(n)) Load();
}
void ReadDataset::MoveTo(std::int32_t row) {
  if (cursor_.MoveTo(row)) Load();
}
void ReadDataset::First() {
  if (cursor_.First()) Load();
}
void ReadDataset::Last() {
  if (cursor_.Last()) Load();
}
void ReadDataset::Next() {
  if (cursor_.Next()) Load();
}
void ReadDataset::Prior() {
  if (cursor_.Prior()) Load();
}

void MakeEmptyField(StateField& f) {
  f.State().Describe("", -1, kBizTypeString, 1, 0);
  f.State().SetText("");
}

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
  if (platform::isAscii(nameGbk)) {
    Describe(nameGbk, index, type, width, scale);
  } else {
    Describe(platform::gbkToUtf8(nameGbk), index, type, width, scale);
  }
}

TBizValue::Kind FieldState::Kind() const noexcept {
  if (!loaded_) return value_.GetKind();
  switch (type_) {
    case kBizTypeInt:
      return TBizValue::Kind::Int;
    case kBizTypeFloat:
      return TBizValue::Kind::Double;
    case kBizTypeRaw:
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

namespace {

// A field's value as an integer and as a double, for FieldState and the
// field's typed reads.
[[gnu::always_inline]] inline std::int32_t IntegerOf(const FieldState& f) noexcept {
  if (!f.Loaded()) return f.Owned().AsInteger();
  const std::string_view raw = f.Raw();
  switch (f.Type()) {
    case kBizTypeInt: {
      std::int32_t v = 0;
      return ParseInt32In(raw, v) ? v : 0;
    }
    case kBizTypeFloat:
      return DoubleToInt32In(TextToDoubleIn(raw));
    case kBizTypeRaw:
      return 0;
    default:
      return TextToInt32In(raw);
  }
}

[[gnu::always_inline]] inline double FloatOf(const FieldState& f) noexcept {
  if (!f.Loaded()) return f.Owned().AsFloat();
  const std::string_view raw = f.Raw();
  switch (f.Type()) {
    case kBizTypeInt: {
      std::int32_t v = 0;
      return ParseInt32In(raw, v) ? v : 0.0;
    }
    case kBizTypeRaw:
      return 0.0;
    default:
      return TextToDoubleIn(raw);
  }
}

}  // namespace

std::int32_t FieldState::AsInteger() const noexcept { return IntegerOf(*this); }
double FieldState::AsFloat() const noexcept { return FloatOf(*this); }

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
        // Names of contracts and states repeat from row to row: the same
        // bytes as the last text converted give the same UTF-8.
        if (raw_ != cachedOf_) {
          cachedOf_.clear();
          platform::gbkToUtf8(raw_, cache_);  // keeps the buffers: no allocation row by row
          cachedOf_.assign(raw_);
        }
        cacheValid_ = true;
      }
      return cache_;
  }
}

// The typed reads of every field read: one call from the handler to the
// value. A loaded number in its short form is read in place with a few
// registers; every other case goes to the general conversion out of line, so
// that the common one saves and restores none. The short form reads as the
// general conversion reads it in every column that holds text (format 1's
// columns are all texts): an integer in any but a raw column, a decimal in
// any but a raw or an integer column (where a stop is no number).
namespace {
[[gnu::noinline]] std::int32_t IntegerOfAny(const FieldState& f) noexcept { return IntegerOf(f); }
[[gnu::noinline]] double FloatOfAny(const FieldState& f) noexcept { return FloatOf(f); }
}  // namespace

TBizValue::Kind StateField::GetKind() const { return state_.Kind(); }
std::int32_t StateField::AsInteger() const {
  std::int32_t v;
  if (state_.Loaded() && state_.Type() != kBizTypeRaw && ShortInt(state_.Raw(), v)) [[likely]]
    return v;
  return IntegerOfAny(state_);
}
double StateField::AsFloat() const {
  double v;
  if (state_.Loaded() && state_.Type() != kBizTypeRaw && state_.Type() != kBizTypeInt &&
      ShortDecimal(state_.Raw(), v)) [[likely]]
    return v;
  return FloatOfAny(state_);
}
std::string_view StateField::AsText() const { return state_.AsText(); }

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

std::uint64_t NameIndex::MixOf(std::string_view name) noexcept {
  std::uint64_t mix = 0;
  for (std::size_t i = 0; i + 8 < name.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, name.data() + i, 8);
    mix = (mix ^ w) * 0xFF51AFD7ED558CCDull;
    mix ^= mix >> 32;
  }
  return mix;
}

const NameIndex::Slot* NameIndex::FindOther(std::string_view name) const noexcept {
  const Key k = KeyOf(name);
  const std::size_t n = name.size();
  for (std::size_t i = Home(k, n);; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.column < 0) return nullptr;
    if (((s.head ^ k.head) | (s.tail ^ k.tail) | (s.size ^ n)) == 0 &&
        (n <= 16 ||
         std::memcmp(columns_[static_cast<std::size_t>(s.column)].name.data(), name.data(), n) == 0))
      return &s;
  }
}

StateField* NameIndex::FindFieldOther(std::string_view name, StateField* missing) const noexcept {
  const Slot* s = FindOther(name);
  return s && s->field ? s->field : missing;
}

void NameIndex::Clear(std::size_t expected) {
  columns_.clear();
  // A quarter full: a look-up meets another name in its slot about half as
  // often as in a table half full.
  std::size_t size = 16;
  while (size < expected * 4) size *= 2;
  Resize(size);
}

void NameIndex::Resize(std::size_t size) {
  if (slots_.size() < size) slots_.resize(size);
  mask_ = size - 1;
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
  std::fill_n(slots_.begin(), size, Slot{0, 0, nullptr, 0, -1});
  used_ = 0;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (columns_[c].first) Enter(columns_[c].name, static_cast<std::int32_t>(c), columns_[c].field);
  }
}

void NameIndex::Enter(std::string_view name, std::int32_t column, StateField* field) noexcept {
  const Key k = KeyOf(name);
  std::size_t i = Home(k, name.size());
  while (slots_[i].column >= 0) i = (i + 1) & mask_;
  // Names lie in packets, which stay below 2 GiB: the length fits.
  slots_[i] = Slot{k.head, k.tail, field, static_cast<std::uint32_t>(name.size()), column};
  ++used_;
}

void NameIndex::Add(std::string_view name, std::int32_t column, StateField* field) {
  const Column entry{name, field, Find(name) < 0};
  columns_.push_back(entry);
  if (!entry.first) return;  // the earlier column keeps the name
  if ((used_ + 1) * 2 > mask_ + 1) {
    Resize((mask_ + 1) * 2);  // enters this column too
  } else {
    Enter(name, column, field);
  }
}

// ---- PackBuffer -------------------------------------------------------------

namespace {
constexpr std::size_t kMaxPacket = 0x7FFFFFFF;
}

void PackBuffer::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto fresh = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(fresh.get(), data_.get(), size_);
  // What was packed may hold a secret: the old buffer goes back blank.
  platform::wipeBytes(data_.get(), capacity_);
  data_ = std::move(fresh);
  capacity_ = capacity;
}

void PackBuffer::Grow(std::size_t needed) {
  if (needed > kMaxPacket) throw EBizPacketError("Packet too large");
  std::size_t next;
  if (needed >= capacity_ + 1024) {
    next = needed;
  } else if (capacity_ <= 8192) {
    next = capacity_ + 1024;
  } else {
    next = capacity_ + capacity_ / 4;
  }
  Reserve(std::min(std::max(next, needed), kMaxPacket));
}

void PackBuffer::PutBE32(std::size_t at, std::uint32_t v) noexcept {
  auto* b = reinterpret_cast<unsigned char*>(data_.get() + at);
  b[0] = static_cast<unsigned char>(v >> 24);
  b[1] = static_cast<unsigned char>(v >> 16);
  b[2] = static_cast<unsigned char>(v >> 8);
  b[3] = static_cast<unsigned char>(v);
}

// ---- Wire texts -------------------------------------------------------------

namespace {

// "%.*f" for the common case (few decimals, moderate magnitude) without the
// general formatter: the scaled value is rounded to an integer and printed
// with the decimal point put in. The product carries an error below 1.2e-7
// for scaled values under 1e9, so the rounding agrees with the exact one
// unless the fraction lies near one half; then (and outside the range) it
// returns 0 and the caller uses the general formatter. Writes at most 21
// bytes.
std::size_t FixedFast(double d, std::uint8_t scale, char* out) noexcept {
  static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (scale > 9) return 0;
  const double scaled = std::fabs(d) * kPow10[scale];
  if (!(scaled < 1e9)) return 0;
  const double whole = std::floor(scaled);
  const double frac = scaled - whole;
  if (std::fabs(frac - 0.5) < 1e-6) return 0;
  std::uint64_t n = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);  // below 1e9 + 1
  std::size_t digits = 1;
  for (std::uint64_t bound = 10; bound <= 1000000000; bound *= 10) digits += n >= bound ? 1 : 0;
  const std::size_t intDigits = digits > scale ? digits - scale : 1;
  const std::size_t sign = std::signbit(d) ? 1 : 0;
  const std::size_t len = sign + intDigits + (scale > 0 ? std::size_t{scale} + 1 : 0);
  // Right to left, two digits at a time: the decimals, the point, the whole
  // part, the sign.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = out + len;
  auto pair = [&p, &n] {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (n % 100), 2);
    n /= 100;
  };
  unsigned k = scale;
  for (; k >= 2; k -= 2) pair();
  if (k == 1) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  if (scale > 0) *--p = '.';
  while (n >= 100) pair();
  if (n >= 10) {
    pair();
  } else {
    *--p = static_cast<char>('0' + n);
  }
  if (sign) *--p = '-';
  return len;
}

// Whether a text holds a byte of 0x80 or above and whether it holds the byte
// forbidden, eight bytes at a time.
void ScanText(std::string_view t, char forbidden, bool& high, bool& found) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(forbidden);
  std::uint64_t highs = 0;
  std::uint64_t hits = 0;
  const char* p = t.data();
  std::size_t n = t.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    highs |= w;
    const std::uint64_t x = w ^ pattern;  // a zero byte where w holds the forbidden byte
    hits |= (x - kOnes) & ~x;
  }
  bool tailHit = false;
  for (; n > 0; ++p, --n) {
    highs |= static_cast<unsigned char>(*p);
    tailHit |= *p == forbidden;
  }
  high = (highs & kHighs) != 0;
  // (x - 0x01..) & ~x & 0x80.. is non-zero exactly when x has a zero byte.
  found = tailHit || (hits & kHighs) != 0;
}

// The text of a value for an S column (and the other text types).
std::string_view TextOf(const TBizValue& v, WireScratch& scratch, char forbidden, bool& refused) {
  switch (v.GetKind()) {
    case TBizValue::Kind::Text: {
      // One pass for both questions: is it ASCII (no conversion), does it
      // hold the forbidden byte.
      std::string_view t = v.TextView();
      bool high = false;
      bool bad = false;
      ScanText(t, forbidden, high, bad);
      if (high) {
        // Bytes below 0x40 stand only for themselves in UTF-8 and in GBK, so
        // the forbidden control byte is present after the conversion exactly
        // when it was before.
        platform::utf8ToGbk(t, scratch.gbk);
        t = scratch.gbk;
      }
      refused = bad;
      return t;
    }
    case TBizValue::Kind::Bytes: {
      std::string_view t = v.TextView();
      refused = t.find(forbidden) != std::string_view::npos;
      return t;
    }
    case TBizValue::Kind::Int:
      return scratch.num.Int(v.IntValue());
    case TBizValue::Kind::Double:
      return scratch.num.Double(v.DoubleValue());
    default:
      return {};
  }
}

}  // namespace

bool AppendWire(PackBuffer& out, const TBizValue& v, char type, std::uint8_t scale, WireScratch& scratch,
                char terminator) {
  switch (type) {
    case kBizTypeInt: {
      out.EnsureFree(16);
      char* p = out.End();
      char* e = std::to_chars(p, p + 11, v.AsInteger()).ptr;
      *e = terminator;
      out.Resize(out.Size() + static_cast<std::size_t>(e - p) + 1);
      return true;
    }
    case kBizTypeFloat: {
      double d = v.AsFloat();
      if (!std::isfinite(d)) d = 0;
      out.EnsureFree(32);
      if (const std::size_t n = FixedFast(d, scale, out.End()); n > 0) {
        out.End()[n] = terminator;
        out.Resize(out.Size() + n + 1);
        return true;
      }
      auto r = std::to_chars(scratch.fixed, scratch.fixed + sizeof scratch.fixed, d, std::chars_format::fixed,
                             static_cast<int>(scale));
      out.AppendTerminated(std::string_view(scratch.fixed, static_cast<std::size_t>(r.ptr - scratch.fixed)),
                           terminator);
      return true;
    }
    default: {
      bool refused = false;
      const std::string_view t = TextOf(v, scratch, terminator, refused);
      if (refused) return false;
      out.AppendTerminated(t, terminator);
      return true;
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
