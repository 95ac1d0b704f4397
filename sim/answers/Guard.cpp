// The guard of the accounts' secrets: what may be compared, the counts of
// wrong answers per account and address, the addresses that proved each
// account, and the fund passwords' lock.

#include "sim/answers/Guard.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Proofs.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

using Clock = std::chrono::steady_clock;
using Times = std::deque<Clock::time_point>;
// A password's salted digest: the guard keeps no password it replaced.
using Digest = std::array<unsigned char, 32>;

// Addresses kept per account in the proved-addresses file, the latest ones.
constexpr std::size_t kKnownKept = 32;
// Passwords an account had before, kept per account.
constexpr std::size_t kPreviousKept = 4;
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
  // The trade passwords before its latest changes, for the trader's programs
  // that still send one of them; never the password it has now.
  std::deque<Digest> previous;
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
  // Accounts whose trade password changed elsewhere while this link held its
  // proof.
  std::set<std::string, std::less<>> provedBefore;
};

// The account a link's name gives: fxdesk's trade link names it before
// "_T_", the VIP edition's trade link is named after it.
std::string_view NamedAccount(std::string_view loginName) {
  const std::size_t mark = loginName.find("_T_");
  return mark == std::string_view::npos ? loginName : loginName.substr(0, mark);
}

// "15分钟" / "30秒": the time left rounded up, in seconds below a minute.
std::string WaitText(std::chrono::milliseconds left) {
  using std::chrono::ceil;
  const auto seconds = ceil<std::chrono::seconds>(left);
  if (seconds < std::chrono::minutes(1)) return std::to_string(seconds.count()) + "秒";
  return std::to_string(ceil<std::chrono::minutes>(seconds).count()) + "分钟";
}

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
  std::array<unsigned char, 32> salt{};

  Digest Salted(std::string_view account, std::string_view password) const {
    Digest out{};
    unsigned int size = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const unsigned char end = 0;
    const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, salt.data(), salt.size()) == 1 &&
                    EVP_DigestUpdate(ctx, account.data(), account.size()) == 1 &&
                    EVP_DigestUpdate(ctx, &end, 1) == 1 &&
                    EVP_DigestUpdate(ctx, password.data(), password.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, out.data(), &size) == 1 && size == out.size();
    EVP_MD_CTX_free(ctx);
    if (!ok) throw std::runtime_error("no digest for a password");
    return out;
  }
  static bool Same(const Digest& a, const Digest& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
  }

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

  // How long a lock whose oldest wrong answer came at `oldest` still lasts;
  // 0 when wrong answers never expire.
  std::chrono::milliseconds Left(Clock::time_point oldest, Clock::time_point now) const {
    if (window <= Clock::duration::zero()) return std::chrono::milliseconds(0);
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::ceil<std::chrono::milliseconds>(oldest + window - now));
  }

  // The refusal the guard gives a new proof of the account from the address
  // before any comparison, with how long it lasts (`left`); Right when it may
  // be compared.
  SecretCheck::Outcome Decide(AccountGuard& g, const std::string& address, Clock::time_point now,
                              std::chrono::milliseconds* left = nullptr) {
    Prune(g.strangers, now);
    const bool known = g.Known(address);
    auto lasts = [&](SecretCheck::Outcome outcome, std::chrono::milliseconds time) {
      if (left) *left = time;
      return outcome;
    };
    if (g.lockedForEver) return lasts(SecretCheck::Locked, std::chrono::milliseconds(0));
    if (!known && static_cast<int>(g.strangers.size()) >= strangerWrong)
      return lasts(SecretCheck::Locked, Left(g.strangers.front(), now));
    auto row = g.wrongFrom.find(address);
    if (row != g.wrongFrom.end()) {
      Prune(row->second, now);
      if (static_cast<int>(row->second.size()) >= wrongPerSource)
        return lasts(SecretCheck::TooFast, Left(row->second.front(), now));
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
  if (RAND_bytes(world->salt.data(), static_cast<int>(world->salt.size())) != 1)
    throw std::runtime_error("no random bytes for the guard");
  if (!world->file.empty()) LoadKnown(*world);
  return world;
}

std::string TooFastText(std::chrono::milliseconds left) {
  if (left <= std::chrono::milliseconds(0)) return kTooFastText;
  return "密码错误次数过多，请" + WaitText(left) + "后再试";
}

std::string LockedText(std::chrono::milliseconds left) {
  if (left <= std::chrono::milliseconds(0)) return kLockedText;
  return "资金帐号已被锁定，请" + WaitText(left) + "后再试或与期货公司联系！";
}

SecretCheck CheckSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        const std::function<bool()>& matches, std::optional<std::string_view> given) {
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

    const std::string& address = r.session.source;
    const bool known = g.Known(address);
    if (!known) check.delay = world->guessDelay;
    // A password the account had before, on a link that held its proof: one
    // of the trader's programs that has not learnt of the change. It is no
    // comparison of the new password, so nothing counts.
    if (given && !g.previous.empty() && link.provedBefore.count(account)) {
      const Digest digest = world->Salted(account, *given);
      if (std::any_of(g.previous.begin(), g.previous.end(),
                      [&](const Digest& d) { return world->Same(d, digest); })) {
        check.outcome = SecretCheck::Changed;
        return check;
      }
    }

    // A new proof: decided before the password is looked at.
    check.outcome = world->Decide(g, address, now, &check.lockLeft);
    if (check.outcome == SecretCheck::Right && !matches()) {
      check.outcome = SecretCheck::Wrong;
      world->PruneRows(now);
      world->Add(g.wrongFrom[address], now, world->wrongPerSource);
      if (!known) world->Add(g.strangers, now, world->strangerWrong);
    }
    if (check.outcome != SecretCheck::Right) {
      // The proved session of the link's own account (an agent logging its
      // clients in) goes on; the log-in 200, which may name any account, is
      // a stranger's on any link.
      const bool ownSession = r.functionNo != fxdesk::FN_VERIFY_CLIENT &&
                              link.proved.count(NamedAccount(r.session.loginName)) != 0;
      if (!ownSession) check.endLink = ++link.refused >= kWrongPerLink;
      return check;
    }
    link.refused = 0;
    link.proved.insert(std::string(account));
    if (auto before = link.provedBefore.find(account); before != link.provedBefore.end())
      link.provedBefore.erase(before);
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
  return CheckSecret(
      sim, r, account, kind, [&] { return given == expected; }, given);
}

bool SecretAdmitted(SimAnswer& a, TBizFormat format, const SecretCheck& check, const std::string& wrongText) {
  a.delay = std::max(a.delay, check.delay);
  a.endLink = a.endLink || check.endLink;
  const bool fund = check.kind == Secret::Fund;
  switch (check.outcome) {
    case SecretCheck::Right:
      a.guard = fund ? "fund/right" : "trade/right";
      return true;
    case SecretCheck::Locked:
      a.guard = fund ? "fund/locked" : "trade/locked";
      FailAnswer(a, format, kRefused, fund ? kFundLockedText : LockedText(check.lockLeft));
      break;
    case SecretCheck::TooFast:
      a.guard = "trade/spent";
      FailAnswer(a, format, kRefused, TooFastText(check.lockLeft));
      break;
    case SecretCheck::Changed:
      a.guard = "trade/changed";
      FailAnswer(a, format, kRefused, kPasswordChangedText);
      break;
    case SecretCheck::Wrong:
      a.guard = fund ? "fund/wrong" : "trade/wrong";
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

void GuardPasswordChanged(const FxSim& sim, std::uint64_t keep, std::string_view account,
                          std::string_view oldPassword, std::string_view newPassword) {
  auto world = worlds.Find(sim);
  if (!world || oldPassword == newPassword) return;
  const Digest before = world->Salted(account, oldPassword);
  const Digest now = world->Salted(account, newPassword);
  std::lock_guard lock(world->mutex);
  // An earlier password that is the new one again is the password: it is
  // compared as any other.
  std::deque<Digest>& previous = world->accounts[std::string(account)].previous;
  std::erase_if(previous, [&](const Digest& d) { return world->Same(d, now); });
  previous.push_back(before);
  while (previous.size() > kPreviousKept) previous.pop_front();
  for (auto& [id, link] : world->links) {
    if (id == keep) continue;
    if (auto a = link.proved.find(account); a != link.proved.end()) {
      link.proved.erase(a);
      link.provedBefore.insert(std::string(account));
    }
  }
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
