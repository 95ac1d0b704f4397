// Proofs of the trade sessions, the push sessions' tie to them, and the
// lock-out of accounts after wrong passwords.

#include "sim/answers/Proofs.h"

#include <openssl/rand.h>

#include <chrono>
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

struct AccountRow {
  int wrong[2] = {0, 0};  // wrong trade and fund passwords in a row
  bool locked = false;
  bool forever = false;
  Clock::time_point until;
};

struct SessionProof {
  std::set<std::string, std::less<>> accounts;
  std::string station;  // the network-card address its requests named
};

struct ProofWorld {
  std::mutex mutex;
  int wrongToLock = 3;
  Clock::duration lockOut = std::chrono::minutes(15);
  std::map<std::string, AccountRow, std::less<>> rows;
  std::map<std::uint64_t, SessionProof> sessions;

  // Ends a lock whose time is up; whether the account is still locked.
  bool Locked(AccountRow& row, Clock::time_point now) {
    if (row.locked && !row.forever && now >= row.until) row = AccountRow{};
    return row.locked;
  }
  static constexpr std::size_t kSessionsKept = 256;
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
  return world;
}

SecretCheck CountSecret(const FxSim& sim, std::string_view account, Secret kind, bool right) {
  auto world = worlds.Find(sim);
  if (!world) return right ? SecretCheck::Right : SecretCheck::Wrong;
  std::lock_guard lock(world->mutex);
  const auto now = Clock::now();
  AccountRow& row = world->rows[std::string(account)];
  if (world->Locked(row, now)) return SecretCheck::Locked;
  int& wrong = row.wrong[kind == Secret::Trade ? 0 : 1];
  if (right) {
    wrong = 0;
    return SecretCheck::Right;
  }
  if (++wrong + row.wrong[kind == Secret::Trade ? 1 : 0] >= world->wrongToLock) {
    row.locked = true;
    row.forever = world->lockOut == Clock::duration::zero();
    row.until = now + world->lockOut;
    row.wrong[0] = row.wrong[1] = 0;
  }
  return SecretCheck::Wrong;
}

SecretCheck CheckSecret(const FxSim& sim, std::string_view account, Secret kind, std::string_view expected,
                        std::string_view given) {
  return CountSecret(sim, account, kind, given == expected);
}

bool SecretAdmitted(SimAnswer& a, TBizFormat format, SecretCheck check, const std::string& wrongText) {
  switch (check) {
    case SecretCheck::Right:
      return true;
    case SecretCheck::Locked:
      FailAnswer(a, format, kRefused, kLockedText);
      return false;
    case SecretCheck::Wrong:
      break;
  }
  FailAnswer(a, format, kRefused, wrongText);
  return false;
}

bool SecretAdmitted(const FxSim& sim, SimAnswer& a, TBizFormat format, std::string_view account, Secret kind,
                    std::string_view expected, std::string_view given, const std::string& wrongText) {
  return SecretAdmitted(a, format, CheckSecret(sim, account, kind, expected, given), wrongText);
}

bool TradePasswordProves(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                         const SimAccount& account, const std::string& wrongText) {
  if (!SecretAdmitted(sim, a, format, account.fundAccount, Secret::Trade, account.password,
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
  return it != world->rows.end() && world->Locked(it->second, Clock::now());
}

void LockSimAccount(const FxSim& sim, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  AccountRow& row = world->rows[std::string(account)];
  row.locked = true;
  row.forever = true;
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

bool PushSessionServes(const FxSim& sim, const SimSessionInfo& push, std::string_view account) {
  if (push.link != Link::Push || account.empty()) return false;
  const std::string_view name = push.loginName;
  const std::size_t mark = name.find(kPushMark);
  if (mark == std::string_view::npos) return false;
  const std::string_view owner = name.substr(0, mark);
  const std::string_view rest = name.substr(mark + kPushMark.size());
  const std::size_t lastUnderscore = rest.rfind('_');
  const std::string_view card =
      lastUnderscore == std::string_view::npos ? rest : rest.substr(0, lastUnderscore);
  std::string deskTrade(owner);
  deskTrade += kTradeMark;
  deskTrade += rest;
  auto world = worlds.Find(sim);
  if (!world) return false;
  const std::vector<SimSessionInfo> trade = sim.Sessions(Link::Trade);
  std::lock_guard lock(world->mutex);
  for (const SimSessionInfo& t : trade) {
    auto it = world->sessions.find(t.id);
    if (it == world->sessions.end() || !it->second.accounts.count(account)) continue;
    if (t.loginName == deskTrade) return true;
    if (t.loginName == owner && !owner.empty() && it->second.station == card) return true;
  }
  return false;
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
