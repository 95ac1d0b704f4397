#pragma once
// The VIP main window's settings files, apart from any widget:
// - Client.ini of the program folder: the log-in servers and the proxy
//   (fxdesk's reader, server names of up to 50 bytes) and the client
//   parameters read before every log-in (fxdesk's TClientParams);
// - ZiZizuv.ini of the user folder: every key TfrmMain.LoadTradeSettings
//   reads, each with its default, in TTradeSettings, read and written through
//   key tables as fxdesk's; the window layout written at shutdown;
// - QuickEntrustSet.csv of the user folder (fxdesk's reader).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/settings/uClientParams.h"
#include "mainwindow/settings/uSettingsCsv.h"
#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/IniFile.h"

namespace vip {

using fxdesk::TClientParams;
using fxdesk::TFormLayout;
using fxdesk::TQuickEntrustSet;

inline constexpr char kClientIniFile[] = "Client.ini";
inline constexpr char kTradeIniFile[] = "ZiZizuv.ini";
// The bytes a log-in server's name may hold (51 characters with the end).
inline constexpr std::size_t kServerNameBytes = 50;
// The product title when Client.ini names none.
inline constexpr std::string_view kDefaultCaption = "岚拓期货网上交易";

// fxdesk's shared keys (TTradeOptions) and the VIP edition's own.
struct TTradeSettings : fxdesk::TTradeOptions {
  bool QryHoldByAction = false;  // [Param] 查持仓区分投机套保
  bool ShowNameOnTask = true;
  // The default one-click trading code: stored scrambled, held plain.
  std::string DefaultFutuAccount;
  std::string PriceUpColor = "clRed";  // [PriceStyle]
  std::string PriceDownColor = "clLime";

  // QuickEntrustSet.csv beside ZiZizuv.ini.
  std::vector<TQuickEntrustSet> QuickEntrustSets;

  // Derived readings.
  // Idle seconds before the auto lock (AutoLockTime x 60); 0 when the auto
  // lock is off or its time is not above 0.
  std::int32_t AutoLockSeconds() const;
};

// The defaults; the four sound files lie below programFolder.
TTradeSettings DefaultTradeSettings(const std::filesystem::path& programFolder);

// Reads ZiZizuv.ini at iniPath and QuickEntrustSet.csv beside it (defaults
// for missing keys, non-numbers and missing files). When UseQuickCode and
// UseQuickMode are both on, UseQuickMode is switched off and written back
// as 0. Returns the error text when a file exists but cannot be read or the
// write-back fails; empty otherwise.
std::string ReadTradeSettings(const std::filesystem::path& iniPath,
                              const std::filesystem::path& programFolder, TTradeSettings& settings);
// Every key of the table, in one replacement of the file (the default
// trading code scrambled). Returns the error text, empty on success.
std::string WriteTradeSettings(const std::filesystem::path& iniPath, const TTradeSettings& settings);
// TfrmMain.SaveFormLayout's keys: [Position] MainX (top), MainY (left) and
// [FormSize] Height, Width, PriceH, EntrustBusinWidth; the other keys as the
// file holds them.
std::string SaveFormLayout(const std::filesystem::path& iniPath, const TFormLayout& layout);
// What TfrmMain.LoadClientParams keeps of Client.ini.
struct TClientOptions {
  std::string MoveHint;
  bool CfmmcAutoLogin = false;
  std::int32_t MonthBillQueryType = 0;  // 2 for a stored 1, else 0
  fxdesk::TCommFiledFlags CommFiled{};  // the four option characters
  std::string TransferRemark;           // "^" become line breaks; empty: keep the tab's own
};
// Returns the error text when Client.ini exists but cannot be read.
std::string LoadClientOptions(const std::filesystem::path& clientIni, TClientOptions& options);

}  // namespace vip
