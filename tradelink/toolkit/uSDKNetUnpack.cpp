// TNetUnpack and TField of the toolkit unit.
#include <algorithm>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"

namespace {

bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
// A trail byte can equal an ASCII sign, such as 0x7C for "|". Parse therefore steps over a
// two-byte character as a whole and does not split inside it.
bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

std::string_view TField::AsGbk() const { return platform::trimView(std::string_view(start_, length_)); }

std::string TField::AsString() const { return platform::gbkToUtf8(AsGbk()); }

TNetUnpack::TNetUnpack() { buffer_.reserve(512); }

// length goes in as the text's size and comes back one larger when an end mark had to be added.
// With "|" as separator, "a|b" (3) and "a|b|" (4) both give the fields "a" and "b" and leave
// length at 4. Empty text gives one empty field and length 1.
int TNetUnpack::Parse(const char* buffer, std::size_t& length) {
  fields_.clear();
  // A fresh copy first: the text may be a piece of this very buffer.
  std::vector<char> copy;
  copy.reserve(std::max<std::size_t>(length + 1, 512));
  copy.assign(buffer, buffer + length);
  copy.push_back(separator_);  // room for the separator that may be appended
  buffer_.swap(copy);

  // The fields point into buffer_, so they hold only until the next Parse. Nothing below may make
  // the buffer grow.
  const char* base = buffer_.data();
  std::size_t start = 0;
  bool lastWasSeparator = false;
  std::size_t i = 0;
  while (i < length) {
    const auto b = static_cast<unsigned char>(buffer_[i]);
    if (buffer_[i] == separator_ || b == 0) {
      // Read before the next line overwrites the byte with zero.
      lastWasSeparator = buffer_[i] == separator_;
      buffer_[i] = '\0';
      fields_.push_back(TField(base + start, i - start));
      start = ++i;
    } else if (isLeadByte(b) && i + 1 < length && isTrailByte(static_cast<unsigned char>(buffer_[i + 1]))) {
      lastWasSeparator = false;
      i += 2;
    } else {
      lastWasSeparator = false;
      ++i;
    }
  }
  if (length == 0 || !lastWasSeparator) {
    buffer_[length] = '\0';
    fields_.push_back(TField(base + start, length - start));
    ++length;
  } else {
    buffer_.pop_back();
  }
  return 0;
}

int TNetUnpack::Parse(std::string_view gbk) {
  std::size_t length = gbk.size();
  return Parse(gbk.data(), length);
}

const TField* TNetUnpack::FieldByIndex(int i) const {
  if (i < 0 || i >= FieldCount()) return nullptr;
  return &fields_[static_cast<std::size_t>(i)];
}
