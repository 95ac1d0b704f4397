// Feeds arbitrary bytes to the log-in server list of Client.ini as the file
// on disk ([LoginServer] Count and Server1..n, each "name;address;port"): the
// lines as both editions read them into server records, the address and port
// as the link's server setting joins them, and the list written back into the
// same file and into a new one, where it must read the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/login/uClientIni.h"
#include "fuzz/ScratchFolder.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/r4sdk/Transport.h"
#include "vip/window/settings/uTradeSettings.h"

namespace {

void CheckRecord(const fxdesk::TLoginServerRecord& r, std::size_t nameBytes) {
  if (platform::utf8ToGbk(r.Name).size() > nameBytes) std::abort();
  if (platform::utf8ToGbk(r.Address).size() > fxdesk::kServerTextBytes) std::abort();
  // The link's server setting: "address:port", which the connection splits
  // again into the same address and port.
  if (r.Address.empty() || r.Port == 0 || r.Address.front() == '[' || r.Address.front() == ' ' ||
      r.Address.back() == ' ' || r.Address.find_first_of(",;") != std::string::npos)
    return;
  std::string host;
  std::uint16_t port = 0;
  if (!r4sdk::net::splitHostPort(r.Address + ":" + std::to_string(r.Port), host, port)) std::abort();
  if (host != r.Address || port != r.Port) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("clientservers");
  const auto [file, fresh] = fuzzsupport::writeInput(scratch, fxdesk::kClientIniName, data, size);
  std::error_code ec;

  platform::IniFile ini(file);
  const std::vector<std::string> lines = fxdesk::ReadServerLines(ini);
  for (const std::size_t nameBytes : {fxdesk::kServerTextBytes, vip::kServerNameBytes}) {
    std::vector<fxdesk::TLoginServerRecord> servers;
    fxdesk::TProxyInfo proxy;
    fxdesk::LoadLoginServers(ini, servers, proxy, nameBytes);
    if (servers.size() != lines.size()) std::abort();
    for (const auto& r : servers) CheckRecord(r, nameBytes);
  }

  // A line holding a line break or NUL byte cannot be written to an INI
  // line again (the writer refuses it); every other list reads back as
  // written.
  for (const std::string& line : lines)
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return 0;
  // Written where nothing was, the list reads back line for line.
  platform::IniFile out(fresh);
  fxdesk::WriteServerLines(out, lines);
  if (fxdesk::ReadServerLines(out) != lines) std::abort();
  // Written over the file it came from, whatever else that holds.
  const std::vector<std::string> reversed(lines.rbegin(), lines.rend());
  fxdesk::WriteServerLines(ini, reversed);
  if (std::filesystem::file_size(file, ec) <= platform::IniFile::kMaxSettingsBytes &&
      fxdesk::ReadServerLines(ini) != reversed)
    std::abort();
  return 0;
}
