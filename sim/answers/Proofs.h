#pragma once
// What a connection has proved, and which push links serve an account.
//
// Passwords: every comparison of an account's trade or fund password goes
// through the guard (sim/answers/Guard.h), which decides what may be
// compared and counts wrong answers; a right trade password proves the
// account on its connection here (ProveAccount).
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
// the account from the push session's own network address, by its name. fxdesk names both links alike, the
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
#include "sim/answers/Guard.h"

namespace fxsim {

// Starts the simulator's record of proofs; it lives as long as the holder returned
// (RegisterAdmission's gates hold it).
std::shared_ptr<const void> RegisterProofs(FxSim& sim, const Scenario& scenario);

// Records that the request's trade session proved the account (nothing for a
// push session); the request's op_station names the client's network card.
void ProveAccount(const FxSim& sim, const SimRequest& r, std::string_view account);
// Takes a session's proof of an account back.
void ForgetProof(const FxSim& sim, std::uint64_t session, std::string_view account);
// Takes the proof of the account back from every session but `keep`.
void ForgetProofElsewhere(const FxSim& sim, std::uint64_t keep, std::string_view account);
// Whether the trade session proved the account.
bool AccountProven(const FxSim& sim, std::uint64_t session, std::string_view account);
// Whether the trade session proved any account.
bool SessionProvedAny(const FxSim& sim, std::uint64_t session);
// The account the session proved first of those it holds the proof of; ""
// when none.
std::string FirstProvedAccount(const FxSim& sim, std::uint64_t session);
// The proof rule of both editions' admission, for a request whose password
// or token was found right where it carried one (`carriesProof`): such a
// request proves the account on its trade session; one that carries none
// goes on only on a session that proved the account before, or when it
// names no account. False: the caller refuses it kRefuseNotLoggedIn.
bool ProofHolds(const FxSim& sim, const SimRequest& r, std::string_view account, bool carriesProof);
// Whether a push session belongs to the client program of an open trade
// session that proved the account from its address (see above).
bool PushSessionServes(const FxSim& sim, const SimSessionInfo& push, std::string_view account);
// Places: a trade session's standing: Proved when it proved the account
// (any account when "") as one of the first `places` of the open trade
// sessions that proved it, in the order they did; Surplus when it proved it
// (each account it proved) behind them; Unproved when it proved none.
FxSim::LinkStanding AccountPlace(const FxSim& sim, std::uint64_t session, std::string_view account,
                                 std::size_t places);
// A push session's standing: Proved as one of the first `beside` open push
// links of the client program of a trade session of its address whose proof
// of the account its name begins with holds a place (AccountPlace), ranked
// those that subscribed the account's own pushes first and the newest first
// among equals; Surplus when it belongs to such a program behind them;
// Unproved otherwise.
FxSim::LinkStanding PushPlace(const FxSim& sim, const SimSessionInfo& push, std::size_t places,
                              std::size_t beside);
// A secret of `length` characters (letters and digits) from the system's
// cryptographic random source.
std::string SimRandomSecret(std::size_t length);

}  // namespace fxsim
