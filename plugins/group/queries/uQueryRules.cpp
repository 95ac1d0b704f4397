/*
 * Turns the group's client records into selector items and client rows, decides whether a paged or
 * bill query comes too early, and keeps the account behind each outstanding query. The list and
 * rate functions hold no state: the caller passes in the records or the last accepted time. Only
 * the query owners remember anything, one ticket queue per function number, filled by asking and
 * consulted when an answer arrives.
 */
#include "plugins/group/queries/uQueryRules.h"

#include <algorithm>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "plugins/group/manage/uGroupManageRules.h"

namespace basketplug::queries {

namespace {
std::string accountOf(const TAgencyClientRecord& r) {
  return platform::trimBlanks(platform::readFixed(r.FundAccount));
}
constexpr int kMsPerDay = 24 * 60 * 60 * 1000;
}  // namespace

std::vector<std::string> GroupSelectorItems(const std::deque<TAgencyClientRecord>& records) {
  std::vector<std::string> items;
  for (const auto& r : records) {
    if (r.Kind == kCreditedGroup)
      items.push_back(std::to_string(r.GroupNo) + " " + platform::readFixed(r.GroupName));
  }
  items.push_back(kAllClients);
  // Compares as text, so "10 x" comes before "2 x"; 'A' sorts after the digits, which puts the
  // all-clients item last.
  std::sort(items.begin(), items.end());
  return items;
}

std::vector<ClientRow> ClientRowsOf(const std::deque<TAgencyClientRecord>& records,
                                    std::string_view selectorText) {
  std::vector<ClientRow> rows;
  if (selectorText.empty()) return rows;
  const std::string head(selectorText.substr(0, selectorText.find(' ')));
  const auto group = platform::parseInt32(platform::trimView(head));
  // Any head that is not a number selects all clients, not just "A".
  if (!group) {
    for (const auto& r : records) {
      if (r.Kind == kCreditedClient)
        rows.push_back({accountOf(r), platform::readFixed(r.ClientName), r.CheckResult == 1 ? "Yes" : "No"});
    }
    return rows;
  }
  for (const auto& r : records) {
    if (r.Kind != kCreditedMember || r.GroupNo != *group) continue;
    const std::string account = accountOf(r);
    // The name and check result are looked up by account in the client records, not read from the
    // member record.
    const std::string nameAndCheck = manage::ClientNameAndCheck(records, account);
    rows.push_back({account, manage::Item(nameAndCheck, 0), manage::Item(nameAndCheck, 1)});
  }
  return rows;
}

bool PagedQueryTooSoon(std::optional<std::uint32_t> lastAccepted, std::uint32_t now) {
  // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 is 32 ms, still refused.
  // Exactly 250 ms passes.
  return lastAccepted && now - *lastAccepted < 250;
}

bool BillQueryTooSoon(std::optional<QTime> lastAccepted, QTime now) {
  if (!lastAccepted) return false;
  int elapsed = lastAccepted->msecsTo(now);
  // 23:59:59.800 to 00:00:00.300 gives -86399500; adding a day makes it 500 ms, so the query is
  // refused.
  if (elapsed < 0) elapsed += kMsPerDay;
  return elapsed < 1000;
}

std::string BillFileName(bool monthly, const QDate& date) {
  return monthly ? date.toString("yyyyMM").toStdString() + "月帐单.txt"
                 : date.toString("yyyyMMdd").toStdString() + "日帐单.txt";
}

std::int32_t DateNumber(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

std::uint64_t TQueryOwners::Asked(std::int32_t fn, std::string account) {
  return asked_[fn].Asked(std::move(account));
}

void TQueryOwners::Withdraw(std::int32_t fn, std::uint64_t id) {
  if (auto it = asked_.find(fn); it != asked_.end()) it->second.Withdraw(id);
}

std::optional<std::string> TQueryOwners::Answered(std::int32_t fn, std::string_view answerAccount) {
  // Uses find, not operator[], so an unasked number leaves no empty entry behind.
  auto it = asked_.find(fn);
  if (it == asked_.end()) return std::nullopt;
  auto ticket = it->second.Answered(answerAccount);
  if (!ticket) return std::nullopt;
  return std::move(ticket->account);
}

// Drops all outstanding tickets of this number; later answers get nullopt until it is asked again.
void TQueryOwners::Forget(std::int32_t fn) { asked_.erase(fn); }

}  // namespace basketplug::queries
