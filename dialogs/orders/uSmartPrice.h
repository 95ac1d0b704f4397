#pragma once
// The price box of the order entries (main window and mini order window):
// its key filter and the smart right-to-left digit entry across a fixed
// decimal point, the automatic decimal point of a whole number typed above
// the up limit, rounding to the price step by side and clamping to the limit
// prices on leaving the box, and the price and quantity up-downs. Pure rules
// on texts; the widgets apply the results. Prices are stepped and rounded in
// whole units of 0.0001, so no step count is lost to binary fractions.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fxdesk {

// A text that reads whole as a decimal number (blanks around it allowed).
std::optional<double> ReadNumber(std::string_view text);
// The step of an up-down Tag in thousandths as text ("0.2", "1", "0.005"),
// and its mask: "0.0" for 0.2, "0.00" for 0.05, "" for a step without
// fractional part.
std::string StepText(int stepTag);
std::string StepMask(int stepTag);
// A value in plain decimal form, formatted with the step's mask when it has
// one.
std::string PriceTextOnStep(double value, int stepTag);

// The overwrite position of the smart entry: 0 when none is in progress,
// else the 1-based text position reached so far.
struct TSmartPriceState {
  int position = 0;
};

// The price box's text and selection as a key sees them (0-based start).
struct TPriceBox {
  std::string text;
  int selStart = 0;
  int selLength = 0;
};

enum class TPriceKeyAction {
  Pass,    // the key edits the text as usual
  Drop,    // the key is swallowed and nothing changes
  Handled  // the key is consumed; the box takes the result below
};

struct TPriceKeyResult {
  TPriceKeyAction action = TPriceKeyAction::Pass;
  TPriceBox box;     // the new text and selection (Handled only)
  int redFrom = -1;  // 0-based start of the red tail; -1: all text black
};

// One typed character (a digit, '.', or '\b' for backspace; anything else is
// dropped). smart: EnableSmartPrice. backspaceOverwrites: the mini window
// writes a backspace in overwrite mode (the change rule then empties the
// box); the main window lets it edit the text.
TPriceKeyResult SmartPriceKey(const TPriceBox& box, char key, bool smart, bool backspaceOverwrites,
                              TSmartPriceState& state);

// Arming of the overwrite mode (entering the box, a click without selection,
// each up-down step): the last character selected, all black, position 0.
// nullopt when smart mode is off or the text is empty.
std::optional<TPriceBox> SmartPriceArm(std::string_view text, bool smart, TSmartPriceState& state);

// The text after a change: "" when it holds anything but digits and '.';
// in smart mode a whole number above the up limit that fits the limits once
// divided by 10 gets its decimal point ("%.1f"); otherwise nullopt (keep).
std::optional<std::string> SmartPriceChange(std::string_view text, double upLimit, double downLimit,
                                            bool smart);

// Leaving the box. side: the side box's text (holds "1" buying, "2"
// selling). invalid: a non-empty text that is not a number (the caller shows
// "委托价格输入非法！" and changes nothing).
struct TPriceExitResult {
  bool invalid = false;
  std::string text;
};
TPriceExitResult SmartPriceExit(std::string_view text, int stepTag, std::string_view side, double upLimit,
                                double downLimit, bool smart);

// The price up-down. invalid: the text is not a number.
struct TStepResult {
  bool invalid = false;
  std::string text;
};
// How a window writes the stepped price: an empty price becomes emptySteps
// steps (unformatted); format writes a stepped price (empty: in the step's
// mask). scale: the units of stepTag per price unit (1000: thousandths; the
// VIP lock dialog keeps hundredths); stepping down acts only above one such
// unit and a result below it becomes 0.
struct TPriceStepStyle {
  int emptySteps = 1;
  std::function<std::string(double value)> format;
  int scale = 1000;
};
TStepResult StepPrice(std::string_view text, int stepTag, bool up, const TPriceStepStyle& style = {});
// The quantity up-down by step: empty gives "1"; a negative value is kept; a
// result below 0 becomes "1".
TStepResult StepAmount(std::string_view text, bool up, int step = 1);

}  // namespace fxdesk
