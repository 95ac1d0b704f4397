// Who may ask what on which link, decided before any answer runs
// (FxSim::SetRequestGate), and which push session takes an account's pushes
// (FxSim::SetPushGate).
//
// The push port serves push requests alone: subscriptions and their
// cancellation (620001, 620002) and the quote snapshots (620200, 620201).
// Anything else sent there is refused, whatever it carries. A subscription to
// an account's own pushes (its system messages, issue 19, or the VIP
// edition's order and fill reports, issue 17, of an account other than "0")
// is answered alike whatever the push session's name, and kept; every push
// of the account goes only to the subscribers that belong, by their name, to
// the client program of a trade session that proved the
// account at the time (sim/answers/Proofs.h): a client whose push link came
// back before its trade link proved the account again gets the account's
// pushes once it has. Whether the name matches changes nothing in the
// answer, its time or the link's life.
//
// On the trade link, fxdesk's function set (the VIP edition's answers admit
// their requests themselves, sim/vip/VipSupport.h):
// - the login name a connection gives in its hello proves nothing, but it
//   limits: a connection acts only for the account it names (the part before
//   "_T_") and, when that account is an agent of the scenario's [Agency]
//   sections, for the clients of its combinations, whose requests its group
//   plug-in sends over the agent's link. A request for any other account is
//   refused (kRefuseForeignAccount) whatever proof it carries;
// - a request that carries a token must carry a live session token of the
//   account it names (SimTokenLive); anything else (a wrong, an empty, an
//   ended or an expired token) is answered 22004 "令牌无效", the answer on
//   which the client logs in again;
// - a request that carries the trade password must carry the account's, as
//   the guard decides and compares it (sim/answers/Guard.h: CheckSecret;
//   beside a token, an empty password field counts as none: the group
//   plug-in's orders carry one);
// - a request that carries neither and names an account is answered only on
//   a connection that proved the account (kRefuseNotLoggedIn otherwise);
// - a request whose token or password is right proves the account on its
//   connection.
// Requests that prove themselves in their own answers are let through to
// them: the log-in (200), the database token and the registration (654099,
// 634001), the heart-beat, renewal and log-out of the token session (634004,
// 634005, 634002), the password change (201) and the agent's combination and
// group requests (1017-1024), which carry the agent's password. The log-in
// 200 names its account in account_content: a link proved for another
// account is a stranger to it in the guard. A client's
// password check (1058) is answered only on a connection that proved the
// agent's own account. Requests that name no account (the subsystem status
// 250503, the snapshots) ask nothing that needs a proof.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/r4sdk/Server.h"
#include "sim/FxSim.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Proofs.h"
#include "sim/ledger/Refusals.h"
#include "sim/vip/VipEdition.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr std::int32_t kTokenInvalid = 22004;
constexpr std::string_view kTradeMark = "_T_";
constexpr std::int32_t kFnCheckAgencyPassword = 1058;

// The agent's combination (1017), groups and group clients (1018-1020,
// 1022-1024).
constexpr std::int32_t kAgencyOwnProof[] = {1017, 1018, 1019, 1020, 1022, 1023, 1024};

// Answers that check the proof of their own request.
bool ProvesItself(std::int32_t functionNo) {
  switch (functionNo) {
    case fxdesk::FN_GET_DB_TOKEN:
    case fxdesk::FN_OPEN_TOKEN_SESSION:
    case fxdesk::FN_TOKEN_HEARTBEAT:
    case fxdesk::FN_RENEW_TOKEN:
    case fxdesk::FN_CLOSE_TOKEN_SESSION:
    case fxdesk::FN_CHANGE_PASSWORD:
      return true;
    default:
      return std::find(std::begin(kAgencyOwnProof), std::end(kAgencyOwnProof), functionNo) !=
             std::end(kAgencyOwnProof);
  }
}

bool PushRequest(std::int32_t functionNo) {
  return functionNo == kFnSubscribe || functionNo == kFnCancelSubscription ||
         functionNo == fxdesk::FN_QUERY_QUOTE_SNAPSHOT || functionNo == fxdesk::FN_QUERY_ARBITRAGE_SNAPSHOT;
}

// Issue types that carry one account's own pushes.
bool AccountIssue(int issueType) {
  return issueType == kIssueSystemMessage || issueType == kIssueOrderReport;
}

// An account of a "branch/account" key or a subscription row: "" for the
// pushes to every account ("0").
std::string OwnAccount(std::string_view account) {
  return account.empty() || account == "0" ? std::string() : std::string(account);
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

bool Snapshot(std::int32_t functionNo) {
  return functionNo == fxdesk::FN_QUERY_QUOTE_SNAPSHOT || functionNo == fxdesk::FN_QUERY_ARBITRAGE_SNAPSHOT;
}

// The snapshot rows answered to links whose client program proved nothing:
// one allowance per link, one per address (r4sdk::AddressGroup) and one for
// all, each refilled at its rate per second up to one second's worth. A
// request is answered only when all three hold its rows, and then takes
// them from each.
class UnprovedRows {
 public:
  explicit UnprovedRows(const Scenario& scenario)
      : perLink_(std::max(0, scenario.unprovedRowsPerSecond)),
        perAddress_(std::max(0, scenario.unprovedRowsPerAddress)),
        inAll_(std::max(0, scenario.unprovedRowsInAll)),
        all_{static_cast<double>(inAll_), Clock::now()} {}

  bool Take(std::uint64_t session, const std::string& address, std::size_t rows) {
    const auto now = Clock::now();
    const double asked = static_cast<double>(rows);
    std::lock_guard lock(mutex_);
    Forget(now);
    Allowance& link =
        links_.try_emplace(session, Allowance{static_cast<double>(perLink_), now}).first->second;
    Allowance& group =
        addresses_.try_emplace(address, Allowance{static_cast<double>(perAddress_), now}).first->second;
    const double left[] = {link.Refill(perLink_, now), group.Refill(perAddress_, now),
                           all_.Refill(inAll_, now)};
    if (std::any_of(std::begin(left), std::end(left), [&](double l) { return l < asked; })) return false;
    for (Allowance* a : {&link, &group, &all_}) a->left -= asked;
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Allowance {
    double left = 0;
    Clock::time_point at;
    double Refill(int rate, Clock::time_point now) {
      left = std::min<double>(rate, left + rate * std::chrono::duration<double>(now - at).count());
      at = now;
      return left;
    }
    bool FullAt(int rate, Clock::time_point now) const {
      return left + rate * std::chrono::duration<double>(now - at).count() >= rate;
    }
  };
  // An allowance refilled to the full is one never touched: forgotten, so
  // that the record holds only the links and addresses that asked within
  // the last second (at most as many as fxsim holds links).
  void Forget(Clock::time_point now) {
    if (links_.size() + addresses_.size() < kForgetFrom) return;
    std::erase_if(links_, [&](const auto& e) { return e.second.FullAt(perLink_, now); });
    std::erase_if(addresses_, [&](const auto& e) { return e.second.FullAt(perAddress_, now); });
  }
  static constexpr std::size_t kForgetFrom = 256;

  const int perLink_;
  const int perAddress_;
  const int inAll_;
  std::mutex mutex_;
  std::map<std::uint64_t, Allowance> links_;
  std::map<std::string, Allowance> addresses_;
  Allowance all_;
};

// The figures of the request gate.
struct Figures {
  std::size_t unprovedBodyBytes = 1;
  std::size_t rowsAtMost = 1;
  std::size_t perAccount = 1;
  std::size_t perTradeLink = 1;
};

// Whether the link's client program has proved itself: a trade link that
// proved an account, a push link of such a trade link from its address.
bool ProgramProved(const FxSim& sim, const SimSessionInfo& session, const Figures& figures) {
  if (session.link == Link::Trade) return SessionProvedAny(sim, session.id);
  return PushPlace(sim, session, figures.perAccount, figures.perTradeLink) != FxSim::LinkStanding::Unproved;
}

// The bounds of what needs no proof: the rows of a snapshot or a quote
// subscription, the quote keys a push link holds, and the snapshot rows of
// links whose program proved nothing.
bool AdmitRows(FxSim& sim, const SimRequest& r, SimAnswer& a, const Figures& figures,
               UnprovedRows& unproved) {
  const TBizFormat format = TBizFormat::Biz2;
  const bool quoteKeys =
      r.functionNo == kFnSubscribe && (r.issueType == kIssueQuote || r.issueType == kIssueCombinationQuote);
  if (!Snapshot(r.functionNo) && !quoteKeys) return true;
  const std::string most = std::to_string(figures.rowsAtMost);
  if (r.RowCount() > figures.rowsAtMost)
    return Refuse(a, format, kRefused, "一次最多查询或订阅" + most + "个合约");
  if (quoteKeys) {
    if (sim.Subscriptions(r.session.id, r.issueType).size() + r.RowCount() > figures.rowsAtMost)
      return Refuse(a, format, kRefused, "订阅的合约已达" + most + "个，请先取消订阅");
    return true;
  }
  if (ProgramProved(sim, r.session, figures)) return true;
  if (!unproved.Take(r.session.id, r4sdk::AddressGroup(r.session.source), r.RowCount()))
    return Refuse(a, format, kRefused, "行情快照请求过于频繁，请稍后再试");
  return true;
}

// A link whose client program proved nothing gets a log-in's worth of work:
// a body longer than any it may have answered is refused before it is
// decoded or checked, whatever it asks.
bool AdmitBody(const FxSim& sim, const SimSessionInfo& session, std::string_view body, SimAnswer& a,
               const Figures& figures) {
  if (body.size() <= figures.unprovedBodyBytes || ProgramProved(sim, session, figures)) return true;
  return Refuse(a, BizFormatOf(body), kRefused, "请求过长，请登录后再试");
}

// A subscription of an account's own pushes is answered at once, alike
// whether its name matches or not, while nothing is pushed to a name that
// does not (MayTake): the answer is no test of a guessed name.
bool AdmitPushRequest(const SimRequest& r, SimAnswer& a) {
  const TBizFormat format = TBizFormat::Biz2;
  if (!PushRequest(r.functionNo)) return Refuse(a, format, kRefused, "推送连接只受理订阅和行情快照请求");
  if (r.functionNo != kFnSubscribe || !AccountIssue(r.issueType)) return true;
  for (std::size_t row = 0; row < r.RowCount(); ++row) {
    const std::string account = OwnAccount(r.ValueOr("fund_account", {}, row));
    // The name limits: a VIP push link takes the reports of the account it
    // names alone.
    if (r.issueType == kIssueOrderReport && !MaySubscribeReports(r.session, account))
      return Refuse(a, format, kRefused, "不能订阅其他资金帐号的回报");
  }
  return true;
}

bool AdmitDeskRequest(FxSim& sim, const SimRequest& r, SimAnswer& a) {
  // The log-in names its account elsewhere (its fund_account goes out as 0)
  // and proves it with its password, counting wrong ones.
  if (r.functionNo == fxdesk::FN_VERIFY_CLIENT) return true;
  const TBizFormat format = r.decoded.Format;
  const std::string account = r.ValueOr("fund_account");
  const std::string_view login = LoginAccount(r.session.loginName);
  const auto token = r.Value("token");
  const auto password = r.Value("password");
  std::string ownPassword;
  bool known = false;
  bool tokenLive = false;
  {
    std::lock_guard state(sim.StateMutex());
    const Scenario& scenario = sim.GetScenario();
    if (!account.empty() && !ActsFor(scenario, login, account))
      return Refuse(a, format, kRefuseForeignAccount.errorNo, kRefuseForeignAccount.text);
    if (const SimAccount* held = scenario.FindAccount(account)) {
      known = true;
      ownPassword = held->password;
    }
    if (token) tokenLive = known && SimTokenLive(sim, account, *token);
  }
  if (r.functionNo == kFnCheckAgencyPassword) {
    if (!AccountProven(sim, r.session.id, login))
      return Refuse(a, format, kRefuseNotLoggedIn.errorNo, kRefuseNotLoggedIn.text);
    return true;
  }
  if (ProvesItself(r.functionNo)) return true;
  if (token && !tokenLive) return Refuse(a, format, kTokenInvalid, "令牌无效");
  // Beside a token an empty password field is no password: the group
  // plug-in's orders carry one.
  if (password && !(token && password->empty())) {
    if (!known) return Refuse(a, format, kRefused, "交易密码错误");
    if (!SecretAdmitted(sim, r, a, format, account, Secret::Trade, ownPassword, *password, "交易密码错误"))
      return false;
  }
  if (!ProofHolds(sim, r, account, token || password))
    return Refuse(a, format, kRefuseNotLoggedIn.errorNo, kRefuseNotLoggedIn.text);
  return true;
}

bool Admit(FxSim& sim, const SimRequest& r, SimAnswer& a, const Figures& figures, UnprovedRows& unproved) {
  if (!AdmitRows(sim, r, a, figures, unproved)) return false;
  if (r.session.link == Link::Push) return AdmitPushRequest(r, a);
  if (r.session.edition != Edition::Desk) return true;
  return AdmitDeskRequest(sim, r, a);
}

// Whether a push of the issue under the key may reach the session.
bool MayTake(const FxSim& sim, const SimSessionInfo& session, int issueType, std::string_view key) {
  if (!AccountIssue(issueType)) return true;
  const std::size_t slash = key.find('/');
  const std::string account = OwnAccount(slash == std::string_view::npos ? key : key.substr(slash + 1));
  return account.empty() || PushSessionServes(sim, session, account);
}

// What a session has proved of what its link is for, within the places an
// account has: a trade link, an account, as one of the first
// LinksPerAccount open links that proved it; a push link, as one of the
// first PushLinksPerTradeLink push links of the client program of such a
// trade link of its own address. A stranger's own account, or the name of
// the trader's link borrowed on the trader's machine, holds no more places
// than that: its links beyond are surplus.
FxSim::LinkStanding LinkProved(const FxSim& sim, const SimSessionInfo& session, std::size_t perAccount,
                               std::size_t perTradeLink) {
  if (session.link == Link::Trade) return AccountPlace(sim, session.id, {}, perAccount);
  return PushPlace(sim, session, perAccount, perTradeLink);
}

}  // namespace

void RegisterAdmission(FxSim& sim, Scenario& scenario) {
  // The record of proofs, the guard and its counts live as long as the gates.
  auto proofs = RegisterProofs(sim, scenario);
  auto guard = RegisterGuard(sim, scenario);
  Figures figures;
  figures.unprovedBodyBytes = static_cast<std::size_t>(std::max(1, scenario.unprovedRequestKiB)) << 10;
  figures.rowsAtMost = static_cast<std::size_t>(std::max(1, scenario.requestRowsAtMost));
  figures.perAccount = static_cast<std::size_t>(std::max(1, scenario.linksPerAccount));
  figures.perTradeLink = static_cast<std::size_t>(std::max(1, scenario.pushLinksPerTradeLink));
  auto unproved = std::make_shared<UnprovedRows>(scenario);
  sim.SetRequestGate([&sim, proofs, guard, figures, unproved](const SimRequest& r, SimAnswer& a) {
    return Admit(sim, r, a, figures, *unproved);
  });
  sim.SetBodyGate(
      [&sim, proofs, figures](const SimSessionInfo& session, std::int32_t, std::string_view body,
                              SimAnswer& a) { return AdmitBody(sim, session, body, a, figures); });
  sim.SetPushGate([&sim, proofs](const SimSessionInfo& session, int issueType, std::string_view key) {
    return MayTake(sim, session, issueType, key);
  });
  sim.SetLinkProof([&sim, proofs, figures](const SimSessionInfo& session) {
    return LinkProved(sim, session, figures.perAccount, figures.perTradeLink);
  });
  // A trade link's pass is its first account's: one pass per account and
  // address, which vouches for no more new connections at a time than the
  // account has places.
  sim.SetPassOwner([&sim, proofs](const SimSessionInfo& session) {
    return session.link == Link::Trade ? FirstProvedAccount(sim, session.id) : std::string();
  });
}

}  // namespace fxsim
