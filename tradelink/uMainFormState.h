#pragma once
// Plain fields of the main window that the answer handlers write and the
// window's timers and dialogs read: answer arrival, pending system messages,
// log-in results, exchange clock offsets, the fund snapshot, the account
// folder and the request flags of the entry dialogs. Main thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fxdesk {

// The fund answer's figures, kept for the calculation thread.
struct TFundSnapshot {
  double rights_balance = 0;
  double enable_balance = 0;
  double fetch_balance = 0;
  double real_drop = 0;
  double real_drop_float = 0;
  double hold_profit = 0;
  double hold_profit_float = 0;
  double bail_balance = 0;
  double real_hold_balanceA = 0;
  double pre_rights_balance = 0;
  double frozen_fare = 0;
  double exch_bail_balance = 0;
  double futu_impawn_balance = 0;
};

// Slots of FExchTimeDiff by exchange type "F1" to "F4".
inline constexpr std::size_t kExchangeCount = 4;

struct TMainFormState {
  // The answer of the request that waits has arrived. ShowWaitingAnswer
  // clears it and names the request; only that request's answer sets it.
  bool FAnswerArrived = true;
  std::int32_t FWaitingFunctionNo = 0;  // 0: no request waits
  // Pending system messages: a level digit followed by the text.
  std::vector<std::string> FMessageList;
  // Log-in answer.
  std::string FLastError;
  bool FLoggedIn = false;
  std::string FCheckField;
  // Offsets of the exchange clocks to the local clock, milliseconds.
  std::array<std::int32_t, kExchangeCount> FExchTimeDiff{};
  // The identity text the identity dialog sent, stored when the back end
  // accepts it.
  std::string FNewIdentityInfo;
  TFundSnapshot FFund;
  // Program folder + fund account.
  std::filesystem::path FUserDir;
  // Request flags of the entry dialogs.
  bool FReverseOpenRequest = false;  // the reverse-open dialog is open
  bool FLockHoldRequest = false;     // the lock-position dialog is open
  bool FOppositePrice = false;       // a position row was double-clicked
  // Tag of the withdraw-all menu item: 1 while a withdraw-all runs.
  int WithDrawAllTag = 0;
};

}  // namespace fxdesk
