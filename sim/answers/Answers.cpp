// The one place that registers every topic's answers.

#include "sim/answers/Answers.h"

#include "sim/FxSim.h"

namespace fxsim {

// Fills one simulator's handler table; the order of calls matters, since later ones replace or
// wrap handlers that earlier ones set.
void RegisterCatalogueAnswers(FxSim& sim, Scenario& scenario) {
  RegisterQuoteAnswers(sim, scenario);
  RegisterSessionAnswers(sim, scenario);
  RegisterAdmission(sim, scenario);
  RegisterAccountInfoAnswers(sim, scenario);
  RegisterBankAnswers(sim, scenario);
  RegisterReferenceAnswers(sim, scenario);
  RegisterOrderAnswers(sim, scenario);
  // Placed after the account answers, or their plain 634010 and 634011 would win.
  RegisterEntryCheckAnswers(sim, scenario);
  RegisterAgencyAnswers(sim, scenario);
  RegisterAgencyOrderAnswers(sim, scenario);
  // Wraps only handlers already set and silently skips absent ones, so running it before the order
  // and account answers would leave their queries without the token check.
  RegisterAgencyManageAnswers(sim, scenario);
  RegisterVipAnswers(sim, scenario);
}

}  // namespace fxsim
