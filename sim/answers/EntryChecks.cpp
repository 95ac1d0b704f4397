// The order entry's two checks, answered from the market and the book: the
// contract check (634010) gives the step, the limits, the quote's best prices
// and last price, the money available and the hands held; the price check
// (634011) refuses a limit price outside the limits and answers the hands
// that may be entered: for an opening order what the money available buys at
// the price (the last price for a market order) and the side's margin ratio,
// for a closing order the hands of the opposite position not yet claimed.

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
    if (!c) return FailAnswer(a, B2, kRefused, "合约代码不存在");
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
    if (!c) return FailAnswer(a, B2, kRefused, "合约代码不存在");
    const double price = std::atof(r.ValueOr("futu_entrust_price", "0").c_str());
    // A price of 0 is a market order: it has no limit to break.
    if (price != 0 && (price > c->upLimit || price < c->downLimit))
      return FailAnswer(a, B2, kRefused, "委托价格超出涨跌停板");
    const std::string bs = r.ValueOr("entrust_bs", "1");
    const std::string direction = r.ValueOr("futures_direction", "1");
    const SimEntryFigures f =
        SimEntryFiguresOf(sim, r.ValueOr("fund_account"), c->code, r.ValueOr("hedge_type", "0"));
    std::int32_t hands = 0;
    if (direction == "2" || direction == "4") {
      hands = bs == "2" ? f.closableLong : f.closableShort;
    } else {
      const double at = price != 0 ? price : LastPrice(sim, *c);
      const double perHand = at * c->multiplier * (bs == "2" ? c->shortMargin : c->longMargin);
      if (perHand > 0)
        hands = static_cast<std::int32_t>(std::max(0.0, std::floor(f.enableBalance / perHand)));
    }
    SimTable t({{"enable_amount", 'I'}});
    t.AddRow({hands});
    a.Ok(t.Pack(B2));
  });
}

}  // namespace fxsim
