/*
 * Stateless rules for order-entry settings: they turn key codes into text and stored codes, look
 * for clashes between keys, and parse ticks, offsets, multipliers and CSV fields. The one-key
 * functions share one table, of which each action key sees only a leading part. Checks that refuse
 * with a message return it as text, and an empty string means accepted; the menu and multiplier
 * look-ups come in as callbacks. A captured key is not yet an accepted one: CaptureActionKey
 * returns a bare letter that CheckActionKey then refuses.
 */
#include "dialogs/quickentry/uEntrustConfigRules.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/core/FileIo.h"
#include "platform/core/TextUtil.h"
#include "tradelink/packets/BizPacketCommon.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {

namespace {

struct OneKey {
  const char* text;
  int vk;
};
// The first four are the keypad keys both edits take.
constexpr std::array<OneKey, 11> kOneKeys = {{{"/", 111},
                                              {"*", 106},
                                              {"-", 109},
                                              {"+", 107},
                                              {"[", 219},
                                              {"]", 221},
                                              {"\\", 220},
                                              {";", 186},
                                              {"'", 222},
                                              {",", 188},
                                              {".", 190}}};

// The count is a prefix length of kOneKeys, so the table's order matters: a key inserted among the
// first four would change what QuickClose takes. Combinations get 0, which makes each table
// look-up come back empty.
std::size_t oneKeyCount(TActionKey which) {
  switch (which) {
    case TActionKey::WithdrawAll:
      return 11;
    case TActionKey::QuickClose:
      return 4;
    case TActionKey::WithdrawAllCombination:
      break;
  }
  return 0;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = platform::asciiUpper(c);
  return out;
}

// Infinities and NaN count as unreadable, so the arithmetic and comparisons of the callers only
// meet finite values.
std::optional<double> number(std::string_view text) {
  double v = 0;
  if (!bizpacket::ParseDouble(platform::trimView(text), v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::string OneKeyText(TActionKey which, int vk) {
  for (std::size_t i = 0; i < oneKeyCount(which); ++i)
    if (kOneKeys[i].vk == vk) return kOneKeys[i].text;
  return {};
}

std::string OneKeyCode(TActionKey which, std::string_view text) {
  for (std::size_t i = 0; i < oneKeyCount(which); ++i)
    if (kOneKeys[i].text == text) return std::to_string(kOneKeys[i].vk);
  return {};
}

std::string ShownActionKey(TActionKey which, std::string_view stored) {
  // Codes are compared as text, so only the exact decimal form matches: "111" shows "/", while
  // "0111" or "Ctrl+K" comes back unchanged.
  for (std::size_t i = 0; i < oneKeyCount(which); ++i)
    if (std::to_string(kOneKeys[i].vk) == stored) return kOneKeys[i].text;
  return std::string(stored);
}

std::string CaptureActionKey(TActionKey which, int vk, bool shift, bool ctrl, bool alt) {
  // Virtual-key codes of digits and capital letters equal their ASCII codes, so the cast yields
  // the character: 75 with Ctrl gives "Ctrl+K". The modifiers are put in one fixed order, which
  // keeps texts comparable as strings.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    std::string mods;
    if (shift) mods += "Shift+";
    if (ctrl) mods += "Ctrl+";
    if (alt) mods += "Alt+";
    return mods + static_cast<char>(vk);
  }
  // Modifiers are dropped here: Ctrl with keypad "/" is stored as plain "/".
  return OneKeyText(which, vk);
}

std::string CheckActionKey(TActionKey which, std::string_view text, std::string_view shownOther,
                           const std::function<bool(int)>& isMenuShortCut,
                           const std::function<bool(std::string_view)>& isMenuShortCutText) {
  const std::string_view key = platform::trimView(text);
  if (key.empty()) return {};
  // Two unset keys do not clash, because an empty key has already been accepted above.
  if (key == platform::trimView(shownOther)) return "全部撤单快捷键与一键平仓快捷键冲突，请重新设置";
  // This test has to precede the search for '+', since the keypad key "+" is itself a text
  // containing one. The code comes from the integer table, so stoi cannot throw.
  if (const std::string code = OneKeyCode(which, key); !code.empty())
    return isMenuShortCut(std::stoi(code)) ? "快捷键设置冲突，请重新设置" : "";
  if (key.find('+') != std::string_view::npos)
    return isMenuShortCutText(key) ? "快捷键设置冲突，请重新设置" : "";
  // What gets here is neither a one-key text nor a combination, a bare "K" for example, and is
  // refused in any case; the switch only picks the wording.
  switch (which) {
    case TActionKey::WithdrawAll:
      return "除小键盘/*-+四个键及符号键外，请使用组合键作为全部撤单快捷键！";
    case TActionKey::QuickClose:
      return "除小键盘/*-+四个键外，请使用组合键作为一键平仓快捷键！";
    case TActionKey::WithdrawAllCombination:
      break;
  }
  return "全部撤单快捷键只支持组合键，请重新设置！";
}

std::string NumpadKeyText(int digit) { return "Numpad " + std::to_string(digit); }

std::optional<TSingleKey> CaptureSingleKey(int vk) {
  if (vk == 13 || vk == 38 || vk == 40) return std::nullopt;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
    return TSingleKey{std::string(1, static_cast<char>(vk)), vk};
  // Codes 96 to 105 are the keypad digits, so 101 gives "Numpad 5" and stays distinct from the "5"
  // of the main row.
  if (vk >= 96 && vk <= 105) return TSingleKey{NumpadKeyText(vk - 96), vk};
  return TSingleKey{};
}

std::string CheckQuickKeyClash(const std::vector<std::string>& texts, int self, bool withMultiplier,
                               const std::function<bool(std::string_view)>& isMultiplierKey,
                               const std::function<bool(std::string_view)>& isMenuShortCutText) {
  static const char* kClash[] = {"快捷键设置与卖价买进冲突！", "快捷键设置与买价买进冲突！",
                                 "快捷键设置与买价卖出冲突！", "快捷键设置与卖价卖出冲突！"};
  // self must be a valid index; at() throws for anything else, a negative value included.
  const std::string& text = texts.at(static_cast<std::size_t>(self));
  if (text.empty()) return {};
  // The message is chosen by the other edit's index, not by self, so it names the entry already
  // using the key. Case is ignored: "k" clashes with "K".
  for (int i = 0; i < 4 && i < static_cast<int>(texts.size()); ++i)
    if (i != self && upper(texts[static_cast<std::size_t>(i)]) == upper(text)) return kClash[i];
  if (withMultiplier && isMultiplierKey(text)) return "快捷键设置与数量倍率快捷键冲突！";
  if (isMenuShortCutText(text)) return "快捷键设置与主菜单快捷键设置冲突！";
  return {};
}

// Fifteen digits hide binary rounding noise: 3 * 0.2 prints as "0.6". Very large or very small
// values come out with an exponent.
std::string GeneralNumber(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

TOffsetCheck CheckOffsetAgainstTick(std::string_view offset, std::string_view step) {
  const std::string_view o = platform::trimView(offset);
  if (o.empty()) return TOffsetCheck::Ok;
  const auto value = number(o);
  if (!value) return TOffsetCheck::Invalid;
  // Without a tick there is nothing to check against, so a readable offset passes. Only the
  // literal "0" is exempt; "0.0" goes on and ends as BelowTick.
  if (platform::trimView(step).empty() || o == "0") return TOffsetCheck::Ok;
  const auto s = number(step);
  if (!s || *s <= 0) return TOffsetCheck::Invalid;
  // Scaling by 10000 and rounding keeps four decimals of the offset.
  const double p = std::round(*value * 10000);
  // The small slack absorbs floating-point error in the scaled tick, so an offset of exactly one
  // tick is not refused. Negative offsets fail here too.
  if (p < *s * 10000 - 1e-6) return TOffsetCheck::BelowTick;
  // The ratio is judged by its printed form. With tick 0.2, offset 0.6 gives 6000 / 0.2 / 10000 =
  // "3" and passes, while 0.5 gives "2.5" and is refused for its point.
  const std::string ratio = GeneralNumber(p / *s / 10000);
  return ratio.find_first_of(".e") == std::string::npos ? TOffsetCheck::Ok : TOffsetCheck::NotMultiple;
}

int AutoLockMinutes(std::string_view text) {
  return platform::parseInt32(platform::trimView(text)).value_or(1);
}

std::string AutoLockRefusal(std::string_view text) {
  return AutoLockMinutes(text) == 0 ? "自动锁屏间隔时间不能为0!" : "";
}

std::string PointsToPriceText(std::string_view points, std::string_view step) {
  if (platform::trimView(points).empty() || platform::trimView(step).empty()) return {};
  // Unreadable text counts as 0, so the product prints "0" and the result is empty.
  const std::string text = GeneralNumber(number(points).value_or(0) * number(step).value_or(0));
  return text == "0" ? std::string() : text;
}

std::string CsvField(std::string_view line, int index) { return TToolKit::GetField(line, index, ','); }

std::optional<TBailContract> FindBailContract(const std::vector<std::string>& lines, std::string_view code) {
  const std::string wanted = upper(platform::trimView(code));
  // An empty code would otherwise match a line whose field 1 is empty.
  if (wanted.empty()) return std::nullopt;
  for (const std::string& line : lines)
    if (upper(CsvField(line, 1)) == wanted) return TBailContract{CsvField(line, 1), CsvField(line, 4)};
  return std::nullopt;
}

std::vector<std::string> ReadBailInfoLines(const std::string& folder) {
  std::vector<std::string> lines;
  // The read status is not passed on, so callers cannot tell a missing file from an empty one.
  platform::readGbkLines(std::filesystem::path(folder) / "BailInfo.csv", lines);
  return lines;
}

std::optional<std::string> CsvCell(std::string_view text) {
  const std::string_view t = platform::trimView(text);
  // A comma inside the cell would read back as a field separator, so the text is refused rather
  // than quoted.
  if (t.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(t);
}

}  // namespace fxdesk

namespace fxdesk {

double RadioPointOf(std::string_view text) {
  double v = 0;
  return bizpacket::ParseDouble(platform::trimView(text), v) && std::isfinite(v) ? v : 1.0;
}

bool IsRadioNumber(std::string_view text) {
  double v = 0;
  // Unreadable text becomes 0 and fails the test below, whose bounds are both exclusive: 9.9
  // passes, 10 does not.
  if (!bizpacket::ParseDouble(platform::trimView(text), v)) v = 0;
  return v > 0 && v < 10;
}

bool IsRadioKeyText(std::string_view text) {
  auto alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  if (text.size() == 1) return alnum(text[0]);
  // The length test comes first so that text[7] exists. The prefix is matched exactly, in the form
  // NumpadKeyText writes.
  return text.size() == 8 && text.substr(0, 7) == "Numpad " && text[7] >= '0' && text[7] <= '9';
}

}  // namespace fxdesk

namespace fxdesk {

namespace {
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

TMultiplierKey MultiplierKeyPress(std::string_view text, char key, bool hasSelection) {
  if (key == '\b' || key == '\r') return TMultiplierKey::Pass;
  if (!isAsciiDigit(key) && key != '.') return TMultiplierKey::Refuse;
  // A typed character replaces the selection, so the length rules below do not apply.
  if (hasSelection) return TMultiplierKey::Pass;
  if (key == '.' && text.find('.') != std::string_view::npos) return TMultiplierKey::Refuse;
  // The box grows to at most digit, point, digit. After "1", a 5 asks for the point to be
  // inserted, while "." passes and leaves "1.".
  if (text.size() == 1) {
    if (isAsciiDigit(text[0]) && isAsciiDigit(key)) return TMultiplierKey::InsertPoint;
    return TMultiplierKey::Pass;
  }
  if (text.size() == 2) {
    // "1." still takes a digit and becomes "1.5"; ".5" is full.
    if (isAsciiDigit(text[1])) return TMultiplierKey::Refuse;
    return TMultiplierKey::Pass;
  }
  return text.size() > 2 ? TMultiplierKey::Refuse : TMultiplierKey::Pass;
}

}  // namespace fxdesk
