/*
 * Applies the entry rules of a price and a quantity box to plain texts. SmartPriceKey judges a key
 * before it reaches the text, SmartPriceChange corrects the text after it, SmartPriceExit rounds
 * and clamps it at the end, and StepPrice and StepAmount serve the up-downs. Only TSmartPriceState
 * lasts between keys: SmartPriceArm resets it and SmartPriceKey moves it leftwards.
 */
#include "dialogs/orders/uSmartPrice.h"

#include <charconv>
#include <cmath>

#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvDataText.h"

namespace fxdesk {

namespace {

constexpr double kUnits = 10000.0;  // prices are stepped in units of 0.0001
constexpr double kEps = 0.0001;

long long ToUnits(double value) { return std::llround(value * kUnits); }
double FromUnits(long long units) { return static_cast<double>(units) / kUnits; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool OnlyDigitsAndPoint(std::string_view text) {
  for (char c : text)
    if (!IsDigit(c) && c != '.') return false;
  return true;
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text) {
  const std::string t = platform::trimBlanks(text);
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole text must be consumed, so 12a fails, and isfinite turns away the inf and nan that
  // from_chars accepts.
  if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string StepText(int stepTag) { return answers::FloatText(stepTag / 1000.0); }

std::string StepMask(int stepTag) {
  const std::string step = StepText(stepTag);
  if (step.find('.') == std::string::npos) return {};
  return answers::PriceMaskOfStep(stepTag / 1000.0);
}

std::string PriceTextOnStep(double value, int stepTag) {
  const std::string mask = StepMask(stepTag);
  return mask.empty() ? answers::FloatText(value) : answers::FormatWithMask(value, mask);
}

TPriceKeyResult SmartPriceKey(const TPriceBox& box, char key, bool smart, bool backspaceOverwrites,
                              TSmartPriceState& state) {
  TPriceKeyResult r;
  const bool backspace = key == '\b';
  if (!backspace && key != '.' && !IsDigit(key)) {
    r.action = TPriceKeyAction::Drop;
    return r;
  }
  // Nine characters are the limit whatever is selected; a backspace still gets through.
  if (!backspace && box.text.size() >= 9) {
    r.action = TPriceKeyAction::Drop;
    return r;
  }
  const int len = static_cast<int>(box.text.size());
  // The overwrite mode is recognised by this selection alone, so a moved caret leaves the key to
  // normal editing.
  const bool lastSelected = len > 0 && box.selLength == 1 && box.selStart == len - 1;
  if (!smart || !lastSelected || (backspace && !backspaceOverwrites)) return r;  // Pass

  // From 3250.5 at position 0, the keys 7, 8 and 1 give 3250.7, 3257.8 and 3278.1, with the
  // position at 6, 4 and 3; 5 is skipped as it holds the point.
  std::string text = box.text;
  // Step the position one to the left, over the decimal point.
  int pos = state.position == 0 ? len : state.position - 1;
  if (pos >= 1 && text[static_cast<std::size_t>(pos - 1)] == '.') --pos;
  if (pos < 1) pos = 1;
  r.action = TPriceKeyAction::Handled;

  if (key == '.') {
    if (text.find('.') != std::string::npos) {
      // What was typed so far lies from pos on: after 7 and 8 made 3257.8, the point key keeps 78
      // and appends the point.
      std::string tail;
      for (std::size_t i = static_cast<std::size_t>(pos); i < text.size(); ++i)
        if (text[i] != '.') tail += text[i];
      text = tail;
    }
    text += '.';
    state.position = 0;
    r.box = {text, static_cast<int>(text.size()), 0};
    return r;
  }

  // Digits move left across the fixed point; the key comes in at the right.
  for (int i = pos; i <= len - 1; ++i) {
    char& c = text[static_cast<std::size_t>(i - 1)];
    if (c == '.') continue;
    const char next = text[static_cast<std::size_t>(i)];
    if (next != '.')
      c = next;
    else if (i + 1 <= len - 1)
      c = text[static_cast<std::size_t>(i + 1)];
  }
  text[static_cast<std::size_t>(len - 1)] = key;
  // The leftmost character is reached: dropping the selection ends the overwrite mode, and the
  // position restarts at 0.
  if (pos == 1) {
    state.position = 0;
    r.box = {text, len, 0};
    return r;
  }
  state.position = pos;
  r.box = {text, len - 1, 1};
  r.redFrom = pos - 1;
  return r;
}

std::optional<TPriceBox> SmartPriceArm(std::string_view text, bool smart, TSmartPriceState& state) {
  if (!smart || text.empty()) return std::nullopt;
  state.position = 0;
  const int len = static_cast<int>(text.size());
  return TPriceBox{std::string(text), len - 1, 1};
}

std::optional<std::string> SmartPriceChange(std::string_view text, double upLimit, double downLimit,
                                            bool smart) {
  // Applies without smart mode too; it also clears a text into which SmartPriceKey wrote a
  // backspace.
  if (!OnlyDigitsAndPoint(text)) return std::string();
  if (!smart || text.find('.') != std::string_view::npos) return std::nullopt;
  const auto price = ReadNumber(text);
  // A limit of about 0 counts as unknown and switches the correction off.
  if (!price || std::fabs(upLimit) < kEps || std::fabs(downLimit) < kEps || std::fabs(*price) < kEps)
    return std::nullopt;
  if (*price <= upLimit) return std::nullopt;
  // With limits 3500 and 3100, 32505 exceeds the upper one, and 3250.5 fits both, so the point is
  // set.
  const double c = *price / 10;
  const bool notAbove = c <= upLimit || std::fabs(c - upLimit) < kEps;
  const bool notBelow = c >= downLimit || std::fabs(c - downLimit) < kEps;
  if (!notAbove || !notBelow) return std::nullopt;
  return answers::FormatNumber("%.1f", c);
}

TPriceExitResult SmartPriceExit(std::string_view text, int stepTag, std::string_view side, double upLimit,
                                double downLimit, bool smart) {
  TPriceExitResult r{false, std::string(text)};
  const std::string trimmed = platform::trimBlanks(text);
  auto price = ReadNumber(trimmed);
  if (!trimmed.empty() && !price) {
    r.invalid = true;
    return r;
  }
  if (smart) {
    if (stepTag == 0 || stepTag == 1 || trimmed.empty()) return r;
    const long long step = static_cast<long long>(stepTag) * 10;  // in units
    long long units = ToUnits(*price);
    // At a step of 0.2 (2000 units) 3250.3 lies between 16251 and 16252 steps: a buy goes to
    // 3250.4, a sell to 3250.2, and without a side it stays.
    if (step > 0 && units % step != 0) {
      long long n = units / step;  // prices are not negative: this is the floor
      const bool buy = side.find('1') != std::string_view::npos;
      const bool sell = !buy && side.find('2') != std::string_view::npos;
      if (buy) ++n;
      if (buy || sell) {
        const double rounded = FromUnits(n * step);
        // The rounded price is taken only between the limits; with an up limit of 0 nothing is
        // rounded.
        if (std::fabs(upLimit) > 0.001 && (rounded <= upLimit || std::fabs(rounded - upLimit) < kEps) &&
            (rounded >= downLimit || std::fabs(rounded - downLimit) < kEps))
          units = n * step;
      }
    }
    double value = FromUnits(units);
    if (std::fabs(upLimit) > 0.001 && value > upLimit) value = upLimit;
    // A price of 0 is not raised to the down limit.
    if (value != 0 && value < downLimit) value = downLimit;
    price = value;
  }
  if (price) r.text = PriceTextOnStep(*price, stepTag);
  return r;
}

TStepResult StepPrice(std::string_view text, int stepTag, bool up, const TPriceStepStyle& style) {
  // A scale that does not divide 1000 falls back to thousandths. For scale 100 a tag of 20 becomes
  // 200, which is 0.2.
  const int scale = style.scale > 0 && 1000 % style.scale == 0 ? style.scale : 1000;
  stepTag *= 1000 / scale;  // in thousandths from here on
  const double least = 1.0 / scale;
  const std::string trimmed = platform::trimBlanks(text);
  if (trimmed.empty()) return {false, StepText(stepTag * style.emptySteps)};
  const auto price = ReadNumber(trimmed);
  if (!price) return {true, std::string(text)};
  const long long step = static_cast<long long>(stepTag) * 10;
  long long units = ToUnits(*price);
  if (up) {
    units += step;
  } else if (*price > least) {
    units -= step;
    // Stepping 0.1 down by 0.2 gives 0, not a negative price.
    if (FromUnits(units) < least) units = 0;
  }
  const double value = FromUnits(units);
  return {false, style.format ? style.format(value) : PriceTextOnStep(value, stepTag)};
}

TStepResult StepAmount(std::string_view text, bool up, int step) {
  const std::string trimmed = platform::trimBlanks(text);
  if (trimmed.empty()) return {false, "1"};
  const auto amount = platform::parseInt32(trimmed);
  if (!amount) return {true, std::string(text)};
  long long value = *amount;
  if (value < 0) return {false, std::string(text)};
  if (up)
    value += step;
  else if (value > 1)
    value -= step;
  // 2 less a step of 5 would be -3 and becomes 1; a result of exactly 0 stays.
  if (value < 0) value = 1;
  return {false, std::to_string(value)};
}

}  // namespace fxdesk
