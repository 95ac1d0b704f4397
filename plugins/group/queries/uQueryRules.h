#pragma once
// Rules of the query page that need no widget: the group selector's items,
// the client list of a selector item, the two rate limits, the bill's file
// name and date number, and which client a query answer belongs to.

#include <QDate>
#include <QTime>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/group/uAgencyRecords.h"
#include "plugins/group/uAnswerTickets.h"

namespace basketplug::queries {

inline constexpr const char* kAllClients = "A 全部客户";
inline constexpr const char* kTooFast = "您的查询频率太快了，请减慢按键速度！";

// One item per group ("number name"), then "A 全部客户"; sorted.
std::vector<std::string> GroupSelectorItems(const std::deque<TAgencyClientRecord>& records);

// The client list of a selector item: fund account, client name, check text
// ("Yes"/"No"). "A ..." lists every client; a group number that group's
// members (name and check empty for a member without client record). An
// empty text gives none.
using ClientRow = std::array<std::string, 3>;
std::vector<ClientRow> ClientRowsOf(const std::deque<TAgencyClientRecord>& records,
                                    std::string_view selectorText);

// Paged queries: refused while less than 250 ms passed since the last
// accepted one (tick counts, across the counter's wrap).
bool PagedQueryTooSoon(std::optional<std::uint32_t> lastAccepted, std::uint32_t now);
// Bill queries: refused while less than one second passed since the last
// accepted one, counted across midnight.
bool BillQueryTooSoon(std::optional<QTime> lastAccepted, QTime now);

// The proposed file name of a saved bill: "YYYYMMDD日帐单.txt" or
// "YYYYMM月帐单.txt".
std::string BillFileName(bool monthly, const QDate& date);
// yyyymmdd as a number.
std::int32_t DateNumber(const QDate& date);

// Which client each query answer belongs to. Every query records the
// account it is asked for, per function number, before it is sent (an answer
// may arrive inside the send); a query that could not be sent is withdrawn.
// Answers of one number come back in the order asked. An answer that names
// its fund account is matched to that account's entry (older entries, whose
// answers were lost, go).
class TQueryOwners {
 public:
  std::uint64_t Asked(std::int32_t fn, std::string account);
  void Withdraw(std::int32_t fn, std::uint64_t id);
  // The account the answer was asked for; nullopt when nobody asked.
  std::optional<std::string> Answered(std::int32_t fn, std::string_view answerAccount = {});
  void Forget(std::int32_t fn);

 private:
  std::map<std::int32_t, TAnswerTickets> asked_;
};

}  // namespace basketplug::queries
