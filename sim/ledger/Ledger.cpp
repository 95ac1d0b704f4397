// The simulated broker's books: orders, fills, positions and money.

#include "sim/ledger/Ledger.h"

#include <algorithm>
#include <cmath>

namespace fxsim {

namespace {

// Holds orders, lots and account totals in memory and derives from them what an account may still
// close, trade with or withdraw. Place checks a ticket and stores it as an order, Fill turns the
// order's hands into new lots or takes them out of held ones while booking profit and fee, and
// CancelRest ends what is left. Holds on lots and money are not stored as totals: Claims and Fund
// add them up from the pending orders on each call. Account books are opened on first use from the
// scenario, and the code here takes no lock itself.
double Sign(std::string_view side) { return side == "1" ? 1.0 : -1.0; }

// Whether the price is a whole number of steps, one step at least (a price
// that rounds to no step at all is no price).
bool OnStep(double price, double step) {
  const double n = price / step;
  // The tolerance is a millionth of a step, because a division of decimal prices is rarely exact:
  // 0.3 / 0.1 gives 2.9999999999999996 and still passes, while 0.25 / 0.1 gives 2.5 and fails. The
  // finite test turns down a step of zero.
  return std::isfinite(n) && std::round(n) >= 1 && std::fabs(n - std::round(n)) < 1e-6;
}

}  // namespace

double RoundCents(double amount) {
  const double r = std::round(amount * 100.0) / 100.0;
  // An amount such as -0.004 rounds to negative zero, which compares equal to 0 and is replaced by
  // the plain one.
  return r == 0 ? 0.0 : r;  // no "-0.00"
}

// An empty refusal means the price is acceptable. Zero passes before the step and limit tests;
// Place then values such an order at the last price.
SimRefusal PriceRefusal(const SimContract& c, double price) {
  if (price == 0) return {};
  if (price < 0 || !OnStep(price, c.priceStep)) return kRefusePriceStep();
  // The small margin keeps a price exactly at a limit from being refused for a floating-point
  // difference.
  if (price > c.upLimit + 1e-9 || price < c.downLimit - 1e-9) return kRefusePriceLimits();
  return {};
}

bool KeepsTodayApart(std::string_view exchange) { return exchange == "F3"; }

double LedgerAccount::Balance() const {
  // Withdrawals and fees are kept as positive totals, hence the minus signs. The profit on open
  // positions is not part of this; Fund adds it to get the equity. With 100000 at the start, 5000
  // in, 2000 out, 300 closing profit and 12.50 fees the balance is 103287.50.
  return RoundCents(startBalance + deposits - withdrawals + closeProfit - fees);
}

// Equity next to zero reports 0 instead of dividing by it; negative equity gives a negative
// percentage.
double LedgerFund::RiskPercent() const { return std::fabs(equity) < 0.001 ? 0.0 : margin / equity * 100.0; }

// Only the address is kept, so the scenario must outlive the ledger, and later changes to it show
// in later calls.
Ledger::Ledger(const Scenario& scenario) : scenario_(&scenario) {}

double Ledger::FeeOf(const SimContract& c, double price, std::int32_t hands) {
  // The fixed and the price-based part add up and are rounded once per call. With 2 per lot, a
  // rate of 0.0001, price 3000, multiplier 10 and 3 hands that is 6 + 9 = 15. Several partial
  // fills can therefore differ by cents from one whole fill.
  return RoundCents(c.feePerLot * hands + c.feeRate * price * c.multiplier * hands);
}

double Ledger::MarginRatio(const SimContract& c, std::string_view side) {
  return side == "1" ? c.longMargin : c.shortMargin;
}

// An opening order builds the position of its own side, while a closing one reduces the opposite
// side: a sell that closes acts on the "1" position.
std::string Ledger::PositionSide(std::string_view bs, std::string_view direction) {
  if (direction == "1") return std::string(bs);
  return bs == "1" ? "2" : "1";
}

double Ledger::LastPrice(const SimContract& c, const LedgerPrices& prices) const {
  const double last = prices ? prices(c) : 0.0;
  // Without a price source, or with a last price not above zero, the previous settlement stands
  // in, so valuations do not fall to zero.
  return last > 0 ? last : c.preSettlement;
}

LedgerAccount& Ledger::Account(std::string_view fundAccount) {
  auto it = accounts_.find(fundAccount);
  if (it != accounts_.end()) return it->second;
  LedgerAccount& a = accounts_[std::string(fundAccount)];
  a.fundAccount = std::string(fundAccount);
  a.startBalance = kDefaultBalance;
  // An account the scenario does not list still gets a book, with the default balance and no
  // positions.
  if (const SimAccount* s = scenario_->FindAccount(fundAccount)) {
    a.startBalance = s->balance;
    // Scenario holdings enter as earlier lots, not today's, so they are valued from the previous
    // settlement.
    for (const SimHolding& h : s->holdings)
      a.positions[{h.contract, h.side, h.hedge}].push_back({h.openPrice, h.hands, false, h.openDate});
  }
  return a;
}

void Ledger::AddLots(std::string_view fundAccount, const LedgerPositionKey& key, LedgerLot lot) {
  // Lots added this way book no fee, profit or journal entry.
  if (lot.hands <= 0) return;
  if (lot.openDate.empty()) lot.openDate = lot.today ? scenario_->tradingDate : "";
  Account(fundAccount).positions[key].push_back(std::move(lot));
}

// Counts the hands that pending closing orders already hold of one position, split into today's
// and earlier lots, so that two orders cannot be promised the same lot.
void Ledger::Claims(const std::string& account, const LedgerPositionKey& key, bool keptApart,
                    std::int32_t& today, std::int32_t& earlier) const {
  today = earlier = 0;
  std::int32_t either = 0;  // claims that take today's lots first
  for (const auto& [no, o] : orders_) {
    if (o.account != account || o.contract != key.contract || o.hedge != key.hedge || o.Opening() ||
        !o.Pending() || PositionSide(o.bs, o.direction) != key.side)
      continue;
    if (!keptApart)
      either += o.Rest();
    else if (o.direction == "4")
      today += o.Rest();
    else
      earlier += o.Rest();
  }
  if (either == 0) return;
  std::int32_t todayHeld = 0;
  // A plain lookup, since this const method must not open a book; a missing account simply has no
  // lots of today.
  auto p = accounts_.find(account);
  if (p != accounts_.end()) {
    auto lots = p->second.positions.find(key);
    if (lots != p->second.positions.end())
      for (const LedgerLot& l : lots->second) todayHeld += l.today ? l.hands : 0;
  }
  // The split follows the order in which Fill consumes lots. Claims of 5 against 3 held today
  // count as 3 of today's and 2 earlier.
  const std::int32_t fromToday = std::min(either, todayHeld);
  today += fromToday;
  earlier += either - fromToday;
}

std::int32_t Ledger::Closable(std::string_view fundAccount, const LedgerPositionKey& key, Lots which) {
  LedgerAccount& a = Account(fundAccount);
  const SimContract* c = scenario_->FindContract(key.contract);
  const bool apart = c && KeepsTodayApart(c->exchange);
  std::int32_t todayHeld = 0, earlierHeld = 0;
  if (auto it = a.positions.find(key); it != a.positions.end())
    for (const LedgerLot& l : it->second) (l.today ? todayHeld : earlierHeld) += l.hands;
  std::int32_t todayClaimed = 0, earlierClaimed = 0;
  // Claims are taken off before answering, and each result is floored at zero in case the claims
  // exceed what is held. An unknown contract is treated as one that does not keep today's lots
  // apart.
  Claims(a.fundAccount, key, apart, todayClaimed, earlierClaimed);
  switch (which) {
    case Lots::Today:
      return std::max(0, todayHeld - todayClaimed);
    case Lots::Earlier:
      return std::max(0, earlierHeld - earlierClaimed);
    case Lots::All:
      break;
  }
  return std::max(0, todayHeld + earlierHeld - todayClaimed - earlierClaimed);
}

// Returns the new order number, or 0 when refused, with the reason in why if the caller passed
// one. On success why is left untouched.
std::int32_t Ledger::Place(const LedgerTicket& t, const LedgerPrices& prices, SimRefusal* why) {
  auto refuse = [why](const SimRefusalKind& kind) {
    if (why) *why = kind();
    return 0;
  };
  const SimContract* c = scenario_->FindContract(t.contract);
  if (!c) return refuse(kRefuseNoSuchContract);
  if (t.bs != "1" && t.bs != "2") return refuse(kRefuseSide);
  if (t.direction != "1" && t.direction != "2" && t.direction != "4" && t.direction != "7")
    return refuse(kRefuseDirection);
  const bool apart = KeepsTodayApart(c->exchange);
  if (t.direction == "4" && !apart) return refuse(kRefuseCloseToday);
  const std::string hedge = t.hedge.empty() ? "0" : t.hedge;
  if (hedge != "0" && hedge != "1") return refuse(kRefuseHedge);
  if (t.amount <= 0) return refuse(kRefuseAmount);
  if (t.amount > kMaxOrderLots) return refuse(kRefuseAmountAboveLimit);
  if (const SimRefusal wrong = PriceRefusal(*c, t.price)) {
    if (why) *why = wrong;
    return 0;
  }
  if (t.stop != LedgerStop::None && !OnStep(t.trigger, c->priceStep)) return refuse(kRefuseTriggerPrice);

  LedgerAccount& a = Account(t.account);
  // The position this ticket would reduce if it closes: a buy closes side "2", a sell side "1".
  const LedgerPositionKey closes{c->code, t.bs == "1" ? "2" : "1", hedge};
  std::string direction = t.direction;
  // Direction "7" is settled here into one concrete direction for the whole amount and never
  // split. On F3 with 3 hands of today and 4 earlier, a ticket for 5 is covered by neither kind
  // and so opens 5 new hands.
  if (direction == "7") {
    if (apart && Closable(t.account, closes, Lots::Today) >= t.amount)
      direction = "4";
    else if (Closable(t.account, closes, apart ? Lots::Earlier : Lots::All) >= t.amount)
      direction = "2";
    else
      direction = "1";
  }
  if (direction == "4" && Closable(t.account, closes, Lots::Today) < t.amount)
    return refuse(kRefuseTodayClosable);
  if (direction == "2" && Closable(t.account, closes, apart ? Lots::Earlier : Lots::All) < t.amount)
    return refuse(kRefuseClosable);

  LedgerOrder o;
  o.account = a.fundAccount;
  o.contract = c->code;
  o.exchange = c->exchange;
  o.bs = t.bs;
  o.direction = direction;
  o.hedge = hedge;
  o.futuresAccount = t.futuresAccount;
  o.price = t.price;
  o.prop = t.prop;
  o.stop = t.stop;
  o.trigger = t.stop != LedgerStop::None ? t.trigger : 0;
  o.amount = t.amount;
  o.time = t.time;
  o.multiplier = c->multiplier;
  // The price used for holding money is fixed on the order, so its frozen margin and fee do not
  // move with the market.
  o.freezePrice = t.price != 0 ? t.price : LastPrice(*c, prices);
  if (o.Opening()) {
    o.marginPerLot = o.freezePrice * c->multiplier * MarginRatio(*c, t.bs);
    const double needed = RoundCents(o.marginPerLot * o.amount) + FeeOf(*c, o.freezePrice, o.amount);
    // Fund runs before the order is stored, so the order does not count against itself. Only
    // opening orders are tested for money.
    if (needed > Fund(t.account, prices).available + 1e-9) return refuse(kRefuseMoney);
  }
  // The number is drawn after the last check, so refused tickets use none up.
  o.no = nextOrder_++;
  orders_[o.no] = o;
  return o.no;
}

void Ledger::Journal(LedgerAccount& a, std::int32_t time, const char* flag, const char* name, double amount,
                     std::string remark) {
  // The entry records the balance at this moment, so callers must update the account totals first.
  a.journal.push_back({nextSerial_++, time, flag, name, RoundCents(amount), a.Balance(), std::move(remark)});
}

// Returns null when the order is unknown, not matchable or has nothing left. The price is taken as
// given and not compared with the order's own.
const LedgerFill* Ledger::Fill(std::int32_t entrustNo, double price, std::int32_t hands, std::int32_t time) {
  auto it = orders_.find(entrustNo);
  if (it == orders_.end() || !it->second.Matchable()) return nullptr;
  LedgerOrder& o = it->second;
  const SimContract* c = scenario_->FindContract(o.contract);
  // A fill larger than the open rest is cut down to it.
  hands = std::min(hands, o.Rest());
  if (!c || hands <= 0) return nullptr;
  LedgerAccount& a = Account(o.account);

  LedgerFill f;
  f.no = nextFill_++;
  f.entrustNo = o.no;
  f.account = o.account;
  f.contract = o.contract;
  f.exchange = o.exchange;
  f.bs = o.bs;
  f.direction = o.direction;
  f.hedge = o.hedge;
  f.futuresAccount = o.futuresAccount;
  f.price = price;
  f.hands = hands;
  f.time = time;
  f.fee = FeeOf(*c, price, hands);

  const LedgerPositionKey key{o.contract, PositionSide(o.bs, o.direction), o.hedge};
  if (o.Opening()) {
    a.positions[key].push_back({price, hands, true, scenario_->tradingDate});
  } else {
    auto& lots = a.positions[key];
    const bool apart = KeepsTodayApart(o.exchange);
    // Today's lots first, then the earlier ones; on F3 only the kind the order names.
    std::int32_t left = hands;
    // Closing 4 hands against 2 of today and 5 earlier takes 2 and 2 and leaves one close record
    // per lot touched.
    for (const bool today : {true, false}) {
      if (apart && today != (o.direction == "4")) continue;
      for (LedgerLot& l : lots) {
        if (l.today != today || l.hands <= 0 || left == 0) continue;
        const std::int32_t taken = std::min(l.hands, left);
        left -= taken;
        LedgerClose x;
        x.fillNo = f.no;
        x.account = o.account;
        x.contract = o.contract;
        x.side = key.side;
        x.hedge = o.hedge;
        x.today = l.today;
        x.openDate = l.openDate;
        x.openPrice = l.openPrice;
        x.closePrice = price;
        x.preSettlement = c->preSettlement;
        x.hands = taken;
        x.time = time;
        const double sign = Sign(key.side);
        // Today's lots are measured from their opening price, earlier ones from the previous
        // settlement. A long lot opened at 3000, settled at 3050 and closed at 3060 with 2 hands
        // and multiplier 10 gives 200 here, and 1200 in profitFloat, which is measured from the
        // opening price.
        x.profit =
            RoundCents(sign * (price - (l.today ? l.openPrice : c->preSettlement)) * c->multiplier * taken);
        x.profitFloat = RoundCents(sign * (price - l.openPrice) * c->multiplier * taken);
        l.hands -= taken;
        f.closeProfit += x.profit;
        f.closeProfitFloat += x.profitFloat;
        closes_.push_back(std::move(x));
      }
    }
    // Emptied lots go only after the loops, as erasing inside them would break the iteration.
    lots.erase(std::remove_if(lots.begin(), lots.end(), [](const LedgerLot& l) { return l.hands <= 0; }),
               lots.end());
    // This ends the life of what lots refers to, so it must not be used after this point.
    if (lots.empty()) a.positions.erase(key);
    f.closeProfit = RoundCents(f.closeProfit);
    f.closeProfitFloat = RoundCents(f.closeProfitFloat);
    a.closeProfit = RoundCents(a.closeProfit + f.closeProfit);
    a.closeProfitFloat = RoundCents(a.closeProfitFloat + f.closeProfitFloat);
  }
  o.filled += hands;
  o.filledValue += price * c->multiplier * hands;
  o.fees = RoundCents(o.fees + f.fee);
  o.status = o.filled == o.amount ? '8' : '7';
  const std::string remark = o.contract + " " + std::to_string(o.no);
  if (!o.Opening()) Journal(a, time, kJournalCloseProfit, "平仓盈亏", f.closeProfit, remark);
  // The fee is added after the profit entry is written, so each entry shows its own balance. From
  // 100000, a profit of 200 and a fee of 6 give 100200 and then 100194.
  a.fees = RoundCents(a.fees + f.fee);
  Journal(a, time, kJournalFee, "手续费", -f.fee, remark);
  fills_.push_back(std::move(f));
  return &fills_.back();
}

bool Ledger::CancelRest(std::int32_t entrustNo) {
  auto it = orders_.find(entrustNo);
  if (it == orders_.end() || !it->second.Pending()) return false;
  LedgerOrder& o = it->second;
  o.cancelled = o.amount - o.filled;
  // An order for 10 with 4 filled ends as '5' with 6 cancelled; one with no fill ends as '6'. No
  // money is booked, since fees arise only from fills.
  o.status = o.filled > 0 ? '5' : '6';
  return true;
}

// The pointer leads to the stored order itself, so changes made through it affect later claims and
// funds.
LedgerOrder* Ledger::Order(std::int32_t entrustNo) {
  auto it = orders_.find(entrustNo);
  return it == orders_.end() ? nullptr : &it->second;
}

// A positive amount pays in, a negative one takes out, and an empty refusal means it was booked.
SimRefusal Ledger::Transfer(std::string_view fundAccount, double amount, std::int32_t time,
                            std::string_view remark, const LedgerPrices& prices) {
  amount = RoundCents(amount);
  // Checked before anything is changed, so a refused withdrawal leaves no trace in totals or
  // journal.
  if (amount < 0 && -amount > Fund(fundAccount, prices).fetchable + 1e-9) return kRefuseFetchable();
  LedgerAccount& a = Account(fundAccount);
  if (amount >= 0)
    a.deposits = RoundCents(a.deposits + amount);
  else
    a.withdrawals = RoundCents(a.withdrawals - amount);
  Journal(a, time, amount >= 0 ? kJournalDeposit : kJournalWithdrawal, amount >= 0 ? "入金" : "出金", amount,
          std::string(remark));
  return {};
}

std::vector<LedgerPositionRow> Ledger::Positions(std::string_view fundAccount, const LedgerPrices& prices) {
  LedgerAccount& a = Account(fundAccount);
  std::vector<LedgerPositionRow> rows;
  for (const auto& [key, lots] : a.positions) {
    const SimContract* c = scenario_->FindContract(key.contract);
    if (!c || lots.empty()) continue;
    LedgerPositionRow r;
    r.key = key;
    r.exchange = c->exchange;
    r.name = c->name;
    r.multiplier = c->multiplier;
    r.lastPrice = LastPrice(*c, prices);
    r.preSettlement = c->preSettlement;
    const double sign = Sign(key.side);
    const double ratio = MarginRatio(*c, key.side);
    double margin = 0, profit = 0, floating = 0;
    for (const LedgerLot& l : lots) {
      const double value = l.openPrice * c->multiplier * l.hands;
      (l.today ? r.todayValue : r.earlierValue) += value;
      (l.today ? r.todayHands : r.earlierHands) += l.hands;
      // Margin uses the same base price as the profit below: the opening price for today's lots,
      // the previous settlement for earlier ones.
      margin += (l.today ? l.openPrice : c->preSettlement) * c->multiplier * l.hands * ratio;
      profit += sign * (r.lastPrice - (l.today ? l.openPrice : c->preSettlement)) * c->multiplier * l.hands;
      floating += sign * (r.lastPrice - l.openPrice) * c->multiplier * l.hands;
    }
    r.hands = r.todayHands + r.earlierHands;
    r.todayValue = RoundCents(r.todayValue);
    r.earlierValue = RoundCents(r.earlierValue);
    // Weighted by hands: 2 at 3000 and 1 at 3030 with multiplier 10 are worth 90300, and divided
    // by 30 that gives 3010.
    r.averagePrice = (r.todayValue + r.earlierValue) / (static_cast<double>(c->multiplier) * r.hands);
    r.margin = RoundCents(margin);
    r.holdProfit = RoundCents(profit);
    r.holdProfitFloat = RoundCents(floating);
    std::int32_t todayClaimed = 0, earlierClaimed = 0;
    Claims(a.fundAccount, key, KeepsTodayApart(c->exchange), todayClaimed, earlierClaimed);
    r.todayClosable = std::max(0, r.todayHands - todayClaimed);
    // Both kinds of claims come off the total, while todayClosable loses only the claims on
    // today's lots.
    r.closable = std::max(0, r.hands - todayClaimed - earlierClaimed);
    rows.push_back(std::move(r));
  }
  return rows;
}

LedgerFund Ledger::Fund(std::string_view fundAccount, const LedgerPrices& prices) {
  LedgerAccount& a = Account(fundAccount);
  LedgerFund f;
  f.startBalance = a.startBalance;
  f.deposits = a.deposits;
  f.withdrawals = a.withdrawals;
  f.closeProfit = a.closeProfit;
  f.closeProfitFloat = a.closeProfitFloat;
  f.fees = a.fees;
  f.balance = a.Balance();
  for (const LedgerPositionRow& r : Positions(fundAccount, prices)) {
    f.margin += r.margin;
    f.holdProfit += r.holdProfit;
    f.holdProfitFloat += r.holdProfitFloat;
  }
  for (const auto& [no, o] : orders_) {
    if (o.account != a.fundAccount || !o.Pending()) continue;
    const SimContract* c = scenario_->FindContract(o.contract);
    if (!c) continue;
    // Margin is frozen for opening orders alone, but the expected fee is frozen for closing orders
    // too.
    if (o.Opening()) f.frozenMargin += o.marginPerLot * o.Rest();
    f.frozenFee += FeeOf(*c, o.freezePrice, o.Rest());
  }
  f.margin = RoundCents(f.margin);
  f.holdProfit = RoundCents(f.holdProfit);
  f.holdProfitFloat = RoundCents(f.holdProfitFloat);
  f.frozenMargin = RoundCents(f.frozenMargin);
  f.frozenFee = RoundCents(f.frozenFee);
  f.equity = RoundCents(f.balance + f.holdProfit);
  f.available = RoundCents(f.equity - f.margin - f.frozenMargin - f.frozenFee);
  // Unrealised gains can back new orders but not be withdrawn. With balance 100000, holding profit
  // 2000 and margin 30000, available is 72000 and fetchable 70000. A holding loss of 2000 has
  // already lowered the equity, so both are 68000.
  f.fetchable = RoundCents(std::max(0.0, f.available - std::max(0.0, f.holdProfit)));
  return f;
}

}  // namespace fxsim
