#pragma once
// Small text helpers of the answer handlers.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/LocalTime.h"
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

// The exchange-time answer's rows (1528): per exchange "F1" to "F4" the clock
// offset in milliseconds, curr_time (hhmmssmmm) + futu_diff_time - the local
// milliseconds of the day now.
void ReadExchangeClockOffsets(TBizUnpacker& u, const platform::LocalClock& clock,
                              std::array<std::int32_t, 4>& offsets);

// The remark of the system-messages answer that stands for "no message".
inline constexpr std::string_view kNoSystemMessageText = "期货25";
// What the system-messages answer (1016) says: last_date, the message text
// (none when the remark says there is none) and the bill date
// ("yyyy-mm-dd") when last_date is a real date.
struct TSystemMessagesRow {
  std::string LastDate;
  std::optional<std::string> Message;
  std::optional<std::string> BillDate;
};
TSystemMessagesRow ReadSystemMessages(TBizUnpacker& u);

}  // namespace fxdesk::answers
