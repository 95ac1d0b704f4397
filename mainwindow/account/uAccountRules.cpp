#include "mainwindow/account/uAccountRules.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"

namespace fxdesk {

std::optional<std::int32_t> TBillCollector::NextPart(std::string_view partText) {
  if (partText == "-1") {
    Drop();
    running_ = true;
    parts_ = 1;
    return 0;
  }
  if (!running_) return std::nullopt;
  if (++parts_ > kMaxBillParts) {
    Drop();
    return std::nullopt;
  }
  const std::int32_t n = platform::parseInt32(platform::trimView(partText)).value_or(0);
  return n + 1;
}

bool TBillCollector::Append(std::string_view text) {
  if (text_.size() + text.size() > kMaxBillBytes) {
    Drop();
    return false;
  }
  text_ += text;
  return true;
}

std::vector<std::string> TBillCollector::Finish() {
  auto lines = platform::splitLines(text_);
  Drop();
  return lines;
}

void TBillCollector::Drop() {
  text_.clear();
  text_.shrink_to_fit();
  parts_ = 0;
  running_ = false;
}

std::string BillSaveName(bool monthly, int year, int month, int day) {
  char digits[16];
  if (monthly) {
    std::snprintf(digits, sizeof digits, "%04d%02d", year, month);
    return std::string(digits) + "月帐单.txt";
  }
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", year, month, day);
  return std::string(digits) + "日帐单.txt";
}

bool TQueryThrottle::Accept(std::uint32_t nowTicks) {
  if (last_ && nowTicks - *last_ < intervalMs_) return false;
  last_ = nowTicks;
  return true;
}

std::string UrlEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string CfmmcLoginAddress(std::string_view base, std::string_view companyId, std::string_view fundAccount,
                              std::string_view keyId, std::string_view password) {
  return std::string(base) + "/loginByKey.do?companyID=" + UrlEscape(companyId) +
         "&userid=" + UrlEscape(platform::trimView(fundAccount)) + "&keyid=" + UrlEscape(keyId) +
         "&passwd=" + UrlEscape(password);
}

bool TakeDailyCfmmcMarker(const std::filesystem::path& marker, std::time_t now) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(marker, ec)) {
    const auto written = fs::last_write_time(marker, ec);
    if (!ec) {
      const auto sys = fs::file_time_type::clock::to_sys(written);
      const std::time_t stamp = std::chrono::system_clock::to_time_t(sys);
      std::tm a{};
      std::tm b{};
      localtime_r(&stamp, &a);
      localtime_r(&now, &b);
      if (a.tm_year == b.tm_year && a.tm_yday == b.tm_yday) return false;
    }
  }
  { std::ofstream out(marker, std::ios::binary | std::ios::trunc); }
  const auto stamp = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(now));
  fs::last_write_time(marker, stamp, ec);
  return true;
}

std::string BailInfoLine(const TContractInfo& c) {
  const std::string head = platform::trimBlanks(platform::readFixed(c.futu_exch_type)) + "," +
                           platform::trimBlanks(platform::readFixed(c.contract_code)) + "," +
                           platform::trimBlanks(platform::readFixed(c.contract_name));
  char tail[160];
  std::snprintf(tail, sizeof tail, ",%d,%.3f,%d,%d,%f%%", c.amount_per_hand, c.futu_price_step, c.hold_unit,
                c.limited_amount, c.open_bail_ratio * 100);
  return head + tail;
}

std::vector<std::string> BailInfoLines(
    const std::multimap<std::string, std::unique_ptr<TContractInfo>>& contracts) {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const auto& [code, info] : contracts) {
    if (!info) continue;
    keyed.emplace_back(platform::trimBlanks(platform::readFixed(info->futu_exch_type)) +
                           platform::trimBlanks(platform::readFixed(info->contract_code)),
                       BailInfoLine(*info));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  lines.reserve(keyed.size());
  for (auto& [key, line] : keyed) lines.push_back(std::move(line));
  return lines;
}

}  // namespace fxdesk

#include <charconv>

#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {

std::optional<double> ParseAmount(std::string_view text) {
  text = platform::trimView(text);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

TCheckResult CheckBankRequest(const TBankRequestInput& in, TBankReqParam& param) {
  auto refuse = [](std::string text, TBankFocus focus) {
    return TCheckResult{false, std::move(text), static_cast<int>(focus)};
  };
  if (in.bankEntries.empty()) return refuse("没有开通转帐！", TBankFocus::None);
  const std::string& entry = in.bankIndex >= 0 && in.bankIndex < static_cast<int>(in.bankEntries.size())
                                 ? in.bankEntries[in.bankIndex]
                                 : in.bankEntries.front();
  param.bank_no = entry.substr(0, entry.find(' '));
  if (in.amountEnabled) {
    if (platform::trimView(in.amount).empty()) return refuse("请输入转帐金额！", TBankFocus::Amount);
    const auto amount = ParseAmount(in.amount);
    if (!amount || !(*amount > 0)) return refuse("转帐金额输入不符合要求！", TBankFocus::Amount);
  }
  if (in.confirmEnabled && platform::trimView(in.confirm).empty())
    return refuse("请输入确认金额！", TBankFocus::Confirm);
  if (in.amount != in.confirm) return refuse("两次金额输入不一致！", TBankFocus::Confirm);
  param.occur_balance = platform::trimBlanks(in.confirm);
  switch (in.busiFlagIndex) {
    case 0:
      param.transfer_direction = "1";
      param.function_id = 1011;
      break;
    case 1:
      param.transfer_direction = "2";
      param.function_id = 1011;
      break;
    case 2:
      param.transfer_direction = "4";
      param.function_id = 1013;
      break;
    default:
      return refuse("请选择转帐类型！", TBankFocus::BusiFlag);
  }
  param.fund_password = platform::trimBlanks(in.fundPassword);
  param.bank_password = platform::trimBlanks(in.bankPassword);
  return {true, {}, 0};
}

std::string TDay::Text() const {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", year, month, day);
  return digits;
}

std::int32_t TDay::Number() const { return year * 10000 + month * 100 + day; }

long TDay::Serial() const {
  // Days from the civil calendar (proleptic Gregorian).
  const int y = year - (month <= 2);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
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
  if (d.day > kDays[d.month - 1] || (d.month == 2 && d.day == 29 && !leap)) return std::nullopt;
  return d;
}

TDay DayBefore(const TDay& d) {
  if (d.day > 1) return {d.year, d.month, d.day - 1};
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int month = d.month == 1 ? 12 : d.month - 1;
  const int year = d.month == 1 ? d.year - 1 : d.year;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return {year, month, kDays[month - 1] + (month == 2 && leap ? 1 : 0)};
}

std::string CheckQueryRange(const TDay& start, const TDay& end) {
  if (start.Serial() > end.Serial()) return "查询起始日期不能大于结束日期";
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
  if (in.typeIndex < 0 || in.typeIndex > 2) return refuse("请选择预约类型！", TBookingFocus::Type);
  if (platform::trimView(in.bankEntry).empty()) return refuse("尚未选择预约银行！", TBookingFocus::Bank);
  if (platform::trimView(in.bankAccount).empty())
    return refuse("银行帐号为空，预约操作不能继续进行！", TBookingFocus::None);
  if (platform::trimView(in.amount).empty()) return refuse("请输入预约金额！", TBookingFocus::Amount);
  const auto amount = ParseAmount(in.amount);
  if (!amount) return refuse("请检查预约金额输入是否符合要求！", TBookingFocus::Amount);
  if (!(*amount > 0)) return refuse("预约金额必须大于0！", TBookingFocus::Amount);
  platform::writeFixed(record.draw_type, kDrawTypes[in.typeIndex]);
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
  if (draw > ParseAmount(bookedAmount).value_or(0))
    return refuse("取款金额不能大于预约金额！", TDrawFocus::Amount);
  return {true, {}, 0};
}

}  // namespace fxdesk
