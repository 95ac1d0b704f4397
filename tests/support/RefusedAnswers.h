#pragma once
// A back end that refuses the requests of one function number for end-to-end
// tests: while the object lives fxsim answers each of them with a business
// refusal (its error number and text), as a back end does that cannot serve
// them; afterwards it answers as before. fxsim's VIP function set hands its
// delegated requests to the same fxdesk answer, so one refusal serves both
// editions.

#include <cstdint>
#include <string>

#include "sim/FxSim.h"
#include "sim/answers/AnswerSupport.h"

namespace fxtest {

class RefusedAnswers {
 public:
  RefusedAnswers(fxsim::FxSim& sim, std::int32_t functionNo, std::int32_t errorNo, std::string text)
      : sim_(sim), functionNo_(functionNo), before_(sim.GetHandler(functionNo)) {
    sim.SetHandler(functionNo, [errorNo, text](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
      fxsim::FailAnswer(a, TBizFormat::Biz2, errorNo, text);
    });
  }
  ~RefusedAnswers() { sim_.SetHandler(functionNo_, before_); }
  RefusedAnswers(const RefusedAnswers&) = delete;
  RefusedAnswers& operator=(const RefusedAnswers&) = delete;

 private:
  fxsim::FxSim& sim_;
  std::int32_t functionNo_;
  fxsim::Handler before_;
};

}  // namespace fxtest
