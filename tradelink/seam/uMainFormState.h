#pragma once
// Plain fields of the main window that the answer handlers write and the
// window's timers and dialogs read: answer arrival, pending system messages,
// log-in results, exchange clock offsets, the account folder and the request
// flags of the entry dialogs. Main thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fxdesk {

// Slots of FExchTimeDiff by exchange type "F1" to "F4".
inline constexpr std::size_t kExchangeCount = 4;

// The requests whose answers the user is told to wait for
// (ShowWaitingAnswer): for each, its function number and the tick it went
// out. Any answer of a function number ends the oldest wait for that number,
// a refusal as much as a success; a wait older than the time-out ends as
// timed out (its answer may still come and is handled as any answer).
class TAnswerWaits {
 public:
  void Started(std::int32_t functionNo, std::uint32_t now);
  void Answered(std::int32_t functionNo);
  // The function numbers whose waits began timeoutMs or more before now, in
  // the order they began; those waits end.
  std::vector<std::int32_t> TimedOut(std::uint32_t now, std::uint32_t timeoutMs);
  // The link the requests went out on was lost: no answer of them will come.
  // The function numbers that waited, in the order they began.
  std::vector<std::int32_t> Abandon();
  bool Waiting(std::int32_t functionNo) const;
  bool Empty() const { return waits_.empty(); }

 private:
  struct TWait {
    std::int32_t functionNo;
    std::uint32_t since;
  };
  std::vector<TWait> waits_;
};

struct TMainFormState {
  // The requests waiting for their answers.
  TAnswerWaits FAnswerWaits;
  // Log-in answer.
  std::string FLastError;
  bool FLoggedIn = false;
  // The log-in asked again for the back end's word on the bill (the trade
  // link came back): its answer sets only whether the bill waits.
  bool FBillWordAsked = false;
  std::string FCheckField;
  // Offsets of the exchange clocks to the local clock, milliseconds.
  std::array<std::int32_t, kExchangeCount> FExchTimeDiff{};
  // The identity text the identity dialog sent, stored when the back end
  // accepts it.
  std::string FNewIdentityInfo;
  // Program folder + fund account.
  std::filesystem::path FUserDir;
  // Request flags of the entry dialogs.
  bool FReverseOpenRequest = false;  // the reverse-open dialog is open
  bool FLockHoldRequest = false;     // the lock-position dialog is open
  bool FOppositePrice = false;       // a position row was double-clicked
  // Tag of the withdraw-all menu item: 1 while a withdraw-all's cancel is
  // marked for its answer (which then asks for no orders query), else 0.
  int WithDrawAllTag = 0;
};

}  // namespace fxdesk
