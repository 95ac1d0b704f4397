#pragma once
// An order of a demo account placed at another terminal: the back end holds
// it and pushes its reports to the account's sessions (on fxdesk's channel to
// the session named only).

#include <cstdint>

#include "VipWindowFixture.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"

namespace viptest {

// The account's Zhengzhou trading code, which a terminal's order carries.
inline constexpr char kVipF1TradingCode[] = "TCF1009001";

// A buy that opens `hands` lots of SR701 for the account at `price` (0: at
// the market) on an edition's channel, with the trading code given; its
// number, or 0 when the back end refused it.
inline std::int32_t PlaceBuyElsewhere(fxsim::FxSim& sim, const char* account, int channel, double price,
                                      int hands, std::uint64_t session = 0, const char* tradingCode = "") {
  fxsim::LedgerTicket t;
  t.account = account;
  t.contract = "SR701";
  t.bs = "1";
  t.direction = "1";
  t.hedge = "0";
  t.futuresAccount = tradingCode;
  t.price = price;
  t.amount = hands;
  return fxsim::PlaceSimOrder(sim, t, session, channel);
}

// That buy for the VIP demo account.
inline std::int32_t PlaceOrderElsewhere(fxsim::FxSim& sim, double price, int hands,
                                        const char* tradingCode = "") {
  return PlaceBuyElsewhere(sim, kVipAccount, fxsim::kSimChannelVip, price, hands, 0, tradingCode);
}

}  // namespace viptest
