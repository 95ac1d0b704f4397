#pragma once
// What a connection has proved, and what wrong passwords cost an account.
//
// Passwords: every check of an account's trade or fund password, through any
// request of either edition, goes through CheckSecret / CountSecret, which
// know the connection (link) and its network address (source).
//
// A connection that proved the account (below) is the trader's session: its
// requests are checked against the account's password and never refused by
// the account's lock. A wrong trade password there is refused as wrong and
// counts toward the account's lock like any other.
//
// Every other check of the trade password is a new proof (the log-in 200,
// the database token 654099, the password change 201, a VIP request on a
// fresh link; the registration 634001 follows only a 654099 on its own link).
// Before a guess counts against the account it is slowed on its connection
// and its source, on a connection that proved no account at all:
// - the n-th wrong answer on the connection goes out GuessDelayMs x 2^(n-1)
//   later, without holding other connections; until it has gone out the
//   connection's next password is not checked but refused kTooFastText, as
//   one more wrong answer; the third wrong answer ends the connection once it
//   went out (its later requests wait for the end);
// - a source (network address) has a budget of kSourceBudget wrong answers
//   within LockOutMs (15 minutes when the lock is for ever); beyond it each
//   wrong answer from that source goes out GuessDelayMs x 8 later and ends its
//   connection. A right password from that source is still taken at once:
//   the trader on the same machine logs in while a stranger guesses.
// The account's lock: WrongPasswordsToLock wrong trade passwords in a row,
// from at least two sources, lock the account for LockOutMs (0: until the
// simulator ends): one stranger alone cannot lock the trader out. While
// locked, every new proof is refused with kLockedText, the right password
// too, so that guessing learns nothing; the sessions proved before go on. A
// right new proof ends the row.
//
// Fund passwords are asked only on a connection that proved the account (a
// request that carries none is refused kRefuseNotLoggedIn first):
// WrongPasswordsToLock wrong fund passwords in a row lock the account's
// fund-password requests (transfers, bookings, the fund-password check) for
// LockOutMs, refused with kFundLockedText; trading and log-in go on. A right
// fund password ends that row.
//
// Proofs: a trade session proves an account by the account's right password
// (the log-in 200, the database token 654099, any request that carries it) or
// by a live session token of the account, which the back end issues only to a
// connection that gave the password (sim/answers/Session.cpp). The proof
// belongs to that connection alone: a connection that merely names the
// account in its hello has proved nothing. The log-out of the account's token
// session (634002) on the connection takes the proof back.
//
// A push session proves nothing itself (its requests carry no password and no
// token): it serves an account's own pushes (the system messages addressed to
// the account, the VIP edition's order and fill reports) only while it
// belongs to the same client program as an open trade session that proved
// the account, by its name. fxdesk names both links alike, the
// account, "_T_" or "_H_", the network-card address, "_" and the program's
// thread number: the push link's name must be the trade link's with "_H_".
// The VIP edition logs its trade link in under the bare account and its push
// link under the account, "_H_", the network-card address, "_" and a thread
// number; its trade requests carry the card address after the ";" of
// op_station but no thread number: every push link with the card's name (and
// any thread number) is served for that session, so that no push link that
// asked first or later takes the reports from the trader's own. A name that
// matches nothing is answered exactly as one that matches, at the same time
// and with the link kept open: only what is pushed to it differs.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "sim/SimPack.h"

namespace fxsim {

inline constexpr char kLockedText[] = "资金帐号已被锁定，请与期货公司联系！";
inline constexpr char kFundLockedText[] = "资金密码已被锁定，请与期货公司联系！";
inline constexpr char kTooFastText[] = "密码错误次数过多，请稍后再试";
// Wrong answers after which a connection is ended, and the wrong answers a
// source may give within the lock's time before each costs it a connection.
inline constexpr int kWrongPerLink = 3;
inline constexpr int kSourceBudget = 10;

// Starts the simulator's record of proofs and wrong passwords, with the lock
// figures of the scenario; it lives as long as the holder returned
// (RegisterAdmission's gates hold it).
std::shared_ptr<const void> RegisterProofs(FxSim& sim, const Scenario& scenario);

enum class Secret { Trade, Fund };

// The outcome of a password check: Right; Wrong; Locked (not compared: the
// account, or its fund passwords, locked); TooFast (not compared: the
// connection's last wrong answer has not gone out yet). A failed check
// carries how much later its answer goes out and whether the connection
// ends after it.
struct SecretCheck {
  enum Outcome { Right, Wrong, Locked, TooFast };
  Outcome outcome = Right;
  Secret kind = Secret::Trade;
  std::chrono::milliseconds delay{0};
  bool endLink = false;
};

// Compares the password of that kind the request gave with the account's
// (`expected`) and counts a wrong one as above. Without the record (no
// catalogue answers) it only compares.
SecretCheck CheckSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        std::string_view expected, std::string_view given);
// The same when the caller compared: whether the password given was right.
SecretCheck CountSecret(const FxSim& sim, const SimRequest& r, std::string_view account, Secret kind,
                        bool right);
// Whether the check passed; a failed one refuses the answer, in the
// request's format, with `wrongText` (kLockedText / kFundLockedText while
// locked, kTooFastText while the connection waits) and its delay.
bool SecretAdmitted(SimAnswer& a, TBizFormat format, const SecretCheck& check, const std::string& wrongText);
// A CheckSecret whose failure refuses the answer so.
bool SecretAdmitted(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                    std::string_view account, Secret kind, std::string_view expected, std::string_view given,
                    const std::string& wrongText);
// The check of a request that logs the account in (the log-in 200, the
// database token 654099, the agent's requests 1017-1024): the trade password
// it carries ("password") as SecretAdmitted checks it and, when right, the
// account proved on the request's connection (ProveAccount).
bool TradePasswordProves(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                         const SimAccount& account, const std::string& wrongText);
// Whether the account is locked now (LockSimAccount in sim/answers/Answers.h
// locks one at once).
bool SimAccountLocked(const FxSim& sim, std::string_view account);
// Whether the lock refuses the request a new proof of the account: the
// account is locked and the request's connection has not proved it.
bool NewProofLocked(const FxSim& sim, const SimRequest& r, std::string_view account);

// Records that the request's trade session proved the account (nothing for a
// push session); the request's op_station names the client's network card.
void ProveAccount(const FxSim& sim, const SimRequest& r, std::string_view account);
// Takes a session's proof of an account back.
void ForgetProof(const FxSim& sim, std::uint64_t session, std::string_view account);
// Takes the proof of the account back from every session but `keep`.
void ForgetProofElsewhere(const FxSim& sim, std::uint64_t keep, std::string_view account);
// Whether the trade session proved the account.
bool AccountProven(const FxSim& sim, std::uint64_t session, std::string_view account);
// The proof rule of both editions' admission, for a request whose password
// or token was found right where it carried one (`carriesProof`): such a
// request proves the account on its trade session; one that carries none
// goes on only on a session that proved the account before, or when it
// names no account. False: the caller refuses it kRefuseNotLoggedIn.
bool ProofHolds(const FxSim& sim, const SimRequest& r, std::string_view account, bool carriesProof);
// Whether a push session belongs to the client program of an open trade
// session that proved the account (see above).
bool PushSessionServes(const FxSim& sim, const SimSessionInfo& push, std::string_view account);
// A secret of `length` characters (letters and digits) from the system's
// cryptographic random source.
std::string SimRandomSecret(std::size_t length);

}  // namespace fxsim
