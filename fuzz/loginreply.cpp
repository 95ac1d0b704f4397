// Outside bytes as a log-in server's reply: reassembled in pieces by the frame
// reader, inflated into its bounded buffer, version-checked and stored into
// the records (Client.ini in a scratch file).
#include "fuzz/LoginReply.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "dialogs/login/uLoginServerReply.h"
#include "fuzz/ScratchFolder.h"
#include "platform/core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> reply = fuzzsupport::loginReplyLetters(data, size);
  if (!reply) return 0;
  const std::string& letters = *reply;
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
