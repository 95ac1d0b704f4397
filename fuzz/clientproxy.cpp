// Feeds arbitrary bytes to the proxy settings of Client.ini as the file on
// disk ([proxy]: UseProxy, ProxyType, ip, port, UserCheck, user_name and the
// password, scrambled or plain): the section as the settings dialog reads it,
// the proxy the main window keeps and the link configuration it writes, and
// the section written back into the same file and into a new one, where it
// must read the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/login/uClientIni.h"
#include "fuzz/ScratchFolder.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextUtil.h"
#include "platform/r4sdk/R4Sdk.h"
#include "tradelink/links/uLinkCore.h"

namespace {

bool Same(const fxdesk::TProxySection& a, const fxdesk::TProxySection& b) {
  return a.UseProxy == b.UseProxy && a.ProxyType == b.ProxyType && a.Address == b.Address &&
         a.Port == b.Port && a.UserCheck == b.UserCheck && a.UserName == b.UserName &&
         a.Password == b.Password;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("clientproxy");
  const auto [file, fresh] = fuzzsupport::writeInput(scratch, fxdesk::kClientIniName, data, size);
  std::error_code ec;

  platform::IniFile ini(file);
  const fxdesk::TProxySection section = fxdesk::ReadProxySection(ini);

  // The proxy the main window keeps: the port a whole number of 0 to 65535
  // (0 when the text is none), the rest as read.
  std::vector<fxdesk::TLoginServerRecord> servers;
  fxdesk::TProxyInfo proxy;
  fxdesk::LoadLoginServers(ini, servers, proxy);
  if (proxy.Enabled != (section.UseProxy ? 1 : 0) || proxy.Kind != section.ProxyType) std::abort();
  if (proxy.Port != fxdesk::ParsePort(platform::trimBlanks(section.Port)).value_or(0)) std::abort();
  if (proxy.Address != section.Address || proxy.UserName != section.UserName ||
      proxy.Password != section.Password)
    std::abort();

  // The link configuration names a proxy only for a kind it knows, with the
  // address and port the main window keeps.
  fxdesk::TLinkSettings link;
  link.Server = "127.0.0.1";
  link.Port = 8008;
  const r4sdk::ConfigPtr config = r4sdk::NewConfig();
  fxdesk::WriteLinkConfig(*config, link, proxy, fxdesk::TLinkSide::Trade, "80001234_T_");
  const std::string type = config->GetString("proxy", "proxy_type", "");
  const bool known = proxy.Kind >= fxdesk::kProxySocks4 && proxy.Kind <= fxdesk::kProxyHttp;
  if (type.empty() != !(proxy.Enabled && known)) std::abort();
  if (!type.empty() && (config->GetString("proxy", "ip", "") != proxy.Address ||
                        config->GetInt("proxy", "port", -1) != proxy.Port))
    std::abort();

  // A text stored plain that holds a line break or NUL byte cannot be written
  // to an INI line again (the writer refuses it); every other section reads
  // back as written, where nothing was and over the file it came from.
  for (const std::string* text : {&section.Address, &section.Port, &section.UserName})
    if (text->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return 0;
  platform::IniFile out(fresh);
  fxdesk::WriteProxySection(out, section);
  if (!Same(fxdesk::ReadProxySection(out), section)) std::abort();
  fxdesk::WriteProxySection(ini, section);
  if (std::filesystem::file_size(file, ec) <= platform::IniFile::kMaxSettingsBytes &&
      !Same(fxdesk::ReadProxySection(ini), section))
    std::abort();
  return 0;
}
