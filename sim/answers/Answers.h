#pragma once
// One registration function per topic of answers; sim/answers/Answers.cpp
// calls them all from RegisterCatalogueAnswers. A new topic adds its file
// sim/answers/<Topic>.cpp, its line here and its call there.

namespace fxsim {

class FxSim;
struct Scenario;

// Quote snapshots (620200, 620201) from the quote generator.
void RegisterQuoteAnswers(FxSim& sim, Scenario& scenario);

}  // namespace fxsim
