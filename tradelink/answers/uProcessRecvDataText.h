#pragma once
// Small text helpers of the answer handlers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uContractRecords.h"

namespace fxdesk::answers {

// Trimmed text of a field of the current row ("" when absent).
std::string Trimmed(TBizUnpacker& u, std::string_view field);
// The shortest decimal text of a number, as the windows show numbers
// (15 significant digits, no exponent for ordinary prices).
std::string FloatText(double value);
// The number formatted with a mask of "0" and "." ("0.00": two decimals,
// "00": at least two integer digits).
std::string FormatWithMask(double value, std::string_view mask);
// The mask for prices on a price step: every character of the step's decimal
// text other than "." and "0" becomes "0" (0.2 -> "0.0", 10 -> "00").
std::string PriceMaskOfStep(double step);
// The price step in thousandths as the price up-down keeps it; 1 when the
// step gives no integer.
int PriceStepTag(double step);
// printf of one double with a format of our own ("%.2f", "%.0f" ...), of
// any length.
std::string FormatNumber(const char* format, double value);
// A number text as a number; 0 when it is none.
double NumberOrZero(std::string_view text);
// The check field of every request after a log-in, made from the trading
// date; "" when the date is not ASCII (the requests then go without one).
std::string CheckFieldOf(std::string_view initDate);
// 1 when the client rights hold the character, else 0.
std::uint8_t HasRight(std::string_view rights, char right);
// The trading-code record of a trading-codes answer row: exchange type, seat,
// trading code, rights and restrictions, each trimmed and cut to its field.
std::unique_ptr<TTradingCodeRecord> TradingCodeRecordOf(TBizUnpacker& row);

}  // namespace fxdesk::answers
