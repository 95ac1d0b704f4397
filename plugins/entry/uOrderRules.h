#pragma once
// The panel's rules that need no window: number reading, the price format of
// a price step, the condition lists per exchange and the order validation
// (FillOrderRecord) with its per-type checks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/entry/uCommEntrustRecord.h"

namespace orderplug {

// Order types as the type box numbers them.
enum TOrderType : int { otLimit = 1, otMarket, otStopProfit, otStopLoss, otArbitrage, otSwap };

// The trimmed text read as a decimal number; nullopt when it is not one.
std::optional<double> ReadFloat(std::string_view text);
// The trimmed text read as a whole number; nullopt when it is not one.
std::optional<std::int64_t> ReadInteger(std::string_view text);
// A number written as a general decimal text (up to 15 significant digits).
std::string GeneralText(double value);
// SetPriceFormat: the format of a price step given in thousandths.
std::string PriceFormatFor(std::int64_t stepTag);
// Writes value with a "%.Nf" format of PriceFormatFor.
std::string FormatPrice(const std::string& format, double value);
// The number before the first blank of a condition text (0 when none).
int ConditionNumber(std::string_view conditionText);

// The price and trigger edits take Backspace ('\b'), "-" (once), "." and
// digits, and nothing but Backspace once their text is longer than nine
// characters.
bool PriceKeyAccepted(std::string_view text, char key);
// The quantity edit takes Backspace and digits.
bool QuantityKeyAccepted(char key);

// FillTimeConditions: the items and the selected one for an exchange, or for
// none (nullopt exchange). nullopt result: the list does not change.
struct TConditionList {
  std::vector<std::string> items;
  int selected = 0;
};
std::optional<TConditionList> TimeConditions(std::optional<std::string_view> exchange, int orderType);

// Which control a refused order focuses.
enum class TFocus { None, Code, Code2, Price, Trigger, Quantity, ValidDate };

// The panel's inputs as FillOrderRecord reads them.
struct TOrderInput {
  int orderType = otLimit;
  std::string code;         // first code box, as typed
  std::string code2;        // second code box
  std::string exchange;     // the first code's exchange (contract list or check answer)
  std::string tradingCode;  // the host's trading code for that exchange ("" when none)
  std::string price, trigger, quantity;
  bool buy = true;  // side item 0
  std::string sideHint = "1", kpHint = "1";
  bool hedge = false;
  std::string conditionText;
  bool validDateShown = false;
  std::int32_t validDate = 0;    // yyyymmdd
  std::int32_t tradingDate = 0;  // the host's, 0 when unknown
  TContractCheckInfo contract;
  TCombinationCheckInfo combination;
};

struct TOrderCheck {
  bool ok = false;
  std::string message;  // the error text for the host's status line
  TFocus focus = TFocus::None;
};

// Validates the inputs and fills record; the first failing step's message.
TOrderCheck FillOrderRecord(const TOrderInput& in, TCommEntrustRecord& record);

// The check of each order type, run by FillOrderRecord once the code, the
// price, the trigger and the quantity have been read: exchange rules, limit
// prices, and the record's entrust property, conditions and weave type.
TOrderCheck CheckLimitOrder(const TOrderInput& in, TCommEntrustRecord& record);
TOrderCheck CheckMarketOrder(const TOrderInput& in, TCommEntrustRecord& record);
TOrderCheck CheckStopProfitOrder(const TOrderInput& in, TCommEntrustRecord& record);
TOrderCheck CheckStopLossOrder(const TOrderInput& in, TCommEntrustRecord& record);
TOrderCheck CheckArbitrageOrder(const TOrderInput& in, TCommEntrustRecord& record);
TOrderCheck CheckSwapOrder(const TOrderInput& in, TCommEntrustRecord& record);
using TCheck = TOrderCheck (*)(const TOrderInput&, TCommEntrustRecord&);
// The check of an order type; nullptr for an unknown type.
TCheck CheckOf(int orderType);

}  // namespace orderplug
