// Proofs of the trade sessions and the push sessions' tie to them.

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

struct SessionProof {
  std::set<std::string, std::less<>> accounts;
  std::string station;  // the network-card address its requests named
  // VIP: the push link name that serves this trade session's accounts, once
  // one asked for them.
  std::string pushName;
};

// A connection's wrong answers, and until when its last one waits.
struct LinkGuard {
  int wrong = 0;
  Clock::time_point heldUntil;
  bool ended = false;
  bool wrongName = false;  // a push link that named a wrong session
  int accountAsks = 0;     // its subscriptions of an account's own pushes
};

struct ProofWorld {
  std::mutex mutex;
  Clock::duration window = std::chrono::minutes(15);  // of a source's budget
  std::chrono::milliseconds guessDelay{500};
  std::map<std::uint64_t, SessionProof> sessions;
  std::map<std::uint64_t, LinkGuard> links;
  std::map<std::string, std::deque<Clock::time_point>, std::less<>> sources;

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
  if (scenario.lockOutMs > 0) world->window = std::chrono::milliseconds(scenario.lockOutMs);
  world->guessDelay = std::chrono::milliseconds(scenario.guessDelayMs);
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

// How a push link's name stands to the account's proved trade sessions.
enum class PushTie { Serves, NoSession, WrongName };

PushTie TieOf(const std::vector<SimSessionInfo>& trade, ProofWorld& world, const SimSessionInfo& push,
              std::string_view account) {
  if (push.link != Link::Push || account.empty()) return PushTie::NoSession;
  const std::string_view name = push.loginName;
  const std::size_t mark = name.find(kPushMark);
  const std::string_view owner = mark == std::string_view::npos ? std::string_view() : name.substr(0, mark);
  const std::string_view rest =
      mark == std::string_view::npos ? std::string_view() : name.substr(mark + kPushMark.size());
  const std::size_t lastUnderscore = rest.rfind('_');
  const std::string_view card =
      lastUnderscore == std::string_view::npos ? rest : rest.substr(0, lastUnderscore);
  std::string deskTrade(owner);
  deskTrade += kTradeMark;
  deskTrade += rest;
  bool proved = false;
  for (const SimSessionInfo& t : trade) {
    auto it = world.sessions.find(t.id);
    if (it == world.sessions.end() || !it->second.accounts.count(account)) continue;
    proved = true;
    if (mark == std::string_view::npos) continue;
    // fxdesk: the trade link's name with "_H_", every part of it.
    if (t.loginName == deskTrade) return PushTie::Serves;
    // VIP: the card of the session's requests and the thread number the
    // session's push link gave first.
    SessionProof& proof = it->second;
    if (t.loginName != owner || owner.empty() || lastUnderscore == std::string_view::npos ||
        proof.station.empty() || proof.station != card)
      continue;
    if (proof.pushName.empty()) proof.pushName = std::string(name);
    if (proof.pushName == name) return PushTie::Serves;
  }
  return proved ? PushTie::WrongName : PushTie::NoSession;
}

}  // namespace

bool PushSessionServes(const FxSim& sim, const SimSessionInfo& push, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world || push.link != Link::Push || account.empty()) return false;
  const std::vector<SimSessionInfo> trade = sim.Sessions(Link::Trade);
  std::lock_guard lock(world->mutex);
  return TieOf(trade, *world, push, account) == PushTie::Serves;
}

void CheckPushName(const FxSim& sim, const SimRequest& r, std::string_view account, SimAnswer& a) {
  auto world = worlds.Find(sim);
  if (!world || r.session.link != Link::Push || account.empty()) return;
  const std::vector<SimSessionInfo> trade = sim.Sessions(Link::Trade);
  std::lock_guard lock(world->mutex);
  const auto now = Clock::now();
  const PushTie tie = TieOf(trade, *world, r.session, account);
  // What the connection and its source earned before this subscription: the
  // answer tells nothing of this name.
  const int earned = std::min(world->links[r.session.id].wrong, kWrongPerLink);
  std::chrono::milliseconds delay{0};
  if (world->OverBudget(r.session.source, now))
    delay = world->guessDelay * 8;
  else if (earned > 0)
    delay = world->guessDelay * (1 << (earned - 1));
  if (tie == PushTie::WrongName) {
    std::chrono::milliseconds unused{0};
    bool end = false;
    world->WrongAnswer(r, now, unused, end);
  }
  LinkGuard& after = world->links[r.session.id];
  after.wrongName = after.wrongName || tie == PushTie::WrongName;
  ++after.accountAsks;
  after.heldUntil = now + delay;
  a.delay = std::max(a.delay, delay);
  a.endLink = a.endLink || (after.wrongName && after.accountAsks >= kWrongPerLink);
  after.ended = after.ended || a.endLink;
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
