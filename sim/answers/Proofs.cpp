// Proofs of the trade sessions and the push sessions' tie to them.

#include "sim/answers/Proofs.h"

#include <openssl/rand.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/core/TextUtil.h"
#include "sim/answers/AnswerSupport.h"

namespace fxsim {

namespace {


constexpr std::string_view kTradeMark = "_T_";
constexpr std::string_view kPushMark = "_H_";

struct SessionProof {
  std::set<std::string, std::less<>> accounts;
  std::string station;  // the network-card address its requests named
};

struct ProofWorld {
  std::mutex mutex;
  std::map<std::uint64_t, SessionProof> sessions;
  // Past this many, the proofs of closed sessions are forgotten.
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
  return world;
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
  GuardForgetProof(sim, session, account);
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

bool SessionProvedAny(const FxSim& sim, std::uint64_t session) {
  auto world = worlds.Find(sim);
  if (!world) return false;
  std::lock_guard lock(world->mutex);
  auto it = world->sessions.find(session);
  return it != world->sessions.end() && !it->second.accounts.empty();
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
