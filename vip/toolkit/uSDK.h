#pragma once
// TToolKit of the VIP edition: fxdesk's toolkit (password strength, PadLeft,
// dates, money words, GetField, ReplaceAll, the network-card address, file
// versions, INI access, the letter scrambler, the menu hot-key file) with the
// operations whose rules differ in this edition written again here. Texts are
// UTF-8, as in fxdesk's toolkit (see tradelink/toolkit/uSDK.h).
//
// The field splitter TNetUnpack / TField, TIndexMapItemInfo and
// TVIPToolKit::IndexOfKeyCode are the shared ones of tradelink/toolkit/uSDK.h.
// A combo box's drop-down width (FitComboDropDownWidth) is
// platform::ui::fitComboDropDownWidth, the window layer's: it measures the
// items in the box's font.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/IFocusMover.h"
#include "tradelink/toolkit/uSDKMenuShortCuts.h"

namespace vip {

class TToolKit : public fxdesk::TToolKit {
 public:
  TToolKit() = delete;

  // |x| with two decimals (half up), thousands grouped; "-" in front only when
  // x is negative and |x| is above 0.00001: -1234567.891 -> "-1,234,567.89",
  // -0.000001 -> "0.00" (fxdesk: "-0.00").
  static std::string FormatMoney(double x);

  // Key-down handlers of entry forms. As fxdesk's, except that the key for the
  // previous control (Up, Left) pressed on the first control in tab order is
  // swallowed (key := 0) on every control, not only on a combo box. Nothing
  // with Shift or Alt held or while a combo box's list is dropped down.
  static void NextControlOnUpDown(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift);
  static void NextControlOnLeftRight(IFocusMover& control, std::uint16_t& key, IFocusMover::ShiftState shift);

  // Number of positions at which part starts in text, overlapping occurrences
  // counted ("aa" in "aaaa" is 3); 0 when text is shorter or part is empty.
  static int CountOccurrences(std::string_view part, std::string_view text);

  // The operating-system family and version that name the client's system
  // type in the client report (request 1060).
  enum class TOsFamily { Win32s, Win9x, WinNT, Other };
  static std::string WindowsVersionName(TOsFamily family, unsigned major, unsigned minor);
  // The running system's name; this program runs on none of the named
  // families, so the name of any other platform ("Windows").
  static std::string WindowsVersionName();
};

}  // namespace vip
