#pragma once
// Rules of the group-settings page that need no widget: order-mode texts,
// the pending row texts the management answers read back, the client lists
// of the client dialog, the checks of both dialogs and the reorder queue.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/group/uAgencyRecords.h"

namespace basketplug {

// One change of the reorder chain.
struct TClientOrderItem {
  std::int32_t GroupNo = -1;
  std::string FundAccount;
  std::int32_t BaseRatio = 0;
  std::int32_t OrderNo = 0;  // the new order number
  std::string OldOrderText;  // the order number the row showed before
};

// A member row as the member grid shows it.
struct TMemberRow {
  std::string FundAccount;
  std::string Multiple;
  std::string OrderNo;
};

namespace manage {

inline constexpr const char* kModeByBase = "按基数下单";
inline constexpr const char* kModeByTotal = "按总数下单";

// 1 "按基数下单", any other mode "按总数下单".
std::string ModeText(std::int32_t mode);
// 1 for "按基数下单", 2 for anything else.
std::int32_t ModeOfText(std::string_view text);
// The whole trimmed text as a number; `fallback` when it is none.
std::int32_t NumberOr(std::string_view text, std::int32_t fallback);

// The ";"-separated item `index` (0-based) of a pending text; "" past the end.
std::string Item(std::string_view text, int index);

// Highest group number among the group records; 0 when there is none.
std::int32_t MaxGroupNo(const std::deque<TAgencyClientRecord>& records);
// The first client record's name and check text ("Yes" for a passed check,
// "No" otherwise) joined by ";"; "" when no client record has the account.
std::string ClientNameAndCheck(const std::deque<TAgencyClientRecord>& records, std::string_view account);
// The name of the first group record with that number; "" when none.
std::string GroupNameOf(const std::deque<TAgencyClientRecord>& records, std::int32_t groupNo);
// The client dialog's list for adding: "account name" of every client record
// whose account is not among `members`, in record order.
std::vector<std::string> AddableClients(const std::deque<TAgencyClientRecord>& records,
                                        const std::vector<std::string>& members);

// A typed group name as the dialog keeps it: without ";" and at most 32
// characters.
std::string CleanGroupName(std::string_view typed);
// The client dialog's check of the multiple: the message to show, or none.
// byTotal selects the "最小手数" wording.
std::optional<std::string> MultipleProblem(std::string_view text, bool byTotal);

// Order number of a client added below the member rows: 1 without rows,
// otherwise the last row's order number (0 when it is no number) + 1.
std::int32_t NextOrderNo(const std::vector<TMemberRow>& rows);

// The reorder queue of a group: one item per row (1-based) whose order
// number differs from its row number, in row order. Rows stop at the first
// one without an account.
std::vector<TClientOrderItem> ClientOrderChanges(std::int32_t groupNo, const std::vector<TMemberRow>& rows);

}  // namespace manage
}  // namespace basketplug
