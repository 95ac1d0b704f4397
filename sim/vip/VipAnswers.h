#pragma once
// The VIP edition's back end in fxsim: the older function set (200, 201,
// 404, 452, 1008, 1011-1013, 1016, 1051-1053, 1056, 1059, 1060, 1500, 1503,
// 1505, 1507, 1508, 1510, 1521, 1525, 1527, 1528, 1532, 622101-622106,
// 622201-622203) on the trade link and the snapshot and subscriptions
// (620200, 620001 with issues 16, 17 and 19, 620002) on the push link, for
// the accounts the scenario keeps on the VIP subsystem (sim/vip/
// VipEdition.h). The answers are written in packet format 1.
//
// Every trade-link request is checked before it is answered: its account
// must be one of the VIP subsystem's and the one the trade link logged in
// under, the trade password where the request carries it ("password"; 1016
// its scrambled "combine_password"), and the check field where it carries
// one (the trading date hidden among random digits); a request without a
// trade password needs a connection that proved it (AdmitVipRequest in
// sim/vip/VipSupport.h). A failed check is a business refusal (error_info). The log-in 200 checks its
// password as fxdesk's does, and every wrong password counts toward the same
// lock of the account (sim/answers/Proofs.h). The push link serves the
// subscriptions and the snapshot alone; an account's reports go only to the
// push link of the client whose trade link proved the account.
//
// Where the two editions ask the same thing the answer is fxdesk's, from the
// same handler over the same books (the VIP request's fields read under
// fxdesk's names; 622106 and 622203 fxdesk's identity text). The VIP
// edition's own answers: the bill confirmation (1008, which confirms the
// day's bill once and answers any later one with the code 251033, "already
// confirmed"), the trading codes (1500, with an F4 code for speculation and
// one for hedging), the client
// report (1060, which answers the account's previous log-in), the order
// (622104, whose trading code, exchange and seat must be one of the account's
// trading codes for the contract's exchange) and cancel-all (1059), the
// snapshot of 308-byte quotes (620200). fxdesk's fills answer carries each
// fill's trading code (futures_account), which this edition's fills pages
// show.
//
// Orders match in fxdesk's engine and books (sim/answers/Orders.h) on the
// channel kSimChannelVip: their order and fill reports are pushed as raw
// 248-byte records under issue 17 to the push sessions that subscribed the
// account's reports ("branch/account" of the scenario's branch).

#include <string>
#include <string_view>
#include <vector>

#include "sim/answers/Orders.h"

namespace fxsim {

class FxSim;
struct Scenario;

inline constexpr int kSimChannelVip = 1;

// Registers the answers; called by RegisterCatalogueAnswers after fxdesk's.
void RegisterVipAnswers(FxSim& sim, Scenario& scenario);

// Whether a check field hides the text: the group size g in its second
// character, then character i of the text at 2 + (g + 1) * i + g.
bool CheckFieldHides(std::string_view checkField, std::string_view text);

// The raw record of an order event (248 bytes) in the VIP edition's layout:
// an order report carries its order number (0), local order number (80),
// cancelled amount (132) and status (144); a fill report the fields of the
// edition's fill record. Every other byte is zero. Call with the sim's state
// lock held.
std::string VipReportRecord(const Scenario& scenario, const SimOrderEvent& event);

// One row of issue 17: the record in "futu_hb_raw" and "business_type" "B"
// for a fill, "E" for an order report.
struct VipReportRow {
  std::string record;
  bool fill = false;
};
std::string PackVipReportRows(const std::vector<VipReportRow>& rows);

}  // namespace fxsim
