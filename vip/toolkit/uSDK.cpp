/*
 * Replaces the fxdesk toolkit operations whose results differ here. Money text and the two focus
 * handlers call the shared version and adjust its outcome, while substring counting and the system
 * name are worked out entirely here. No function keeps state between calls.
 */
#include "vip/toolkit/uSDK.h"

#include <cmath>
#include <cstdlib>

namespace vip {

namespace {

// Swallows the key for the previous control on the first control in tab order,
// after the shared handler has done its part.
template <typename Shared>
void moveFocus(Shared shared, IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift,
               std::uint16_t previousKey) {
  const bool acts = (shift & (IFocusMover::kShift | IFocusMover::kAlt)) == 0 &&
                    !(control.isComboBox() && control.isDroppedDown());
  // Decided before the shared handler runs, because that receives key by reference and may change
  // it.
  const bool previousAtFirst = acts && key == previousKey && control.tabOrder() == 0;
  shared(control, key, shift);
  if (previousAtFirst) key = 0;
}

}  // namespace

std::string TToolKit::FormatMoney(double x) {
  // The shared function sees only the magnitude; the sign is decided below from x, not from the
  // rounded text, so -0.004 gives "-0.00".
  std::string text = ::TToolKit::FormatMoney(std::fabs(x));
  if (!text.empty() && text.front() == '-') text.erase(0, 1);  // not a number
  if (x < 0 && std::fabs(x) > 0.00001) text.insert(0, 1, '-');
  return text;
}

void TToolKit::NextControlOnUpDown(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift) {
  moveFocus(&::TToolKit::NextControlOnUpDown, control, key, shift, IFocusMover::kKeyUp);
}

void TToolKit::NextControlOnLeftRight(IFocusMover& control, std::uint16_t& key,
                                      IFocusMover::ShiftState shift) {
  moveFocus(&::TToolKit::NextControlOnLeftRight, control, key, shift, IFocusMover::kKeyLeft);
}

int TToolKit::CountOccurrences(std::string_view part, std::string_view text) {
  if (part.empty() || text.size() < part.size()) return 0;
  int count = 0;
  // Advancing by one byte rather than by the part's length is what counts overlaps: "aba" in
  // "ababa" matches at 0 and 2, giving 2.
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (text.compare(i, part.size(), part) == 0) ++count;
  }
  return count;
}

std::string TToolKit::WindowsVersionName(TOsFamily family, unsigned major, unsigned minor) {
  // The version reads as a decimal number, major "." minor: 4.10 is 4.1.
  struct Version {
    const char* number;
    const char* name;
  };
  static constexpr Version k9x[] = {{"4.0", "Windows 95"}, {"4.1", "Windows 98"}, {"4.9", "Windows Me"}};
  static constexpr Version kNT[] = {
      {"3.51", "Windows NT 3.51"}, {"4.0", "Windows NT 4.0"}, {"5.0", "Windows 2000"}, {"5.1", "Windows XP"},
      {"5.2", "Windows 2003"},     {"6.0", "Windows Vista"},  {"6.1", "Windows 7"},
  };
  const double version = std::strtod((std::to_string(major) + "." + std::to_string(minor)).c_str(), nullptr);
  auto find = [version](const auto& table, const char* other) {
    for (const Version& v : table) {
      // Both sides go through strtod, so equal decimals give the same double and the exact
      // comparison holds: 4 and 90 make "4.90", which equals "4.9", Windows Me.
      if (std::strtod(v.number, nullptr) == version) return v.name;
    }
    return other;
  };
  switch (family) {
    case TOsFamily::Win32s:
      return "Windows32";
    case TOsFamily::Win9x:
      return find(k9x, "Windows 9x");
    case TOsFamily::WinNT:
      return find(kNT, "Windows");
    case TOsFamily::Other:
      break;
  }
  return "Windows";
}

// Other consults no table, so the zeros do not affect the result.
std::string TToolKit::WindowsVersionName() { return WindowsVersionName(TOsFamily::Other, 0u, 0u); }

}  // namespace vip
