#pragma once
// Key short-cuts as the forms and the settings files hold them: a 16-bit value
// with the virtual-key code in the low byte and the modifier bits scShift,
// scCtrl and scAlt, and its text form ("F3", "Ctrl+Q", "Shift+Alt+Num 5").
// One parser for every caller: the menu hot-key file, the settings keys, and
// the window layer, which turns these values into its own key sequences.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using TShortCut = std::uint16_t;
inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut kShortCutKeyMask = 0x00FF;

inline constexpr std::uint8_t kVkNumpad0 = 0x60;

// "Shift+", "Ctrl+", "Alt+" (in that order) and the key's name; "" for no key
// or a key without a name.
std::string ShortCutToText(TShortCut shortCut);
// The reverse, letter case ignored; 0 for a text that names no key.
TShortCut TextToShortCut(std::string_view text);

// A one-key text of the quick-order and multiplier settings: empty gives no
// key; "Numpad 0" to "Numpad 9" the numeric-pad keys; any other text the key
// whose code is its first character (a small letter: the letter's key; a
// character outside ASCII: no key). No modifiers.
TShortCut KeyTextToShortCut(std::string_view text);

// A short-cut kept in a settings key: a whole number of 91 or more is the
// short-cut value itself ("120" is F9, "16467" is Ctrl+S); anything else is a
// short-cut text.
TShortCut StoredTextToShortCut(std::string_view text);

}  // namespace platform
