#pragma once
// INI files with the semantics of the Windows profile API: GBK on disk, UTF-8
// in memory; section and key names compared case-insensitively (ASCII letters;
// Chinese names compare byte for byte); the first of duplicate sections or keys
// wins; values trimmed of surrounding blanks and one pair of matching quotes.
// Every call sees the file as it is on disk now, as the profile API does: the
// object keeps the file parsed and parses it again only when the file changed
// (another size, time or inode, or a write of this process). A missing or
// unreadable file reads as empty, and so does a file larger than
// kMaxSettingsBytes, which is no settings file: it is reported (once per
// object, platform/core/SettingsNotices.h) and never written. A file whose
// bytes are no settings text (control bytes, or not GBK: a binary or random
// file) is read as far as its lines go and reported as damaged, once per
// object. A key is found by an index of the parsed file, so that its cost
// does not grow with the file. Writes keep
// every other line, comment and order untouched and report failure by
// returning false; a file that cannot be read or replaced is reported too.
// Any thread may use an object.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
 public:
  static constexpr std::uintmax_t kMaxSettingsBytes = 4u << 20;

  explicit IniFile(std::filesystem::path path);
  ~IniFile();
  // A copy names the same file and parses it on its own.
  IniFile(const IniFile& other);
  IniFile& operator=(const IniFile& other);

  const std::filesystem::path& path() const { return path_; }

  std::string readString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // Integer value; decimal or "0x"/"$" hexadecimal; the default when missing
  // or not a number.
  int readInteger(std::string_view section, std::string_view key, int def = 0) const;
  // An integer the program can use only from lo to hi: a value present that
  // is not such a number reads as def and is reported as a bad value.
  int readInteger(std::string_view section, std::string_view key, int def, int lo, int hi) const;
  // A count of the section's numbered keys (prefix + first, prefix + first
  // + 1, ...): read like readInteger (default def), but never more than the
  // entries present reach (up to the highest number that one of the
  // prefixes has in the file, counting only numbers at most 64 above the
  // section's number of keys), so that a damaged count, or a key with a huge
  // number, cannot make its reader walk billions of absent keys; a count cut
  // down is reported as a bad value.
  int readCount(std::string_view section, std::string_view countKey,
                std::initializer_list<std::string_view> prefixes, int first = 1, int def = 0) const;
  // The highest n of the section's keys named prefix + n (ASCII letters of
  // the prefix in any case, n decimal and not negative); -1 when none.
  int highestKeyNumber(std::string_view section, std::initializer_list<std::string_view> prefixes) const;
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
  // writeStrings for a file the program owns whole (a grid's style file):
  // when its bytes are no settings text (a file reported as damaged: random
  // or binary bytes, a cut multibyte character) it is written anew from its
  // lines that are settings text and the values, so that what it held of no
  // use goes and it is not found damaged again at the next read. A file
  // without damage is written as writeStrings writes it.
  bool writeStringsMendingDamage(const std::vector<Value>& values);
  bool writeInteger(std::string_view section, std::string_view key, int value);
  // Writes "1" or "0".
  bool writeBool(std::string_view section, std::string_view key, bool value);
  bool writeFloat(std::string_view section, std::string_view key, double value);

  bool eraseKey(std::string_view section, std::string_view key);
  // Erases the keys, then writes the values, in one rewrite of the file (all
  // or, when a value cannot be written, nothing).
  struct Key {
    std::string section;
    std::string key;
  };
  bool replaceKeys(const std::vector<Key>& erase, const std::vector<Value>& values);
  bool eraseSection(std::string_view section);

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;

  // What reading settings files has cost this process so far: the lines of
  // parsed files looked at (parsing included) and the bytes read from disk.
  // For tests and benchmarks that bound a reader's work by its file's size.
  struct Work {
    std::uint64_t linesVisited = 0;
    std::uint64_t bytesRead = 0;
  };
  static Work work();

  // What the object keeps of the file: the file as last parsed, with what it
  // was parsed from (opaque).
  struct Cache;

  // While a hold lives, the object's reads see the file as it was at the
  // first read under the hold: a reader of many keys reads the file once and
  // sees one picture of it, also while another writer changes it. A write
  // through the object ends that picture; the next read takes a new one. A
  // hold ends before its object is destroyed or assigned.
  class Hold {
   public:
    explicit Hold(const IniFile& file);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    Cache& cache_;
  };

 private:
  bool rewriteKeys(const std::vector<Key>& erase, const std::vector<Value>& values, bool dropDamage);
  static int highestKeyNumberUpTo(const std::vector<std::string>& sectionKeys,
                                  std::initializer_list<std::string_view> prefixes, int limit);

  std::filesystem::path path_;
  std::unique_ptr<Cache> cache_;
};

}  // namespace platform
