// Outside bytes as the log-in server's reply to fxdeskvip: reassembled in
// pieces by the frame reader, inflated into its bounded buffer and stored as
// the VIP log-in dialog stores it (no version check) into the main window's
// session record, operator block, site fields and Client.ini (a scratch
// file), whose client options the window then reads without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz/LoginReply.h"
#include "fuzz/ScratchFolder.h"
#include "platform/core/IniFile.h"
#include "vip/dialogs/login/uLoginServerReply.h"
#include "vip/window/settings/uTradeSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> letters = fuzzsupport::loginReplyLetters(data, size);
  if (!letters) return 0;

  static const fuzzsupport::ScratchFolder scratch("viploginreply");
  const std::filesystem::path iniPath = scratch.dir / "Client.ini";
  std::filesystem::remove(iniPath);
  vip::TSessionRecord dialogRecord{}, mainRecord{};
  vip::ClearSession(dialogRecord);
  vip::SetSessionFundAccount(dialogRecord, "80009001");
  vip::SetSessionServerAddress(dialogRecord, "127.0.0.1");
  vip::TROperator op;
  vip::TLoginSiteInfo site;
  {
    platform::IniFile ini(iniPath);
    vip::StoreLoginServerReply(*letters, dialogRecord, 1, mainRecord, op, site, ini);
  }
  // A stored reply names the dialog's account in the main record.
  if (mainRecord.Window == 1 &&
      std::memcmp(mainRecord.FundAccount, dialogRecord.FundAccount, sizeof mainRecord.FundAccount) != 0)
    std::abort();
  vip::TClientOptions options;
  if (!vip::LoadClientOptions(iniPath, options).empty()) std::abort();
  return 0;
}
