#pragma once
// The connection part of Client.ini that the log-in dialog, its settings
// dialogs and the main window share: the log-in server list ([LoginServer]
// Count and Server1..n, each "name;address;port") and the proxy section.
//
// The proxy password is kept letter-scrambled (TToolKit::ScrambleText) with
// [proxy] PasswordScrambled=1; a file written before holds it plain and
// without that key, and is still read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/login/uLoginServices.h"
#include "platform/core/IniFile.h"
#include "tradelink/links/uProxyInfo.h"

namespace fxdesk {

inline constexpr char kClientIniName[] = "Client.ini";

// The server lines in file order.
std::vector<std::string> ReadServerLines(const platform::IniFile& ini);
// Deletes Server1..old Count, writes Count and the lines again.
void WriteServerLines(platform::IniFile& ini, const std::vector<std::string>& lines);
// The GBK bytes a server's address (and, in fxdesk, its name) may hold.
inline constexpr std::size_t kServerTextBytes = 16;
// Item 0, 1 and 2 of a line; the name cut to nameBytes and the address to 16
// GBK bytes; a port that is not a whole number from 0 to 65535 reads as 0.
TLoginServerRecord ParseServerLine(std::string_view line, std::size_t nameBytes = kServerTextBytes);

// A port typed or stored as text: digits only, 0 to 65535.
std::optional<std::uint16_t> ParsePort(std::string_view text);
// Four dot-separated decimal numbers of 0 to 255 (host names are refused).
bool IsDottedIPv4(std::string_view text);

// The [proxy] section as the settings dialog shows it.
struct TProxySection {
  bool UseProxy = false;
  int ProxyType = 0;  // 0 socks4, 1 socks5, 2 http
  std::string Address;
  std::string Port;  // as typed
  bool UserCheck = false;
  std::string UserName;
  std::string Password;  // plain in memory
};
TProxySection ReadProxySection(const platform::IniFile& ini);
// Writes every key (ProxyType, proxy_type, ip, port, UserCheck, user_name,
// the scrambled password and its flag).
void WriteProxySection(platform::IniFile& ini, const TProxySection& section);

// TfrmMain.LoadLoginServers: the server list and the proxy settings.
void LoadLoginServers(const platform::IniFile& ini, std::vector<TLoginServerRecord>& servers,
                      TProxyInfo& proxy, std::size_t nameBytes = kServerTextBytes);

}  // namespace fxdesk
