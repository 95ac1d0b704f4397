#pragma once
// One registration function per topic of answers; sim/answers/Answers.cpp
// calls them all from RegisterCatalogueAnswers. A new topic adds its file
// sim/answers/<Topic>.cpp, its line here and its call there.

#include <chrono>
#include <string_view>

namespace fxsim {

class FxSim;
struct Scenario;

// Quote snapshots (620200, 620201) from the quote generator.
void RegisterQuoteAnswers(FxSim& sim, Scenario& scenario);
// Log-in, token session and subsystem queries (200, 654099, 634001, 634002,
// 634004, 634005, 255503, 250503); see sim/answers/Session.cpp.
void RegisterSessionAnswers(FxSim& sim, Scenario& scenario);
// Orders, cancels and the queries of orders, fills, positions and fund over
// the books, and the order and fill reports (634012, 634014, 634015, 634020,
// 634101-634104, 634109, 1506); see sim/answers/Orders.cpp.
void RegisterOrderAnswers(FxSim& sim, Scenario& scenario);
// Account and information answers (634100, 1532, 1528, 1016, 1535, 1057,
// 201, 1056, 634003, 1521, 634010, 634011, 1533, 1505, 1507); see
// sim/answers/AccountInfo.cpp.
void RegisterAccountInfoAnswers(FxSim& sim, Scenario& scenario);
// Bank and booking answers (452, 1527, 1013, 1011, 1012, 404, 1534, 1525,
// 1051, 1052, 1053); see sim/answers/Bank.cpp.
void RegisterBankAnswers(FxSim& sim, Scenario& scenario);
// The data dictionary (622101) and the contract margins in pages of 200
// (1510); see sim/answers/Reference.cpp.
void RegisterReferenceAnswers(FxSim& sim, Scenario& scenario);
// The order entry's checks from the market and the book (634010 with limits,
// money and holdings; 634011 with the hands that may be entered); they
// replace the plain ones of RegisterAccountInfoAnswers. See
// sim/answers/EntryChecks.cpp.
void RegisterEntryCheckAnswers(FxSim& sim, Scenario& scenario);
// The agent's combination (1017) and the clients' password check (1058)
// from the scenario's [Agency] sections; see sim/answers/Agency.cpp.
void RegisterAgencyAnswers(FxSim& sim, Scenario& scenario);
// The agent's group orders by batch (634107) and a batch's orders per
// client (634108) from the order book; see sim/answers/AgencyOrders.cpp.
void RegisterAgencyOrderAnswers(FxSim& sim, Scenario& scenario);
// The agent's group management (1018-1020 groups, 1022-1024 group clients)
// over the scenario's [Agency] sections, and the token check of the
// per-client queries and the bill confirmation (634101-634104, 634003): a
// request that carries a token is answered only for the account whose token
// it is. See sim/answers/AgencyManage.cpp.
void RegisterAgencyManageAnswers(FxSim& sim, Scenario& scenario);
// The VIP edition's function set for the accounts of the VIP subsystem,
// over the answers above; see sim/vip/VipAnswers.h.
void RegisterVipAnswers(FxSim& sim, Scenario& scenario);
// The token check of those answers, for handlers set after the catalogue's;
// a second check of the same handler does no harm.
void WrapClientTokenChecks(FxSim& sim);
// Who may ask what on which link (FxSim::SetRequestGate) and which push
// session takes an account's pushes (FxSim::SetPushGate); see
// sim/answers/Admission.cpp. Registered after the session answers.
void RegisterAdmission(FxSim& sim, Scenario& scenario);
// Whether the token is the session token of a live token session of the
// account: issued by a registration (634001) or renewal (634005), neither
// logged out nor ended by a later registration nor expired. Call with the
// simulator's state lock held (it reads the scenario's SessionAgeMs).
bool SimTokenLive(FxSim& sim, std::string_view fundAccount, std::string_view token);
// Locks an account until the simulator ends: its log-in, password checks and
// token registrations fail from now on (sim/answers/Proofs.h).
void LockSimAccount(const FxSim& sim, std::string_view fundAccount);
// Test control: every token session's last sign of life moves `idle` into
// the past, as if the client had been silent that long (the ageing limit is
// the scenario's SessionAgeMs).
void AgeSimSessions(const FxSim& sim, std::chrono::milliseconds idle);

}  // namespace fxsim
