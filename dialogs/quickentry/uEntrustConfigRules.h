#pragma once
// Rules of the order-entry settings dialog and its sub-dialogs that need no
// window: key capture and the stored forms of the two action keys, the
// clash checks, the single-key texts of the quick keys, the clock-time check,
// the offset-against-tick checks, and the contract look-up in BailInfo.csv.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fxdesk {

// Which action key: the cancel-all key takes all eleven one-key texts, the
// quick-close key the four keypad keys only; a cancel-all key of combinations
// takes digits and letters (with their modifiers) only, any other key giving
// no text.
enum class TActionKey { WithdrawAll, QuickClose, WithdrawAllCombination };

// The one-key text of a virtual-key code ("/" for 111), or empty when the
// key is not one of the edit's one-key keys.
std::string OneKeyText(TActionKey which, int vk);
// The code text of a one-key text ("111" for "/"), empty when the text is
// none of the edit's.
std::string OneKeyCode(TActionKey which, std::string_view text);
// The text the edit shows for a stored form: the one-key character for one of
// its codes, else the stored form itself.
std::string ShownActionKey(TActionKey which, std::string_view stored);

// Key down in an action-key edit: the stored form from the key code and the
// modifiers held ("Ctrl+K", "/", or empty for any other key).
std::string CaptureActionKey(TActionKey which, int vk, bool shift, bool ctrl, bool alt);

// The clash check at OK. shownOther is the other action key's shown text;
// isMenuShortCut and isMenuShortCutText look into the main menu. Returns the
// refusal text, empty when accepted.
std::string CheckActionKey(TActionKey which, std::string_view text, std::string_view shownOther,
                           const std::function<bool(int)>& isMenuShortCut,
                           const std::function<bool(std::string_view)>& isMenuShortCutText);

// Key up in a single-key edit (mode-2 keys, rule keys, multiplier keys):
// nullopt when the key is swallowed (Enter, Up, Down); else the text
// ("K", "5", "Numpad 5", or empty for any other key) with the key code (-1
// for a key that is not accepted).
struct TSingleKey {
  std::string text;
  int code = -1;
};
std::optional<TSingleKey> CaptureSingleKey(int vk);
// "Numpad 0".."Numpad 9".
std::string NumpadKeyText(int digit);

// Mode-2 key clashes. texts: the four edits SB, BB, BS, SS; self: the index of
// the edit checked. Returns the message of the first clash, empty for none.
// withMultiplier runs the multiplier check (key presses only).
std::string CheckQuickKeyClash(const std::vector<std::string>& texts, int self, bool withMultiplier,
                               const std::function<bool(std::string_view)>& isMultiplierKey,
                               const std::function<bool(std::string_view)>& isMenuShortCutText);

// AutoLockTime as OK writes it: the edit's integer, 1 when it is none.
int AutoLockMinutes(std::string_view text);
// The refusal of OK for an AutoLockTime of 0, empty otherwise.
std::string AutoLockRefusal(std::string_view text);

// A number as general decimal text with up to 15 significant digits ("3",
// "0.6", "2.5").
std::string GeneralNumber(double value);

// The offset of a price against the contract's tick: empty when it passes,
// else which check refused it.
enum class TOffsetCheck { Ok, Invalid, BelowTick, NotMultiple };
TOffsetCheck CheckOffsetAgainstTick(std::string_view offset, std::string_view step);

// points x step as an offset text; empty when the result is "0" or either
// text is empty.
std::string PointsToPriceText(std::string_view points, std::string_view step);

// The first line of BailInfo.csv whose field 1 equals code (upper case):
// field 1 and field 4; nullopt when none.
struct TBailContract {
  std::string code;
  std::string step;
};
std::optional<TBailContract> FindBailContract(const std::vector<std::string>& lines, std::string_view code);
// The lines of BailInfo.csv of the folder (none when missing).
std::vector<std::string> ReadBailInfoLines(const std::string& folder);

// A field of a comma-separated line (0-based); empty past the end.
std::string CsvField(std::string_view line, int index);

// A cell bound for a CSV file: trimmed; nullopt when it holds a comma.
std::optional<std::string> CsvCell(std::string_view text);

}  // namespace fxdesk

namespace fxdesk {
// The multiplier step of section Radio: its decimal value, 1 when the text
// is not a number.
double RadioPointOf(std::string_view text);
// A decimal text of the multiplier dialog: above 0 and below 10.
bool IsRadioNumber(std::string_view text);
// A multiplier key: a single letter or digit, or "Numpad " and a digit.
bool IsRadioKeyText(std::string_view text);
}  // namespace fxdesk

namespace fxdesk {
// edtRadioKeyPress (also the two fields of the multiplier dialog): what a
// key typed into the box does. key: a character, '\b' for Backspace, '\r' for
// Enter. Pass: the edit takes the key as typed; InsertPoint: the box becomes
// its digit, "." and the typed digit (1 then 5 gives 1.5); Refuse: swallowed.
enum class TMultiplierKey { Pass, InsertPoint, Refuse };
TMultiplierKey MultiplierKeyPress(std::string_view text, char key, bool hasSelection);
}  // namespace fxdesk
