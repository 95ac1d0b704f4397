// The guard of the accounts' secrets: what may be compared, the counts of
// wrong answers per account and address, the addresses that proved each
// account, and the fund passwords' lock.

#include "sim/answers/Guard.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Proofs.h"

namespace fxsim {

namespace {

using Clock = std::chrono::steady_clock;
using Times = std::deque<Clock::time_point>;

// Addresses kept per account in the proved-addresses file, the latest ones.
constexpr std::size_t kKnownKept = 32;
// Records of links and of accounts' addresses kept before the old ones are
// looked through and dropped.
constexpr std::size_t kLinksKept = 1024;
constexpr std::size_t kRowsKept = 4096;

struct AccountGuard {
  // The addresses that proved the account with its trade password, oldest
  // first.
  std::vector<std::string> known;
  // Per address, its latest wrong trade passwords.
  std::map<std::string, Times, std::less<>> wrongFrom;
  // The latest wrong trade passwords from addresses that never proved it.
  Times strangers;
  bool lockedForEver = false;  // LockSimAccount
  // Fund passwords: the wrong ones in a row and the lock.
  int fundWrong = 0;
  bool fundLocked = false;
  Clock::time_point fundUntil;

  bool Known(std::string_view address) const {
    return std::find(known.begin(), known.end(), address) != known.end();
  }
};

struct LinkGuard {
  int refused = 0;  // new proofs refused or wrong
  std::set<std::string, std::less<>> proved;  // accounts proved here by their password
};

struct GuardWorld {
  std::mutex mutex;
  int wrongPerSource = 3;
  int strangerWrong = 6;
  Clock::duration window = std::chrono::minutes(15);  // 0: wrong answers never expire
  std::chrono::milliseconds guessDelay{500};
  Clock::duration skew{0};
  std::map<std::string, AccountGuard, std::less<>> accounts;
  std::map<std::uint64_t, LinkGuard> links;
  std::filesystem::path file;
  std::mutex fileMutex;  // after `mutex`, never before it

  Clock::time_point Now() const { return Clock::now() + skew; }
  bool Expired(Clock::time_point t, Clock::time_point now) const {
    return window > Clock::duration::zero() && now - t >= window;
  }
  void Prune(Times& times, Clock::time_point now) const {
    while (!times.empty() && Expired(times.front(), now)) times.pop_front();
  }
  static void Add(Times& times, Clock::time_point now, int keep) {
    times.push_back(now);
    while (static_cast<int>(times.size()) > keep) times.pop_front();
  }
  // Rows of addresses whose wrong answers all expired cost no memory.
  void PruneRows(Clock::time_point now) {
    std::size_t rows = 0;
    for (const auto& [account, g] : accounts) rows += g.wrongFrom.size();
    if (rows < kRowsKept) return;
    for (auto& [account, g] : accounts) {
      for (auto it = g.wrongFrom.begin(); it != g.wrongFrom.end();) {
        Prune(it->second, now);
        it = it->second.empty() ? g.wrongFrom.erase(it) : std::next(it);
      }
    }
  }

  // The refusal the guard gives a new proof of the account from the address
  // before any comparison; Right when it may be compared.
  SecretCheck::Outcome Decide(AccountGuard& g, const std::string& address, Clock::time_point now) {
    Prune(g.strangers, now);
    const bool known = g.Known(address);
    if (g.lockedForEver) return SecretCheck::Locked;
    if (!known && static_cast<int>(g.strangers.size()) >= strangerWrong) return SecretCheck::Locked;
    auto row = g.wrongFrom.find(address);
    if (row != g.wrongFrom.end()) {
      Prune(row->second, now);
      if (static_cast<int>(row->second.size()) >= wrongPerSource) return SecretCheck::TooFast;
    }
    return SecretCheck::Right;
  }

  // The accounts and their proved addresses, one "account address" a line.
  std::string FileText() const {
    std::string text;
    for (const auto& [account, g] : accounts)
      for (const std::string& address : g.known) text += account + " " + address + "\n";
    return text;
  }
};

SimWorlds<GuardWorld> worlds;

// Whether an address text is one the file may hold (no blanks, no line ends).
bool PlainWord(std::string_view s) {
  return !s.empty() && s.size() <= 64 &&
         std::none_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void LoadKnown(GuardWorld& w) {
  std::ifstream in(w.file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string account, address, more;
    // A line that is not "account address" is skipped: a damaged file costs
    // the trader a fresh proof, never a start.
    if (!(words >> account >> address) || (words >> more) || !PlainWord(account) || !PlainWord(address))
      continue;
    AccountGuard& g = w.accounts[account];
    if (!g.Known(address)) g.known.push_back(address);
    if (g.known.size() > kKnownKept) g.known.erase(g.known.begin());
  }
}

// Writes the file whole under another name and puts it in place, so that a
// restart finds the old or the new one, never half of one.
void SaveKnown(GuardWorld& w, const std::string& text) {
  std::lock_guard lock(w.fileMutex);
  std::filesystem::path temp = w.file;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::fprintf(stderr, "fxsim: cannot write the proved addresses to %s\n", temp.string().c_str());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, w.file, ec);
  if (ec)
    std::fprintf(stderr, "fxsim: cannot keep the proved addresses in %s: %s\n", w.file.string().c_str(),
                 ec.message().c_str());
}

}  // namespace

std::shared_ptr<const void> RegisterGuard(FxSim& sim, const Scenario& scenario) {
  auto world = worlds.Fresh(sim);
  world->wrongPerSource = std::max(1, scenario.wrongPasswordsToLock);
  world->strangerWrong = std::max(1, scenario.strangerWrongToLock);
  world->window = std::chrono::milliseconds(scenario.lockOutMs);
  world->guessDelay = std::chrono::milliseconds(scenario.guessDelayMs);
  world->file = sim.Options().provedFile;
  if (!world->file.empty()) LoadKnown(*world);
  return world;
}

SecretCheck CheckSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        const std::function<bool()>& matches) {
  SecretCheck check;
  check.kind = kind;
  auto world = worlds.Find(sim);
  if (!world) {
    check.outcome = matches() ? SecretCheck::Right : SecretCheck::Wrong;
    return check;
  }
  // Links closed long ago cost no memory (read before the guard's lock).
  std::vector<SimSessionInfo> open;
  bool full = false;
  {
    std::lock_guard lock(world->mutex);
    full = world->links.size() >= kLinksKept && !world->links.count(r.session.id);
  }
  if (full) open = sim.Sessions(Link::Trade);

  std::string saved;
  {
    std::lock_guard lock(world->mutex);
    if (full)
      std::erase_if(world->links, [&](const auto& e) {
        return std::none_of(open.begin(), open.end(), [&](const SimSessionInfo& s) { return s.id == e.first; });
      });
    const auto now = world->Now();
    AccountGuard& g = world->accounts[std::string(account)];
    LinkGuard& link = world->links[r.session.id];

    if (kind == Secret::Fund) {
      if (g.fundLocked && world->window > Clock::duration::zero() && now >= g.fundUntil)
        g.fundLocked = false;
      if (g.fundLocked) {
        check.outcome = SecretCheck::Locked;
      } else if (matches()) {
        g.fundWrong = 0;
      } else {
        check.outcome = SecretCheck::Wrong;
        if (++g.fundWrong >= world->wrongPerSource) {
          g.fundLocked = true;
          g.fundUntil = now + world->window;
          g.fundWrong = 0;
        }
      }
      return check;
    }

    // The trader's session: compared at once, never refused, never counted.
    if (link.proved.count(account)) {
      check.outcome = matches() ? SecretCheck::Right : SecretCheck::Wrong;
      return check;
    }

    // A new proof: decided before the password is looked at.
    const std::string& address = r.session.source;
    const bool known = g.Known(address);
    if (!known) check.delay = world->guessDelay;
    check.outcome = world->Decide(g, address, now);
    if (check.outcome == SecretCheck::Right && !matches()) {
      check.outcome = SecretCheck::Wrong;
      world->PruneRows(now);
      world->Add(g.wrongFrom[address], now, world->wrongPerSource);
      if (!known) world->Add(g.strangers, now, world->strangerWrong);
    }
    if (check.outcome != SecretCheck::Right) {
      check.endLink = ++link.refused >= kWrongPerLink;
      return check;
    }
    link.refused = 0;
    link.proved.insert(std::string(account));
    g.wrongFrom.erase(address);
    if (!known && !address.empty()) {
      g.known.push_back(address);
      if (g.known.size() > kKnownKept) g.known.erase(g.known.begin());
      if (!world->file.empty()) saved = world->FileText();
    }
  }
  if (!saved.empty()) SaveKnown(*world, saved);
  return check;
}

SecretCheck CheckSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        std::string_view expected, std::string_view given) {
  return CheckSecret(sim, r, account, kind, [&] { return given == expected; });
}

bool SecretAdmitted(SimAnswer& a, TBizFormat format, const SecretCheck& check, const std::string& wrongText) {
  a.delay = std::max(a.delay, check.delay);
  a.endLink = a.endLink || check.endLink;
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

bool PasswordProven(const FxSim& sim, std::uint64_t link, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return false;
  std::lock_guard lock(world->mutex);
  auto it = world->links.find(link);
  return it != world->links.end() && it->second.proved.count(account) != 0;
}

void GuardForgetProof(const FxSim& sim, std::uint64_t link, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  if (auto it = world->links.find(link); it != world->links.end())
    if (auto a = it->second.proved.find(account); a != it->second.proved.end()) it->second.proved.erase(a);
}

void GuardForgetProofElsewhere(const FxSim& sim, std::uint64_t keep, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  for (auto& [id, link] : world->links)
    if (id != keep)
      if (auto a = link.proved.find(account); a != link.proved.end()) link.proved.erase(a);
}

bool SimAccountLocked(const FxSim& sim, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return false;
  std::lock_guard lock(world->mutex);
  auto it = world->accounts.find(account);
  if (it == world->accounts.end()) return false;
  world->Prune(it->second.strangers, world->Now());
  return it->second.lockedForEver || static_cast<int>(it->second.strangers.size()) >= world->strangerWrong;
}

bool SimAddressLocked(const FxSim& sim, std::string_view account, std::string_view address) {
  auto world = worlds.Find(sim);
  if (!world) return false;
  std::lock_guard lock(world->mutex);
  auto it = world->accounts.find(account);
  return it != world->accounts.end() &&
         world->Decide(it->second, std::string(address), world->Now()) != SecretCheck::Right;
}

void AgeSimGuard(const FxSim& sim, std::chrono::milliseconds later) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  world->skew += later;
}

void LockSimAccount(const FxSim& sim, std::string_view account) {
  auto world = worlds.Find(sim);
  if (!world) return;
  std::lock_guard lock(world->mutex);
  world->accounts[std::string(account)].lockedForEver = true;
}

}  // namespace fxsim
