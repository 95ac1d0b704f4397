#pragma once
// What a connection has proved, and what wrong passwords cost an account.
//
// Passwords: every check of an account's trade or fund password, through any
// request of either edition, goes through CheckSecret. Wrong passwords in a
// row count per account, whatever the request and the connection, each kind
// in a row of its own: when the two rows together reach the scenario's
// WrongPasswordsToLock the account is locked for LockOutMs (0: until the
// simulator ends). While it is locked every password check of the account is
// refused with kLockedText, the right password too, so that guessing learns
// nothing. A right password ends the row of its kind alone: a request that
// carries the right trade password beside a guessed fund password (a bank
// transfer) clears nothing of the guesses.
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
// the account. fxdesk names both links alike, the account, "_T_" or "_H_", the
// network-card address, "_" and the program's thread number; the VIP edition
// logs its trade link in under the bare account and its push link under the
// account, "_H_", the network-card address, "_" and a thread number, and its
// trade requests carry the network-card address after the ";" of op_station.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "sim/SimPack.h"

namespace fxsim {

inline constexpr char kLockedText[] = "资金帐号已被锁定，请与期货公司联系！";

// Starts the simulator's record of proofs and wrong passwords, with the lock
// figures of the scenario; it lives as long as the holder returned
// (RegisterAdmission's gates hold it).
std::shared_ptr<const void> RegisterProofs(FxSim& sim, const Scenario& scenario);

enum class SecretCheck { Right, Wrong, Locked };
enum class Secret { Trade, Fund };

// Compares the password of that kind a request gave with the account's
// (`expected`) and counts a wrong one toward the account's lock. Without the
// record (no catalogue answers) it only compares.
SecretCheck CheckSecret(const FxSim& sim, std::string_view account, Secret kind, std::string_view expected,
                        std::string_view given);
// The same when the caller compared: whether the password given was right.
SecretCheck CountSecret(const FxSim& sim, std::string_view account, Secret kind, bool right);
// Whether the check passed; a failed one refuses the answer, in the
// request's format, with `wrongText` (kLockedText while the account is
// locked).
bool SecretAdmitted(SimAnswer& a, TBizFormat format, SecretCheck check, const std::string& wrongText);
// A CheckSecret whose failure refuses the answer so.
bool SecretAdmitted(const FxSim& sim, SimAnswer& a, TBizFormat format, std::string_view account, Secret kind,
                    std::string_view expected, std::string_view given, const std::string& wrongText);
// The check of a request that logs the account in (the log-in 200, the
// database token 654099, the agent's requests 1017-1024): the trade password
// it carries ("password") as SecretAdmitted checks it and, when right, the
// account proved on the request's connection (ProveAccount).
bool TradePasswordProves(const FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                         const SimAccount& account, const std::string& wrongText);
// Whether the account is locked now (LockSimAccount in sim/answers/Answers.h
// locks one at once).
bool SimAccountLocked(const FxSim& sim, std::string_view account);

// Records that the request's trade session proved the account (nothing for a
// push session); the request's op_station names the client's network card.
void ProveAccount(const FxSim& sim, const SimRequest& r, std::string_view account);
// Takes a session's proof of an account back.
void ForgetProof(const FxSim& sim, std::uint64_t session, std::string_view account);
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
