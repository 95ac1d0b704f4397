/*
 * Checks and converts the typed input of bookings, date queries and withdrawals, without keeping
 * any state between calls. Date texts become a TDay, whose Serial serves for counting days apart
 * and whose Number compares directly with a trading date held as an integer. The booking and
 * withdrawal checks stop at the first failure and return its message with a focus code cast from
 * their own enum.
 */
#include "dialogs/orders/uPreServiceRules.h"

#include <charconv>
#include <cstdio>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {

std::optional<double> ParseAmount(std::string_view text) {
  text = platform::trimView(text);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "12abc", "1,000" and "+5" all give nullopt.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string TDay::Text() const {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", year, month, day);
  return digits;
}

// Keeps date order, as 2024-03-05 gives 20240305, but differences are not days: 20240301 -
// 20240229 is 72.
std::int32_t TDay::Number() const { return year * 10000 + month * 100 + day; }

long TDay::Serial() const {
  // Days from the civil calendar (proleptic Gregorian).
  const int y = year - (month <= 2);
  // Years run from March here, so a leap day is the last day of its year. An era is 400 years or
  // 146097 days; y - 399 makes the division round down for negative years.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The shift makes 1970-01-01 day 0: 4 * 146097 + 135080 - 719468.
  return era * 146097 + static_cast<long>(doe) - 719468;
}

std::optional<TDay> ParseTradingDate(std::string_view text) {
  text = platform::trimView(text);
  std::string digits;
  if (text.size() == 8) {
    digits = std::string(text);
  } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
  } else {
    return std::nullopt;
  }
  const auto n = platform::parseInt32(digits);
  if (!n) return std::nullopt;
  TDay d{*n / 10000, *n / 100 % 100, *n % 100};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  // The table allows 29 days in February, so the leap test only has to refuse the 29th in other
  // years: 20240229 passes, 20230229 does not.
  if (d.day > kDays[d.month - 1] || (d.month == 2 && d.day == 29 && !leap)) return std::nullopt;
  return d;
}

TDay DayBefore(const TDay& d) {
  if (d.day > 1) return {d.year, d.month, d.day - 1};
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int month = d.month == 1 ? 12 : d.month - 1;
  const int year = d.month == 1 ? d.year - 1 : d.year;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 2024-03-01 gives 2024-02-29, and 2024-01-01 gives 2023-12-31.
  return {year, month, kDays[month - 1] + (month == 2 && leap ? 1 : 0)};
}

std::string CheckQueryRange(const TDay& start, const TDay& end) {
  if (start.Serial() > end.Serial()) return "查询起始日期不能大于结束日期";
  // 1 to 8 March is 7 apart and passes; 1 to 9 March is refused.
  if (end.Serial() - start.Serial() > 7) return "查询跨度不能大于7天";
  return {};
}

std::string CheckHistoryRange(const TDay& start, const TDay& end, std::int32_t tradingDate) {
  std::string error = CheckQueryRange(start, end);
  if (!error.empty() || tradingDate == 0) return error;
  if (start.Number() >= tradingDate) return "查询起始日期不能大于等于当前日期";
  if (end.Number() >= tradingDate) return "查询结束日期不能大于等于当前日期";
  return {};
}

TCheckResult BuildBooking(const TBookingInput& in, TPreServiceRecord& record) {
  auto refuse = [](std::string text, TBookingFocus focus) {
    return TCheckResult{false, std::move(text), static_cast<int>(focus)};
  };
  static constexpr const char* kDrawTypes[] = {"0", "3", "4"};
  // Also guards the index into kDrawTypes; -1 is the input's default.
  if (in.typeIndex < 0 || in.typeIndex > 2) return refuse("请选择预约类型！", TBookingFocus::Type);
  if (platform::trimView(in.bankEntry).empty()) return refuse("尚未选择预约银行！", TBookingFocus::Bank);
  if (platform::trimView(in.bankAccount).empty())
    return refuse("银行帐号为空，预约操作不能继续进行！", TBookingFocus::None);
  if (platform::trimView(in.amount).empty()) return refuse("请输入预约金额！", TBookingFocus::Amount);
  const auto amount = ParseAmount(in.amount);
  if (!amount) return refuse("请检查预约金额输入是否符合要求！", TBookingFocus::Amount);
  if (!(*amount > 0)) return refuse("预约金额必须大于0！", TBookingFocus::Amount);
  // Writing starts only after every check has passed, so a refused booking leaves the record as it
  // was.
  platform::writeFixed(record.draw_type, kDrawTypes[in.typeIndex]);
  // The text before the first blank, "0102" of "0102 银行名"; with no blank, find gives npos and the
  // whole entry is taken.
  platform::writeFixed(record.bank_no, in.bankEntry.substr(0, in.bankEntry.find(' ')));
  platform::writeFixed(record.occur_balance, in.amount);
  if (!in.remark.empty()) platform::writeFixed(record.remark, in.remark);
  platform::writeFixed(record.occur_date, in.bookingDate.Text());
  platform::writeFixed(record.valid_date, "29991231");
  return {true, {}, 0};
}

TCheckResult CheckDrawInput(std::string_view fundPassword, std::string_view drawAmount,
                            std::string_view bookedAmount) {
  auto refuse = [](std::string text, TDrawFocus focus) {
    return TCheckResult{false, std::move(text), static_cast<int>(focus)};
  };
  if (platform::trimView(fundPassword).empty()) return refuse("请输入资金密码！", TDrawFocus::Password);
  if (platform::trimView(drawAmount).empty()) return refuse("请输入取款金额！", TDrawFocus::Amount);
  const double draw = ParseAmount(drawAmount).value_or(0);
  if (!(draw > 0)) return refuse("取款金额必须大于0！", TDrawFocus::Amount);
  // An unreadable booked amount counts as 0, so no withdrawal passes; an amount equal to the
  // booked one does.
  if (draw > ParseAmount(bookedAmount).value_or(0))
    return refuse("取款金额不能大于预约金额！", TDrawFocus::Amount);
  return {true, {}, 0};
}

}  // namespace fxdesk
