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

struct TMainFormState {
  // The answer of the request that waits has arrived. ShowWaitingAnswer
  // clears it and names the request; only that request's answer sets it.
  bool FAnswerArrived = true;
  std::int32_t FWaitingFunctionNo = 0;  // 0: no request waits
  // Log-in answer.
  std::string FLastError;
  bool FLoggedIn = false;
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
  // Tag of the withdraw-all menu item: the cancels of a running withdraw-all
  // whose answers are still awaited (0: none).
  int WithDrawAllTag = 0;
};

}  // namespace fxdesk
