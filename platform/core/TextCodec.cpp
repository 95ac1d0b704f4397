#include "platform/core/TextCodec.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/core/Secret.h"

namespace platform {
namespace {

// One converter per direction and thread: iconv_open is expensive and an
// iconv_t must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input; on a byte sequence it cannot take, either fails (strict)
  // or writes '?' and skips the offending sequence (skipLen tells how far).
  template <typename SkipFn>
  bool run(std::string_view in, std::string& out, bool strict, SkipFn skipLen) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    out.reserve(in.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[512];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, static_cast<size_t>(dst - buf));
      // The text may be a secret: no copy stays behind on the stack.
      wipeBytes(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (strict) return false;
      // EILSEQ or EINVAL (truncated at the end): replace and move on.
      size_t skip = skipLen(std::string_view(src, srcLeft));
      if (skip == 0 || skip > srcLeft) skip = 1;
      src += skip;
      srcLeft -= skip;
      out.push_back(kReplacementChar);
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& toGbk() {
  thread_local Converter c("CP936", "UTF-8");
  return c;
}
Converter& toUtf8() {
  thread_local Converter c("UTF-8", "CP936");
  return c;
}

// Length of the (possibly broken) UTF-8 sequence that starts the text.
size_t utf8SeqLen(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  size_t have = n < s.size() ? n : s.size();
  for (size_t i = 1; i < have; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  }
  return have;
}

// Length of the (possibly broken) GBK sequence that starts the text.
size_t gbkSeqLen(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x81 || b == 0xFF || s.size() < 2) return 1;
  auto t = static_cast<unsigned char>(s[1]);
  return (t >= 0x40 && t != 0x7F && t != 0xFF) ? 2 : 1;
}

// Code points of the GBK sequences, taken from iconv once so that decoding
// needs no iconv call per text and gives exactly what iconv gives. Texts
// from the back end are short, and a call into iconv costs more than the
// whole conversion by table.
class GbkTable {
 public:
  // An entry holds the UTF-8 bytes of a character in its low three bytes (in
  // memory order) and their count in the high byte; 0 when the bytes are not
  // a character, kOther when iconv converts them to something other than one
  // character of the basic plane.
  static constexpr std::uint32_t kOther = 0xFF000000;

  GbkTable() {
    iconv_t cd = iconv_open("UTF-32LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv cannot convert CP936 to UTF-32LE");
    for (int b = 0x80; b <= 0xFF; ++b) {
      const char one[1] = {static_cast<char>(b)};
      const std::uint32_t alone = entryOf(cd, one, 1);
      single_[b - 0x80] = alone;
      for (int t = 0; t <= 0xFF; ++t) {
        const char two[2] = {static_cast<char>(b), static_cast<char>(t)};
        std::uint32_t e = entryOf(cd, two, 2);
        // Two characters from a byte that stands alone: not a pair, the
        // decoder takes the byte by itself and goes on with the next.
        if (e == kOther && alone != 0) e = 0;
        pair_[b - 0x80][t] = e;
      }
    }
    iconv_close(cd);
  }

  // The character of the two bytes at b, t (0 when they are not one).
  std::uint32_t pair(unsigned char b, unsigned char t) const noexcept { return pair_[b - 0x80][t]; }
  // The character of the byte b alone (0 when it is not one).
  std::uint32_t single(unsigned char b) const noexcept { return single_[b - 0x80]; }

 private:
  static std::uint32_t entryOf(iconv_t cd, const char* bytes, size_t n) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(bytes);
    size_t srcLeft = n;
    char out[16];
    char* dst = out;
    size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return 0;
    if (dst - out == 0) return 0;
    if (dst - out != 4) return kOther;
    std::uint32_t c = 0;
    for (int k = 3; k >= 0; --k) c = c << 8 | static_cast<unsigned char>(out[k]);
    if (c == 0 || c > 0xFFFF) return kOther;
    unsigned char u[3];
    std::uint32_t len = 0;
    if (c < 0x80) {
      u[len++] = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      u[len++] = static_cast<unsigned char>(0xC0 | c >> 6);
      u[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      u[len++] = static_cast<unsigned char>(0xE0 | c >> 12);
      u[len++] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
      u[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    std::uint32_t e = len << 24;
    std::memcpy(&e, u, len);  // the low bytes in memory order (little-endian)
    return e;
  }

  std::uint32_t single_[0x80] = {};
  std::uint32_t pair_[0x80][0x100] = {};
};
static_assert(std::endian::native == std::endian::little,
              "GBK table entries keep their bytes in the low end");

const GbkTable& gbkTable() {
  static const std::unique_ptr<GbkTable> table = std::make_unique<GbkTable>();
  return *table;
}

// GBK -> UTF-8 by table, with the replacement rule of Converter::run: a
// sequence that converts to nothing becomes '?' and gbkSeqLen bytes are
// skipped. False (out unspecified) for a text holding a sequence the table
// does not carry; the caller then converts with iconv.
bool gbkToUtf8ByTable(std::string_view gbk, std::string& out) {
  const GbkTable& table = gbkTable();
  // A byte or a pair never takes more than 3 bytes; each character is
  // written as 4, the last one spare.
  out.resize(gbk.size() * 3 + 1);
  char* p = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(gbk.data());
  const size_t n = gbk.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      *p++ = static_cast<char>(b);
      ++i;
      continue;
    }
    std::uint32_t e = i + 1 < n ? table.pair(b, s[i + 1]) : 0;
    size_t used = 2;
    if (e == 0) {
      e = table.single(b);
      used = 1;
    }
    if (e == GbkTable::kOther) return false;
    if (e == 0) {
      *p++ = kReplacementChar;
      used = gbkSeqLen(gbk.substr(i));
    } else {
      std::memcpy(p, &e, 4);
      p += e >> 24;
    }
    i += used;
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return true;
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8) {
  std::string out;
  utf8ToGbk(utf8, out);
  return out;
}

void utf8ToGbk(std::string_view utf8, std::string& out) {
  if (isAscii(utf8)) {
    out.assign(utf8);
    return;
  }
  toGbk().run(utf8, out, false, utf8SeqLen);
}

std::string gbkToUtf8(std::string_view gbk) {
  std::string out;
  gbkToUtf8(gbk, out);
  return out;
}

void gbkToUtf8(std::string_view gbk, std::string& out) {
  if (isAscii(gbk)) {
    out.assign(gbk);
    return;
  }
  if (!gbkToUtf8ByTable(gbk, out)) toUtf8().run(gbk, out, false, gbkSeqLen);
}

std::string detail::gbkToUtf8ByIconv(std::string_view gbk) {
  std::string out;
  toUtf8().run(gbk, out, false, gbkSeqLen);
  return out;
}

std::optional<std::string> utf8ToGbkStrict(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  std::string out;
  if (!toGbk().run(utf8, out, true, utf8SeqLen)) return std::nullopt;
  return out;
}

std::optional<std::string> gbkToUtf8Strict(std::string_view gbk) {
  if (isAscii(gbk)) return std::string(gbk);
  std::string out;
  if (!toUtf8().run(gbk, out, true, gbkSeqLen)) return std::nullopt;
  return out;
}

std::size_t gbkWidth(std::string_view utf8) {
  if (isAscii(utf8)) return utf8.size();
  return utf8ToGbk(utf8).size();
}

std::size_t gbkCutLength(std::string_view gbk, std::size_t maxBytes) noexcept {
  if (gbk.size() <= maxBytes) return gbk.size();
  size_t i = 0;
  while (i < gbk.size()) {
    size_t n = gbkSeqLen(gbk.substr(i));
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}

std::string cutToGbkBytes(std::string_view utf8, std::size_t maxBytes) {
  std::string gbk = utf8ToGbk(utf8);
  gbk.resize(gbkCutLength(gbk, maxBytes));
  return gbkToUtf8(gbk);
}

void writeFixedGbk(char* field, std::size_t width, std::string_view gbk) {
  std::memset(field, 0, width);
  size_t n = gbkCutLength(gbk, width);
  std::memcpy(field, gbk.data(), n);
}

std::string_view readFixedGbk(const char* field, std::size_t width) noexcept {
  const void* nul = std::memchr(field, 0, width);
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : width;
  return std::string_view(field, n);
}

void writeFixed(char* field, std::size_t width, std::string_view utf8) {
  writeFixedGbk(field, width, utf8ToGbk(utf8));
}

std::string readFixed(const char* field, std::size_t width) { return gbkToUtf8(readFixedGbk(field, width)); }

}  // namespace platform
