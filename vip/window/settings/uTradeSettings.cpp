// Differs from fxdesk's: its own keys (查持仓区分投机套保, ShowNameOnTask, DefaultFutuAccount, colours).
#include "vip/window/settings/uTradeSettings.h"

#include <algorithm>
#include <limits>

#include "mainwindow/settings/uSettingsFile.h"
#include "mainwindow/settings/uSettingsKeys.h"
#include "platform/core/TextUtil.h"
#include "tradelink/toolkit/uSDK.h"

namespace vip {

namespace {

using S = TTradeSettings;

// The VIP edition's own keys; the shared ones are fxdesk's.
constexpr fxdesk::TBoolKey<S> kBoolKeys[] = {
    {"Param", "查持仓区分投机套保", &S::QryHoldByAction},
    {"Param", "ShowNameOnTask", &S::ShowNameOnTask},
};

// The colours are read and written as text, by name as in the defaults clRed and clLime.
constexpr fxdesk::TTextKey<S> kTextKeys[] = {
    {"PriceStyle", "PriceUpColor", &S::PriceUpColor},
    {"PriceStyle", "PriceDownColor", &S::PriceDownColor},
};

// ReadKeys and AddKeys share this table, so a key added to a list above is both read and written.
// The empty middle list means this edition adds no keys of that kind.
constexpr fxdesk::TKeyTables<S> kKeyTables{kBoolKeys, {}, kTextKeys};

// Kept out of the tables because its value is scrambled on writing and unscrambled on reading,
// which a plain text key would not do.
constexpr char kDefaultFutuAccountKey[] = "DefaultFutuAccount";

}  // namespace

// An AutoLockTime of 5 gives 300. From 35791395 minutes on, the product (2147483700) passes the
// 32-bit maximum and 2147483647 is returned instead.
std::int32_t TTradeSettings::AutoLockSeconds() const {
  if (!UseAutoLock || AutoLockTime <= 0) return 0;
  // Minutes to seconds without overflowing.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{AutoLockTime} * 60, std::numeric_limits<std::int32_t>::max()));
}

// The sound paths depend on the program folder, so they cannot be plain member initialisers like
// the other defaults.
TTradeSettings DefaultTradeSettings(const std::filesystem::path& programFolder) {
  TTradeSettings s;
  fxdesk::SetDefaultSounds(s, programFolder);
  return s;
}

std::string ReadTradeSettings(const std::filesystem::path& iniPath,
                              const std::filesystem::path& programFolder, TTradeSettings& settings) {
  // Everything the caller held is replaced first, so even after an early error return the settings
  // are a full set of defaults.
  settings = DefaultTradeSettings(programFolder);
  std::string error = fxdesk::SettingsFileReadError(iniPath);
  // Leaves before ReadTradeOptions, which may write to the file; the quick entrust sets are not
  // read in this case either.
  if (!error.empty()) return error;
  platform::IniFile ini(iniPath);
  // Every key from one reading of the file, as fxdesk's reader.
  const platform::IniFile::Hold onePicture(ini);
  TTradeSettings& s = settings;
  // A failed write-back does not stop the reading; its text is held until the remaining keys and
  // the CSV file are in.
  const std::string writeBack = fxdesk::ReadTradeOptions(ini, s);
  fxdesk::ReadKeys(ini, kKeyTables, s);
  s.DefaultFutuAccount = ::TToolKit::UnscrambleText(ini.readString("Param", kDefaultFutuAccountKey));
  error =
      fxdesk::ReadQuickEntrustSets(iniPath.parent_path() / fxdesk::kQuickEntrustSetFile, s.QuickEntrustSets);
  // With both a write-back error and a CSV error, only the write-back error is reported.
  return writeBack.empty() ? error : writeBack;
}

std::string WriteTradeSettings(const std::filesystem::path& iniPath, const TTradeSettings& s) {
  platform::IniFile ini(iniPath);
  // The values are gathered first and handed to the file in a single call, not key by key.
  std::vector<platform::IniFile::Value> values;
  fxdesk::AddTradeOptions(values, s);
  fxdesk::AddKeys(values, kKeyTables, s);
  values.push_back({"Param", kDefaultFutuAccountKey, ::TToolKit::ScrambleText(s.DefaultFutuAccount)});
  return ini.writeStrings(values) ? std::string() : fxdesk::SettingsWriteErrorText(iniPath);
}

std::string SaveFormLayout(const std::filesystem::path& iniPath, const TFormLayout& layout) {
  platform::IniFile ini(iniPath);
  // The stored layout first, so that the mini window's place is written back
  // as it was.
  TFormLayout stored;
  fxdesk::ReadFormLayout(ini, stored);
  TFormLayout out = layout;
  // The caller's MiniX and MiniY are ignored: with 40 stored and 0 passed in, 40 is written.
  out.MiniX = stored.MiniX;
  out.MiniY = stored.MiniY;
  return fxdesk::WriteFormLayout(ini, out, true);
}

std::string LoadClientOptions(const std::filesystem::path& clientIni, TClientOptions& options) {
  TClientParams params;
  const std::string error = fxdesk::ReadClientParams(clientIni, params);
  // The options are reset and filled even when reading failed, so the caller gets an error text
  // together with values drawn from whatever params then holds, and nothing from an earlier load
  // survives.
  options = TClientOptions{};
  options.MoveHint = params.MoveHint;
  options.CfmmcAutoLogin = params.CfmmcAutoLogin;
  options.MonthBillQueryType = fxdesk::MonthBillQueryType(params);
  options.CommFiled = fxdesk::CommFiledFlags(params);
  options.TransferRemark = fxdesk::TransferRemarkText(params);
  return error;
}

}  // namespace vip
