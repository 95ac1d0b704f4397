// Who may ask what of fxdesk's function set on the trade link, decided before
// any answer runs (FxSim::SetRequestGate).
//
// A connection acts for the account its login name names (the part before
// "_T_") and, when that account is an agent of the scenario's [Agency]
// sections, for the clients of its combinations, whose requests its group
// plug-in sends over the agent's link. A request for any other account is
// refused (kRefuseForeignAccount) whatever proof it carries.
//
// Every request then proves the account it names, as the back end asks:
// - a request that carries a token must carry the account's own token, one
//   this back end issued by a token registration (634001 or 634005) since it
//   started; anything else (a wrong, an empty or a never issued token) is
//   answered 22004 "令牌无效", the answer the token services give;
// - a request that carries the trade password (and no token) must carry the
//   account's, or is refused "交易密码错误".
// Requests that prove themselves in their own answers are let through to
// them: the log-in (200), the database token and the registration (654099,
// 634001), the renewal (634005), the password change (201), the agent's
// combination and group requests (1017-1024) and a client's password check
// (1058). Requests that name no proof at all (the subsystem queries 255503
// and 250503, the data dictionary 622101, the fund-password check 1056) ask
// nothing that needs one.
//
// The push link and the VIP edition's sessions are not decided here: the
// VIP edition's answers admit their requests themselves (sim/vip/VipAnswers.h).

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/ledger/Refusals.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr std::int32_t kTokenInvalid = 22004;
constexpr std::string_view kTradeMark = "_T_";

// The agent's combination (1017), groups and group clients (1018-1020,
// 1022-1024) and a client's password check (1058).
constexpr std::int32_t kAgencyOwnProof[] = {1017, 1018, 1019, 1020, 1022, 1023, 1024, 1058};

// Answers that check the proof of their own request.
bool ProvesItself(std::int32_t functionNo) {
  switch (functionNo) {
    case fxdesk::FN_GET_DB_TOKEN:
    case fxdesk::FN_OPEN_TOKEN_SESSION:
    case fxdesk::FN_RENEW_TOKEN:
    case fxdesk::FN_CHANGE_PASSWORD:
      return true;
    default:
      return std::find(std::begin(kAgencyOwnProof), std::end(kAgencyOwnProof), functionNo) !=
             std::end(kAgencyOwnProof);
  }
}

// The account a trade link's login name names; "" when it names none.
std::string_view LoginAccount(std::string_view loginName) {
  const std::size_t mark = loginName.find(kTradeMark);
  return mark == std::string_view::npos ? std::string_view() : loginName.substr(0, mark);
}

// Whether a connection logged in under `login` acts for `account`: its own,
// or a client of a combination whose agent it is.
bool ActsFor(const Scenario& scenario, std::string_view login, const std::string& account) {
  if (login.empty()) return false;
  if (login == account) return true;
  return std::any_of(scenario.agencies.begin(), scenario.agencies.end(), [&](const SimAgency& g) {
    return g.agent == login && std::find(g.clients.begin(), g.clients.end(), account) != g.clients.end();
  });
}

bool Refuse(SimAnswer& a, TBizFormat format, std::int32_t code, const std::string& text) {
  FailAnswer(a, format, code, text);
  return false;
}

bool AdmitDeskRequest(FxSim& sim, const SimRequest& r, SimAnswer& a) {
  if (r.session.link != Link::Trade || r.session.edition != Edition::Desk) return true;
  // The log-in names its account elsewhere (its fund_account goes out as 0)
  // and proves it with its password, counting wrong ones.
  if (r.functionNo == fxdesk::FN_VERIFY_CLIENT) return true;
  const TBizFormat format = r.decoded.Format;
  const std::string account = r.ValueOr("fund_account");
  const auto token = r.Value("token");
  const auto password = r.Value("password");
  std::string ownToken;
  std::string ownPassword;
  bool known = false;
  {
    std::lock_guard state(sim.StateMutex());
    const Scenario& scenario = sim.GetScenario();
    if (!account.empty() && !ActsFor(scenario, LoginAccount(r.session.loginName), account))
      return Refuse(a, format, kRefuseForeignAccount.errorNo, kRefuseForeignAccount.text);
    if (const SimAccount* held = scenario.FindAccount(account)) {
      known = true;
      ownToken = held->sessionToken;
      ownPassword = held->password;
    }
  }
  if (ProvesItself(r.functionNo)) return true;
  if (token) {
    if (!known || ownToken.empty() || *token != ownToken || !SimTokenIssued(sim, account))
      return Refuse(a, format, kTokenInvalid, "令牌无效");
  } else if (password) {
    if (!known || *password != ownPassword) return Refuse(a, format, kRefused, "交易密码错误");
  }
  return true;
}

}  // namespace

void RegisterAdmission(FxSim& sim, Scenario&) {
  sim.SetRequestGate([&sim](const SimRequest& r, SimAnswer& a) { return AdmitDeskRequest(sim, r, a); });
}

}  // namespace fxsim
