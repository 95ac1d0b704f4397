// Log-in, token session and subsystem answers: the back-end log-in (200), the
// database token (654099), the token registration (634001), heart-beat
// (634004), renewal (634005) and log-out (634002) of the token session, and
// the two subsystem queries (255503, 250503).
//
// The world: the scenario's accounts with their passwords, client rights and
// subsystem number. The log-in and the database token check the trade
// password (sim/answers/Proofs.h: wrong ones count toward the account's lock,
// a locked account cannot log in) and prove the account on their connection.
// The first number of the scenario's Subsystems is the fast subsystem served
// by the standard client (status "1"); every other listed
// number is the other subsystem (status "0"), whose accounts the token
// registration refuses with return code -1: the code that makes the client
// ask for its subsystem and hand over. Every other refusal is a business
// refusal with an error number of its own (kRefused).
//
// Tokens: each right 654099 issues a fresh database token (kMaxDbTokenBytes
// random letters and digits, the longest the client keeps) for the account on
// that connection, which one registration (634001) on the same connection may
// use, once; a newer one replaces it. Each registration and renewal issues
// a fresh session token (kMaxTokenBytes random letters and digits) of its
// own. A registration and a renewal are answered only on a connection that
// proved the account with its password (sim/answers/Guard.h): a token used
// elsewhere renews nothing. A session token is live while its session is
// online and not expired; it dies at the log-out (634002), when a later
// registration of the account on the same connection (the client's
// re-log-in) or a kick-off (a registration that does not reuse the token)
// ends its session, and when the session expires.
//
// Registrations: every successful 634001 is one online session of the
// account with its own client index. With reuse_token "1" it joins the
// sessions already online on other connections (online_count counts them
// all); with "0" it kicks them off (kickoff_count counts them) and a
// kicked-off session's heart-beats and renewals are answered with 22005.
//
// Ageing (the scenario's SessionAgeMs, off when 0): a session's heart-beats
// and the requests of its account on the link that registered it keep it
// alive. The first of them that comes later than the limit after the one
// before finds the session expired, and an expired session's heart-beats get
// no answer at all: the client counts them as unanswered and, after two,
// asks for its subsystem's status (250503), which decides whether it stays or
// hands over. A new registration or renewal is a new, live session.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/Proofs.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr std::int32_t kTokenInvalid = 22004;
constexpr std::int32_t kTokenExpired = 22005;
// Database tokens issued and not yet used; beyond this the oldest of the
// account that holds the most goes, so that one account's log-ins never
// push out another's.
constexpr std::size_t kDbTokensKept = 256;
// Links remembered per session token beside the one that registered it.
constexpr std::size_t kLinksKept = 16;

using SessionClock = std::chrono::steady_clock;

struct Registration {
  std::string account;
  std::string token;
  std::int32_t clientIndex = 0;
  bool online = true;
  // The trade session that registered it, then every other one that used its
  // token (at most kLinksKept): the registering link's re-log-in ends it
  // wherever else it was used, and its end takes back the proof of the
  // account from the links it lent one.
  std::vector<std::uint64_t> links;
  bool UsedOn(std::uint64_t link) const { return std::find(links.begin(), links.end(), link) != links.end(); }
  SessionClock::time_point lastSeen = SessionClock::now();
  bool aged = false;
};

struct DbToken {
  std::string account;
  std::uint64_t link = 0;  // the connection that proved the password
  std::string token;
};

struct SessionWorld {
  std::mutex mutex;
  std::vector<Registration> registrations;
  std::vector<DbToken> dbTokens;
  std::int32_t nextClientIndex = 1;

  int OnlineCount(const std::string& account) const {
    int n = 0;
    for (const auto& r : registrations) n += r.account == account && r.online;
    return n;
  }
  // Ends a session: its token dies wherever it was used, and the links that
  // proved the account by it alone (every one but `by`, which ends it, and
  // the one that registered it with the password) no longer act for the
  // account.
  static void End(const FxSim& sim, Registration& r, std::uint64_t by) {
    r.online = false;
    for (std::size_t i = 1; i < r.links.size(); ++i)
      if (r.links[i] != by) ForgetProof(sim, r.links[i], r.account);
  }
  // Kicks off every online session of the account but `keep`; how many.
  int KickOff(const FxSim& sim, const std::string& account, std::int32_t keep, std::uint64_t by) {
    int n = 0;
    for (auto& r : registrations)
      if (r.account == account && r.online && r.clientIndex != keep) {
        End(sim, r, by);
        ++n;
      }
    return n;
  }
  Registration* Find(const std::string& account, std::int32_t clientIndex) {
    for (auto& r : registrations)
      if (r.account == account && r.clientIndex == clientIndex) return &r;
    return nullptr;
  }
  // The session a request names by its client index and token; null when
  // they name none.
  Registration* Named(const SimRequest& r) {
    const auto index = ReadWholeCount(r.ValueOr("client_index"));
    if (!index) return nullptr;
    Registration* reg = Find(r.ValueOr("fund_account"), *index);
    return reg && reg->token == r.ValueOr("token") ? reg : nullptr;
  }
  Registration* FindToken(std::string_view account, std::string_view token) {
    if (token.empty()) return nullptr;
    for (auto& r : registrations)
      if (r.account == account && r.token == token) return &r;
    return nullptr;
  }
  // A new online session of the account with a fresh token.
  Registration& Register(const std::string& account, std::uint64_t link) {
    Registration r;
    r.account = account;
    r.token = SimRandomSecret(kMaxTokenBytes);
    r.clientIndex = nextClientIndex++;
    r.links.push_back(link);
    registrations.push_back(std::move(r));
    return registrations.back();
  }
  // The database token issued for the account on the link, taken out; false
  // when there is none of that value.
  bool UseDbToken(const std::string& account, std::uint64_t link, const std::string& token) {
    for (auto it = dbTokens.begin(); it != dbTokens.end(); ++it) {
      if (it->account != account || it->link != link) continue;
      const bool same = !token.empty() && it->token == token;
      if (same) dbTokens.erase(it);
      return same;
    }
    return false;
  }
  std::string IssueDbToken(const std::string& account, std::uint64_t link) {
    std::erase_if(dbTokens, [&](const DbToken& t) { return t.account == account && t.link == link; });
    if (dbTokens.size() >= kDbTokensKept) {
      std::map<std::string_view, std::size_t> held;
      for (const DbToken& t : dbTokens) ++held[t.account];
      std::string_view most = account;
      // Ties go to the account asking, else to the one holding the oldest.
      for (const DbToken& t : dbTokens)
        if (held[t.account] > held[most]) most = t.account;
      const auto oldest =
          std::find_if(dbTokens.begin(), dbTokens.end(), [&](const DbToken& t) { return t.account == most; });
      dbTokens.erase(oldest == dbTokens.end() ? dbTokens.begin() : oldest);
    }
    dbTokens.push_back({account, link, SimRandomSecret(kMaxDbTokenBytes)});
    return dbTokens.back().token;
  }
  // A sign of life of a session: later than `limit` after the last one it
  // finds the session expired for good; otherwise the session lives on.
  static void Touch(Registration& r, SessionClock::time_point now, SessionClock::duration limit) {
    if (!r.online || r.aged) return;
    if (limit > SessionClock::duration::zero() && now - r.lastSeen > limit)
      r.aged = true;
    else
      r.lastSeen = now;
  }
  // Whether the session is online and, asked now, not expired.
  static bool Live(Registration& r, SessionClock::time_point now, SessionClock::duration limit) {
    if (r.online && !r.aged && limit > SessionClock::duration::zero() && now - r.lastSeen > limit)
      r.aged = true;
    return r.online && !r.aged;
  }
  // The sessions a trade-link request speaks for: the one its client index
  // and token name, the one its token names, or without either every online
  // session of its account registered over the same link.
  void Seen(const SimRequest& r, SessionClock::duration limit) {
    const std::string account = r.ValueOr("fund_account");
    if (account.empty()) return;
    const auto now = SessionClock::now();
    const bool indexed = r.Value("client_index").has_value();
    if (const auto token = r.Value("token"); indexed || token) {
      if (Registration* reg = indexed ? Named(r) : FindToken(account, *token)) {
        Touch(*reg, now, limit);
        if (!reg->UsedOn(r.session.id)) {
          // The registering link stays first.
          if (reg->links.size() > kLinksKept) reg->links.erase(reg->links.begin() + 1);
          reg->links.push_back(r.session.id);
        }
      }
      return;
    }
    for (auto& reg : registrations)
      if (reg.account == account && reg.UsedOn(r.session.id)) Touch(reg, now, limit);
  }
};

SimWorlds<SessionWorld> worlds;

// The password check shared by 200 and 654099, which proves the account on
// the request's connection; false (and the answer failed) when the log-in
// may not go on.
// The account as the scenario holds it now, copied under the state lock so
// that its password is compared without that lock; nullopt when there is
// no such account.
std::optional<SimAccount> ScenarioAccount(FxSim& sim, const std::string& fundAccount) {
  std::lock_guard state(sim.StateMutex());
  const SimAccount* account = sim.GetScenario().FindAccount(fundAccount);
  return account ? std::optional<SimAccount>(*account) : std::nullopt;
}

bool PasswordAdmitted(const FxSim& sim, const SimRequest& r, SimAnswer& a,
                      const std::optional<SimAccount>& account) {
  if (!account) {
    FailAnswer(a, TBizFormat::Biz1, kRefused, "200557");  // the log-in dialog shows: no such fund account
    return false;
  }
  // The log-in dialog shows 112011 as a wrong trade password.
  return TradePasswordProves(sim, r, a, TBizFormat::Biz1, *account, "112011");
}

std::string TokenRow(TBizFormat format, const std::string& token, std::int32_t clientIndex,
                     std::int32_t onlineCount, std::int32_t kickoffCount) {
  SimTable t({{"token", 'S', 64}, {"client_index", 'I'}, {"online_count", 'I'}, {"kickoff_count", 'I'}});
  t.AddRow({token, clientIndex, onlineCount, kickoffCount});
  return t.Pack(format);
}

}  // namespace

bool SimTokenLive(FxSim& sim, std::string_view fundAccount, std::string_view token) {
  auto world = worlds.Find(sim);
  if (!world) return false;
  const auto limit = std::chrono::milliseconds(sim.GetScenario().sessionAgeMs);
  std::lock_guard lock(world->mutex);
  Registration* reg = world->FindToken(fundAccount, token);
  return reg && SessionWorld::Live(*reg, SessionClock::now(), limit);
}

void AgeSimSessions(const FxSim& sim, std::chrono::milliseconds idle) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  for (auto& r : world->registrations) r.lastSeen -= idle;
}

void RegisterSessionAnswers(FxSim& sim, Scenario&) {
  auto world = worlds.Fresh(sim);

  sim.SetRequestObserver([&sim, world](const SimRequest& r) {
    if (r.session.link != Link::Trade || r.functionNo == fxdesk::FN_OPEN_TOKEN_SESSION) return;
    std::lock_guard state(sim.StateMutex());
    std::lock_guard lock(world->mutex);
    world->Seen(r, std::chrono::milliseconds(sim.GetScenario().sessionAgeMs));
  });

  sim.SetHandler(fxdesk::FN_VERIFY_CLIENT, [&sim](const SimRequest& r, SimAnswer& a) {
    if (!PasswordAdmitted(sim, r, a, ScenarioAccount(sim, r.ValueOr("account_content")))) return;
    std::lock_guard state(sim.StateMutex());
    const SimAccount* account = sim.GetScenario().FindAccount(r.ValueOr("account_content"));
    if (!account) return FailAnswer(a, TBizFormat::Biz1, kRefused, "200557");
    SimTable t({{"fund_account", 'S'},
                {"client_name", 'S'},
                {"tabconfirm_flag", 'S'},
                {"branch_no", 'S'},
                {"init_date", 'S'},
                {"client_rights", 'S'}});
    t.AddRow({account->fundAccount, account->clientName, account->billToConfirm ? "1" : "0",
              std::to_string(account->branch), sim.GetScenario().tradingDate, account->clientRights});
    a.Ok(t.Pack(TBizFormat::Biz1));
  });

  sim.SetHandler(fxdesk::FN_GET_DB_TOKEN, [&sim, world](const SimRequest& r, SimAnswer& a) {
    const std::optional<SimAccount> account = ScenarioAccount(sim, r.ValueOr("fund_account"));
    if (!PasswordAdmitted(sim, r, a, account)) return;
    std::lock_guard lock(world->mutex);
    SimTable t({{"db_token", 'S', 64}});
    t.AddRow({world->IssueDbToken(account->fundAccount, r.session.id)});
    a.Ok(t.Pack(TBizFormat::Biz1));
  });

  sim.SetHandler(fxdesk::FN_OPEN_TOKEN_SESSION, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard state(sim.StateMutex());
    const Scenario& scenario = sim.GetScenario();
    const SimAccount* account = scenario.FindAccount(r.ValueOr("fund_account"));
    if (!account) return FailAnswer(a, TBizFormat::Biz2, kRefused, "资金帐号不存在");
    if (!scenario.subsystems.empty() && account->subsystem != scenario.subsystems.front())
      return FailAnswer(a, TBizFormat::Biz2, -1, "客户不属于本子系统");
    // Only a link that proved the account with its password holds a
    // database token of it: on any other the token is not even compared.
    if (!PasswordProven(sim, r.session.id, account->fundAccount))
      return FailAnswer(a, TBizFormat::Biz2, kRefused, "数据库令牌无效");
    std::lock_guard lock(world->mutex);
    if (!world->UseDbToken(account->fundAccount, r.session.id, r.ValueOr("db_token")))
      return FailAnswer(a, TBizFormat::Biz2, kRefused, "数据库令牌无效");
    // A client that reuses the token joins the sessions of other connections,
    // but its re-log-in ends its own earlier sessions on this connection and
    // their tokens with them; one that does not kicks off every other.
    const bool reuse = r.ValueOr("reuse_token") == "1";
    if (reuse)
      for (Registration& earlier : world->registrations)
        if (earlier.account == account->fundAccount && earlier.online && earlier.UsedOn(r.session.id))
          SessionWorld::End(sim, earlier, r.session.id);
    const Registration& reg = world->Register(account->fundAccount, r.session.id);
    const int kicked = reuse ? 0 : world->KickOff(sim, account->fundAccount, reg.clientIndex, r.session.id);
    a.Ok(TokenRow(TBizFormat::Biz2, reg.token, reg.clientIndex, world->OnlineCount(account->fundAccount),
                  kicked));
  });

  // The online session a request names by its client index and token; null
  // (and the answer failed) when they name none or one no longer online.
  auto checkSession = [world](const SimRequest& r, SimAnswer& a) -> Registration* {
    Registration* reg = world->Named(r);
    if (!reg) {
      FailAnswer(a, TBizFormat::Biz2, kTokenInvalid, "令牌无效");
      return nullptr;
    }
    if (!reg->online) {
      FailAnswer(a, TBizFormat::Biz2, kTokenExpired, "令牌已失效，请重新登录");
      return nullptr;
    }
    return reg;
  };

  sim.SetHandler(fxdesk::FN_TOKEN_HEARTBEAT, [world, checkSession](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(world->mutex);
    Registration* reg = checkSession(r, a);
    if (reg == nullptr) return;
    // An expired session is no longer kept: nothing answers for it.
    if (reg->aged) return a.Drop();
    a.Ok(PackReturn(TBizFormat::Biz2, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_RENEW_TOKEN, [&sim, world](const SimRequest& r, SimAnswer& a) {
    // The renewal names the session by its token alone: it ends every online
    // session of the account and opens a new one.
    const std::string account = r.ValueOr("fund_account");
    // Only on a link that proved the account with its password: a token
    // taken elsewhere renews nothing, and the trader's session goes on.
    if (!PasswordProven(sim, r.session.id, account))
      return FailAnswer(a, TBizFormat::Biz2, kTokenInvalid, "令牌无效");
    std::lock_guard state(sim.StateMutex());
    const auto limit = std::chrono::milliseconds(sim.GetScenario().sessionAgeMs);
    std::lock_guard lock(world->mutex);
    Registration* old = world->FindToken(account, r.ValueOr("token"));
    if (!old) return FailAnswer(a, TBizFormat::Biz2, kTokenInvalid, "令牌无效");
    if (!SessionWorld::Live(*old, SessionClock::now(), limit))
      return FailAnswer(a, TBizFormat::Biz2, kTokenExpired, "令牌已失效，请重新登录");
    // The renewed session is the old one's: it ends at the re-log-in of the
    // link that registered the old one.
    std::vector<std::uint64_t> links = old->links;
    if (std::find(links.begin(), links.end(), r.session.id) == links.end()) links.push_back(r.session.id);
    const int ended = world->KickOff(sim, account, 0, r.session.id);
    Registration& reg = world->Register(account, r.session.id);
    reg.links = std::move(links);
    a.Ok(TokenRow(TBizFormat::Biz2, reg.token, reg.clientIndex, 1, ended));
  });

  sim.SetHandler(fxdesk::FN_CLOSE_TOKEN_SESSION,
                 [&sim, world, checkSession](const SimRequest& r, SimAnswer& a) {
                   std::lock_guard lock(world->mutex);
                   if (Registration* reg = checkSession(r, a)) {
                     SessionWorld::End(sim, *reg, r.session.id);
                     // The connection that logged the session out no longer acts for it.
                     ForgetProof(sim, r.session.id, reg->account);
                     a.Ok(PackReturn(TBizFormat::Biz2, 0, ""));
                   }
                 });

  sim.SetHandler(fxdesk::FN_QUERY_USER_SUBSYSTEM, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard state(sim.StateMutex());
    const SimAccount* account = sim.GetScenario().FindAccount(r.ValueOr("fund_account"));
    if (!account) return FailAnswer(a, TBizFormat::Biz2, kRefused, "资金帐号不存在");
    SimTable t({{"system_no", 'S'}});
    t.AddRow({std::to_string(account->subsystem)});
    a.Ok(t.Pack(TBizFormat::Biz2));
  });

  sim.SetHandler(fxdesk::FN_QUERY_SUBSYSTEM_STATUS, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard state(sim.StateMutex());
    const auto& numbers = sim.GetScenario().subsystems;
    const std::string asked = r.ValueOr("system_no");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (std::to_string(numbers[i]) != asked) continue;
      SimTable t({{"system_status", 'S'}});
      t.AddRow({i == 0 ? "1" : "0"});
      return a.Ok(t.Pack(TBizFormat::Biz2));
    }
    FailAnswer(a, TBizFormat::Biz2, kRefused, "子系统不存在");
  });
}

}  // namespace fxsim
