#pragma once
// The language module: user-visible words from a language library instead of
// the built-in Chinese texts. Client.ini [Language] LType picks the language
// (2052, the default, is the built-in Chinese: no library); any other number
// N selects "locales/langpackN.so" in the program folder. The library is
// chosen and loaded once at start-up (LoadLanguageLibrary) and unloaded at the
// end (FreeLanguageLibrary); TranslateText looks words up in it.
//
// The library is loaded by its full path and only when it lies in the program
// folder's "locales" folder once links are resolved: no search path, and no
// link that leads elsewhere, can put another library in its place. Each entry
// is looked up by name when the library is loaded and checked before every
// call: a library without an entry answers nothing for that kind.
//
// Entries of a language library (C linkage, GBK texts): each takes a key and
// hands back, through its second argument, a NUL-terminated text that the
// library keeps (empty or null when the key is unknown):
//   GetTransMsgInfo (messages), GetTransErrInfo (errors), GetTransDictInfo
//   (dictionary words), GetTransNoToMsgInfo (its presence switches
//   translation on), GetTransNoToErrInfo, GetTransNoToDictInfo (bound, not
//   called).
//
// Main thread only: loaded before the main window exists, read from its
// handlers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vip {

using TTransEntry = void (*)(const char* key, const char** text);

inline constexpr int kBuiltInLanguage = 2052;

// What the module reads of the running program; empty members take the real
// ones (tests point them elsewhere).
struct TLanguageSetting {
  std::filesystem::path programFolder;  // platform::programFolder()
  std::string programFileName;          // the running executable's file name
  // The version text of a file ("1.0.0.0" when it has none).
  std::function<std::string(const std::filesystem::path&)> fileVersion;  // TToolKit::GetFileVersion
};

struct TLanguageChoice {
  int language = kBuiltInLanguage;
  std::string libraryName;  // "langpackN.so"; empty: no library
};

// Reads [Language] LType of the program folder's Client.ini (default 2052).
// The library name is empty for 2052 or when "locales/" + name does not
// exist. Version rule: when the fourth number of the library's file version
// is 8 or more and the program's file name contains "desk", the language
// becomes 2052 and LType = 2052 is written back to Client.ini; the name stays
// (the library is still loaded in this run but answers nothing). Throws
// std::invalid_argument when the version text has no fourth number.
TLanguageChoice SelectLanguageLibrary(const TLanguageSetting& setting = {});

// Chooses and loads the library, binds its six entries, and switches
// translation on when GetTransNoToMsgInfo is there and the version rule left
// the language as chosen. Any failure (no library, a library outside the
// program folder, one that does not load, a version text that is not a
// number) leaves translation off, with the reason in `error` when given (none
// for the built-in language). A library loaded before is unloaded first.
// True when translation is on.
bool LoadLanguageLibrary(const TLanguageSetting& setting = {}, std::string* error = nullptr);

// Unloads the library; translation is off afterwards.
void FreeLanguageLibrary();

// True while translation is on.
bool TranslationOn();

// The text of a key in the chosen language. Starts from defaultText (the key
// when that is empty); only while translation is on asks the library: kind "0" GetTransMsgInfo(key),
// "2" GetTransDictInfo(key), any other kind but "1" GetTransErrInfo(key). Kind
// "1" reads defaultText as "[code][text]" CRLF "[detail]", takes the text of
// the code from GetTransErrInfo (kept when empty), puts the message text of
// "相关参数" in place of that word in the detail, and gives
// "[code][text]" CRLF "[detail]". An empty answer, a missing entry or a text
// without a GBK form keeps the starting text.
std::string TranslateText(std::string_view key, std::string_view kind, std::string_view defaultText);

// The part before the first c (empty when c is absent).
std::string TextBeforeChar(std::string_view text, char c);
// The part after the first c (empty when c is absent).
std::string TextAfterChar(std::string_view text, char c);
// Field n, counted from 1, of text + c split at c; field 0 and fields beyond
// the last are empty: ("a]b]c", ']', 2) -> "b", 4 -> "".
std::string NthCharField(std::string_view text, char c, std::uint8_t n);

}  // namespace vip
