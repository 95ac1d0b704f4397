#pragma once
// TMemDB: the back end's data dictionary kept in memory, keyed by field name
// and code (entrust_status + 8 -> "已成"), for the grids that turn codes into
// words. Loaded from the dictionary answer on the main thread and read there.

#include <map>
#include <string>
#include <string_view>

class TBizUnpacker;

namespace fxdesk {

// One dictionary row. Each value is cut to its width in GBK bytes, as the
// records of the back end's dictionary hold them.
struct TDictRecord {
  char subentry[9];
  char english_name[31];
  char entry_name[31];
  char dict_prompt[31];
};

class TMemDB {
 public:
  TMemDB() = default;
  TMemDB(const TMemDB&) = delete;
  TMemDB& operator=(const TMemDB&) = delete;

  // Adds every row of the reader's current dataset, from its first row. A key
  // already in the table keeps its record (the first row wins); the table is
  // never emptied, so a second load adds only new keys.
  void LoadDictionary(TBizUnpacker& reader);

  // The prompt of (field name, code), trimmed; "" when the table has no such
  // key. Blanks around either argument and the letter case of the key do not
  // matter.
  std::string GetPrompt(std::string_view englishName, std::string_view subentry) const;

  std::size_t Count() const { return records_.size(); }

 private:
  // Key: trimmed English name followed by trimmed sub-entry, in small letters
  // so that lookups ignore letter case.
  std::map<std::string, TDictRecord, std::less<>> records_;
};

}  // namespace fxdesk
