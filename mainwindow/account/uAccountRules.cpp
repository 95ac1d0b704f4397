/*
 * Holds the account pages' decisions apart from any widget. A bill query alternates NextPart and
 * Append until Finish hands over the lines; the collector's state lives between those calls. The
 * bank check turns panel input into a request, stopping at the first refusal with its message and
 * the field to focus, and a passed request is then moved into the sending record. The remaining
 * functions format names, addresses and margin lines or limit how often something runs.
 */
#include "mainwindow/account/uAccountRules.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/core/FileIo.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {

std::optional<std::int32_t> TBillCollector::NextPart(std::string_view partText) {
  if (partText == "-1") {
    Drop();
    running_ = true;
    parts_ = 1;
    return 0;
  }
  // An answer arriving after Drop or Finish gets no follow-up request, which ends the chain.
  if (!running_) return std::nullopt;
  // The start counts as part 1, so 999 further calls pass and the next one drops the bill.
  if (++parts_ > kMaxBillParts) {
    Drop();
    return std::nullopt;
  }
  const std::int32_t n = platform::parseInt32(platform::trimView(partText)).value_or(0);
  // Part "7" asks for 8; text that is no number counts as 0 and asks for 1.
  return n + 1;
}

bool TBillCollector::Append(std::string_view text) {
  if (FBillText.size() + text.size() > kMaxBillBytes) {
    Drop();
    return false;
  }
  FBillText += text;
  return true;
}

std::vector<std::string> TBillCollector::Finish() {
  auto lines = platform::splitLines(FBillText);
  Drop();
  return lines;
}

void TBillCollector::Drop() {
  FBillText.clear();
  // clear alone may keep the capacity, which can reach megabytes after a long bill.
  FBillText.shrink_to_fit();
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
  // Unsigned subtraction stays right when the tick counter wraps: last 4294967000 and now 4000
  // give 4296, still refused at 5000. A refused call leaves last_ alone, so repeated clicks don't
  // extend the wait.
  if (last_ && nowTicks - *last_ < intervalMs_) return false;
  last_ = nowTicks;
  return true;
}

std::string UrlEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would make the shift below index outside kHex. Byte 0xC3
  // becomes "%C3".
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
    // A marker whose time can't be read counts as not from today.
    if (!ec) {
      const auto sys = fs::file_time_type::clock::to_sys(written);
      const std::time_t stamp = std::chrono::system_clock::to_time_t(sys);
      std::tm a{};
      std::tm b{};
      localtime_r(&stamp, &a);
      localtime_r(&now, &b);
      // Compares local calendar days, not 24 hours: 23:59 and 00:01 the next day differ.
      if (a.tm_year == b.tm_year && a.tm_yday == b.tm_yday) return false;
    }
  }
  { std::ofstream out(marker, std::ios::binary | std::ios::trunc); }
  // The inner block above has closed the stream by now, so its own write can't replace this time
  // afterwards. The date comes from the caller's now, the same value the next comparison is made
  // against.
  const auto stamp = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(now));
  fs::last_write_time(marker, stamp, ec);
  return true;
}

std::string BailInfoLine(const TContractInfo& c) {
  const std::string head = platform::trimBlanks(platform::readFixed(c.futu_exch_type)) + "," +
                           platform::trimBlanks(platform::readFixed(c.contract_code)) + "," +
                           platform::trimBlanks(platform::readFixed(c.contract_name));
  char tail[160];
  // The ratio is stored as a fraction: 0.12 prints as "12.000000%", and a price step of 0.2 as
  // "0.200".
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
  // The map is ordered by its own key, so the lines are sorted again by the trimmed exchange and
  // contract codes.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  lines.reserve(keyed.size());
  for (auto& [key, line] : keyed) lines.push_back(std::move(line));
  return lines;
}

TCheckResult CheckBankRequest(const TBankRequestInput& in, TBankRequest& out) {
  auto refuse = [](std::string text, TBankFocus focus) {
    return TCheckResult{false, std::move(text), static_cast<int>(focus)};
  };
  if (in.bankEntries.empty()) return refuse("没有开通转帐！", TBankFocus::None);
  // An index out of range, such as -1 for no selection, falls back to the first entry.
  const std::string& entry = in.bankIndex >= 0 && in.bankIndex < static_cast<int>(in.bankEntries.size())
                                 ? in.bankEntries[in.bankIndex]
                                 : in.bankEntries.front();
  // An entry without a space is taken whole, as find then returns npos. Set before the later
  // checks, so even a refused request carries the bank number.
  out.bankNo = entry.substr(0, entry.find(' '));
  if (in.amountEnabled) {
    if (platform::trimView(in.amount).empty()) return refuse("请输入转帐金额！", TBankFocus::Amount);
    const auto amount = ParseAmount(in.amount);
    if (!amount || !(*amount > 0)) return refuse("转帐金额输入不符合要求！", TBankFocus::Amount);
  }
  if (in.confirmEnabled && platform::trimView(in.confirm).empty())
    return refuse("请输入确认金额！", TBankFocus::Confirm);
  // Compares the raw text, so "100" and "100.0" are refused. It also runs when both fields are
  // disabled, so their texts must match for a balance query too.
  if (in.amount != in.confirm) return refuse("两次金额输入不一致！", TBankFocus::Confirm);
  out.amount = platform::trimBlanks(in.confirm);
  switch (in.busiFlagIndex) {
    case 0:
      out.direction = "1";
      out.functionId = 1011;
      break;
    case 1:
      out.direction = "2";
      out.functionId = 1011;
      break;
    case 2:
      out.direction = "4";
      out.functionId = 1013;
      break;
    default:
      return refuse("请选择转帐类型！", TBankFocus::BusiFlag);
  }
  // Copied only after the last check, so a refusal puts no passwords into the request.
  out.fundPassword = platform::trimBlanks(in.fundPassword);
  out.bankPassword = platform::trimBlanks(in.bankPassword);
  return {true, {}, 0};
}

TCheckResult CheckBankRequest(const TBankRequestInput& in, TBankReqParam& param) {
  TBankRequest request;
  const TCheckResult result = CheckBankRequest(in, request);
  // Passes the bank number on even after a refusal; the other fields of param change only on
  // success.
  if (!request.bankNo.empty()) param.bank_no = request.bankNo;
  if (result.ok) MoveBankRequest(request, param);
  return result;
}

void MoveBankRequest(TBankRequest& request, TBankReqParam& param) {
  param.bank_no = request.bankNo;
  param.transfer_direction = request.direction;
  param.function_id = request.functionId;
  param.occur_balance = std::move(request.amount);
  // The passwords are assigned without a move, so the request still holds its own bytes for the
  // wipe below.
  param.fund_password = request.fundPassword;
  param.bank_password = request.bankPassword;
  platform::wipeText(request.fundPassword);
  platform::wipeText(request.bankPassword);
}

}  // namespace fxdesk
