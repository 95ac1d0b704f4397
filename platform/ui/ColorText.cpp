/*
 * Converts colours between three forms: the text kept in files, a TColor number and Qt's QColor.
 * Reading tries the name table first and then a number; writing searches the same table by value
 * and falls back to eight hexadecimal digits, which the reader accepts again. Apart from clNone
 * and clDefault, a TColor holds either red, green and blue in its low three bytes or, with 0xFF in
 * the top byte, the index of a system colour, which is looked up in the application's palette only
 * on conversion to QColor.
 */
#include "platform/ui/ColorText.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/core/TextUtil.h"

namespace platform::ui {

namespace {

constexpr TColor kSystemColor = static_cast<TColor>(0xFF000000u);

// system(5) is 0xFF000005; toQColor takes the index back out of the low byte.
constexpr TColor system(int index) { return kSystemColor | index; }

// Names in the order the writer prefers them: the first name of a value is
// the one written.
constexpr std::pair<std::string_view, TColor> kNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", 0x008080},
    {"clNavy", clNavy},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", clWhite},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", system(10)},
    {"clActiveCaption", system(2)},
    {"clAppWorkSpace", system(12)},
    {"clBackground", system(1)},
    {"clBtnFace", system(15)},
    {"clBtnHighlight", system(20)},
    {"clBtnShadow", system(16)},
    {"clBtnText", system(18)},
    {"clCaptionText", system(9)},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", system(27)},
    {"clGradientInactiveCaption", system(28)},
    {"clGrayText", system(17)},
    {"clHighlight", system(13)},
    {"clHighlightText", system(14)},
    {"clHotLight", system(26)},
    {"clInactiveBorder", system(11)},
    {"clInactiveCaption", system(3)},
    {"clInactiveCaptionText", system(19)},
    {"clInfoBk", system(24)},
    {"clInfoText", system(23)},
    {"clMenu", system(4)},
    {"clMenuBar", system(30)},
    {"clMenuHighlight", system(29)},
    {"clMenuText", system(7)},
    {"clNone", clNone},
    {"clScrollBar", system(0)},
    {"cl3DDkShadow", system(21)},
    {"cl3DLight", system(22)},
    {"clWindow", system(5)},
    {"clWindowFrame", system(6)},
    {"clWindowText", system(8)},
    // Read, never written: the names above come first for these values.
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
};

// Reads optional leading blanks, a sign, a base prefix and digits, in that order; nullopt if
// anything else is present or the value is out of range.
std::optional<TColor> number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The sign comes before the prefix, so "-$10" is read as -16.
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // A lone sign or "$" ends here.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  // The digits must reach the end of the text, so "12 " and "12px" fail, as does a value too big
  // for 64 bits.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // Hexadecimal texts cover the 32 bits (system colours are "$FF..."),
  // decimal ones the signed range.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  // In decimal, -2147483648 passes and 2147483648 does not.
  if (value > limit) return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(value);
  // Subtracting from 0u wraps modulo 2^32: "-16777211" becomes 0xFF000005, the value of clWindow.
  return static_cast<TColor>(negative ? 0u - bits : bits);
}

// Several system indices share one palette role, and an index without a case, such as 15 for
// clBtnFace, takes the button colour.
QPalette::ColorRole roleOf(int index) {
  switch (index) {
    case 5:  // window
      return QPalette::Base;
    case 7:   // menu text
    case 8:   // window text
    case 9:   // caption text
    case 19:  // inactive caption text
      return QPalette::WindowText;
    case 13:  // highlight
    case 29:  // menu highlight
      return QPalette::Highlight;
    case 14:  // highlight text
      return QPalette::HighlightedText;
    case 16:  // button shadow
      return QPalette::Dark;
    case 17:  // grey text
      return QPalette::PlaceholderText;
    case 18:  // button text
      return QPalette::ButtonText;
    case 20:  // button highlight
      return QPalette::Light;
    case 21:  // 3D dark shadow
      return QPalette::Shadow;
    case 22:  // 3D light
      return QPalette::Midlight;
    case 23:  // tool-tip text
      return QPalette::ToolTipText;
    case 24:  // tool-tip background
      return QPalette::ToolTipBase;
    case 26:  // hot light
      return QPalette::Link;
    default:  // faces, borders, captions, menus, scroll bars
      return QPalette::Button;
  }
}

}  // namespace

// Exactly one part of the result is filled: the colour, or the message quoting the text.
ColorTextResult colorFromText(std::string_view text) {
  for (const auto& [name, value] : kNames) {
    if (equalsNoCase(name, text)) return {value, {}};
  }
  if (const std::optional<TColor> value = number(text)) return {value, {}};
  // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "'" + std::string.
  std::string error = "'";
  error += text;
  error += "' is not a colour";
  return {std::nullopt, std::move(error)};
}

std::span<const StandardColor> standardColors() {
  static constexpr StandardColor kStandard[] = {
      {clBlack, "clBlack", "黑色"},    {clMaroon, "clMaroon", "褐红色"},  {clGreen, "clGreen", "绿色"},
      {0x008080, "clOlive", "橄榄色"}, {clNavy, "clNavy", "深蓝色"},      {0x800080, "clPurple", "紫色"},
      {0x808000, "clTeal", "深青色"},  {0x808080, "clGray", "灰色"},      {0xC0C0C0, "clSilver", "银色"},
      {clRed, "clRed", "红色"},        {clLime, "clLime", "酸橙色"},      {clYellow, "clYellow", "黄色"},
      {0xFF0000, "clBlue", "蓝色"},    {0xFF00FF, "clFuchsia", "紫红色"}, {0xFFFF00, "clAqua", "水绿色"},
      {clWhite, "clWhite", "白色"}};
  // The array is static, so the span stays valid after the return.
  return kStandard;
}

std::string colorToText(TColor color) {
  for (const auto& [name, value] : kNames) {
    if (value == color) return std::string(name);
  }
  char text[16];
  // 0x123456 gives "$00123456": nine characters and the terminator, within the 16 of the buffer.
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
  return text;
}

QColor toQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  // An invalid QColor, so a caller can tell with isValid that no particular colour is meant.
  if (color == clDefault) return {};
  const auto bits = static_cast<std::uint32_t>(color);
  if ((bits & 0xFF000000u) == 0xFF000000u) {
    // Read at each call, so a changed palette shows from the next conversion on.
    return QApplication::palette().color(QPalette::Active, roleOf(static_cast<int>(bits & 0xFF)));
  }
  // Red sits in the lowest byte: clSkyBlue, 0xF0CAA6, has red 0xA6, green 0xCA and blue 0xF0.
  return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF));
}

// Reverses only the plain case of toQColor: alpha is dropped, and a system colour comes back as
// the fixed RGB value it had at the time. What toQColor makes of clNone and clDefault both come
// back as 0.
TColor fromQColor(const QColor& color) {
  return static_cast<TColor>(static_cast<std::uint32_t>(color.red()) |
                             (static_cast<std::uint32_t>(color.green()) << 8) |
                             (static_cast<std::uint32_t>(color.blue()) << 16));
}

}  // namespace platform::ui
