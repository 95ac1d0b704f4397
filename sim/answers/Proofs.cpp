// Proofs of the trade sessions, the push sessions' tie to them, and the
// lock-out of accounts after wrong passwords.

#include "sim/answers/Proofs.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/core/TextUtil.h"
#include "sim/answers/AnswerSupport.h"

namespace fxsim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kTradeMark = "_T_";
constexpr std::string_view kPushMark = "_H_";

// What wrong passwords cost an account: per kind (trade, fund) the wrong
// ones in a row (for the trade kind with the sources they came from) and the
// lock.
struct Lock {
  bool on = false;
  bool forever = false;
  Clock::time_point until;
};
struct AccountRow {
  int wrong[2] = {0, 0};
  std::set<std::string, std::less<>> sources;
  Lock lock[2];
  // The source addresses that proved the account with its right trade
  // password: the trader's own machines, whose right password a lock does
  // not refuse (strangers elsewhere cannot shut them out).
  std::set<std::string, std::less<>> provedFrom;
};

struct SessionProof {
  std::set<std::string, std::less<>> accounts;
  std::string station;  // the network-card address its requests named
};

// A connection's wrong answers, and until when its last one waits.
struct LinkGuard {
  int wrong = 0;
  Clock::time_point heldUntil;
  bool ended = false;
};

struct ProofWorld {
  std::mutex mutex;
  int wrongToLock = 3;
  Clock::duration lockOut = std::chrono::minutes(15);
  Clock::duration window = std::chrono::minutes(15);  // of a source's budget
  std::chrono::milliseconds guessDelay{500};
  std::map<std::string, AccountRow, std::less<>> rows;
  std::map<std::uint64_t, SessionProof> sessions;
  std::map<std::uint64_t, LinkGuard> links;
  std::map<std::string, std::deque<Clock::time_point>, std::less<>> sources;

  // Ends a lock whose time is up; whether it still holds.
  static bool Holds(Lock& lock, Clock::time_point now) {
    if (lock.on && !lock.forever && now >= lock.until) lock = Lock{};
    return lock.on;
  }
  void Engage(Lock& lock, Clock::time_point now) const {
    lock.on = true;
    lock.forever = lockOut == Clock::duration::zero();
    lock.until = now + lockOut;
  }
  // The source's wrong answers within the window.
  std::deque<Clock::time_point>& Source(const std::string& address, Clock::time_point now) {
    auto& times = sources[address];
    while (!times.empty() && now - times.front() > window) times.pop_front();
    return times;
  }
  bool OverBudget(const std::string& address, Clock::time_point now) {
    return static_cast<int>(Source(address, now).size()) >= kSourceBudget;
  }
  // One more wrong answer on the connection from its source: how much later
  // it goes out and whether the connection ends after it.
  void WrongAnswer(const SimRequest& r, Clock::time_point now, std::chrono::milliseconds& delay, bool& end) {
    ForgetOldLinks(now);
    LinkGuard& g = links[r.session.id];
    const bool over = OverBudget(r.session.source, now);
    ForgetOldSources(now);
    // The latest kSourceBudget times tell whether the budget is spent.
    auto& times = Source(r.session.source, now);
    times.push_back(now);
    if (static_cast<int>(times.size()) > kSourceBudget) times.pop_front();
    ++g.wrong;
    delay = guessDelay * (over ? 8 : 1 << std::min(g.wrong - 1, 2));
    end = over || g.wrong >= kWrongPerLink;
    g.heldUntil = now + delay;
    g.ended = g.ended || end;
  }
  // Whether the connection proved any account: the trader's (or an agent's)
  // session, not a stranger's.
  bool Proved(std::uint64_t session) const {
    auto it = sessions.find(session);
    return it != sessions.end() && !it->second.accounts.empty();
  }
  bool ProvedAccount(std::uint64_t session, std::string_view account) const {
    auto it = sessions.find(session);
    return it != sessions.end() && it->second.accounts.count(account) != 0;
  }
  // Sources with nothing within the window cost no memory.
  void ForgetOldSources(Clock::time_point now) {
    if (sources.size() < kSourcesKept) return;
    for (auto it = sources.begin(); it != sources.end();) {
      while (!it->second.empty() && now - it->second.front() > window) it->second.pop_front();
      it = it->second.empty() ? sources.erase(it) : std::next(it);
    }
  }
  // Connections whose last wrong answer went out long ago, or that ended,
  // cost no memory.
  void ForgetOldLinks(Clock::time_point now) {
    if (links.size() < kSessionsKept) return;
    std::erase_if(links, [&](const auto& e) {
      return e.second.heldUntil < now && (e.second.ended || now - e.second.heldUntil > window);
    });
  }
  static constexpr std::size_t kSessionsKept = 256;
  static constexpr std::size_t kSourcesKept = 4096;
};

SimWorlds<ProofWorld> worlds;

// The network-card address of an op_station text ("address;card").
std::string StationCard(std::string_view station) {
  const std::size_t semicolon = station.find(';');
  return semicolon == std::string_view::npos ? std::string()
                                             : platform::trimBlanks(station.substr(semicolon + 1));
}

}  // namespace

std::shared_ptr<const void> RegisterProofs(FxSim& sim, const Scenario& scenario) {
  auto world = worlds.Fresh(sim);
  world->wrongToLock = scenario.wrongPasswordsToLock;
  world->lockOut = std::chrono::milliseconds(scenario.lockOutMs);
  if (world->lockOut > Clock::duration::zero()) world->window = world->lockOut;
  world->guessDelay = std::chrono::milliseconds(scenario.guessDelayMs);
  return world;
}

SecretCheck CountSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        bool right) {
  SecretCheck check;
  check.kind = kind;
  check.outcome = right ? SecretCheck::Right : SecretCheck::Wrong;
  auto world = worlds.Find(sim);
  if (!world) return check;
  std::lock_guard lock(world->mutex);
  const auto now = Clock::now();
  AccountRow& row = world->rows[std::string(account)];
  const int k = kind == Secret::Trade ? 0 : 1;

  // Fund passwords: a row and a lock of their own.
  if (kind == Secret::Fund) {
    if (ProofWorld::Holds(row.lock[k], now)) {
      check.outcome = SecretCheck::Locked;
    } else if (right) {
      row.wrong[k] = 0;
    } else if (++row.wrong[k] >= world->wrongToLock) {
      world->Engage(row.lock[k], now);
      row.wrong[k] = 0;
    }
    return check;
  }

  // A wrong trade password counts toward the lock: at the count, from at
  // least two sources, the account's new proofs are locked.
  auto countWrong = [&] {
    row.sources.insert(r.session.source);
    if (++row.wrong[k] >= world->wrongToLock && row.sources.size() >= 2) {
      world->Engage(row.lock[k], now);
      row.wrong[k] = 0;
      row.sources.clear();
    }
  };
  // The trader's session: checked, never locked out, never slowed.
  if (world->ProvedAccount(r.session.id, account)) {
    if (right)
      row.provedFrom.insert(r.session.source);
    else
      countWrong();
    return check;
  }

  // A new proof. A stranger's connection is slowed first.
  const bool stranger = !world->Proved(r.session.id);
  auto wrongAnswer = [&](SecretCheck::Outcome outcome) {
    check.outcome = outcome;
    if (stranger) world->WrongAnswer(r, now, check.delay, check.endLink);
    return check;
  };
  if (stranger) {
    const LinkGuard& g = world->links[r.session.id];
    if (g.ended || now < g.heldUntil) return wrongAnswer(SecretCheck::TooFast);
  }
  const bool knownSource = right && row.provedFrom.count(r.session.source) > 0;
  if (ProofWorld::Holds(row.lock[k], now) && !knownSource) return wrongAnswer(SecretCheck::Locked);
  if (right) {
    row.wrong[k] = 0;
    row.sources.clear();
    row.provedFrom.insert(r.session.source);
    world->links.erase(r.session.id);
    return check;
  }
  countWrong();
  return wrongAnswer(SecretCheck::Wrong);
}

SecretCheck CheckSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        std::string_view expected, std::string_view given) {
  return CountSecret(sim, r, account, kind, given == expected);
}

bool SecretAdmitted(SimAnswer& a, TBizFormat format, const SecretCheck& check, const std::string& wrongText) {
  switch (check.outcome) {
    case SecretCheck::Right:
      return true;
    case SecretCheck::Locked:
      FailAnswer(a, format, kRefused, check.kind == Secret::Fund ? kFundLockedText : kLockedText);
      break;
    case SecretCheck::TooFast:
      FailAnswer(a, format, kRefused, kTooFastText);
      break;
    case SecretCheck::Wrong:
      FailAnswer(a, format, kRefused, wrongText);
      break;
  }
  a.delay = std::max(a.delay, check.delay);
  a.endLink = a.endLink || check.endLink;
  return false;
}

bool SecretAdmitted(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                    std::string_view account, Secret kind, std::string_view expected, std::string_view given,
                    const std::string& wrongText) {
  return SecretAdmitted(a, format, CheckSecret(sim, r, account, kind, expected, given), wrongText);
}

bool TradePasswordProves(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                         const SimAccount& account, const std::string& wrongText) {
  if (!SecretAdmitted(sim, r, a, format, account.fundAccount, Secret::Trade, account.password,
                      r.ValueOr("password"), wrongText))
    return false;
  ProveAccount(sim, r, account.fundAccount);
  return true;
}

bool SimAccountLocked(const FxSim& sim, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return false;
  std::lock_guard lock(world->mutex);
  auto it = world->rows.find(account);
  return it != world->rows.end() && ProofWorld::Holds(it->second.lock[0], Clock::now());
}

bool NewProofLocked(const FxSim& sim, const SimRequest& r, std::string_view account) {
  return SimAccountLocked(sim, account) && !AccountProven(sim, r.session.id, account);
}

void LockSimAccount(const FxSim& sim, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  Lock& held = world->rows[std::string(account)].lock[0];
  held.on = true;
  held.forever = true;
}

void ProveAccount(const FxSim& sim, const SimRequest& r, std::string_view account) {
  if (r.session.link != Link::Trade || account.empty()) return;
  auto world = worlds.Find(sim);
  if (!world) return;
  bool full = false;
  {
    std::lock_guard lock(world->mutex);
    full = world->sessions.size() >= ProofWorld::kSessionsKept && !world->sessions.count(r.session.id);
  }
  // Many short connections cost no memory: the closed ones are forgotten.
  const std::vector<SimSessionInfo> open = full ? sim.Sessions(Link::Trade) : std::vector<SimSessionInfo>();
  std::lock_guard lock(world->mutex);
  if (full) {
    std::set<std::uint64_t> alive;
    for (const SimSessionInfo& info : open) alive.insert(info.id);
    std::erase_if(world->sessions, [&](const auto& e) { return !alive.count(e.first); });
  }
  world->links.erase(r.session.id);
  SessionProof& proof = world->sessions[r.session.id];
  proof.accounts.insert(std::string(account));
  if (std::string card = StationCard(r.ValueOr("op_station")); !card.empty()) proof.station = std::move(card);
}

void ForgetProof(const FxSim& sim, std::uint64_t session, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  auto it = world->sessions.find(session);
  if (it == world->sessions.end()) return;
  if (auto a = it->second.accounts.find(account); a != it->second.accounts.end())
    it->second.accounts.erase(a);
}

void ForgetProofElsewhere(const FxSim& sim, std::uint64_t keep, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  for (auto& [id, proof] : world->sessions)
    if (id != keep)
      if (auto a = proof.accounts.find(account); a != proof.accounts.end()) proof.accounts.erase(a);
}

bool AccountProven(const FxSim& sim, std::uint64_t session, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return false;
  std::lock_guard lock(world->mutex);
  auto it = world->sessions.find(session);
  return it != world->sessions.end() && it->second.accounts.count(account) != 0;
}

bool ProofHolds(const FxSim& sim, const SimRequest& r, std::string_view account, bool carriesProof) {
  if (!carriesProof) return account.empty() || AccountProven(sim, r.session.id, account);
  ProveAccount(sim, r, account);
  return true;
}

namespace {

// Whether a push link's name belongs to the client program of one of the
// open trade sessions that proved the account.
bool Serves(const std::vector<SimSessionInfo>& trade, const ProofWorld& world, const SimSessionInfo& push,
            std::string_view account) {
  if (push.link != Link::Push || account.empty()) return false;
  const std::string_view name = push.loginName;
  const std::size_t mark = name.find(kPushMark);
  if (mark == std::string_view::npos) return false;
  const std::string_view owner = name.substr(0, mark);
  const std::string_view rest = name.substr(mark + kPushMark.size());
  const std::size_t lastUnderscore = rest.rfind('_');
  std::string deskTrade(owner);
  deskTrade += kTradeMark;
  deskTrade += rest;
  for (const SimSessionInfo& t : trade) {
    auto it = world.sessions.find(t.id);
    if (it == world.sessions.end() || !it->second.accounts.count(account)) continue;
    // fxdesk: the trade link's name with "_H_", every part of it.
    if (t.loginName == deskTrade) return true;
    // VIP: the card of the session's requests, whatever thread number
    // follows it. The requests carry no thread number, so no push link of
    // the card can be told from another: each of them is served, and none
    // takes the reports away from another.
    const SessionProof& proof = it->second;
    if (t.loginName == owner && !owner.empty() && lastUnderscore != std::string_view::npos &&
        !proof.station.empty() && proof.station == rest.substr(0, lastUnderscore))
      return true;
  }
  return false;
}

}  // namespace

bool PushSessionServes(const FxSim& sim, const SimSessionInfo& push, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world || push.link != Link::Push || account.empty()) return false;
  const std::vector<SimSessionInfo> trade = sim.Sessions(Link::Trade);
  std::lock_guard lock(world->mutex);
  return Serves(trade, *world, push, account);
}

std::string SimRandomSecret(std::size_t length) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  out.reserve(length);
  unsigned char bytes[64];
  while (out.size() < length) {
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a token");
    for (unsigned char b : bytes) {
      // 248 = 4 x 62: the bytes above it are dropped so that every character
      // is equally likely.
      if (b >= 248 || out.size() == length) continue;
      out += kAlphabet[b % kAlphabet.size()];
    }
  }
  return out;
}

}  // namespace fxsim
