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
#include <string>
#include <string_view>

#include "dialogs/login/uLoginServerReply.h"
#include "fuzz/ScratchFolder.h"
#include "platform/core/IniFile.h"
#include "tradelink/toolkit/uLoginFrame.h"
#include "vip/dialogs/login/uLoginServerReply.h"
#include "vip/window/settings/uTradeSettings.h"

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
    vip::StoreLoginServerReply(letters, dialogRecord, 1, mainRecord, op, site, ini);
  }
  // A stored reply names the dialog's account in the main record.
  if (mainRecord.Window == 1 &&
      std::memcmp(mainRecord.FundAccount, dialogRecord.FundAccount, sizeof mainRecord.FundAccount) != 0)
    std::abort();
  vip::TClientOptions options;
  if (!vip::LoadClientOptions(iniPath, options).empty()) std::abort();
  return 0;
}
