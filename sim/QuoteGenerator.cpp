// Seeded random walk of the scenario's contracts, packed into quote records.

#include "sim/QuoteGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/TextCodec.h"

namespace fxsim {
namespace {

// The field is zeroed first, so shorter text ends in zeros. Text as long as the field or longer
// fills every byte and leaves no closing zero, so readers must go by the field's width.
void PutText(char* field, std::size_t width, std::string_view text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(width, text.size()));
}

}  // namespace

QuoteGenerator::QuoteGenerator(const Scenario& scenario) : QuoteGenerator(scenario, scenario.seed) {}

QuoteGenerator::QuoteGenerator(const Scenario& scenario, std::uint64_t seed)
    : state_(seed), combinations_(scenario.combinations) {
  for (const SimContract& c : scenario.contracts) {
    // A contract without a usable step or pre-settlement is dropped, so positions in contracts_
    // may differ from those in scenario.contracts. The negated tests also catch NaN.
    if (!(c.priceStep > 0) || !(c.preSettlement > 0)) continue;
    ContractState s;
    s.contract = c;
    const double up = c.upLimit > 0 ? c.upLimit : c.preSettlement * 1.1;
    const double down = c.downLimit > 0 ? c.downLimit : c.preSettlement * 0.9;
    // The 1e-9 keeps a quotient that falls just under a whole number from losing a tick. With
    // pre-settlement 4600, step 0.2 and limit 5060, 460 / 0.2 gives 2300, and 2295 remains after
    // the five-level room is taken off.
    s.maxTicks = static_cast<std::int64_t>(std::floor((up - c.preSettlement) / c.priceStep + 1e-9));
    s.minTicks = -static_cast<std::int64_t>(std::floor((c.preSettlement - down) / c.priceStep + 1e-9));
    // Leave room for five levels on each side.
    s.maxTicks = std::max<std::int64_t>(0, s.maxTicks - 5);
    // Ending at 0 at the most, as maxTicks ends at 0 at the least, keeps minTicks <= maxTicks,
    // which std::clamp requires.
    s.minTicks = std::min<std::int64_t>(0, s.minTicks + 5);
    s.ticks = std::clamp<std::int64_t>(Uniform(-3, 3), s.minTicks, s.maxTicks);
    s.highTicks = s.lowTicks = s.ticks;
    s.openInterest = static_cast<std::int32_t>(Uniform(10000, 200000));
    contracts_.push_back(std::move(s));
  }
  // Both record lists get their full size before Step(), because Fill and FillArbit write by
  // index.
  quotes_.resize(contracts_.size());
  arbitQuotes_.resize(combinations_.size());
  Step();
}

std::uint64_t QuoteGenerator::Next() {
  // Unsigned wrap-around is intended here. The state advances by this addition alone; the mixing
  // below shapes only the returned value.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::int64_t QuoteGenerator::Uniform(std::int64_t lo, std::int64_t hi) {
  // Both ends count, hence the 1: Uniform(-2, 2) has a span of 5, remainders 0 to 4 and results -2
  // to 2. lo must not exceed hi.
  const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
  return lo + static_cast<std::int64_t>(Next() % span);
}

// Each contract draws three numbers in a fixed order: move, lots, open interest. Adding, dropping
// or reordering draws changes the quotes that follow for a given seed.
void QuoteGenerator::Step() {
  ++steps_;
  for (std::size_t i = 0; i < contracts_.size(); ++i) {
    ContractState& s = contracts_[i];
    s.ticks = std::clamp<std::int64_t>(s.ticks + Uniform(-2, 2), s.minTicks, s.maxTicks);
    s.highTicks = std::max(s.highTicks, s.ticks);
    s.lowTicks = std::min(s.lowTicks, s.ticks);
    const auto lots = static_cast<std::int32_t>(Uniform(1, 50));
    s.volume += lots;
    s.openInterest = std::max<std::int32_t>(0, s.openInterest + static_cast<std::int32_t>(Uniform(-20, 20)));
    // The contract multiplier is left out, so turnover / volume in Fill is a price and not a money
    // amount.
    s.turnover += lots * (s.contract.preSettlement + static_cast<double>(s.ticks) * s.contract.priceStep);
    if (steps_ == 1)
      s.openPrice = s.contract.preSettlement + static_cast<double>(s.ticks) * s.contract.priceStep;
    Fill(i);
  }
  // Combinations come last, since they read the leg quotes rebuilt in the loop above.
  for (std::size_t i = 0; i < combinations_.size(); ++i) FillArbit(i);
}

void QuoteGenerator::Fill(std::size_t index) {
  const ContractState& s = contracts_[index];
  const SimContract& c = s.contract;
  auto price = [&](std::int64_t ticks) { return c.preSettlement + static_cast<double>(ticks) * c.priceStep; };
  fxdesk::TQuoteRecord& q = quotes_[index];
  std::memset(&q, 0, sizeof q);
  PutText(q.ContractCode, sizeof q.ContractCode, c.code);
  PutText(q.ExchType, sizeof q.ExchType, c.exchange);
  q.PreSquarePrice = c.preSettlement;
  q.PreClosePrice = c.preSettlement;
  // Without a set limit, the five ticks of room are added back: maxTicks 2295 gives tick 2300, or
  // 5060 from 4600 at step 0.2. The outermost level, at ticks + 5, can just reach it.
  q.UpLimitPrice = c.upLimit > 0 ? c.upLimit : price(s.maxTicks + 5);
  q.DownLimitPrice = c.downLimit > 0 ? c.downLimit : price(s.minTicks - 5);
  q.CurrentPrice = price(s.ticks);
  q.OpenPrice = s.openPrice;
  q.HighPrice = price(s.highTicks);
  q.LowPrice = price(s.lowTicks);
  q.RealAmount = s.volume;
  q.UnRealAmount = s.openInterest;
  q.AvgPrice = s.volume > 0 ? s.turnover / s.volume : q.CurrentPrice;
  q.Direction = q.CurrentPrice - c.preSettlement;
  // Amounts of the five levels follow from the index, the step count and the level.
  auto amount = [&](int level) {
    // The result lies between 1 and 60 and uses no random draw. For index 0 at step 1, level 0
    // gives 1 + 3 = 4 and level 1 gives 1 + 14 = 15.
    return static_cast<std::int32_t>(1 +
                                     (index * 7 + steps_ * 3 + static_cast<std::uint64_t>(level) * 11) % 60);
  };
  q.BuyPrice1 = price(s.ticks - 1);
  q.BuyAmount1 = amount(0);
  q.SellPrice1 = price(s.ticks + 1);
  q.SellAmount1 = amount(1);
  for (int l = 0; l < 4; ++l) {
    q.BuyLevels[l].Price = price(s.ticks - 2 - l);
    q.BuyLevels[l].Amount = amount(2 + 2 * l);
    q.SellLevels[l].Price = price(s.ticks + 2 + l);
    q.SellLevels[l].Amount = amount(3 + 2 * l);
  }
}

void QuoteGenerator::FillArbit(std::size_t index) {
  const SimCombination& k = combinations_[index];
  fxdesk::TArbitQuoteRecord& a = arbitQuotes_[index];
  std::memset(&a, 0, sizeof a);
  PutText(a.ArbitCode, sizeof a.ArbitCode, k.code);
  PutText(a.ExchType, sizeof a.ExchType, k.exchange);
  PutText(a.FirstLeg, sizeof a.FirstLeg, k.firstLeg);
  PutText(a.SecondLeg, sizeof a.SecondLeg, k.secondLeg);
  a.ArbiType = k.kind;
  const auto* first = FindQuote(k.firstLeg);
  const auto* second = FindQuote(k.secondLeg);
  // A leg may name a contract the constructor dropped; the record then keeps its codes and zero
  // prices.
  if (!first || !second) return;
  if (first->BuyPrice1 > 0 && second->SellPrice1 > 0) {
    // Buying the spread pairs the first leg's bid with the second's ask. With legs quoted
    // 5599/5601 and 5649/5651, the bid is 5599 - 5651 = -52 and the ask below is 5601 - 5649 =
    // -48, so negative prices are normal.
    a.BuyPrice = first->BuyPrice1 - second->SellPrice1;
    a.BuyAmount = std::min(std::int32_t{first->BuyAmount1}, std::int32_t{second->SellAmount1});
    a.TotalBuyAmount = a.BuyAmount * 3;
  }
  if (first->SellPrice1 > 0 && second->BuyPrice1 > 0) {
    a.SellPrice = first->SellPrice1 - second->BuyPrice1;
    a.SellAmount = std::min(std::int32_t{first->SellAmount1}, std::int32_t{second->BuyAmount1});
    a.TotalSellAmount = a.SellAmount * 3;
  }
  // The packed record's fields are read into values before std::max and
  // std::min bind references to them.
  a.HighPrice = std::max(double{a.BuyPrice}, double{a.SellPrice});
  a.LowPrice = std::min(double{a.BuyPrice}, double{a.SellPrice});
  // The widest spread sets the first leg's top against the second's bottom: 6160 - 5085 = 1075,
  // and the lower limit is 5040 - 6215 = -1175.
  a.UpLimitPrice = first->UpLimitPrice - second->DownLimitPrice;
  a.DownLimitPrice = first->DownLimitPrice - second->UpLimitPrice;
}

// contracts_ and quotes_ share their indexes. The pointer leads into quotes_, so the next Step()
// changes what it shows.
const fxdesk::TQuoteRecord* QuoteGenerator::FindQuote(std::string_view code) const {
  for (std::size_t i = 0; i < contracts_.size(); ++i)
    if (contracts_[i].contract.code == code) return &quotes_[i];
  return nullptr;
}

std::optional<fxdesk::TQuoteRecord> QuoteGenerator::Quote(std::string_view code) const {
  if (const auto* q = FindQuote(code)) return *q;
  return std::nullopt;
}

std::optional<fxdesk::TArbitQuoteRecord> QuoteGenerator::ArbitQuote(std::string_view code) const {
  for (std::size_t i = 0; i < combinations_.size(); ++i)
    if (combinations_[i].code == code) return arbitQuotes_[i];
  return std::nullopt;
}

}  // namespace fxsim
