#pragma once
// A slow back end for end-to-end tests: fxsim makes its answers to one
// function number as it always does, when the request arrives (the back
// end's picture of that moment), and sends them only when the test lets them
// go. Whatever the back end does meanwhile - a pushed report, answers to the
// session's other requests - reaches the client before those older answers.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/FxSim.h"

namespace fxtest {

class HeldAnswers {
 public:
  HeldAnswers(fxsim::FxSim& sim, fxsim::Edition edition, std::int32_t functionNo)
      : sim_(sim), gate_(std::make_shared<Gate>()) {
    const fxsim::Handler answer = sim.GetHandler(edition, functionNo);
    sim.SetHandler(edition, functionNo,
                   [answer, gate = gate_](const fxsim::SimRequest& request, fxsim::SimAnswer& reply) {
                     if (answer) answer(request, reply);
                     // Once released, answers go out as usual, after the held ones (Release
                     // sends those under the lock).
                     std::lock_guard lock(gate->m);
                     if (gate->open || !reply.send) return;
                     gate->held.push_back({request.session.id, request.functionNo, reply.returnCode,
                                           reply.body, reply.errorText});
                     reply.Drop();
                   });
  }
  ~HeldAnswers() { Release(); }
  HeldAnswers(const HeldAnswers&) = delete;
  HeldAnswers& operator=(const HeldAnswers&) = delete;

  // How many answers have been made and held so far.
  int Held() const {
    std::lock_guard lock(gate_->m);
    return static_cast<int>(gate_->held.size()) + gate_->sent;
  }
  // Sends the held answers, oldest first; later ones go out at once.
  void Release() {
    std::lock_guard lock(gate_->m);
    gate_->open = true;
    for (const Answer& a : gate_->held)
      sim_.SendToSession(a.session, a.functionNo, a.returnCode, a.body, a.errorText);
    gate_->sent += static_cast<int>(gate_->held.size());
    gate_->held.clear();
  }

 private:
  struct Answer {
    std::uint64_t session;
    std::int32_t functionNo;
    int returnCode;
    std::string body;
    std::string errorText;
  };
  struct Gate {
    mutable std::mutex m;
    std::vector<Answer> held;
    int sent = 0;
    bool open = false;
  };
  fxsim::FxSim& sim_;
  std::shared_ptr<Gate> gate_;
};

}  // namespace fxtest
