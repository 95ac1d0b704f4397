// Outside bytes as a log-in server's reply: reassembled in pieces by the frame
// reader, inflated into its bounded buffer, version-checked and stored into
// the records (Client.ini in a scratch file).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "dialogs/login/uLoginServerReply.h"
#include "fuzz/ScratchFolder.h"
#include "platform/core/IniFile.h"
#include "tradelink/toolkit/uLoginFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says where the bytes are split into two reads.
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = std::min<std::size_t>(data[0], input.size());
  fxdesk::TLoginFrameReader reader;
  auto result = reader.Feed(input.substr(0, cut));
  if (result == fxdesk::TLoginFrameReader::TResult::NeedMore) result = reader.Feed(input.substr(cut));
  if (reader.Held() > input.size()) std::abort();
  if (result != fxdesk::TLoginFrameReader::TResult::Frame) return 0;
  const std::string body = reader.TakeBody();
  if (body.size() > fxdesk::kLoginMaxBody) std::abort();

  std::string letters;
  if (fxdesk::DecodeLoginReplyBody(body, letters) != fxdesk::TLoginReplyError::None) return 0;
  if (letters.size() > fxdesk::kLoginReplyTextMax) std::abort();
  fxdesk::TVersionRefusal refusal;
  if (fxdesk::CheckVersionReply(letters, refusal) != fxdesk::TVersionCheck::Normal) return 0;
  static const fuzzsupport::ScratchFolder scratch("loginreply");
  platform::IniFile file(scratch.dir / "Client.ini");
  fxdesk::TSessionRecord dialogRecord{}, mainRecord{};
  fxdesk::TROperator op;
  fxdesk::TLoginSiteInfo site;
  fxdesk::StoreLoginServerReply(letters, dialogRecord, 1, mainRecord, op, site, file);
  return 0;
}
