/*
 * Computes the texts, numbers and checks behind the group settings from plain records and row
 * texts, and keeps no state between calls. Groups and clients share one record deque, so each
 * lookup tests Kind before it trusts the other fields. Texts from grids and edits become numbers
 * through NumberOr, where the caller's fallback decides what an unreadable text means.
 */
#include "plugins/group/manage/uGroupManageRules.h"

#include <QString>
#include <algorithm>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "plugins/group/uSDK.h"

namespace basketplug::manage {

namespace {
std::string accountOf(const TAgencyClientRecord& r) {
  return platform::trimBlanks(platform::readFixed(r.FundAccount));
}
}  // namespace

std::string ModeText(std::int32_t mode) { return mode == 1 ? kModeByBase : kModeByTotal; }

std::int32_t ModeOfText(std::string_view text) { return platform::trimView(text) == kModeByBase ? 1 : 2; }

std::int32_t NumberOr(std::string_view text, std::int32_t fallback) {
  return platform::parseInt32(platform::trimView(text)).value_or(fallback);
}

std::string Item(std::string_view text, int index) { return TToolKit::GetField(text, index, ';'); }

std::int32_t MaxGroupNo(const std::deque<TAgencyClientRecord>& records) {
  std::int32_t most = 0;
  for (const auto& r : records) {
    if (r.Kind == kCreditedGroup) most = std::max(most, r.GroupNo);
  }
  return most;
}

std::string ClientNameAndCheck(const std::deque<TAgencyClientRecord>& records, std::string_view account) {
  // Both sides are trimmed before comparing, so blanks around an account do not prevent a match.
  const std::string wanted = platform::trimBlanks(account);
  for (const auto& r : records) {
    if (r.Kind == kCreditedClient && accountOf(r) == wanted) {
      return platform::readFixed(r.ClientName) + ";" + (r.CheckResult == 1 ? "Yes" : "No");
    }
  }
  return {};
}

std::string GroupNameOf(const std::deque<TAgencyClientRecord>& records, std::int32_t groupNo) {
  for (const auto& r : records) {
    if (r.Kind == kCreditedGroup && r.GroupNo == groupNo) return platform::readFixed(r.GroupName);
  }
  return {};
}

std::vector<std::string> AddableClients(const std::deque<TAgencyClientRecord>& records,
                                        const std::vector<std::string>& members) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    if (r.Kind != kCreditedClient) continue;
    const std::string account = accountOf(r);
    // Only the record side is trimmed, so members must already hold trimmed accounts for this
    // exact comparison to exclude them.
    if (std::find(members.begin(), members.end(), account) != members.end()) continue;
    out.push_back(account + " " + platform::readFixed(r.ClientName));
  }
  return out;
}

std::string CleanGroupName(std::string_view typed) {
  std::string kept;
  for (char c : typed) {
    // Item splits on ";", so one inside a name would shift the items behind it. Dropping it before
    // the cut lets the 32 count kept characters only.
    if (c != ';') kept.push_back(c);
  }
  // The cut is made on a QString because cutting the UTF-8 bytes could split a Chinese character.
  return QString::fromStdString(kept).left(32).toStdString();
}

std::optional<std::string> MultipleProblem(std::string_view text, bool byTotal) {
  const std::string what = byTotal ? "最小手数" : "倍数";
  if (platform::trimView(text).empty()) return what + "设置不能为空！";
  // The fallback 0 makes a text that is no number fail just like "0" or "-3".
  if (NumberOr(text, 0) <= 0) return what + "设置必须大于0！";
  return std::nullopt;
}

std::int32_t NextOrderNo(const std::vector<TMemberRow>& rows) {
  if (rows.empty()) return 1;
  return NumberOr(rows.back().OrderNo, 0) + 1;
}

std::vector<TClientOrderItem> ClientOrderChanges(std::int32_t groupNo, const std::vector<TMemberRow>& rows) {
  std::vector<TClientOrderItem> items;
  std::int32_t number = 0;
  for (const auto& row : rows) {
    if (platform::trimView(row.FundAccount).empty()) break;
    ++number;
    // The comparison is on text, so "02" in row 2 is queued too. Rows showing 1, 3, 2 queue the
    // second row with number 2 and the third with number 3.
    if (row.OrderNo == std::to_string(number)) continue;
    items.push_back(
        {groupNo, platform::trimBlanks(row.FundAccount), NumberOr(row.Multiple, 0), number, row.OrderNo});
  }
  return items;
}

}  // namespace basketplug::manage
