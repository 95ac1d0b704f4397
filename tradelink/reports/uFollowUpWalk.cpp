/*
 * Keeps the list of pending follow-up actions in step with the orders they wait for: it registers
 * actions before their orders go out, gives a reverse open its closing order's number, and ages
 * out what never completed. The functions hold no state of their own; the list, the call counter
 * and the current tick belong to the caller, and sending, querying and hints go through its
 * callbacks. An awaited_no of -1 marks an action still open to matching, and a match overwrites
 * it.
 */
#include "tradelink/reports/uFollowUpWalk.h"

#include <charconv>
#include <cmath>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uEntrustRecord.h"

namespace fxdesk {

namespace {

// A decimal number; nullopt when the text is none.
std::optional<double> number(std::string_view t) {
  const std::string s = platform::trimBlanks(t);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use, so the end pointer is checked as well:
  // "12x" would otherwise pass as 12.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

void WalkFollowUpTimeouts(TFollowUpList& list, int& counter, std::uint32_t now,
                          const std::function<void()>& young,
                          const std::function<void(const TFollowUpAction&)>& expired) {
  if (list.empty()) return;
  // Calls one and two only raise the counter to 1 and 2; the third makes it 3, resets it and
  // walks. An empty list leaves the counter where it stood.
  if (++counter <= 2) return;
  counter = 0;
  // Going down by index keeps the remaining indexes valid when entry i is erased.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (platform::ticksSince(list[i]->start_tick, now) <= kFollowUpTimeoutMs) {
      young();
      continue;
    }
    // The action leaves the list before expired runs, so the callback no longer finds it there,
    // yet it stays alive until the callback returns.
    const std::unique_ptr<TFollowUpAction> gone = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    expired(*gone);
  }
}

void SendWithFollowUps(TFollowUpList& list, std::size_t orders,
                       const std::function<std::unique_ptr<TFollowUpAction>(std::size_t)>& followUp,
                       const std::function<bool(std::size_t)>& send, const std::function<void()>& notSent) {
  std::vector<const TFollowUpAction*> waiting;
  for (std::size_t i = 0; i < orders; ++i) {
    list.push_back(followUp(i));
    waiting.push_back(list.back().get());
  }
  for (std::size_t i = 0; i < orders; ++i) {
    if (send(i)) continue;
    // Found by address, not by position, because an answer handled during send may already have
    // changed the list. The stored pointer is only compared, so an action that is gone simply
    // matches nothing.
    std::erase_if(list, [a = waiting[i]](const auto& p) { return p.get() == a; });
    notSent();
  }
}

bool SameFollowUpPrice(double a, double b, int decimals) {
  // With one decimal, 3500.04 and 3500.0 both become 35000 and count as equal.
  const double scale = std::pow(10.0, decimals < 0 ? 2 : decimals);
  return std::llround(a * scale) == std::llround(b * scale);
}

TReverseOpenKey ReverseOpenKeyOf(TBizUnpacker& row) {
  TReverseOpenKey key;
  key.contract_code = platform::trimBlanks(row.FieldByName("contract_code")->AsText());
  key.entrust_bs = platform::trimBlanks(row.FieldByName("entrust_bs")->AsText());
  key.futures_direction = platform::trimBlanks(row.FieldByName("futures_direction")->AsText());
  key.price = row.FieldByName("futu_entrust_price")->AsFloat();
  key.amount = row.FieldByName("entrust_amount")->AsFloat();
  key.hedge_type = platform::trimBlanks(row.FieldByName("hedge_type")->AsText());
  return key;
}

bool MatchReverseOpenAction(TFollowUpList& list, const TReverseOpenKey& key, int decimals,
                            std::int32_t entrustNo) {
  // Of two identical waiting actions the newer takes the first answer's number; it is then no
  // longer -1, so the next answer reaches the older one.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TFollowUpAction& a = **it;
    if (a.kind != fkReverseOpen || a.awaited_no != -1) continue;
    const auto price = number(FollowUpField(a.price));
    const auto amount = number(FollowUpField(a.amount));
    // A price or amount that is no number rules the action out instead of counting as 0.
    if (!price || !amount) continue;
    if (key.contract_code == FollowUpField(a.contract_code) &&
        key.entrust_bs == FollowUpField(a.entrust_bs) &&
        key.futures_direction == FollowUpField(a.futures_direction) &&
        SameFollowUpPrice(key.price, *price, decimals) && std::llround(key.amount) == std::llround(*amount) &&
        key.hedge_type == FollowUpField(a.hedge_type)) {
      a.awaited_no = entrustNo;
      // Overwritten only after the comparison above, which needs the closing direction; from here
      // on the action describes the opening order.
      platform::writeFixed(a.futures_direction, kDirectionOpen);
      return true;
    }
  }
  return false;
}

}  // namespace fxdesk
