#pragma once
// An order of the VIP demo account placed at another terminal: the back end
// holds it and pushes its reports to every session of the account.

#include <cstdint>

#include "VipWindowFixture.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"

namespace viptest {

// The account's Zhengzhou trading code, which a terminal's order carries.
inline constexpr char kVipF1TradingCode[] = "TCF1009001";

// A buy that opens `hands` lots of SR701 at `price` (0: at the market), with
// the trading code given; its number, or 0 when the back end refused it.
inline std::int32_t PlaceOrderElsewhere(fxsim::FxSim& sim, double price, int hands,
                                        const char* tradingCode = "") {
  fxsim::LedgerTicket t;
  t.account = kVipAccount;
  t.contract = "SR701";
  t.bs = "1";
  t.direction = "1";
  t.hedge = "0";
  t.futuresAccount = tradingCode;
  t.price = price;
  t.amount = hands;
  return fxsim::PlaceSimOrder(sim, t, 0, fxsim::kSimChannelVip);
}

}  // namespace viptest
