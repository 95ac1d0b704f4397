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

// How the keys compare: fxdesk ignores the letter case, the VIP edition does
// not (vip::TMemDB).
enum class TDictKeyCase { IgnoreCase, MatchCase };

class TMemDB {
 public:
  explicit TMemDB(TDictKeyCase keyCase = TDictKeyCase::IgnoreCase) : keyCase_(keyCase) {}
  TMemDB(const TMemDB&) = delete;
  TMemDB& operator=(const TMemDB&) = delete;

  // Adds every row of the reader's current dataset, from its first row. A key
  // already in the table keeps its record (the first row wins); the table is
  // never emptied, so a second load adds only new keys.
  void LoadDictionary(TBizUnpacker& reader);

  // The prompt of (field name, code), trimmed; "" when the table has no such
  // key. Blanks around either argument do not matter; the letter case of the
  // key does only with TDictKeyCase::MatchCase.
  std::string GetPrompt(std::string_view englishName, std::string_view subentry) const;

  std::size_t Count() const { return records_.size(); }

 private:
  std::string MakeKey(std::string_view englishName, std::string_view subentry) const;

  // Key: trimmed English name followed by trimmed sub-entry, in small letters
  // when lookups ignore letter case.
  TDictKeyCase keyCase_;
  std::map<std::string, TDictRecord, std::less<>> records_;
};

}  // namespace fxdesk
