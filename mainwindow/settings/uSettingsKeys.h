#pragma once
// Settings structs read from and written to INI files through tables of
// keys: each row names a section and a key and the field of the struct it
// fills. Reading and writing walk the same tables, so that every key read is
// also written. Both editions keep their ZiZizuv.ini settings this way.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/IniFile.h"

namespace fxdesk {

template <typename S>
struct TBoolKey {
  const char* section;
  const char* key;
  bool S::*field;
};
template <typename S>
struct TIntKey {
  const char* section;
  const char* key;
  std::int32_t S::*field;
};
template <typename S>
struct TTextKey {
  const char* section;
  const char* key;
  std::string S::*field;
};

template <typename S>
struct TKeyTables {
  std::span<const TBoolKey<S>> Bools;
  std::span<const TIntKey<S>> Ints;
  std::span<const TTextKey<S>> Texts;
};

// Every key of the tables into s; a missing key (or file) keeps the field's
// value, which the caller set to the default.
template <typename S>
void ReadKeys(const platform::IniFile& ini, const TKeyTables<S>& tables, S& s) {
  for (const auto& k : tables.Bools) s.*k.field = ini.readBool(k.section, k.key, s.*k.field);
  for (const auto& k : tables.Ints) s.*k.field = ini.readInteger(k.section, k.key, s.*k.field);
  for (const auto& k : tables.Texts) s.*k.field = ini.readString(k.section, k.key, s.*k.field);
}

// The values of every key of the tables, booleans as "1" and "0".
template <typename S>
void AddKeys(std::vector<platform::IniFile::Value>& out, const TKeyTables<S>& tables, const S& s) {
  for (const auto& k : tables.Bools) out.push_back({k.section, k.key, s.*k.field ? "1" : "0"});
  for (const auto& k : tables.Ints) out.push_back({k.section, k.key, std::to_string(s.*k.field)});
  for (const auto& k : tables.Texts) out.push_back({k.section, k.key, s.*k.field});
}

}  // namespace fxdesk
