/*
 * Builds the log-in request text, classifies a reply as normal or version-refused, and spreads a
 * normal reply over the session record, the operator block, the site fields and Client.ini. A
 * reply is unscrambled once into "#"-separated fields, and field 0 is itself a ";"-separated list
 * that describes the trade and push links. StoreLoginServerReply does not look for a refusal, so
 * CheckVersionReply has to pass the same letters first. Settings for the ini file are gathered
 * into one list and go through WriteLoginSettings.
 */
#include "dialogs/login/uLoginServerReply.h"

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

// Empty input and a failed scrambling both give an empty result, so a caller cannot tell them
// apart; no exception derived from std::exception leaves here.
std::string ScrambledSecret(const std::string& plain) {
  if (plain.empty()) return {};
  try {
    return EncryptText(plain);
  } catch (const std::exception&) {
    return {};
  }
}

TReplyFields::TReplyFields(std::string_view letters) {
  // The separator is set before Parse, and the letters are unscrambled first, because the "#"
  // marks belong to the plain text.
  unpack_.SetSeparator('#');
  unpack_.Parse(TToolKit::UnscrambleGbk(letters));
}

std::string TReplyFields::operator[](int i) const {
  const TField* f = unpack_.FieldByIndex(i);
  return f != nullptr ? f->AsString() : std::string();
}

std::string ReplyItem(std::string_view list, int i) {
  return platform::trimBlanks(TToolKit::GetField(list, i, ';'));
}

std::uint16_t ReplyPort(std::string_view text) {
  // Not a port (not a number, or above 65535): 0, never a wrapped value.
  const auto n = platform::parseInt32(text);
  // The range test comes before the cast: "70000" gives 0, where a bare cast would give 4464.
  return n && *n >= 0 && *n <= 65535 ? static_cast<std::uint16_t>(*n) : 0;
}

// Client code "C1", account "88" and version "2.0" give "C1|88|******|2.0|U"; the asterisks are
// fixed and do not follow the password's length.
std::string BuildLoginRequestText(std::string_view clientCode, std::string_view account,
                                  std::string_view fileVersion) {
  std::string text(clientCode);
  text += '|';
  text += account;
  text += "|******|";
  text += fileVersion;
  text += "|U";
  return text;
}

// The refusal is filled only when field 0 is exactly "FALSE"; on Normal it keeps what it held.
// Modes are compared as text, so an empty one or "01" is UnknownMode.
TVersionCheck CheckVersionReply(std::string_view letters, TVersionRefusal& refusal) {
  const TReplyFields f(letters);
  if (f[0] != "FALSE") return TVersionCheck::Normal;
  refusal = {f[1], f[2], f[3], f[4]};
  if (refusal.Mode == "0") return TVersionCheck::Refused;
  if (refusal.Mode == "1") return TVersionCheck::OfferUpdate;
  return TVersionCheck::UnknownMode;
}

namespace {

// [在线升级]'s values for WriteUpdateSettings.
void AddUpdateSettings(std::vector<platform::IniFile::Value>& values, std::string_view downloadType,
                       std::string_view url, std::string_view loginServerAddress) {
  const std::string section = "在线升级";
  values.push_back({section, "DownloadType", std::string(downloadType)});
  // Kind "3" with address " srv " and url "pkg" stores "srv pkg"; other kinds store the url
  // unchanged.
  if (downloadType == "3")
    values.push_back({section, "URL", platform::trimBlanks(loginServerAddress) + " " + std::string(url)});
  else
    values.push_back({section, "URL", std::string(url)});
}

}  // namespace

bool WriteLoginSettings(platform::IniFile& ini, std::vector<platform::IniFile::Value> values) {
  {
    const platform::IniFile::Hold hold(ini);
    std::erase_if(values, [&](const platform::IniFile::Value& v) {
      // A missing key stays in the list even when its new value is empty, so the key gets created.
      return ini.valueExists(v.section, v.key) && ini.readString(v.section, v.key) == v.value;
    });
  }
  if (values.empty() || ini.writeStrings(values)) return true;
  // One value the file cannot take (a line break in a reply field, say)
  // fails the whole rewrite: then each is written on its own, so that the
  // others still land.
  bool ok = true;
  // The write stands left of "&&" so that it still runs after an earlier one failed.
  for (const platform::IniFile::Value& v : values) ok = ini.writeString(v.section, v.key, v.value) && ok;
  return ok;
}

void WriteUpdateSettings(platform::IniFile& ini, std::string_view downloadType, std::string_view url,
                         std::string_view loginServerAddress) {
  std::vector<platform::IniFile::Value> values;
  AddUpdateSettings(values, downloadType, url, loginServerAddress);
  WriteLoginSettings(ini, std::move(values));
}

void StoreLoginServerReply(std::string_view letters, const TSessionRecord& dialogRecord,
                           platform::WindowHandle dialog, TSessionRecord& mainRecord, TROperator& op,
                           TLoginSiteInfo& site, platform::IniFile& ini) {
  // This must come before StoreReplyLinks, which clears the main record.
  if (platform::trimView(letters).empty()) return;
  const TReplyFields f(letters);

  const std::string links = f[0];
  StoreReplyLinks(links, dialogRecord, dialog, mainRecord, op, site);
  // In field 0, items 4 to 7 are the trade link's security texts and items 14 to 17 the push
  // link's.
  const TReplyLinkSecurity trade = ReplyLinkSecurity(links, 4);
  op.SafeLevel = trade.SafeLevel;
  op.CommPassword = trade.CommPassword;
  op.CertFile = trade.CertFile;
  op.CertPassword = trade.CertPassword;
  // The push link's security texts, kept (the secrets scrambled).
  const TReplyLinkSecurity push = ReplyLinkSecurity(links, 14);
  op.LinkText14 = push.SafeLevel;
  op.LinkText15 = push.CommPassword;
  op.LinkText16 = push.CertFile;
  op.LinkText17 = push.CertPassword;

  op.StationPrefix = f[2];
  site.FVersionNotice = f[11];
  // A notice of "1;2.5" gives the upgrade mode "1".
  site.FUpgradeMode = ReplyItem(site.FVersionNotice, 0);
  site.FPreServiceEnabled = f[13] == "1";
  site.FHistoryQueryEnabled = f[14] == "1";
  // The menus 预约服务 and 历史查询 follow what the site offers.
  op.PreServiceMenu = site.FPreServiceEnabled ? 1 : 0;
  op.HisQueryMenu = site.FHistoryQueryEnabled ? 1 : 0;
  // One character assigned: GCC 12 at -O3 reports a false -Wrestrict for a one-letter literal.
  op.ReuseToken.assign(1, f[15] == "1" ? '1' : '0');
  site.FVipAsk = false;
  // Field 21 exists only from 22 fields on. With a shorter reply FVipAsk stays false and
  // FVipOfferText keeps its earlier text.
  if (f.Count() >= 22) {
    site.FVipAsk = f[20] == "1";
    site.FVipOfferText = f[21];
  }

  // The address comes from the dialog's record, since the main record already holds the trade
  // site's.
  StoreReplySettings(f, ini, SessionServerAddress(dialogRecord));
}

TReplyLinkSecurity ReplyLinkSecurity(std::string_view links, int first) {
  TReplyLinkSecurity s;
  s.SafeLevel = ReplyItem(links, first);
  // The link secrets are held scrambled; the link configuration unscrambles them.
  s.CommPassword = ScrambledSecret(ReplyItem(links, first + 1));
  s.CertFile = ReplyItem(links, first + 2);
  s.CertPassword = ScrambledSecret(ReplyItem(links, first + 3));
  return s;
}

// A field the reply lacks reads as empty and is stored so, replacing an older value. Field 11 is
// left out here because it goes to the site fields.
void StoreReplySettings(const TReplyFields& f, platform::IniFile& ini, std::string_view loginServerAddress) {
  std::vector<platform::IniFile::Value> values = {
      {"CFMMC", "URL", f[3]},           {"CFMMC", "AutoLogin", f[4]},
      {"MonthBill", "QueryType", f[5]}, {"Param", "CommFiled", TToolKit::ScrambleText(f[6])},
      {"Param", "MoveHint", f[7]},
  };
  AddUpdateSettings(values, f[8], f[9], loginServerAddress);
  values.push_back({"Param", "UseConfirmCode", f[10]});
  values.push_back({"Param", "ConfirmCodeType", f[12]});
  WriteLoginSettings(ini, std::move(values));
}

}  // namespace fxdesk
