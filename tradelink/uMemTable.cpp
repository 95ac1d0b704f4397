/*
 * Keeps dictionary records from an answer in memory and finds a prompt by English name and
 * subentry. Loading and lookup build their key with the same function, so outer blanks and the
 * case of ASCII letters make no difference between them.
 */
#include "tradelink/uMemTable.h"

#include "platform/core/TextCodec.h"
#include "tradelink/BizPacket.h"

namespace fxdesk {

namespace {

// The casts matter: where char is signed, bytes from 0x80 up would count as below the blank, and
// GBK text would be trimmed away.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Example: " Entrust_BS " and "1" give "entrust_bs1".
std::string makeKey(std::string_view englishName, std::string_view subentry) {
  std::string key(trimmed(englishName));
  key += trimmed(subentry);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

void TMemDB::LoadDictionary(TBizUnpacker& reader) {
  for (reader.First(); !reader.IsEOF(); reader.Next()) {
    // A column the answer lacks reads as the empty text.
    TDictRecord record{};
    platform::writeFixed(record.subentry, reader.FieldByName("subentry")->AsText());
    platform::writeFixed(record.english_name, reader.FieldByName("english_name")->AsText());
    platform::writeFixed(record.entry_name, reader.FieldByName("entry_name")->AsText());
    platform::writeFixed(record.dict_prompt, reader.FieldByName("dict_prompt")->AsText());
    std::string key = makeKey(platform::readFixed(record.english_name), platform::readFixed(record.subentry));
    // The first record of a key stays and later ones are dropped. Nothing is cleared beforehand,
    // so a second load only adds keys that are new.
    records_.try_emplace(std::move(key), record);
  }
}

std::string TMemDB::GetPrompt(std::string_view englishName, std::string_view subentry) const {
  const auto found = records_.find(makeKey(englishName, subentry));
  // An unknown pair gives the same empty text as a blank prompt.
  if (found == records_.end()) return {};
  return std::string(trimmed(platform::readFixed(found->second.dict_prompt)));
}

}  // namespace fxdesk
