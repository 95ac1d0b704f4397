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
#include "platform/r4sdk/Server.h"
#include "sim/answers/AnswerSupport.h"

namespace fxsim {

namespace {

constexpr std::string_view kTradeMark = "_T_";
constexpr std::string_view kPushMark = "_H_";

struct SessionProof {
  // The accounts it proved, each with when (the world's count of proofs).
  std::map<std::string, std::uint64_t, std::less<>> accounts;
  std::string station;  // the network-card address its requests named
};

struct ProofWorld {
  std::mutex mutex;
  std::map<std::uint64_t, SessionProof> sessions;
  std::uint64_t proofs = 0;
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
  bool fresh = false;
  {
    std::lock_guard lock(world->mutex);
    if (full) {
      std::set<std::uint64_t> alive;
      for (const SimSessionInfo& info : open) alive.insert(info.id);
      std::erase_if(world->sessions, [&](const auto& e) { return !alive.count(e.first); });
    }
    SessionProof& proof = world->sessions[r.session.id];
    fresh = proof.accounts.try_emplace(std::string(account), world->proofs + 1).second;
    if (fresh) ++world->proofs;
    if (std::string card = StationCard(r.ValueOr("op_station")); !card.empty())
      proof.station = std::move(card);
  }
  // The links of the client program that proved it may hold places now.
  if (fresh) sim.ReviewLinks();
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

std::string FirstProvedAccount(const FxSim& sim, std::uint64_t session) {
  auto world = worlds.Find(sim);
  if (!world) return {};
  std::lock_guard lock(world->mutex);
  auto it = world->sessions.find(session);
  if (it == world->sessions.end()) return {};
  const std::string* first = nullptr;
  std::uint64_t when = 0;
  for (const auto& [account, at] : it->second.accounts)
    if (!first || at < when) {
      first = &account;
      when = at;
    }
  return first ? *first : std::string();
}

bool ProofHolds(const FxSim& sim, const SimRequest& r, std::string_view account, bool carriesProof) {
  if (!carriesProof) return account.empty() || AccountProven(sim, r.session.id, account);
  ProveAccount(sim, r, account);
  return true;
}

namespace {

// Whether a push link's name belongs to the client program of a trade
// session, whatever it proved: fxdesk names its push link as its trade link
// with "_H_", every part of it; the VIP edition names it by the account, the
// network card of its trade session's requests and any thread number (the
// requests carry none, so no push link of the card can be told from another).
bool BelongsTo(const SimSessionInfo& push, const SimSessionInfo& trade, const SessionProof& proof) {
  const std::string_view name = push.loginName;
  const std::size_t mark = name.find(kPushMark);
  if (push.link != Link::Push || trade.link != Link::Trade || mark == std::string_view::npos) return false;
  const std::string_view owner = name.substr(0, mark);
  const std::string_view rest = name.substr(mark + kPushMark.size());
  std::string deskTrade(owner);
  deskTrade += kTradeMark;
  deskTrade += rest;
  if (trade.loginName == deskTrade) return true;
  const std::size_t lastUnderscore = rest.rfind('_');
  return trade.loginName == owner && !owner.empty() && lastUnderscore != std::string_view::npos &&
         !proof.station.empty() && proof.station == rest.substr(0, lastUnderscore);
}

// Whether a push link's name belongs to the client program of one of the
// open trade sessions that proved the account from the push link's own
// address: a push link elsewhere that names the program takes nothing.
bool Serves(const std::vector<SimSessionInfo>& trade, const ProofWorld& world, const SimSessionInfo& push,
            std::string_view account) {
  if (push.link != Link::Push || account.empty()) return false;
  const std::string address = r4sdk::AddressGroup(push.source);
  for (const SimSessionInfo& t : trade) {
    if (r4sdk::AddressGroup(t.source) != address) continue;
    auto it = world.sessions.find(t.id);
    if (it != world.sessions.end() && it->second.accounts.count(account) && BelongsTo(push, t, it->second))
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

FxSim::LinkStanding AccountPlace(const FxSim& sim, std::uint64_t session, std::string_view account,
                                 std::size_t places) {
  using Standing = FxSim::LinkStanding;
  auto world = worlds.Find(sim);
  if (!world) return Standing::Unproved;
  // The other sessions that proved an account before this one did, for
  // each account it proved (or the one asked for).
  std::vector<std::vector<std::uint64_t>> earlier;
  {
    std::lock_guard lock(world->mutex);
    auto me = world->sessions.find(session);
    if (me == world->sessions.end()) return Standing::Unproved;
    for (const auto& [proved, when] : me->second.accounts) {
      if (!account.empty() && proved != account) continue;
      std::vector<std::uint64_t>& ids = earlier.emplace_back();
      for (const auto& [id, other] : world->sessions) {
        auto it = other.accounts.find(proved);
        if (id != session && it != other.accounts.end() && it->second < when) ids.push_back(id);
      }
    }
  }
  if (earlier.empty()) return Standing::Unproved;
  // Asked without the record's lock: the simulator's own is taken.
  for (const auto& ids : earlier) {
    std::size_t open = 0;
    for (std::uint64_t id : ids)
      if (sim.IsOpen(id) && ++open >= places) break;
    if (open < places) return Standing::Proved;
  }
  return Standing::Surplus;
}

namespace {

// Whether a push session subscribed the account's own pushes: its system
// messages or its order and fill reports.
bool SubscribedOwn(const FxSim& sim, std::uint64_t session, std::string_view account) {
  const std::string tail = "/" + std::string(account);
  for (int issue : {kIssueSystemMessage, kIssueOrderReport})
    for (const std::string& key : sim.Subscriptions(session, issue))
      if (key.ends_with(tail)) return true;
  return false;
}

}  // namespace

FxSim::LinkStanding PushPlace(const FxSim& sim, const SimSessionInfo& push, std::size_t places,
                              std::size_t beside) {
  using Standing = FxSim::LinkStanding;
  const std::size_t mark = push.loginName.find(kPushMark);
  auto world = worlds.Find(sim);
  if (!world || push.link != Link::Push || mark == std::string::npos || mark == 0) return Standing::Unproved;
  const std::string account = push.loginName.substr(0, mark);
  // The links of its address in the order they opened: the trade links its
  // name belongs to, and for each the push links of the same client program.
  const std::vector<SimSessionInfo> same = sim.SessionsOfAddress(push.source);
  std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> programs;
  {
    std::lock_guard lock(world->mutex);
    for (const SimSessionInfo& t : same) {
      auto proof = world->sessions.find(t.id);
      if (t.link != Link::Trade || proof == world->sessions.end() || !proof->second.accounts.count(account) ||
          !BelongsTo(push, t, proof->second))
        continue;
      std::vector<std::uint64_t> pushes;
      for (const SimSessionInfo& p : same)
        if (BelongsTo(p, t, proof->second)) pushes.push_back(p.id);
      programs.emplace_back(t.id, std::move(pushes));
    }
  }
  // The places go by what the links did, then by their age: first the push
  // links that subscribed the account's own pushes, as the client's push
  // link does as soon as it opens, then the others; among each, the newest
  // first. The client opens its push link once its trade link has logged
  // in, and again whenever it drops: its own link is then the newest that
  // subscribed, so copies of its name opened before it (by another user of
  // the machine, before the trader's link or before his log-in) are surplus
  // behind it, and copies that subscribe nothing never take its place.
  Standing standing = Standing::Unproved;
  for (const auto& [trade, pushes] : programs) {
    if (std::find(pushes.begin(), pushes.end(), push.id) == pushes.end() ||
        AccountPlace(sim, trade, account, places) != Standing::Proved)
      continue;
    std::vector<std::uint64_t> ranked;
    for (bool subscribed : {true, false})
      for (auto p = pushes.rbegin(); p != pushes.rend(); ++p)
        if (SubscribedOwn(sim, *p, account) == subscribed) ranked.push_back(*p);
    const auto at = std::find(ranked.begin(), ranked.end(), push.id);
    if (static_cast<std::size_t>(at - ranked.begin()) < beside) return Standing::Proved;
    standing = Standing::Surplus;
  }
  return standing;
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
