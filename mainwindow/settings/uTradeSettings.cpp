/*
 * Moves trade options between an ini file and TTradeSettings, and from there into the TROperator
 * record. Tables pair a section and key with the field they fill and serve reading and writing
 * alike, while numbered lists such as quick codes and alarm times are handled by loops whose
 * numbering must agree in both directions. Reading starts from defaults and holds one picture of
 * the file; saving the whole set gathers the values first and hands them over in one call.
 * Functions that return a string give an error text, empty on success. ApplyTradeSettings is a
 * separate step after reading.
 */
#include "mainwindow/settings/uTradeSettings.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "mainwindow/settings/uSettingsFile.h"
#include "mainwindow/settings/uSettingsKeys.h"
#include "platform/core/Paths.h"
#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacketCommon.h"

namespace fxdesk {

// The two literals join into sixteen entries, each closed by "|"; where an entry has several
// colours, "#" parts them.
const char* const kDefaultFrontFundColor =
    "clBlack|clBlack|clBlack|clBlack|clBlack|clRed#clGreen|clRed#clGreen|clRed#clGreen|clRed#clGreen|"
    "clRed#clGreen|clRed#clGreen|clBlack|clBlack|clBlack|clGreen#clYellow#clRed|clGreen#clYellow#clRed|";

namespace {

// The keys of single values, by type, with the field each fills: first
// those both editions share, then fxdesk's own.
using O = TTradeOptions;
using S = TTradeSettings;
using LayoutKey = TIntKey<TFormLayout>;

// Shared by ReadFormLayout, WriteFormLayout and AddTradeOptions, so a new row takes effect in all
// three.
constexpr LayoutKey kLayoutKeys[] = {
    {"Position", "MainX", &TFormLayout::MainX},
    {"Position", "MainY", &TFormLayout::MainY},
    {"Position", "MiniX", &TFormLayout::MiniX},
    {"Position", "MiniY", &TFormLayout::MiniY},
    {"FormSize", "PriceH", &TFormLayout::PriceH},
    {"FormSize", "Height", &TFormLayout::Height},
    {"FormSize", "Width", &TFormLayout::Width},
    {"FormSize", "EntrustBusinWidth", &TFormLayout::EntrustBusinWidth},
};

// The key is the text in the file and may differ from the field, as UPDOWNTAB does; changing it
// cuts off values already stored. A new row is read and saved without more code, but
// ApplyTradeSettings lists its fields by hand.
constexpr TBoolKey<O> kSharedBoolKeys[] = {
    {"Param", "UseQuickCode", &O::UseQuickCode},
    {"Param", "UseQuickMode", &O::UseQuickMode},
    {"Param", "DonotClearLastEntrustData", &O::DonotClearLastEntrustData},
    {"Param", "DlClickWithDrawShowMessageBox", &O::DlClickWithDrawShowMessageBox},
    {"Param", "ConfirmEntrust", &O::ConfirmEntrust},
    {"Param", "ShowPrice", &O::ShowPrice},
    {"Param", "UseSoundHint", &O::UseSoundHint},
    {"Param", "UPDOWNTAB", &O::UpDownTab},
    {"Param", "LEFTRIGHTTAB", &O::LeftRightTab},
    {"Param", "UseAutoLock", &O::UseAutoLock},
    {"Param", "DopOpenNeedConfirm", &O::DopOpenNeedConfirm},
    {"Param", "QEntrustNeedConfirm", &O::QEntrustNeedConfirm},
    {"Param", "TabShowInBottom", &O::TabShowInBottom},
};

constexpr TIntKey<O> kSharedIntKeys[] = {
    {"Param", "FlashEntrustPrice", &O::FlashEntrustPrice},
    {"EntrustOrder", "Style", &O::EntrustStyle},
    {"Param", "SoundTimes", &O::SoundTimes},
    {"Param", "AutoLockTime", &O::AutoLockTime},
    {"Param", "QuickEntrustType", &O::QuickEntrustType},
};

// WithDrawAllType stays text here, so saving gives back what was read; WithDrawAllKind() makes the
// number.
constexpr TTextKey<O> kSharedTextKeys[] = {
    {"Param", "WithDrawAll", &O::WithDrawAll},
    {"Param", "WithDrawAllType", &O::WithDrawAllType},
    {"HotKey", "SB", &O::HotKeySB},
    {"HotKey", "BB", &O::HotKeyBB},
    {"HotKey", "BS", &O::HotKeyBS},
    {"HotKey", "SS", &O::HotKeySS},
    {"Param", "EntrustOKSound", &O::EntrustOKSound},
    {"Param", "EntrustFalseSound", &O::EntrustFalseSound},
    {"Param", "RealBackSound", &O::RealBackSound},
    {"Param", "WithDrawSound", &O::WithDrawSound},
};

constexpr TBoolKey<S> kBoolKeys[] = {
    {"Param", "EnableSmartPrice", &S::EnableSmartPrice},
    {"Param", "TabCancelCode", &S::TabCancelCode},
    {"Param", "EnablePriceEnter", &S::EnablePriceEnter},
    {"Param", "ShowFundOnTop", &S::ShowFundOnTop},
    {"Param", "QuickDropNeedConfirm", &S::QuickDropNeedConfirm},
    {"Param", "QuickDropEnableDrw", &S::QuickDropEnableDrw},
    {"Param", "UseRealAmount", &S::UseRealAmount},
    {"Quotation", "UseQuoSound", &S::UseQuoSound},
    {"PriceLink", "UsePriceLink", &S::UsePriceLink},
};

// RadioCount is saved through this row, from the field and not from the length of the lists, so
// whoever changes the lists must keep it in step.
constexpr TIntKey<S> kIntKeys[] = {
    {"Param", "QuickDropDefaultType", &S::QuickDropDefaultType},
    {"Param", "QuickDropDefaultStep", &S::QuickDropDefaultStep},
    {"Param", "UDRefer", &S::UDRefer},
    {"Quotation", "OSIndex", &S::OSIndex},
    {"Quotation", "CSIndex", &S::CSIndex},
    {"Radio", "RadioCount", &S::RadioCount},
};

constexpr TTextKey<S> kTextKeys[] = {
    {"Param", "FrontFundConf", &S::FrontFundConf}, {"Param", "FrontFundColor", &S::FrontFundColor},
    {"Param", "QuickDropAll", &S::QuickDropAll},   {"Quotation", "OpenSound", &S::OpenSound},
    {"Quotation", "CloseSound", &S::CloseSound},   {"Radio", "RadioPoint", &S::RadioPoint},
};

constexpr TKeyTables<O> kSharedKeyTables{kSharedBoolKeys, kSharedIntKeys, kSharedTextKeys};
constexpr TKeyTables<S> kKeyTables{kBoolKeys, kIntKeys, kTextKeys};
// A layout has integer keys alone, so the other two tables are empty.
constexpr TKeyTables<TFormLayout> kLayoutTables{{}, kLayoutKeys, {}};

// Entries are numbered from 0: a count of 2 with prefix "OT" reads OT0 and OT1. A count of 0 or
// less leaves the list empty.
void readAlarmTimes(const platform::IniFile& ini, const char* countKey, const char* prefix,
                    TAlarmTimes& times) {
  times.Count = ini.readCount("Quotation", countKey, {prefix}, 0, -1);
  times.Times.clear();
  for (std::int32_t i = 0; i < times.Count; ++i)
    times.Times.push_back(ini.readString("Quotation", prefix + std::to_string(i)));
}

// Writes the count field as it stands and then the entries of the list, so the two must agree for
// readAlarmTimes to find them all again.
void addAlarmTimes(std::vector<platform::IniFile::Value>& out, const char* countKey, const char* prefix,
                   const TAlarmTimes& times) {
  out.push_back({"Quotation", countKey, std::to_string(times.Count)});
  for (std::size_t i = 0; i < times.Times.size(); ++i)
    out.push_back({"Quotation", prefix + std::to_string(i), times.Times[i]});
}

// Blanks around the number do not matter; text that does not parse as a 32-bit integer counts as
// 0.
std::int32_t integerReading(std::string_view text) {
  return platform::parseInt32(platform::trimView(text)).value_or(0);
}

}  // namespace

// Fills one of two fields: numbers from 91 up become the code, anything else stays a name,
// untrimmed. "112" gives Code 112; "90" gives Name "90"; "F5" reads as 0 and so gives Name "F5".
TStoredShortCut ReadStoredShortCut(std::string_view text) {
  TStoredShortCut shortCut;
  std::int32_t n = integerReading(text);
  if (n >= 91)
    shortCut.Code = n;
  else
    shortCut.Name = std::string(text);
  return shortCut;
}

// Keeps the first of equal entries and the order: "09:00", "", "09:00", "13:30" gives "09:00",
// "13:30". The comparison is by exact text, so "9:00" and "09:00" both stay.
std::vector<std::string> UsedAlarmTimes(const TAlarmTimes& times) {
  std::vector<std::string> used;
  for (const std::string& t : times.Times) {
    if (t.empty() || std::find(used.begin(), used.end(), t) != used.end()) continue;
    used.push_back(t);
  }
  return used;
}

// Unreadable text gives 0. The cast keeps the low eight bits, so the stored number has to lie
// within 0 to 255 to come through unchanged.
std::uint8_t TTradeOptions::WithDrawAllKind() const {
  return static_cast<std::uint8_t>(integerReading(WithDrawAllType));
}

// Sets paths without looking whether the files exist. It overwrites all four, so it has to run
// before the stored paths are read.
void SetDefaultSounds(TTradeOptions& options, const std::filesystem::path& programFolder) {
  const std::filesystem::path sounds = programFolder / "res" / "sound";
  options.EntrustOKSound = (sounds / "委托成功.WAV").string();
  options.EntrustFalseSound = (sounds / "委托失败.WAV").string();
  options.RealBackSound = (sounds / "成交回报.WAV").string();
  options.WithDrawSound = (sounds / "撤单成功.WAV").string();
}

// Takes a writable file because it may store a correction. The result is empty unless that write
// fails.
std::string ReadTradeOptions(platform::IniFile& ini, TTradeOptions& options) {
  TTradeOptions& o = options;
  ReadFormLayout(ini, o.Layout);
  ReadKeys(ini, kSharedKeyTables, o);
  // Codes and modes are filled by one index, so both arrays need the same length; their keys start
  // at 0.
  for (std::size_t i = 0; i < o.QuickCodes.size(); ++i) {
    o.QuickCodes[i] = ini.readString("QuickCode", std::to_string(i));
    o.QuickModes[i] = ini.readString("QuickMode", std::to_string(i));
  }
  // These keys start at 1: element 0 is EntrustOKTime1.
  for (std::size_t i = 0; i < o.EntrustOKTime.size(); ++i)
    o.EntrustOKTime[i] = ini.readInteger("Param", "EntrustOKTime" + std::to_string(i + 1), 0);
  // The code box offers one kind of quick list: quick codes win.
  if (o.UseQuickCode && o.UseQuickMode) {
    // Corrected in memory first, so the options are consistent even when the file cannot be
    // written.
    o.UseQuickMode = false;
    if (!ini.writeBool("Param", "UseQuickMode", false)) return SettingsWriteErrorText(ini.path());
  }
  return {};
}

// The counterpart of ReadTradeOptions, with the same keys and numbering. It just appends to out;
// the caller writes.
void AddTradeOptions(std::vector<platform::IniFile::Value>& out, const TTradeOptions& o) {
  AddKeys(out, kLayoutTables, o.Layout);
  AddKeys(out, kSharedKeyTables, o);
  for (std::size_t i = 0; i < o.QuickCodes.size(); ++i) {
    out.push_back({"QuickCode", std::to_string(i), o.QuickCodes[i]});
    out.push_back({"QuickMode", std::to_string(i), o.QuickModes[i]});
  }
  for (std::size_t i = 0; i < o.EntrustOKTime.size(); ++i)
    out.push_back({"Param", "EntrustOKTime" + std::to_string(i + 1), std::to_string(o.EntrustOKTime[i])});
}

// Fields not set here keep the initial values of TTradeSettings.
TTradeSettings DefaultTradeSettings(const std::filesystem::path& programFolder) {
  TTradeSettings s;
  s.FrontFundConf = kDefaultFrontFundConf;
  s.FrontFundColor = kDefaultFrontFundColor;
  SetDefaultSounds(s, programFolder);
  return s;
}

// No value when accountFolder gives no folder for the account; callers must test before they use
// the path.
std::optional<std::filesystem::path> TradeIniPath(std::string_view fundAccount) {
  auto folder = platform::accountFolder(fundAccount);
  if (!folder) return std::nullopt;
  return *folder / kTradeIniFile;
}

std::string ReadTradeSettings(platform::IniFile& ini, const std::filesystem::path& programFolder,
                              TTradeSettings& settings) {
  // Replaces whatever the caller passed in, so an early return still leaves a full set of defaults
  // and nothing of a former account.
  settings = DefaultTradeSettings(programFolder);
  // Checked before any key is read, and so before ReadTradeOptions could write its correction into
  // a file that failed to read.
  std::string error = SettingsFileReadError(ini.path());
  if (!error.empty()) return error;

  // Every key from one reading of the file: one picture of it, also while
  // another program (the quick-list helper) writes it, and one read instead
  // of one per key while the file is freshly written.
  const platform::IniFile::Hold onePicture(ini);
  TTradeSettings& s = settings;
  // An error here does not stop the reading: the rest is still filled in, and the text is returned
  // at the end.
  error = ReadTradeOptions(ini, s);
  ReadKeys(ini, kKeyTables, s);
  readAlarmTimes(ini, "OTCNT", "OT", s.OpenTimes);
  readAlarmTimes(ini, "CTCNT", "CT", s.CloseTimes);
  s.RadioKeys.clear();
  s.RadioValues.clear();
  // Replaces the plain number that the kIntKeys row has just read; the loop below relies on this
  // one.
  s.RadioCount = ini.readCount("Radio", "RadioCount", {"HotKey", "Value"});
  const std::int32_t lastRadio = s.RadioCount;
  // Radio keys count from 1, unlike the alarm times: a count of 2 reads HotKey1, Value1, HotKey2
  // and Value2. Each pass adds to both lists, which keeps them equally long.
  for (std::int32_t n = 1; n <= lastRadio; ++n) {
    s.RadioKeys.push_back(ini.readString("Radio", "HotKey" + std::to_string(n)));
    s.RadioValues.push_back(ini.readString("Radio", "Value" + std::to_string(n)));
  }
  return error;
}

// Everything, layout included, goes out in one writeStrings call, so a failure is reported once
// for the whole set.
std::string WriteTradeSettings(platform::IniFile& ini, const TTradeSettings& s) {
  std::vector<platform::IniFile::Value> values;
  AddTradeOptions(values, s);
  AddKeys(values, kKeyTables, s);
  addAlarmTimes(values, "OTCNT", "OT", s.OpenTimes);
  addAlarmTimes(values, "CTCNT", "CT", s.CloseTimes);
  // Stops at the shorter list, so a key without a value slot is not written; index 0 becomes
  // HotKey1 and Value1.
  for (std::size_t i = 0; i < s.RadioKeys.size() && i < s.RadioValues.size(); ++i) {
    values.push_back({"Radio", "HotKey" + std::to_string(i + 1), s.RadioKeys[i]});
    values.push_back({"Radio", "Value" + std::to_string(i + 1), s.RadioValues[i]});
  }
  return ini.writeStrings(values) ? std::string() : SettingsWriteErrorText(ini.path());
}

// Takes a Hold of its own because it can be called alone; within ReadTradeSettings it runs under
// the one already taken.
void ReadFormLayout(const platform::IniFile& ini, TFormLayout& layout) {
  const platform::IniFile::Hold onePicture(ini);
  ReadKeys(ini, kLayoutTables, layout);
  // Tells a size found in the file from a default, which the number itself cannot show.
  layout.HeightStored = ini.valueExists("FormSize", "Height");
  layout.WidthStored = ini.valueExists("FormSize", "Width");
}

std::string WriteFormLayout(platform::IniFile& ini, const TFormLayout& layout, bool withEntrustBusinWidth) {
  std::vector<platform::IniFile::Value> values;
  for (const LayoutKey& k : kLayoutKeys) {
    // The row is known by its member pointer, not by its key text. Leaving it out means this call
    // does not write that width.
    if (k.field == &TFormLayout::EntrustBusinWidth && !withEntrustBusinWidth) continue;
    values.push_back({k.section, k.key, std::to_string(layout.*k.field)});
  }
  return ini.writeStrings(values) ? std::string() : SettingsWriteErrorText(ini.path());
}

std::string SaveTradeIniValue(const std::filesystem::path& iniPath, std::string_view section,
                              std::string_view key, std::string_view text) {
  // The error code is not looked at: if the folder cannot be made, the write below fails and its
  // text is returned.
  std::error_code ec;
  std::filesystem::create_directories(iniPath.parent_path(), ec);
  platform::IniFile ini(iniPath);
  return ini.writeString(section, key, text) ? std::string() : SettingsWriteErrorText(iniPath);
}

std::string SaveTradeIniString(std::string_view fundAccount, std::string_view section, std::string_view key,
                               std::string_view text) {
  // The account is checked before any folder or file is touched; a refused one gets a message that
  // nothing was saved.
  auto path = TradeIniPath(fundAccount);
  if (!path) return "资金账号只能由数字和字母组成，设置未保存";
  return SaveTradeIniValue(*path, section, key, text);
}

std::string SaveTradeIniInt(std::string_view fundAccount, std::string_view section, std::string_view key,
                            std::int32_t value) {
  return SaveTradeIniString(fundAccount, section, key, std::to_string(value));
}

// Copies field by field, so a new option needs its own line here. Switches become bytes of 1 or 0.
// The lock time is multiplied in 64 bits and then clamped: 10 minutes give 600 seconds, while
// 40000000 would give 2400000000 and is held at 2147483647.
void ApplyTradeSettings(const TTradeSettings& s, TROperator& op) {
  auto flag = [](bool b) -> std::uint8_t { return b ? 1 : 0; };
  op.UseQuickCode = flag(s.UseQuickCode);
  op.UseQuickMode = flag(s.UseQuickMode);
  op.DonotClearLastEntrustData = flag(s.DonotClearLastEntrustData);
  op.DlClickWithDrawShowMessageBox = flag(s.DlClickWithDrawShowMessageBox);
  op.ConfirmEntrust = flag(s.ConfirmEntrust);
  // Style 0 is the horizontal form; any other number clears the flag.
  op.HorizontalEntry = flag(s.EntrustStyle == 0);
  op.UseSoundHint = flag(s.UseSoundHint);
  op.SoundTimes = s.SoundTimes;
  op.UpDownTab = flag(s.UpDownTab);
  op.LeftRightTab = flag(s.LeftRightTab);
  op.UseAutoLock = flag(s.UseAutoLock);
  // Minutes to seconds without overflowing the 32-bit field.
  op.AutoLockSeconds = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{s.AutoLockTime} * 60, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
  op.EnableSmartPrice = flag(s.EnableSmartPrice);
  op.TabCancelCode = flag(s.TabCancelCode);
  op.EnablePriceEnter = flag(s.EnablePriceEnter);
  op.ShowFundOnTop = flag(s.ShowFundOnTop);
  op.QuickDropNeedConfirm = flag(s.QuickDropNeedConfirm);
  op.QuickDropDefaultType = s.QuickDropDefaultType;
  op.QuickDropDefaultStep = s.QuickDropDefaultStep;
  op.QuickDropEnableDrw = flag(s.QuickDropEnableDrw);
  op.FrontFundConf = s.FrontFundConf;
  op.FrontFundColor = s.FrontFundColor;
  op.HotKeySB = s.HotKeySB;
  op.HotKeyBB = s.HotKeyBB;
  op.HotKeyBS = s.HotKeyBS;
  op.HotKeySS = s.HotKeySS;
  op.WithDrawAllType = s.WithDrawAllKind();
  op.QuickEntrustType = s.QuickEntrustType;
  op.DopOpenNeedConfirm = flag(s.DopOpenNeedConfirm);
  op.QEntrustNeedConfirm = flag(s.QEntrustNeedConfirm);
  op.UseRealAmount = flag(s.UseRealAmount);
  op.TabShowInBottom = flag(s.TabShowInBottom);
  op.UsePriceLink = flag(s.UsePriceLink);
}

// Keeps a pair when both halves are filled: keys "F1", "", "F3" with values "1", "2", "" give just
// F1 with 1. Positions in the result can therefore differ from the stored numbers.
std::vector<TRadioPair> UsedRadioPairs(const TTradeSettings& s) {
  std::vector<TRadioPair> pairs;
  for (std::size_t i = 0; i < s.RadioKeys.size() && i < s.RadioValues.size(); ++i)
    if (!s.RadioKeys[i].empty() && !s.RadioValues[i].empty())
      pairs.push_back({s.RadioKeys[i], s.RadioValues[i]});
  return pairs;
}

// Text that does not parse gives 1.0, whereas a stored "0" is a valid number and gives 0.
double RadioPointValue(const TTradeSettings& s) {
  double v = 0;
  return bizpacket::ParseDouble(s.RadioPoint, v) ? v : 1.0;
}

// Blank slots are dropped and the rest trimmed, in their order; repeats stay, unlike in
// UsedAlarmTimes.
std::vector<std::string> QuickCodeItems(const std::array<std::string, 10>& codes) {
  std::vector<std::string> items;
  for (const std::string& code : codes)
    if (auto trimmed = platform::trimView(code); !trimmed.empty()) items.emplace_back(trimmed);
  return items;
}

std::string_view FlashEntrustPriceCaption(std::int32_t tag) { return tag == 1 ? "跟随价" : "固定价"; }

std::optional<TStoredPlace> StoredWindowPlace(std::int32_t top, std::int32_t left, std::int32_t screenWidth,
                                              std::int32_t screenHeight) {
  // Top and left both 0 count as nothing stored, but 0 and 5 is a place. A position exactly at the
  // right or bottom edge still passes.
  if ((top == 0 && left == 0) || left > screenWidth || top > screenHeight) return std::nullopt;
  // Negative places are allowed up to one screen away: with a width of 1920, left -1920 passes and
  // -1921 does not. The 64-bit values keep the negation from overflowing.
  if (std::int64_t{left} < -std::int64_t{screenWidth} || std::int64_t{top} < -std::int64_t{screenHeight})
    return std::nullopt;
  return TStoredPlace{top, left};
}

// Accepts 1 up to the full screen: with an extent of 1080, 1080 passes while 0 and 1081 give no
// value.
std::optional<std::int32_t> StoredWindowExtent(std::int32_t stored, std::int32_t screenExtent) {
  if (stored < 1 || stored > screenExtent) return std::nullopt;
  return stored;
}

}  // namespace fxdesk
