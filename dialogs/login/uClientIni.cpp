#include "dialogs/login/uClientIni.h"

#include <charconv>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

constexpr std::string_view kServers = "LoginServer";
constexpr std::string_view kProxy = "proxy";
// A server counted in Count whose line is missing.
constexpr std::string_view kDefaultServerLine = "test;127.0.0.1;8008";
// Counts up to this are taken as written, missing lines and all.
constexpr int kTrustedServerCount = 64;

std::string ServerKey(int i) { return "Server" + std::to_string(i); }

}  // namespace

std::vector<std::string> ReadServerLines(const platform::IniFile& ini) {
  // Every line from one reading of the file, however long the list.
  const platform::IniFile::Hold onePicture(ini);
  std::vector<std::string> lines;
  // A server counted but without its line is the default server; a count
  // no hand-written file would hold is cut to the Server keys present (and
  // reported), so that a damaged count cannot walk billions of absent keys.
  const int written = ini.readInteger(kServers, "Count", 0);
  const int count = written <= kTrustedServerCount ? written : ini.readCount(kServers, "Count", {"Server"});
  for (int i = 1; i <= count; ++i)
    lines.push_back(ini.readString(kServers, ServerKey(i), kDefaultServerLine));
  return lines;
}

void WriteServerLines(platform::IniFile& ini, const std::vector<std::string>& lines) {
  // The old list's lines go and the new list lands in one rewrite of the
  // file, however long the list.
  const std::string section(kServers);
  std::vector<platform::IniFile::Key> erase;
  const int old = ini.readCount(kServers, "Count", {"Server"});
  for (int i = 1; i <= old; ++i) erase.push_back({section, ServerKey(i)});
  std::vector<platform::IniFile::Value> values;
  values.push_back({section, "Count", std::to_string(lines.size())});
  for (std::size_t i = 0; i < lines.size(); ++i)
    values.push_back({section, ServerKey(static_cast<int>(i) + 1), lines[i]});
  ini.replaceKeys(erase, values);
}

TLoginServerRecord ParseServerLine(std::string_view line, std::size_t nameBytes) {
  TLoginServerRecord r;
  r.Name = platform::cutToGbkBytes(platform::trimView(TToolKit::GetField(line, 0, ';')), nameBytes);
  r.Address = platform::cutToGbkBytes(platform::trimView(TToolKit::GetField(line, 1, ';')), kServerTextBytes);
  r.Port = ParsePort(platform::trimBlanks(TToolKit::GetField(line, 2, ';'))).value_or(0);
  return r;
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool IsDottedIPv4(std::string_view text) {
  int parts = 0;
  for (;;) {
    const std::size_t dot = parts < 3 ? text.find('.') : std::string_view::npos;
    if (parts < 3 && dot == std::string_view::npos) return false;
    const auto value = platform::parseInt32(platform::trimView(text.substr(0, dot)));
    if (!value || *value < 0 || *value > 255) return false;
    if (++parts == 4) return true;
    text.remove_prefix(dot + 1);
  }
}

TProxySection ReadProxySection(const platform::IniFile& ini) {
  const platform::IniFile::Hold onePicture(ini);
  TProxySection s;
  s.UseProxy = ini.readBool(kProxy, "UseProxy", false);
  s.ProxyType = ini.readInteger(kProxy, "ProxyType", 0);
  s.Address = ini.readString(kProxy, "ip", "127.0.0.1");
  s.Port = ini.readString(kProxy, "port", "1080");
  s.UserCheck = ini.readBool(kProxy, "UserCheck", false);
  s.UserName = ini.readString(kProxy, "user_name");
  const std::string stored = ini.readString(kProxy, "password");
  s.Password = ini.readBool(kProxy, "PasswordScrambled", false) ? TToolKit::UnscrambleText(stored) : stored;
  return s;
}

void WriteProxySection(platform::IniFile& ini, const TProxySection& s) {
  static const char* const kTypes[] = {"socks4", "socks5", "http"};
  ini.writeBool(kProxy, "UseProxy", s.UseProxy);
  ini.writeInteger(kProxy, "ProxyType", s.ProxyType);
  ini.writeString(kProxy, "proxy_type", s.ProxyType >= 0 && s.ProxyType <= 2 ? kTypes[s.ProxyType] : "");
  ini.writeString(kProxy, "ip", s.Address);
  ini.writeString(kProxy, "port", s.Port);
  ini.writeBool(kProxy, "UserCheck", s.UserCheck);
  ini.writeString(kProxy, "user_name", s.UserName);
  ini.writeString(kProxy, "password", TToolKit::ScrambleText(s.Password));
  ini.writeBool(kProxy, "PasswordScrambled", true);
}

void LoadLoginServers(const platform::IniFile& ini, std::vector<TLoginServerRecord>& servers,
                      TProxyInfo& proxy, std::size_t nameBytes) {
  const platform::IniFile::Hold onePicture(ini);
  servers.clear();
  for (const std::string& line : ReadServerLines(ini)) servers.push_back(ParseServerLine(line, nameBytes));
  const TProxySection s = ReadProxySection(ini);
  proxy = TProxyInfo{};
  proxy.Enabled = s.UseProxy ? 1 : 0;
  proxy.Kind = s.ProxyType;
  proxy.Address = s.Address;
  proxy.Port = ParsePort(platform::trimBlanks(s.Port)).value_or(0);
  proxy.UserName = s.UserName;
  proxy.Password = s.Password;
}

}  // namespace fxdesk
