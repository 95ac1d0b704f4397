#pragma once
// INI files with the semantics of the Windows profile API: GBK on disk, UTF-8
// in memory; section and key names compared case-insensitively (ASCII letters;
// Chinese names compare byte for byte); the first of duplicate sections or keys
// wins; values trimmed of surrounding blanks and one pair of matching quotes.
// Every call reads the file as it is on disk now, as the profile API does. A
// missing or unreadable file reads as empty. Writes keep every other line,
// comment and order untouched and report failure by returning false.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  std::string readString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // Integer value; decimal or "0x"/"$" hexadecimal; the default when missing
  // or not a number.
  int readInteger(std::string_view section, std::string_view key, int def = 0) const;
  // "0" is false, any other integer text true, a missing key or other text the default.
  bool readBool(std::string_view section, std::string_view key, bool def = false) const;
  double readFloat(std::string_view section, std::string_view key, double def = 0.0) const;

  bool writeString(std::string_view section, std::string_view key, std::string_view value);
  // Several values in one rewrite of the file: all of them land or, when one
  // name or value cannot be written or the file cannot be replaced, none.
  struct Value {
    std::string section;
    std::string key;
    std::string value;
  };
  bool writeStrings(const std::vector<Value>& values);
  bool writeInteger(std::string_view section, std::string_view key, int value);
  // Writes "1" or "0".
  bool writeBool(std::string_view section, std::string_view key, bool value);
  bool writeFloat(std::string_view section, std::string_view key, double value);

  bool eraseKey(std::string_view section, std::string_view key);
  bool eraseSection(std::string_view section);

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;

 private:
  std::filesystem::path path_;
};

}  // namespace platform
