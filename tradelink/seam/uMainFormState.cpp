/*
 * Holds the open waits in one vector that Started appends to, so its order is the order of
 * sending. Answered, TimedOut and Abandon each take entries out, and the last two hand the removed
 * numbers back.
 */
#include "tradelink/seam/uMainFormState.h"

#include <algorithm>

#include "platform/core/TickClock.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxdesk {

void TAnswerWaits::Started(std::int32_t functionNo, std::uint32_t now) {
  waits_.push_back({functionNo, now});
}

void TAnswerWaits::Answered(std::int32_t functionNo) {
  // The fills query goes out as 634109 and is waited for under the name of
  // 634104 (查成交): its answer ends that wait.
  if (functionNo == FN_QUERY_BUSINESS_BY_MODE) functionNo = FN_QUERY_BUSINESS;
  // The search runs from the front, so with two waits for one number the older ends and the
  // younger stays.
  auto it = std::find_if(waits_.begin(), waits_.end(),
                         [functionNo](const TWait& w) { return w.functionNo == functionNo; });
  if (it != waits_.end()) waits_.erase(it);
}

std::vector<std::int32_t> TAnswerWaits::TimedOut(std::uint32_t now, std::uint32_t timeoutMs) {
  std::vector<std::int32_t> out;
  for (auto it = waits_.begin(); it != waits_.end();) {
    // With since 1000 and timeoutMs 500, the wait ends at now 1500, not at 1499.
    if (platform::ticksSince(it->since, now) < timeoutMs) {
      ++it;
      continue;
    }
    out.push_back(it->functionNo);
    // erase returns the following element, so this branch must not advance the iterator itself.
    it = waits_.erase(it);
  }
  return out;
}

std::vector<std::int32_t> TAnswerWaits::Abandon() {
  std::vector<std::int32_t> out;
  for (const TWait& w : waits_) out.push_back(w.functionNo);
  waits_.clear();
  return out;
}

bool TAnswerWaits::Waiting(std::int32_t functionNo) const {
  return std::any_of(waits_.begin(), waits_.end(),
                     [functionNo](const TWait& w) { return w.functionNo == functionNo; });
}

}  // namespace fxdesk
