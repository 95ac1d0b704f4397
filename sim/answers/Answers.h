#pragma once
// One registration function per topic of answers; sim/answers/Answers.cpp
// calls them all from RegisterCatalogueAnswers. A new topic adds its file
// sim/answers/<Topic>.cpp, its line here and its call there.

#include <string_view>

namespace fxsim {

class FxSim;
struct Scenario;

// Quote snapshots (620200, 620201) from the quote generator.
void RegisterQuoteAnswers(FxSim& sim, Scenario& scenario);
// Log-in, token session and subsystem queries (200, 654099, 634001, 634002,
// 634004, 634005, 255503, 250503); see sim/answers/Session.cpp.
void RegisterSessionAnswers(FxSim& sim, Scenario& scenario);
// Order book, cancels, positions, fund and the order and fill reports
// (634012, 634014, 634020, 634102, 634103); see sim/answers/Orders.cpp.
void RegisterOrderAnswers(FxSim& sim, Scenario& scenario);
// Locks an account: its log-in and token requests fail from now on.
void LockSimAccount(const FxSim& sim, std::string_view fundAccount);

}  // namespace fxsim
