/*
 * Translates key values to text and back, both ways from the same key-name and modifier tables, so
 * a row added to either is written and read alike. TextToShortCut peels the modifier prefixes off
 * and looks up what remains as a key name. StoredTextToShortCut tries a numeric form before that
 * parser, while KeyTextToShortCut follows its own rules and uses neither table.
 */
#include "platform/core/ShortCutText.h"

#include <array>
#include <utility>

#include "platform/core/TextUtil.h"

namespace platform {

namespace {

// Names of the keys that are not a letter or a digit.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 55> kKeyNames{{
    {0x08, "BkSp"},  {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},   {0x20, "Space"}, {0x21, "PgUp"},
    {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},  {0x26, "Up"},    {0x27, "Right"},
    {0x28, "Down"},  {0x2D, "Ins"},   {0x2E, "Del"},   {0x60, "Num 0"}, {0x61, "Num 1"}, {0x62, "Num 2"},
    {0x63, "Num 3"}, {0x64, "Num 4"}, {0x65, "Num 5"}, {0x66, "Num 6"}, {0x67, "Num 7"}, {0x68, "Num 8"},
    {0x69, "Num 9"}, {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6E, "Num ."}, {0x6F, "Num /"},
    {0x70, "F1"},    {0x71, "F2"},    {0x72, "F3"},    {0x73, "F4"},    {0x74, "F5"},    {0x75, "F6"},
    {0x76, "F7"},    {0x77, "F8"},    {0x78, "F9"},    {0x79, "F10"},   {0x7A, "F11"},   {0x7B, "F12"},
    {0xBA, ";"},     {0xBB, "="},     {0xBC, ","},     {0xBD, "-"},     {0xBE, "."},     {0xBF, "/"},
    {0xC0, "`"},     {0xDB, "["},     {0xDC, "\\"},    {0xDD, "]"},     {0xDE, "'"},     {0x13, "Pause"},
    {0x2C, "PrtSc"},
}};

constexpr std::array<std::pair<TShortCut, std::string_view>, 3> kModifiers{{
    {scShift, "Shift+"},
    {scCtrl, "Ctrl+"},
    {scAlt, "Alt+"},
}};

// Letter and digit keys have their upper-case ASCII code as key code; 0x61 is therefore "Num 1"
// and not a small a.
std::string keyName(std::uint8_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  for (const auto& [code, name] : kKeyNames) {
    if (code == key) return std::string(name);
  }
  return {};
}

std::uint8_t keyOfName(std::string_view name) {
  if (name.size() == 1) {
    // "q" becomes Q and gives 0x51; a lone sign such as ";" fails the range test and is found in
    // the table as 0xBA.
    const char c = asciiUpper(name.front());
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint8_t>(c);
  }
  for (const auto& [code, text] : kKeyNames) {
    if (equalsNoCase(text, name)) return code;
  }
  return 0;
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
  const std::string name = keyName(static_cast<std::uint8_t>(shortCut & kShortCutKeyMask));
  if (name.empty()) return {};
  std::string text;
  for (const auto& [bit, prefix] : kModifiers) {
    if (shortCut & bit) text += prefix;
  }
  return text + name;
}

TShortCut TextToShortCut(std::string_view text) {
  TShortCut modifiers = 0;
  bool matched = true;
  while (matched) {
    matched = false;
    for (const auto& [bit, prefix] : kModifiers) {
      // The strict size test leaves at least one character for the key. Passes repeat until one
      // strips nothing, so prefixes may come in any order: "Alt+Shift+F3" loses Alt in the first
      // pass and Shift in the second, giving 0x8000 | 0x2000 | 0x72 = 0xA072.
      if (text.size() > prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix)) {
        modifiers |= bit;
        text.remove_prefix(prefix.size());
        matched = true;
      }
    }
  }
  const std::uint8_t key = keyOfName(text);
  return key == 0 ? scNone : static_cast<TShortCut>(modifiers | key);
}

TShortCut KeyTextToShortCut(std::string_view text) {
  if (text.empty()) return scNone;
  constexpr std::string_view kNumpad = "Numpad ";
  if (text.size() == kNumpad.size() + 1 && text.substr(0, kNumpad.size()) == kNumpad && text.back() >= '0' &&
      text.back() <= '9') {
    // "Numpad 5" gives 0x60 + 5 = 0x65. The prefix is case-sensitive: "numpad 5" falls through to
    // the N key.
    return static_cast<TShortCut>(kVkNumpad0 + (text.back() - '0'));
  }
  // The key whose code is the first character. A small letter means the
  // letter's key (its own code would be a numeric-pad key); a character
  // outside ASCII names no key.
  const auto first = static_cast<unsigned char>(text.front());
  return first < 0x80
             ? static_cast<TShortCut>(static_cast<unsigned char>(asciiUpper(static_cast<char>(first))))
             : scNone;
}

TShortCut StoredTextToShortCut(std::string_view text) {
  const std::optional<std::int32_t> number = parseInt32(text);
  // Smaller numbers are read as text: "5" is the key 5 (0x35), while "90" names no key and gives
  // scNone.
  if (number && *number >= 91) return static_cast<TShortCut>(*number);
  return TextToShortCut(text);
}

}  // namespace platform
