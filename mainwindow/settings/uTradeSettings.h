#pragma once
// One user's window layout and trading preferences: ZiZizuv.ini in the account
// folder (program folder + fund account). TTradeSettings holds every key the
// main window reads, each with its default, apart from any widget; the main
// window applies it to its operator block and its controls.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/IniFile.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {

inline constexpr char kTradeIniFile[] = "ZiZizuv.ini";

// [Position] and [FormSize]. The key names say X for the top edge and Y for the
// left edge; the files in use rely on that.
struct TFormLayout {
  std::int32_t MainX = 0;  // main window top
  std::int32_t MainY = 0;  // main window left
  std::int32_t MiniX = 0;  // mini order window top
  std::int32_t MiniY = 0;  // mini order window left
  std::int32_t PriceH = 180;
  std::int32_t Height = 600;
  std::int32_t Width = 800;
  std::int32_t EntrustBusinWidth = 200;  // fxdesk keeps it; the VIP edition's fills-beside grid
  // The file holds a height of the window (an earlier session's or the
  // trader's), not the default.
  bool HeightStored = false;
  // And a width.
  bool WidthStored = false;
};

// A short-cut stored as text ([Param] WithDrawAll, QuickDropAll): a value whose
// integer reading is 91 or more is the short-cut's numeric code, anything else
// (a non-number included) its name such as "Ctrl+F1"; empty: none.
struct TStoredShortCut {
  std::string Name;
  std::optional<std::int32_t> Code;
};
TStoredShortCut ReadStoredShortCut(std::string_view text);

// Alarm times of [Quotation] as stored: Count -1 when OTCNT/CTCNT is absent.
struct TAlarmTimes {
  std::int32_t Count = -1;
  std::vector<std::string> Times;  // OT0.. / CT0.. as stored, Count of them
};
// The times the alarm timer uses: empty entries and repeats skipped.
std::vector<std::string> UsedAlarmTimes(const TAlarmTimes& times);

// The keys of ZiZizuv.ini both editions read and write, each with its
// default. Each edition's TTradeSettings adds its own keys to these;
// ReadTradeOptions and AddTradeOptions serve this part of either.
struct TTradeOptions {
  TFormLayout Layout;

  // Quick codes and quick varieties of the entry code box.
  bool UseQuickCode = false;
  bool UseQuickMode = false;
  std::array<std::string, 10> QuickCodes;  // [QuickCode] 0..9
  std::array<std::string, 10> QuickModes;  // [QuickMode] 0..9

  // [Param] entry and order-action options.
  bool DonotClearLastEntrustData = false;
  bool DlClickWithDrawShowMessageBox = true;
  bool ConfirmEntrust = false;
  std::int32_t FlashEntrustPrice = 0;  // 0 fixed price, 1 follow price
  bool ShowPrice = true;
  std::int32_t EntrustStyle = 1;  // [EntrustOrder] Style; 0 = horizontal entry panel
  bool UseSoundHint = false;
  std::int32_t SoundTimes = 1;
  bool UpDownTab = true;      // UPDOWNTAB
  bool LeftRightTab = false;  // LEFTRIGHTTAB
  bool UseAutoLock = false;
  std::int32_t AutoLockTime = 5;  // minutes
  std::string WithDrawAll;        // short-cut text of 全部撤单
  std::string WithDrawAllType;    // read as an integer, 0 when not a number
  std::int32_t QuickEntrustType = 2;
  // [HotKey] one-click keys.
  std::string HotKeySB, HotKeyBB, HotKeyBS, HotKeySS;
  bool DopOpenNeedConfirm = true;
  bool QEntrustNeedConfirm = false;
  bool TabShowInBottom = false;
  // Trade sounds and the minimum seconds between two sounds of each group.
  std::string EntrustOKSound, EntrustFalseSound, RealBackSound, WithDrawSound;
  std::array<std::int32_t, 4> EntrustOKTime{};  // EntrustOKTime1..4

  // WithDrawAllType as a byte; a text that is not a number reads as 0.
  std::uint8_t WithDrawAllKind() const;
};

struct TTradeSettings : TTradeOptions {
  // [Param] fxdesk's further entry, quick-close and fund-bar options.
  bool EnableSmartPrice = false;
  bool TabCancelCode = true;
  bool EnablePriceEnter = false;
  bool ShowFundOnTop = true;
  bool QuickDropNeedConfirm = true;
  std::int32_t QuickDropDefaultType = 0;
  std::int32_t QuickDropDefaultStep = 0;
  bool QuickDropEnableDrw = false;
  std::string FrontFundConf;
  std::string FrontFundColor;
  std::string QuickDropAll;  // short-cut text of 一键平仓
  bool UseRealAmount = false;
  std::int32_t UDRefer = 0;

  // [Quotation] market open and close alarms.
  bool UseQuoSound = false;
  std::int32_t OSIndex = 0;
  std::string OpenSound;
  std::int32_t CSIndex = 0;
  std::string CloseSound;
  TAlarmTimes OpenTimes;   // OTCNT, OT n
  TAlarmTimes CloseTimes;  // CTCNT, CT n

  // [Radio] multiplier hot keys, as stored (RadioCount of each).
  std::int32_t RadioCount = 0;
  std::vector<std::string> RadioKeys;    // HotKey1..
  std::vector<std::string> RadioValues;  // Value1..
  std::string RadioPoint;

  // [PriceLink]
  bool UsePriceLink = true;
};

// The four trade sounds' files below programFolder, the defaults of both
// editions.
void SetDefaultSounds(TTradeOptions& options, const std::filesystem::path& programFolder);

// The shared keys of ini into options (a missing key keeps the field's
// value, which the caller set to the default). When UseQuickCode and
// UseQuickMode are both on, UseQuickMode is switched off and written back as
// 0. Returns the error text of a failed write-back; empty otherwise.
std::string ReadTradeOptions(platform::IniFile& ini, TTradeOptions& options);
// The values of every shared key, the whole layout included.
void AddTradeOptions(std::vector<platform::IniFile::Value>& out, const TTradeOptions& options);

// The defaults of the table; the four sound files lie below programFolder.
TTradeSettings DefaultTradeSettings(const std::filesystem::path& programFolder);
inline constexpr char kDefaultFrontFundConf[] = "1|2|5|7|10|13|14|";
extern const char* const kDefaultFrontFundColor;

// ZiZizuv.ini of the account folder; nullopt when the fund account cannot name
// a folder (anything but ASCII letters and digits, platform/core/Paths.h).
std::optional<std::filesystem::path> TradeIniPath(std::string_view fundAccount);

// Reads every key (defaults for missing keys, non-numbers and a missing file).
// When UseQuickCode and UseQuickMode are both on, UseQuickMode is switched
// off and written back as 0. Returns the error text when the file exists but
// cannot be read, or the write-back fails; empty otherwise.
std::string ReadTradeSettings(platform::IniFile& ini, const std::filesystem::path& programFolder,
                              TTradeSettings& settings);

// Writes every key of the table in one replacement of the file, so that
// either all land or none. Returns the error text, empty on success.
std::string WriteTradeSettings(platform::IniFile& ini, const TTradeSettings& settings);

// The [Position] and [FormSize] keys (defaults for missing ones).
void ReadFormLayout(const platform::IniFile& ini, TFormLayout& layout);
// TfrmMain.SaveFormLayout's keys: [Position] MainX, MainY, MiniX, MiniY and
// [FormSize] Height, Width, PriceH (and EntrustBusinWidth when asked), in one
// replacement of the file.
std::string WriteFormLayout(platform::IniFile& ini, const TFormLayout& layout,
                            bool withEntrustBusinWidth = false);

// One value into the ZiZizuv.ini at iniPath, the file opened and closed for
// the call and its folder created when missing. Returns the error text,
// empty on success.
std::string SaveTradeIniValue(const std::filesystem::path& iniPath, std::string_view section,
                              std::string_view key, std::string_view text);
// TfrmMain.SaveTradeIniString / SaveTradeIniInt: one value into ZiZizuv.ini of
// the account folder (SaveTradeIniValue).
std::string SaveTradeIniString(std::string_view fundAccount, std::string_view section, std::string_view key,
                               std::string_view text);
std::string SaveTradeIniInt(std::string_view fundAccount, std::string_view section, std::string_view key,
                            std::int32_t value);

// Applies the options the operator block holds (Part of TfrmMain.LoadTradeSettings
// that needs no widget).
void ApplyTradeSettings(const TTradeSettings& settings, TROperator& op);

// The multiplier pairs in use (both texts non-empty) and the step: RadioPoint
// as a number, 1.0 when it is not one.
struct TRadioPair {
  std::string Key;
  std::string Value;
};
std::vector<TRadioPair> UsedRadioPairs(const TTradeSettings& settings);
double RadioPointValue(const TTradeSettings& settings);

// The non-blank quick codes (or varieties), trimmed, in order: the items the
// entry code box offers.
std::vector<std::string> QuickCodeItems(const std::array<std::string, 10>& codes);

// Label of the entry panel's price mode (tag 1 follow price "跟随价", else
// fixed price "固定价").
std::string_view FlashEntrustPriceCaption(std::int32_t tag);

// Where a window stored at top/left goes: nullopt (centre it on the screen)
// when both are 0 or the stored left lies beyond the screen's width or the
// stored top beyond its height, either way (a place more than the screen's
// extent before its origin is no place on it either).
struct TStoredPlace {
  std::int32_t Top = 0;
  std::int32_t Left = 0;
};
std::optional<TStoredPlace> StoredWindowPlace(std::int32_t top, std::int32_t left, std::int32_t screenWidth,
                                              std::int32_t screenHeight);

// A stored width or height of a window the screen can show: from 1 to the
// screen's extent; nullopt (a bad value: the window keeps its size) beyond.
std::optional<std::int32_t> StoredWindowExtent(std::int32_t stored, std::int32_t screenExtent);

}  // namespace fxdesk
