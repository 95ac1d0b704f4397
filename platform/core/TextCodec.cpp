#include "platform/core/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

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

}  // namespace

bool isAscii(std::string_view text) noexcept {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string utf8ToGbk(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  std::string out;
  toGbk().run(utf8, out, false, utf8SeqLen);
  return out;
}

std::string gbkToUtf8(std::string_view gbk) {
  if (isAscii(gbk)) return std::string(gbk);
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

std::string readFixed(const char* field, std::size_t width) {
  return gbkToUtf8(readFixedGbk(field, width));
}

}  // namespace platform
