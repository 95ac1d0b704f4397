#pragma once
// Rules of the booking and history windows that need no widget: amounts,
// trading dates, query ranges, the booking record and the withdrawal input.
// The account pages use the same amount and result types.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fxdesk {

struct TPreServiceRecord;

struct TCheckResult {
  bool ok = false;
  std::string message;  // shown with the title "操作提示" and a warning icon
  int focus = 0;        // which control gets the focus (a TBankFocus, TBookingFocus …)
};

// ---- Bookings and history

struct TDay {
  int year = 0;
  int month = 0;
  int day = 0;
  std::string Text() const;  // YYYYMMDD
  std::int32_t Number() const;
  long Serial() const;  // days since the civil epoch, for differences
};
// "YYYYMMDD" (the trading date the main window passes) or "yyyy-mm-dd".
std::optional<TDay> ParseTradingDate(std::string_view text);
TDay DayBefore(const TDay& d);

// A query range: start not after end, at most 7 days apart. Empty when fine.
std::string CheckQueryRange(const TDay& start, const TDay& end);
// The history window's range: the above, and both days before the trading
// date when one is known (tradingDate 0: none).
std::string CheckHistoryRange(const TDay& start, const TDay& end, std::int32_t tradingDate);

enum class TBookingFocus : std::uint8_t { None, Type, Bank, Amount };
struct TBookingInput {
  int typeIndex = -1;     // "手工转帐", "银期转帐", "电子入金"
  std::string bankEntry;  // the bank list text ("0102 银行名")
  std::string bankAccount;
  std::string amount;
  std::string remark;
  TDay bookingDate;
};
// TfrmPreService.BuildBooking into a zeroed record.
TCheckResult BuildBooking(const TBookingInput& input, TPreServiceRecord& record);

enum class TDrawFocus : std::uint8_t { None, Password, Amount };
// TfrmInputPreService.CheckInput.
TCheckResult CheckDrawInput(std::string_view fundPassword, std::string_view drawAmount,
                            std::string_view bookedAmount);

// A number as the back end's amount texts read ("abc" none).
std::optional<double> ParseAmount(std::string_view text);

}  // namespace fxdesk
