// A language library for the language module's tests, built in three forms:
// with every entry; LANGPACK_WITHOUT_LOOKUPS keeps only the entries that
// switch translation on; LANGPACK_WITHOUT_SWITCH lacks GetTransNoToMsgInfo.
// Keys and texts are GBK, written as bytes.
#include <cstring>

namespace {

struct Pair {
  const char* key;
  const char* text;
};

// 买入 Buy, 卖出 Sell, 开仓 Open, 平仓 Close, 平今仓 (no translation: empty).
constexpr Pair kDict[] = {
    {"\xC2\xF2\xC8\xEB", "Buy"},   {"\xC2\xF4\xB3\xF6", "Sell"},     {"\xBF\xAA\xB2\xD6", "Open"},
    {"\xC6\xBD\xB2\xD6", "Close"}, {"\xC6\xBD\xBD\xF1\xB2\xD6", ""},
};
// 相关参数 Parameters, 问候 您好, bad bytes: a lead byte alone.
constexpr Pair kMsg[] = {
    {"\xCF\xE0\xB9\xD8\xB2\xCE\xCA\xFD", "Parameters"},
    {"\xCE\xCA\xBA\xF2", "\xC4\xFA\xBA\xC3"},
    {"broken", "\x81"},
};
constexpr Pair kErr[] = {
    {"1001", "Wrong password"},
    {"E7", "Error seven"},
};

template <unsigned N>
void find(const Pair (&table)[N], const char* key, const char** text) {
  *text = nullptr;
  for (const Pair& p : table) {
    if (std::strcmp(p.key, key) == 0) *text = p.text;
  }
}

}  // namespace

#define LANGPACK_ENTRY extern "C" __attribute__((visibility("default"))) void

#ifndef LANGPACK_WITHOUT_LOOKUPS
LANGPACK_ENTRY GetTransMsgInfo(const char* key, const char** text) { find(kMsg, key, text); }
LANGPACK_ENTRY GetTransErrInfo(const char* key, const char** text) { find(kErr, key, text); }
LANGPACK_ENTRY GetTransDictInfo(const char* key, const char** text) { find(kDict, key, text); }
#endif
#ifndef LANGPACK_WITHOUT_SWITCH
LANGPACK_ENTRY GetTransNoToMsgInfo(const char* key, const char** text) { find(kMsg, key, text); }
#endif
LANGPACK_ENTRY GetTransNoToErrInfo(const char* key, const char** text) { find(kErr, key, text); }
LANGPACK_ENTRY GetTransNoToDictInfo(const char* key, const char** text) { find(kDict, key, text); }
