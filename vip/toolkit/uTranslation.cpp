/*
 * Looks up user-visible words in an optional shared library picked by Client.ini. Loading runs in
 * stages: choose the language and file name, confirm where the file really lies, open it, bind its
 * entries, and only then switch translation on. One module-wide state object holds the outcome;
 * each load clears it before starting, and lookups read it. A failed stage leaves translation off,
 * so TranslateText gives back its starting text without calling the library.
 */
#include "vip/toolkit/uTranslation.h"

#include <dlfcn.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "vip/toolkit/uSDK.h"

namespace vip {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLocalesFolder = "locales";
constexpr const char* kClientIni = "Client.ini";
constexpr const char* kParameterWord = "相关参数";

// The module's state: chosen and loaded once per run.
struct LanguageModule {
  TLanguageChoice choice;
  void* handle = nullptr;
  TTransEntry msgInfo = nullptr;
  TTransEntry errInfo = nullptr;
  TTransEntry dictInfo = nullptr;
  TTransEntry noToMsgInfo = nullptr;
  TTransEntry noToErrInfo = nullptr;
  TTransEntry noToDictInfo = nullptr;
  // Set last, once the load checks have passed; it can be false while handle is still open.
  bool translating = false;
};

LanguageModule& module() {
  static LanguageModule m;
  return m;
}

fs::path programFolderOf(const TLanguageSetting& setting) {
  return setting.programFolder.empty() ? platform::programFolder() : setting.programFolder;
}

std::string programFileNameOf(const TLanguageSetting& setting) {
  if (!setting.programFileName.empty()) return setting.programFileName;
  std::error_code ec;
  // If the link cannot be read the name is empty, contains no "desk", and the version rule does
  // not apply.
  return fs::read_symlink("/proc/self/exe", ec).filename().string();
}

std::string fileVersionOf(const TLanguageSetting& setting, const fs::path& file) {
  return setting.fileVersion ? setting.fileVersion(file) : TToolKit::GetFileVersion(file);
}

// The fourth number of a version text "a.b.c.d".
int fourthVersionNumber(std::string_view version) {
  const std::string fourth = TToolKit::GetField(version, 3, '.');
  const auto number = platform::parseInt32(platform::trimView(fourth));
  if (!number) throw std::invalid_argument("file version \"" + std::string(version) + "\" is not a.b.c.d");
  return *number;
}

// The library's full path when it lies in the program folder's locales folder
// once links are resolved (the locales folder itself no link); nullopt (with
// the reason) otherwise.
std::optional<fs::path> libraryPath(const fs::path& programFolder, const std::string& name,
                                    std::string& reason) {
  std::error_code ec;
  // Only the program folder is resolved here. If locales is itself a link, the resolved file has
  // another parent and is refused below.
  const fs::path locales = fs::canonical(programFolder, ec) / kLocalesFolder;
  if (ec) {
    reason = programFolder.string() + ": " + ec.message();
    return std::nullopt;
  }
  const fs::path file = fs::canonical(programFolder / kLocalesFolder / name, ec);
  if (ec) {
    reason = (programFolder / kLocalesFolder / name).string() + ": " + ec.message();
    return std::nullopt;
  }
  // The direct parent must match, so a link into a subfolder of locales is refused too, while one
  // to another file in locales passes.
  if (file.parent_path() != locales || !fs::is_regular_file(file, ec)) {
    reason = (programFolder / kLocalesFolder / name).string() + " leads to " + file.string() +
             ", outside the program folder's " + kLocalesFolder + " folder";
    return std::nullopt;
  }
  return file;
}

TTransEntry bind(void* handle, const char* name) {
  return reinterpret_cast<TTransEntry>(::dlsym(handle, name));
}

// The library's answer for the key; nullopt when the entry is missing, the
// answer is empty or a text has no form on the other side.
std::optional<std::string> ask(TTransEntry entry, std::string_view key) {
  if (!entry) return std::nullopt;
  const auto gbkKey = platform::utf8ToGbkStrict(key);
  if (!gbkKey) return std::nullopt;
  const char* answer = nullptr;
  entry(gbkKey->c_str(), &answer);
  if (!answer || *answer == '\0') return std::nullopt;
  // The library keeps the answer's text; the conversion gives the caller its own copy, which
  // outlives an unload.
  return platform::gbkToUtf8Strict(answer);
}

// Kind "1": "[code][text]" CRLF "[detail]" with the text of the code and the
// message text of "相关参数" from the library.
std::string translateError(const LanguageModule& m, std::string_view text) {
  std::string fields(text);
  for (char& c : fields) {
    // Leaves a single separator: "[12][bad]" CRLF "[why]" becomes "]12]]bad]" CRLF "]why]", whose
    // fields 2, 4 and 6 are 12, bad and why. The odd fields hold what stands between the bracket
    // pairs.
    if (c == '[') c = ']';
  }
  const std::string code = platform::trimBlanks(NthCharField(fields, ']', 2));
  std::string message = platform::trimBlanks(NthCharField(fields, ']', 4));
  std::string detail = platform::trimBlanks(NthCharField(fields, ']', 6));
  if (auto answer = ask(m.errInfo, code)) message = std::move(*answer);
  if (const auto at = detail.find(kParameterWord); at != std::string::npos) {
    if (auto word = ask(m.msgInfo, kParameterWord)) {
      detail.replace(at, std::string_view(kParameterWord).size(), *word);
    }
  }
  return "[" + code + "][" + message + "]\r\n[" + detail + "]";
}

}  // namespace

TLanguageChoice SelectLanguageLibrary(const TLanguageSetting& setting) {
  const fs::path folder = programFolderOf(setting);
  platform::IniFile clientIni(folder / kClientIni);
  TLanguageChoice choice;
  choice.language = clientIni.readInteger("Language", "LType", kBuiltInLanguage);
  if (choice.language != kBuiltInLanguage) {
    choice.libraryName = "langpack" + std::to_string(choice.language) + ".so";
    std::error_code ec;
    if (!fs::exists(folder / kLocalesFolder / choice.libraryName, ec)) choice.libraryName.clear();
  }
  // A library of a version that this program must not use: back to the
  // built-in texts, from now on.
  const std::string version = fileVersionOf(setting, folder / kLocalesFolder / choice.libraryName);
  if (fourthVersionNumber(version) >= 8 && programFileNameOf(setting).find("desk") != std::string::npos) {
    choice.language = kBuiltInLanguage;
    clientIni.writeInteger("Language", "LType", kBuiltInLanguage);
  }
  return choice;
}

bool LoadLanguageLibrary(const TLanguageSetting& setting, std::string* error) {
  // The old library goes first, so a failure at a later step leaves none of its entries behind.
  FreeLanguageLibrary();
  LanguageModule& m = module();
  auto fail = [error](std::string reason) {
    if (error) *error = std::move(reason);
    return false;
  };
  try {
    m.choice = SelectLanguageLibrary(setting);
  } catch (const std::exception& e) {
    m.choice = {};
    return fail(e.what());
  }
  if (m.choice.libraryName.empty()) {
    // The built-in texts need no library: nothing to report.
    if (m.choice.language == kBuiltInLanguage) return false;
    return fail("language " + std::to_string(m.choice.language) + ": no library " + kLocalesFolder +
                "/langpack" + std::to_string(m.choice.language) + ".so in the program folder");
  }
  std::string reason;
  const auto path = libraryPath(programFolderOf(setting), m.choice.libraryName, reason);
  if (!path) return fail(reason);
  // A path with a slash: dlopen takes this file and searches nowhere.
  m.handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m.handle) {
    // dlerror clears its message once read, so it is called a single time and the result kept.
    const char* why = ::dlerror();
    return fail(path->string() + ": " + (why ? why : "cannot be loaded"));
  }
  m.msgInfo = bind(m.handle, "GetTransMsgInfo");
  m.errInfo = bind(m.handle, "GetTransErrInfo");
  m.dictInfo = bind(m.handle, "GetTransDictInfo");
  m.noToMsgInfo = bind(m.handle, "GetTransNoToMsgInfo");
  m.noToErrInfo = bind(m.handle, "GetTransNoToErrInfo");
  m.noToDictInfo = bind(m.handle, "GetTransNoToDictInfo");
  // Other entries may be missing; their kinds then answer nothing. After this failure or the next,
  // the library stays open but unused until FreeLanguageLibrary.
  if (!m.noToMsgInfo) return fail(path->string() + ": no entry GetTransNoToMsgInfo");
  // Only the version rule leads here, since a plain 2052 has an empty library name and returned
  // earlier.
  if (m.choice.language == kBuiltInLanguage) return fail(path->string() + ": not for this program's version");
  m.translating = true;
  return true;
}

void FreeLanguageLibrary() {
  LanguageModule& m = module();
  if (m.handle) ::dlclose(m.handle);
  // Drops the entry pointers, which must not be called after dlclose, along with the translating
  // flag.
  m = LanguageModule{};
}

bool TranslationOn() { return module().translating; }

std::string TranslateText(std::string_view key, std::string_view kind, std::string_view defaultText) {
  std::string result(defaultText.empty() ? key : defaultText);
  const LanguageModule& m = module();
  if (!m.translating) return result;
  try {
    std::optional<std::string> answer;
    if (kind == "0") {
      answer = ask(m.msgInfo, key);
    } else if (kind == "1") {
      // Works on the starting text, not the key alone, because the code to look up stands inside
      // it.
      answer = translateError(m, result);
    } else if (kind == "2") {
      answer = ask(m.dictInfo, key);
    } else {
      answer = ask(m.errInfo, key);
    }
    if (answer && !answer->empty()) result = std::move(*answer);
  } catch (const std::exception&) {
    // The starting text stays.
  }
  return result;
}

std::string TextBeforeChar(std::string_view text, char c) {
  // Only the first c counts: "a=b=c" at '=' gives "a" here and "b=c" from TextAfterChar.
  const auto at = text.find(c);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string TextAfterChar(std::string_view text, char c) {
  const auto at = text.find(c);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 1));
}

std::string NthCharField(std::string_view text, char c, std::uint8_t n) {
  if (n == 0) return {};
  std::string fields(text);
  // Ends the last field with a separator like the others. Field 0 has already returned, so n - 1
  // below is a valid zero-based index.
  fields.push_back(c);
  return TToolKit::GetField(fields, n - 1, c);
}

}  // namespace vip
