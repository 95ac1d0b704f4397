#pragma once
// What the VIP answers of sim/vip/ share: the checks every VIP request
// passes before its answer, fxdesk's answers read back and written again in
// packet format 1, and the order answers' registration.

#include <functional>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "tradelink/requests/uRequestCheck.h"

namespace fxsim {

// The request's account must be the VIP subsystem's and the trade password
// (where the request carries it; 1016 scrambled in combine_password) and the
// check field (where it carries one) must be right; otherwise the answer is
// refused and false comes back. The log-in and the password change check
// their passwords themselves. The account is copied to `account` when given.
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

// The order, cancel-all and snapshot answers and the order reports' writer
// (sim/vip/VipOrders.cpp).
void RegisterVipOrderAnswers(FxSim& sim);

}  // namespace fxsim
