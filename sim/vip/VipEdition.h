#pragma once
// Which edition of the client a session belongs to. fxsim serves the
// accounts its scenario keeps on a subsystem other than the first (the one
// fxdesk serves) with the VIP edition's function set. The VIP edition logs
// its trade link in under the bare fund account and its push link under the
// account, "_H_", the network card's address, "_" and a thread number;
// fxdesk's links carry "_T_" or "_H_" after the account. A trade link named
// by a bare account is the VIP edition's whatever the account (the VIP
// answers refuse an account of fxdesk's subsystem in Chinese, as that back
// end does); a push link is the VIP edition's when its account is one the
// VIP subsystem holds. An fxdesk trade link stays fxdesk's whatever its
// account (fxdesk logs such an account in before it hands it over).

#include <cstddef>
#include <string>
#include <string_view>

#include "sim/FxSim.h"
#include "sim/Scenario.h"
#include "vip/link/records/uPushRecords.h"

namespace fxsim {

// The bytes of a quote record that a VIP session takes.
inline constexpr std::size_t kVipQuoteBytes = vip::kQuoteRecordSize;

// A quote as the VIP edition's 308-byte record: the fields it reads, at the
// offsets of fxdesk's record; every other byte zero (fxdesk's record keeps
// more in its first 308 bytes, the previous close among them).
std::string VipQuoteRecord(const fxdesk::TQuoteRecord& quote);

// An account the VIP edition serves: on a subsystem other than the first.
bool OnVipSubsystem(const Scenario& scenario, const SimAccount& account);

// The fund account a login name names on a link for the VIP edition: the
// whole name on the trade link, the part before "_H_" on the push link; ""
// when the name has not that form.
std::string VipLoginAccount(Link link, std::string_view loginName);

Edition EditionOfSession(const Scenario& scenario, Link link, std::string_view loginName);

// Whether the session may subscribe the order and fill reports of the
// account: a VIP push session, for the account it logged in under.
bool MaySubscribeReports(const SimSessionInfo& session, std::string_view fundAccount);

}  // namespace fxsim
