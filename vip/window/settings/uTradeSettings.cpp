#include "vip/window/settings/uTradeSettings.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "mainwindow/settings/uSettingsFile.h"
#include "mainwindow/settings/uSettingsKeys.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"

namespace vip {

namespace {

using S = TTradeSettings;

constexpr fxdesk::TBoolKey<S> kBoolKeys[] = {
    {"Param", "UseQuickCode", &S::UseQuickCode},
    {"Param", "UseQuickMode", &S::UseQuickMode},
    {"Param", "DonotClearLastEntrustData", &S::DonotClearLastEntrustData},
    {"Param", "DlClickWithDrawShowMessageBox", &S::DlClickWithDrawShowMessageBox},
    {"Param", "ConfirmEntrust", &S::ConfirmEntrust},
    {"Param", "ShowPrice", &S::ShowPrice},
    {"Param", "查持仓区分投机套保", &S::QryHoldByAction},
    {"Param", "UseSoundHint", &S::UseSoundHint},
    {"Param", "UPDOWNTAB", &S::UpDownTab},
    {"Param", "LEFTRIGHTTAB", &S::LeftRightTab},
    {"Param", "UseAutoLock", &S::UseAutoLock},
    {"Param", "ShowNameOnTask", &S::ShowNameOnTask},
    {"Param", "DopOpenNeedConfirm", &S::DopOpenNeedConfirm},
    {"Param", "QEntrustNeedConfirm", &S::QEntrustNeedConfirm},
    {"Param", "TabShowInBottom", &S::TabShowInBottom},
};

constexpr fxdesk::TIntKey<S> kIntKeys[] = {
    {"Param", "FlashEntrustPrice", &S::FlashEntrustPrice},
    {"EntrustOrder", "Style", &S::EntrustStyle},
    {"Param", "SoundTimes", &S::SoundTimes},
    {"Param", "AutoLockTime", &S::AutoLockTime},
    {"Param", "QuickEntrustType", &S::QuickEntrustType},
};

constexpr fxdesk::TTextKey<S> kTextKeys[] = {
    {"Param", "WithDrawAll", &S::WithDrawAll},
    {"Param", "WithDrawAllType", &S::WithDrawAllType},
    {"HotKey", "SB", &S::HotKeySB},
    {"HotKey", "BB", &S::HotKeyBB},
    {"HotKey", "BS", &S::HotKeyBS},
    {"HotKey", "SS", &S::HotKeySS},
    {"Param", "EntrustOKSound", &S::EntrustOKSound},
    {"Param", "EntrustFalseSound", &S::EntrustFalseSound},
    {"Param", "RealBackSound", &S::RealBackSound},
    {"Param", "WithDrawSound", &S::WithDrawSound},
    {"PriceStyle", "PriceUpColor", &S::PriceUpColor},
    {"PriceStyle", "PriceDownColor", &S::PriceDownColor},
};

constexpr fxdesk::TKeyTables<S> kKeyTables{kBoolKeys, kIntKeys, kTextKeys};

constexpr char kDefaultFutuAccountKey[] = "DefaultFutuAccount";

}  // namespace

std::int32_t TTradeSettings::AutoLockSeconds() const {
  if (!UseAutoLock || AutoLockTime <= 0) return 0;
  // Minutes to seconds without overflowing.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{AutoLockTime} * 60, std::numeric_limits<std::int32_t>::max()));
}

std::uint8_t TTradeSettings::WithDrawAllKind() const {
  return static_cast<std::uint8_t>(platform::parseInt32(platform::trimView(WithDrawAllType)).value_or(0));
}

TTradeSettings DefaultTradeSettings(const std::filesystem::path& programFolder) {
  TTradeSettings s;
  const std::filesystem::path sounds = programFolder / "res" / "sound";
  s.EntrustOKSound = (sounds / "委托成功.WAV").string();
  s.EntrustFalseSound = (sounds / "委托失败.WAV").string();
  s.RealBackSound = (sounds / "成交回报.WAV").string();
  s.WithDrawSound = (sounds / "撤单成功.WAV").string();
  return s;
}

std::string ReadTradeSettings(const std::filesystem::path& iniPath,
                              const std::filesystem::path& programFolder, TTradeSettings& settings) {
  settings = DefaultTradeSettings(programFolder);
  std::string error = fxdesk::SettingsFileReadError(iniPath);
  if (!error.empty()) return error;
  platform::IniFile ini(iniPath);
  TTradeSettings& s = settings;
  fxdesk::ReadFormLayout(ini, s.Layout);
  fxdesk::ReadKeys(ini, kKeyTables, s);
  for (std::size_t i = 0; i < s.QuickCodes.size(); ++i) {
    s.QuickCodes[i] = ini.readString("QuickCode", std::to_string(i));
    s.QuickModes[i] = ini.readString("QuickMode", std::to_string(i));
  }
  for (std::size_t i = 0; i < s.EntrustOKTime.size(); ++i)
    s.EntrustOKTime[i] = ini.readInteger("Param", "EntrustOKTime" + std::to_string(i + 1), 0);
  s.DefaultFutuAccount = ::TToolKit::UnscrambleText(ini.readString("Param", kDefaultFutuAccountKey));

  error =
      fxdesk::ReadQuickEntrustSets(iniPath.parent_path() / fxdesk::kQuickEntrustSetFile, s.QuickEntrustSets);

  // The contract box offers one kind of quick list: quick codes win.
  if (s.UseQuickCode && s.UseQuickMode) {
    s.UseQuickMode = false;
    if (!ini.writeBool("Param", "UseQuickMode", false)) return fxdesk::SettingsWriteErrorText(iniPath);
  }
  return error;
}

std::string WriteTradeSettings(const std::filesystem::path& iniPath, const TTradeSettings& s) {
  platform::IniFile ini(iniPath);
  std::vector<platform::IniFile::Value> values;
  fxdesk::AddKeys(values, kKeyTables, s);
  for (std::size_t i = 0; i < s.QuickCodes.size(); ++i) {
    values.push_back({"QuickCode", std::to_string(i), s.QuickCodes[i]});
    values.push_back({"QuickMode", std::to_string(i), s.QuickModes[i]});
  }
  for (std::size_t i = 0; i < s.EntrustOKTime.size(); ++i)
    values.push_back({"Param", "EntrustOKTime" + std::to_string(i + 1), std::to_string(s.EntrustOKTime[i])});
  values.push_back({"Param", kDefaultFutuAccountKey, ::TToolKit::ScrambleText(s.DefaultFutuAccount)});
  if (!ini.writeStrings(values)) return fxdesk::SettingsWriteErrorText(iniPath);
  return fxdesk::WriteFormLayout(ini, s.Layout, true);
}

std::string SaveFormLayout(const std::filesystem::path& iniPath, const TFormLayout& layout) {
  platform::IniFile ini(iniPath);
  // The stored layout first, so that the mini window's place is written back
  // as it was.
  TFormLayout stored;
  fxdesk::ReadFormLayout(ini, stored);
  TFormLayout out = layout;
  out.MiniX = stored.MiniX;
  out.MiniY = stored.MiniY;
  return fxdesk::WriteFormLayout(ini, out, true);
}

std::string SaveTradeIniString(const std::filesystem::path& iniPath, std::string_view section,
                               std::string_view key, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(iniPath.parent_path(), ec);
  platform::IniFile ini(iniPath);
  return ini.writeString(section, key, text) ? std::string() : fxdesk::SettingsWriteErrorText(iniPath);
}

std::string SaveTradeIniInt(const std::filesystem::path& iniPath, std::string_view section,
                            std::string_view key, std::int32_t value) {
  return SaveTradeIniString(iniPath, section, key, std::to_string(value));
}

std::string LoadClientOptions(const std::filesystem::path& clientIni, TClientOptions& options) {
  TClientParams params;
  const std::string error = fxdesk::ReadClientParams(clientIni, params);
  options = TClientOptions{};
  options.MoveHint = params.MoveHint;
  options.CfmmcAutoLogin = params.CfmmcAutoLogin;
  options.MonthBillQueryType = fxdesk::MonthBillQueryType(params);
  options.CommFiled = fxdesk::CommFiledFlags(params);
  options.TransferRemark = fxdesk::TransferRemarkText(params);
  return error;
}

}  // namespace vip
