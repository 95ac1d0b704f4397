#pragma once
// The one guard of the accounts' secrets. Every comparison of an account's
// trade or fund password, through any request of either edition (the log-in
// 200 for whatever account it names, the database token 654099, the VIP
// edition's requests that carry the trade password, the password change 201,
// the trade password on trade requests, the fund password, an agent's check
// of its clients' passwords), goes through CheckSecret, which knows the
// connection (link) and its network address (source).
//
// Proof is per account. A link that proved an account with its password is
// the trader's session for that account: its comparisons are made at once,
// never refused and never counted. To every other account it is a stranger.
// (A link that proved the account only by a session token is a stranger to
// the password: the token does not tell the password.)
//
// Decide, then compare. Every other comparison of an account's trade
// password is a new proof. The guard first decides, without looking at the
// password, whether it may be compared at all; one it will not compare is
// refused uncompared, right or wrong alike:
// - an address may give WrongPasswordsToLock (3) wrong answers for an account
//   within LockOutMs (15 minutes); beyond them its attempts are refused
//   TooFastText until the oldest of them is LockOutMs old;
// - the wrong answers for an account from every address that never proved
//   it may number StrangerWrongToLock (6) within LockOutMs; beyond them new
//   proofs from such addresses are refused LockedText. An address that
//   proved the account (the trader's machine, kept across restarts when the
//   simulator has a proved-addresses file) is never locked by them, only by
//   its own wrong answers;
// - a link ends once kWrongPerLink of its new proofs were wrong or refused,
//   except the proved session of the account its name gives (an agent
//   logging its clients in): its wrong client passwords count against each
//   client from its address as any other, and its own session goes on.
// A refusal for a spent address or a locked account says how long it lasts.
// An attempt that is compared counts when it is decided, so that a stranger
// who closes the link before the answer, opens more links or moves to other
// addresses buys no comparison with it. Every answer to a new proof from an
// address that never proved the account, compared or not, right or wrong,
// goes out GuessDelayMs (500 ms) later; from an address that proved it, at
// once: within each kind the answer time tells nothing of the password.
// A right password clears its address's row of wrong answers for the account.
//
// A changed trade password takes the proof from every other link that proved
// the old one: the trader's other programs still send the old password. Such
// a request, on a link that held the proof of the old password, is refused
// kPasswordChangedText: not counted, ending no link and locking nothing.
// Only a password the account had before is taken so (kept as a salted
// digest), and only on such a link; any other request is a new proof as
// above. A link that knew the old password gains no comparison of the new
// one, and any other link learns nothing of the old one.
//
// A stranger thus gets at most StrangerWrongToLock comparisons per account
// per LockOutMs from addresses that never proved it (24 an hour with the
// defaults), and WrongPasswordsToLock per LockOutMs from each address that
// did (12 an hour), whatever the number of his links and addresses.
//
// Fund passwords are compared only on a link that proved the account (the
// admission refuses a request without proof first): WrongPasswordsToLock
// wrong ones in a row lock the account's fund-password requests for
// LockOutMs (0: until the simulator ends), refused kFundLockedText
// uncompared; trading and log-in go on. A right fund password ends the row.
//
// The guard's counts take its own lock, never the simulator's state lock,
// and callers compare no password under the state lock either.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "sim/SimPack.h"

namespace fxsim {

inline constexpr char kLockedText[] = "资金帐号已被锁定，请与期货公司联系！";
inline constexpr char kFundLockedText[] = "资金密码已被锁定，请与期货公司联系！";
inline constexpr char kTooFastText[] = "密码错误次数过多，请稍后再试";
inline constexpr char kPasswordChangedText[] = "交易密码已修改，请用新密码重新登录";
// Wrong or refused new proofs after which a link ends.
inline constexpr int kWrongPerLink = 3;

// Starts the simulator's guard with the scenario's figures and the addresses
// kept in the simulator's proved-addresses file (FxSimOptions::provedFile);
// it lives as long as the holder returned (RegisterAdmission's gates hold it).
std::shared_ptr<const void> RegisterGuard(FxSim& sim, const Scenario& scenario);

// The refusals of a lock that ends, with the time it still lasts: in whole
// minutes rounded up ("密码错误次数过多，请15分钟后再试"), below a minute in
// seconds rounded up. Without an end (0) they are kTooFastText and kLockedText.
std::string TooFastText(std::chrono::milliseconds left);
std::string LockedText(std::chrono::milliseconds left);

enum class Secret { Trade, Fund };

// The outcome of a password check: Right; Wrong; Locked (not compared: the
// account's new proofs from the address, or its fund passwords, locked);
// TooFast (not compared: the address spent its wrong answers for the
// account); Changed (a trade password the account had before, on a link that
// held its proof). A check carries how much later its answer goes
// out, whether the link ends after it and how long a lock still lasts.
struct SecretCheck {
  enum Outcome { Right, Wrong, Locked, TooFast, Changed };
  Outcome outcome = Right;
  Secret kind = Secret::Trade;
  std::chrono::milliseconds delay{0};
  bool endLink = false;
  std::chrono::milliseconds lockLeft{0};  // Locked, TooFast: 0 when the lock has no end
};

// Decides whether the request's link may have the account's password of
// that kind compared, then compares it by calling `matches` (only then) and
// counts the outcome as above. `given` is the password the request gave in
// clear, when it is known, for the check against the account's previous
// trade password. Without the guard (no catalogue answers) it only compares.
SecretCheck CheckSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        const std::function<bool()>& matches,
                        std::optional<std::string_view> given = std::nullopt);
// The same for a password given as text against the account's.
SecretCheck CheckSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        std::string_view expected, std::string_view given);
// Whether the check passed; a failed one refuses the answer, in the
// request's format, with `wrongText` (LockedText / kFundLockedText while
// locked, TooFastText past the address's wrong answers, kPasswordChangedText
// for the password before its change). The answer, passed or refused, takes
// the check's delay and link end, and the guard's decision for the request
// log (SimAnswer::guard).
bool SecretAdmitted(SimAnswer& a, TBizFormat format, const SecretCheck& check, const std::string& wrongText);
// A CheckSecret whose failure refuses the answer so.
bool SecretAdmitted(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                    std::string_view account, Secret kind, std::string_view expected, std::string_view given,
                    const std::string& wrongText);
// The check of a request that logs the account in (the log-in 200, the
// database token 654099, the agent's requests 1017-1024): the trade password
// it carries ("password") as SecretAdmitted checks it and, when right, the
// account proved on the request's connection (ProveAccount). Call it without
// the simulator's state lock.
bool TradePasswordProves(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                         const SimAccount& account, const std::string& wrongText);

// Whether the link proved the account with its password and still holds
// that proof (the log-out takes it back, GuardForgetProof).
bool PasswordProven(const FxSim& sim, std::uint64_t link, std::string_view account);
// Takes a link's password proof of the account back.
void GuardForgetProof(const FxSim& sim, std::uint64_t link, std::string_view account);
// The account's trade password changed on link `keep` from `oldPassword` to
// `newPassword`: every other link that proved the old one loses that proof
// (it is a stranger to the new password), and the old password is kept, as a
// salted digest, to be refused kPasswordChangedText (see above).
void GuardPasswordChanged(const FxSim& sim, std::uint64_t keep, std::string_view account,
                          std::string_view oldPassword, std::string_view newPassword);

// Whether new proofs of the account from addresses that never proved it are
// locked now (or the account locked by LockSimAccount).
bool SimAccountLocked(const FxSim& sim, std::string_view account);
// Whether the account's new proofs from that address would be refused now.
bool SimAddressLocked(const FxSim& sim, std::string_view account, std::string_view address);
// Test control: the guard's clock moves `later` on, as if that much time had
// passed since every wrong answer it counts.
void AgeSimGuard(const FxSim& sim, std::chrono::milliseconds later);

}  // namespace fxsim
