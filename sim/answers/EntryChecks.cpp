// The order entry's two checks, answered from the market and the book: the
// contract check (634010) gives the step, the limits, the quote's best prices
// and last price, the money available and the hands held; the price check
// (634011) refuses a limit price outside the limits and answers the hands
// that may be entered: for an opening order what the money available buys at
// the price (the last price for a market order) with the side's margin ratio
// and the fee, for a closing order the hands of the opposite position not yet
// claimed (on F3 today's for "4", the earlier ones for "2"), for an automatic
// order the larger of the two.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/core/TextUtil.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/Orders.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr auto B2 = TBizFormat::Biz2;

const SimContract* ContractOf(const Scenario& scenario, std::string_view code) {
  const std::string wanted = platform::trimBlanks(code);
  for (const auto& c : scenario.contracts)
    if (platform::equalsNoCase(c.code, wanted)) return &c;
  return nullptr;
}

double LastPrice(FxSim& sim, const SimContract& c) {
  const auto q = sim.Quotes().Quote(c.code);
  return q && q->CurrentPrice > 0 ? q->CurrentPrice : c.preSettlement;
}

}  // namespace

void RegisterEntryCheckAnswers(FxSim& sim, Scenario&) {
  sim.SetHandler(fxdesk::FN_CHECK_CONTRACT, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const SimContract* c = ContractOf(sim.GetScenario(), r.ValueOr("contract_code"));
    if (!c) return FailAnswer(a, B2, kRefuseNoSuchContract.errorNo, kRefuseNoSuchContract.text);
    const std::string hedge = r.ValueOr("hedge_type");
    SimEntryFigures f =
        SimEntryFiguresOf(sim, r.ValueOr("fund_account"), c->code, hedge.empty() ? "0" : hedge);
    if (hedge.empty()) {
      // A check without a hedge flag (the entry's synchronous refresh) holds
      // the hands of both kinds.
      const SimEntryFigures hedging = SimEntryFiguresOf(sim, r.ValueOr("fund_account"), c->code, "1");
      f.longHands += hedging.longHands;
      f.shortHands += hedging.shortHands;
    }
    const auto q = sim.Quotes().Quote(c->code);
    const double last = LastPrice(sim, *c);
    const double ask = q && q->SellPrice1 > 0 ? q->SellPrice1 : last;
    const double bid = q && q->BuyPrice1 > 0 ? q->BuyPrice1 : last;
    SimTable t({{"futu_price_step", 'F', 20, 4},
                {"uplimited_price", 'F', 20, 4},
                {"downlimited_price", 'F', 20, 4},
                {"sale_low_price", 'F', 20, 4},
                {"buy_high_price", 'F', 20, 4},
                {"futu_last_price", 'F', 20, 4},
                {"futu_exch_type", 'S'},
                {"contract_code", 'S'},
                {"contract_name", 'S'},
                {"enable_balance", 'F', 20, 2},
                {"buy_amount", 'I'},
                {"sale_amount", 'I'}});
    t.AddRow({c->priceStep, c->upLimit, c->downLimit, ask, bid, last, c->exchange, c->code, c->name,
              f.enableBalance, f.longHands, f.shortHands});
    a.Ok(t.Pack(B2));
  });

  sim.SetHandler(fxdesk::FN_CHECK_ENTRUST_PRICE, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const SimContract* c = ContractOf(sim.GetScenario(), r.ValueOr("contract_code"));
    if (!c) return FailAnswer(a, B2, kRefuseNoSuchContract.errorNo, kRefuseNoSuchContract.text);
    // The price is checked as the order will be: 0 (a market order, which
    // has no limit to break) or whole steps within the limits.
    const auto asked = ReadWholePrice(r.ValueOr("futu_entrust_price"));
    const SimRefusal wrong = asked ? PriceRefusal(*c, *asked) : kRefusePriceStep();
    if (wrong) return FailAnswer(a, B2, wrong.errorNo, wrong.text);
    const double price = *asked;
    const std::string account = r.ValueOr("fund_account");
    const std::string bs = r.ValueOr("entrust_bs", "1");
    const std::string direction = r.ValueOr("futures_direction", "1");
    const LedgerPositionKey closes{c->code, bs == "2" ? "1" : "2", r.ValueOr("hedge_type", "0")};
    Ledger& books = sim.Books();
    const bool apart = KeepsTodayApart(c->exchange);
    const std::int32_t closable =
        direction == "4" ? books.Closable(account, closes, Ledger::Lots::Today)
                         : books.Closable(account, closes, apart ? Ledger::Lots::Earlier : Ledger::Lots::All);
    const double at = price != 0 ? price : LastPrice(sim, *c);
    const double perHand = at * c->multiplier * Ledger::MarginRatio(*c, bs) + Ledger::FeeOf(*c, at, 1);
    const double available = books.Fund(account, sim.Prices()).available;
    const std::int32_t openable =
        perHand > 0 ? static_cast<std::int32_t>(std::max(0.0, std::floor(available / perHand))) : 0;
    std::int32_t hands = openable;
    if (direction == "2" || direction == "4") hands = closable;
    if (direction == "7")
      hands = std::max(openable, std::max(closable, books.Closable(account, closes, Ledger::Lots::Today)));
    SimTable t({{"enable_amount", 'I'}});
    t.AddRow({hands});
    a.Ok(t.Pack(B2));
  });
}

}  // namespace fxsim
