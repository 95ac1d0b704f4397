/*
 * Turns the rows of a dictionary answer into a map and answers prompt lookups from it. Loading and
 * lookup both build their key with MakeKey, so a change to the key's form has to be made there to
 * keep them matching.
 */
#include "tradelink/records/uMemTable.h"

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacket.h"

namespace fxdesk {

std::string TMemDB::MakeKey(std::string_view englishName, std::string_view subentry) const {
  std::string key(platform::trimView(englishName));
  key += platform::trimView(subentry);
  if (keyCase_ == TDictKeyCase::IgnoreCase) {
    for (char& c : key) {
      // Only A to Z are folded, so the bytes of Chinese text pass unchanged and the result does
      // not depend on the locale.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

void TMemDB::LoadDictionary(TBizUnpacker& reader) {
  for (reader.First(); !reader.IsEOF(); reader.Next()) {
    // A column the answer lacks reads as the empty text.
    TDictRecord record{};
    platform::writeFixed(record.subentry, reader.FieldByName("subentry")->AsText());
    platform::writeFixed(record.english_name, reader.FieldByName("english_name")->AsText());
    platform::writeFixed(record.entry_name, reader.FieldByName("entry_name")->AsText());
    platform::writeFixed(record.dict_prompt, reader.FieldByName("dict_prompt")->AsText());
    std::string key = MakeKey(platform::readFixed(record.english_name), platform::readFixed(record.subentry));
    // try_emplace leaves an existing record alone; insert_or_assign would let a later row win.
    records_.try_emplace(std::move(key), record);
  }
}

std::string TMemDB::GetPrompt(std::string_view englishName, std::string_view subentry) const {
  const auto found = records_.find(MakeKey(englishName, subentry));
  if (found == records_.end()) return {};
  return platform::trimBlanks(platform::readFixed(found->second.dict_prompt));
}

}  // namespace fxdesk
