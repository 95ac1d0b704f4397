#pragma once
// Which request an answer belongs to, for answers that do not always say so.
// Every request records a ticket before it is sent (the host may answer
// inside the send); a request that could not be sent takes its ticket back.
// Answers of one kind come back in the order asked: an answer takes the
// oldest ticket, or, when it names its account or contract, the oldest
// ticket with that name (older tickets, whose answers were lost, go).

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace basketplug {

struct TAnswerTicket {
  std::uint64_t id = 0;
  std::string account;
  std::string contract;
};

class TAnswerTickets {
 public:
  // Records a request; the id takes it back with Withdraw.
  std::uint64_t Asked(std::string account, std::string contract = {});
  void Withdraw(std::uint64_t id);
  // The ticket of an answer; nullopt when nobody asked for it. A named
  // account or contract (either may be empty) must match the ticket, the
  // contract without regard to letter case.
  std::optional<TAnswerTicket> Answered(std::string_view namedAccount = {},
                                        std::string_view namedContract = {});
  bool Empty() const { return tickets_.empty(); }
  void Clear() { tickets_.clear(); }

 private:
  std::deque<TAnswerTicket> tickets_;
  std::uint64_t next_ = 1;
};

// The same contract, trimmed, without regard to letter case.
bool SameContract(std::string_view a, std::string_view b);

}  // namespace basketplug
