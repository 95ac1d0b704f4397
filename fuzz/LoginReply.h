#pragma once
// Shared by the log-in reply fuzz targets: outside bytes as a log-in server's
// reply, reassembled by the frame reader from two reads (the first byte says
// where the rest is split) and inflated into its bounded buffer. Neither may
// hold more than it was given or than its bound.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/login/uLoginServerReply.h"
#include "tradelink/toolkit/uLoginFrame.h"

namespace fuzzsupport {

// The reply's letters; nullopt when the bytes hold no whole reply.
inline std::optional<std::string> loginReplyLetters(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = std::min<std::size_t>(data[0], input.size());
  fxdesk::TLoginFrameReader reader;
  auto result = reader.Feed(input.substr(0, cut));
  if (result == fxdesk::TLoginFrameReader::TResult::NeedMore) result = reader.Feed(input.substr(cut));
  if (reader.Held() > input.size()) std::abort();
  if (result != fxdesk::TLoginFrameReader::TResult::Frame) return std::nullopt;
  const std::string body = reader.TakeBody();
  if (body.size() > fxdesk::kLoginMaxBody) std::abort();
  std::string letters;
  if (fxdesk::DecodeLoginReplyBody(body, letters) != fxdesk::TLoginReplyError::None) return std::nullopt;
  if (letters.size() > fxdesk::kLoginReplyTextMax) std::abort();
  return letters;
}

}  // namespace fuzzsupport
