#pragma once
// Deterministic quotes for the scenario's contracts and combinations. Each
// step moves every last price by a few price steps (a seeded random walk kept
// inside the contract's limits) and rebuilds the five bid and ask levels
// around it. The same seed and scenario give the same quotes on every run and
// every machine (the generator uses its own integer random source, not the
// library's distributions).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/Scenario.h"
#include "tradelink/records/uQuoteRecords.h"

namespace fxsim {

class QuoteGenerator {
 public:
  explicit QuoteGenerator(const Scenario& scenario);
  QuoteGenerator(const Scenario& scenario, std::uint64_t seed);

  // Moves every contract one step; the combinations follow their legs. The
  // constructor takes the first step, so every quote has prices from the start.
  void Step();
  std::uint64_t Steps() const { return steps_; }

  // The current record of a contract / combination; nullopt for an unknown code.
  std::optional<fxdesk::TQuoteRecord> Quote(std::string_view code) const;
  std::optional<fxdesk::TArbitQuoteRecord> ArbitQuote(std::string_view code) const;
  const std::vector<fxdesk::TQuoteRecord>& Quotes() const { return quotes_; }
  const std::vector<fxdesk::TArbitQuoteRecord>& ArbitQuotes() const { return arbitQuotes_; }

 private:
  struct ContractState {
    SimContract contract;
    std::int64_t ticks = 0;  // last price = preSettlement + ticks * priceStep
    std::int64_t minTicks = 0;
    std::int64_t maxTicks = 0;
    std::int64_t highTicks = 0;
    std::int64_t lowTicks = 0;
    std::int32_t volume = 0;
    std::int32_t openInterest = 0;
    double turnover = 0.0;   // for the average price
    double openPrice = 0.0;  // last price of the first step
  };

  std::uint64_t Next();                                    // splitmix64
  std::int64_t Uniform(std::int64_t lo, std::int64_t hi);  // inclusive
  void Fill(std::size_t index);
  void FillArbit(std::size_t index);
  const fxdesk::TQuoteRecord* FindQuote(std::string_view code) const;

  std::uint64_t state_;
  std::uint64_t steps_ = 0;
  std::vector<ContractState> contracts_;
  std::vector<SimCombination> combinations_;
  std::vector<fxdesk::TQuoteRecord> quotes_;
  std::vector<fxdesk::TArbitQuoteRecord> arbitQuotes_;
};

}  // namespace fxsim
