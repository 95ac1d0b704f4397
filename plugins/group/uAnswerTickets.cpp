/*
 * Keeps the open requests in the order asked and pairs each answer with one of them, so a found
 * ticket also removes those ahead of it.
 */
#include "plugins/group/uAnswerTickets.h"

#include <algorithm>

#include "platform/core/TextUtil.h"

namespace basketplug {

bool SameContract(std::string_view a, std::string_view b) {
  return platform::equalsNoCase(platform::trimView(a), platform::trimView(b));
}

std::uint64_t TAnswerTickets::Asked(std::string account, std::string contract) {
  // Ids count up and survive Clear, so a late Withdraw cannot remove a newer ticket.
  const std::uint64_t id = next_++;
  tickets_.push_back({id, std::move(account), std::move(contract)});
  return id;
}

void TAnswerTickets::Withdraw(std::uint64_t id) {
  std::erase_if(tickets_, [id](const TAnswerTicket& t) { return t.id == id; });
}

std::optional<TAnswerTicket> TAnswerTickets::Answered(std::string_view namedAccount,
                                                      std::string_view namedContract) {
  const std::string_view account = platform::trimView(namedAccount);
  const std::string_view contract = platform::trimView(namedContract);
  const auto match = std::find_if(tickets_.begin(), tickets_.end(), [&](const TAnswerTicket& t) {
    return (account.empty() || platform::trimView(t.account) == account) &&
           (contract.empty() || SameContract(t.contract, contract));
  });
  // An answer without a match leaves the queue untouched.
  if (match == tickets_.end()) return std::nullopt;
  TAnswerTicket ticket = std::move(*match);
  // With tickets A, B, C and an answer naming B, A and B go and C stays.
  tickets_.erase(tickets_.begin(), match + 1);
  return ticket;
}

}  // namespace basketplug
