#pragma once
// TFollowUpAction: the second half of a two-step order command, waiting in the
// main window's follow-up list until the order states reported by the back
// end allow it (or until it ages out).
//
// Text fields hold GBK bytes, zero-filled, at most their width (no NUL when
// full); write and read them with platform::writeFixed / readFixed. The record
// lives in memory only.

#include <cstdint>
#include <memory>
#include <vector>

namespace fxdesk {

enum TFollowUpKind : std::int16_t {
  fkAmend = 1,           // cancel and reprice
  fkReverseOpen = 2,     // close, then open the opposite side
  fkQuickClose = 3,      // one-click close: cancel a working order, re-send the rest
  fkCancelThenSend = 4,  // cancel the working orders of a contract, then send
};

struct TFollowUpAction {
  std::int16_t kind = 0;
  std::uint32_t start_tick = 0;  // platform::tickCount() at registration
  std::int32_t awaited_no = 0;   // kinds 1, 3: entrust number; 2: -1 until matched; 4: cancels awaited
  char contract_code[13] = {};
  char entrust_bs[2] = {};         // "1" buy, "2" sell
  char futures_direction[2] = {};  // "1" open, "2" close, "4" close today
  char price[16] = {};
  char amount[10] = {};
  char hedge_type[2] = {};
  char uplimited_price[16] = {};    // kinds 1 and 2
  char downlimited_price[16] = {};  // kinds 1 and 2
  char futures_account[13] = {};    // kinds 3 and 4
  char futu_exch_type[11] = {};     // kinds 3 and 4
  char entrust_list[1025] = {};     // kind 4: the cancelled orders' numbers, each followed by "|"
  std::int32_t entrust_kind = 0;    // kind 4

  // Book-keeping that keeps repeated answers and reports from acting twice.
  // Kind 4: the listed orders whose cancel has been counted already.
  std::vector<std::int32_t> counted_nos;
  // Kind 2: hands of the closing order opened so far.
  std::int32_t opened_amount = 0;
};

// The main window's list of pending follow-ups, newest last.
using TFollowUpList = std::vector<std::unique_ptr<TFollowUpAction>>;

// Pending follow-ups age out after this many milliseconds.
inline constexpr std::uint32_t kFollowUpTimeoutMs = 6000;

}  // namespace fxdesk
