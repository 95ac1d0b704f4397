/*
 * Packs log-in texts into frames and takes them apart again. Outgoing text is scrambled (a reply
 * is then compressed as well) and a frame puts the header in front of it. Incoming bytes gather in
 * the reader's buffer until Feed answers Frame, and TakeBody then removes that frame.
 * DecodeLoginReplyBody undoes only the compression, so its result still has to be unscrambled.
 */
#include "tradelink/toolkit/uLoginFrame.h"

#include <array>
#include <cstring>

#include "platform/core/TextUtil.h"
#include "platform/squashlib/Squash.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

std::uint16_t GetU16(const std::string& in, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) |
                                    (static_cast<unsigned char>(in[at + 1]) << 8));
}

}  // namespace

std::optional<std::string> BuildLoginFrame(std::uint16_t code, std::string_view body) {
  // The check also keeps the size within the 16-bit length field: the limit is 16384 - 11 = 16373,
  // so the cast below cannot truncate.
  if (body.size() > kLoginMaxBody) return std::nullopt;
  std::string frame(kLoginMagic);
  PutU16(frame, code);
  PutU16(frame, static_cast<std::uint16_t>(body.size()));
  frame.append(body);
  return frame;
}

std::optional<std::string> BuildLoginRequest(std::string_view requestText) {
  return BuildLoginFrame(kLoginRequestCode, TToolKit::ScrambleText(requestText));
}

std::string EncodeLoginReplyBody(std::string_view replyText) {
  return squashlib::Compress(TToolKit::ScrambleText(replyText));
}

TLoginFrameReader::TResult TLoginFrameReader::Feed(std::string_view bytes) {
  buffer_.append(bytes);
  const std::size_t magicHeld = std::min(buffer_.size(), kLoginMagic.size());
  // Compares just the bytes at hand, so a first read of "kor" passes and waits for more, while
  // "kox" is dropped at once.
  if (buffer_.compare(0, magicHeld, kLoginMagic.substr(0, magicHeld)) != 0) {
    buffer_.clear();
    return TResult::BadMagic;
  }
  if (buffer_.size() < kLoginHeaderSize) return TResult::NeedMore;
  const std::size_t length = GetU16(buffer_, 9);
  if (length > kLoginMaxBody) {
    buffer_.clear();
    return TResult::TooLong;
  }
  if (buffer_.size() < kLoginHeaderSize + length) return TResult::NeedMore;
  code_ = GetU16(buffer_, 7);
  return TResult::Frame;
}

std::string TLoginFrameReader::TakeBody() {
  if (buffer_.size() < kLoginHeaderSize) return {};
  const std::size_t length = std::min<std::size_t>(GetU16(buffer_, 9), buffer_.size() - kLoginHeaderSize);
  std::string body = buffer_.substr(kLoginHeaderSize, length);
  // Bytes of a following frame stay in the buffer; a Feed with an empty view examines them.
  buffer_.erase(0, kLoginHeaderSize + length);
  return body;
}

TLoginReplyError DecodeLoginReplyBody(std::string_view body, std::string& letters) {
  letters.clear();
  std::array<char, kLoginReplyTextMax> text{};
  // Goes in as the room in text and is used afterwards as the inflated size, then shortened to the
  // first NUL.
  std::size_t length = text.size();
  const int rc = squashlib::UnCompress(body.data(), body.size(), text.data(), length);
  if (rc == squashlib::kSquashTooLong) return TLoginReplyError::TooLong;
  if (rc != squashlib::kSquashOk) return TLoginReplyError::NotCompressed;
  const void* nul = std::memchr(text.data(), '\0', length);
  if (nul != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
  letters.assign(text.data(), length);
  // letters is already assigned here, so with Empty it can hold blanks.
  if (platform::trimView(letters).empty()) return TLoginReplyError::Empty;
  return TLoginReplyError::None;
}

}  // namespace fxdesk
