#pragma once
// Colour texts of the style and settings files: a colour name ("clBlack",
// "clBtnFace", letter case ignored), "$" and up to eight hexadecimal digits
// ("$00BBGGRR": blue, green, red), or a decimal number. Colours are held as
// 32-bit values in that layout; negative values stand for the desktop's
// system colours (clBtnFace and its kind), 0x1FFFFFFF for clNone and
// 0x20000000 for clDefault.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QColor;

namespace platform::ui {

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

struct ColorTextResult {
  std::optional<TColor> color;
  std::string error;  // UTF-8, names the text; empty on success
  explicit operator bool() const { return color.has_value(); }
};

// Reads a colour text; a text that is neither a colour name nor a number
// gives an error and no colour.
ColorTextResult colorFromText(std::string_view text);
// The text the files hold: the colour's name when it has one, otherwise "$"
// and eight upper-case hexadecimal digits.
std::string colorToText(TColor color);

// The sixteen standard colours the colour lists offer, in their order: the
// value, the name the files hold and the name users see.
struct StandardColor {
  TColor color;
  const char* fileName;
  const char* caption;  // UTF-8
};
std::span<const StandardColor> standardColors();

// As painted: system colours from the application's palette, clNone
// transparent, clDefault an invalid QColor (the control's own colour).
QColor toQColor(TColor color);
// Red, green and blue of an opaque colour (alpha is dropped).
TColor fromQColor(const QColor& color);

}  // namespace platform::ui
