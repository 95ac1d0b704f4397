#pragma once
// What the VIP answers of sim/vip/ share: the checks every VIP request
// passes before its answer, fxdesk's answers read back and written again in
// packet format 1, and the order answers' registration.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/FxSim.h"
#include "sim/ledger/Refusals.h"
#include "tradelink/requests/uRequestCheck.h"

namespace fxsim {

// The request must come on the trade link (kRefuseNotLoggedIn otherwise), its
// account must be the VIP subsystem's and the one the trade link logged in
// under (kRefuseForeignAccount), and the trade password (where the request
// carries it; 1016 scrambled in combine_password; a wrong one counts as
// sim/answers/Guard.h says) and the check field (where it
// carries one) must be right; otherwise the answer is refused and false
// comes back. The log-in and the password change check
// their passwords themselves. A request that carries no trade password
// (1056, 1060, 622101) is answered only on a connection that proved the
// account's: by a log-in or by an admitted request that carried it
// (kRefuseNotLoggedIn otherwise); the edition logs in once, and a trade link
// it reconnects carries the password with its next request. The account is
// copied to `account` when given.
bool AdmitVipRequest(FxSim& sim, const SimRequest& r, SimAnswer& a, SimAccount* account = nullptr);

// A refusal of the VIP edition: return code kRefused, the text as error_info.
void RefuseVip(SimAnswer& a, std::int32_t errorNo, const std::string& text);

// An answer body written again in format 1, the VIP edition's answers'
// format; `trim` may drop rows of the body read back first. A format 1 body
// that needs no trimming stays as it is.
using AnswerTrim = std::function<void(fxdesk::TDecodedRequest&)>;
std::string AsFormat1(const std::string& body, const AnswerTrim& trim = {});

// Sets a field of the request's first row, adding the column when absent.
void SetRequestValue(SimRequest& r, std::string_view field, std::string value);

// A trading code of a VIP account, as the trading-codes query (1500) lists
// it.
struct VipTradingCode {
  std::string exchange;  // futu_exch_type
  std::string mainFlag;  // "1": the exchange's main code
  std::string seat;
  std::string code;  // futures_account
  std::string rights;
  std::string restricts;
};
// The account's codes: per exchange one main code ("TC" + exchange + the
// account's last six digits) for speculation, an F1 code without the main
// flag, and an F4 code for hedging.
std::vector<VipTradingCode> VipTradingCodes(const SimAccount& account);

// Whether an order's trading code, exchange and seat are the account's for
// the contract: the exchange must be the contract's, the code one of the
// account's on that exchange and the seat that code's. A contract the
// scenario does not know passes (the books refuse it).
SimRefusal CheckVipTradingCode(const Scenario& scenario, const SimAccount& account, const SimRequest& r);

// The order, cancel-all and snapshot answers and the order reports' writer
// (sim/vip/VipOrders.cpp).
void RegisterVipOrderAnswers(FxSim& sim);

}  // namespace fxsim
