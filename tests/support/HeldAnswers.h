#pragma once
// A slow back end for end-to-end tests: fxsim answers one function number as
// it always does, then holds each answer until the test lets it go. The
// answer's content is fixed when the request arrives (the back end's picture
// of the moment), so whatever the back end does meanwhile - a pushed report,
// another link's answer - reaches the client before that older answer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "sim/FxSim.h"

namespace fxtest {

class HeldAnswers {
 public:
  HeldAnswers(fxsim::FxSim& sim, fxsim::Edition edition, std::int32_t functionNo)
      : gate_(std::make_shared<Gate>()) {
    const fxsim::Handler answer = sim.GetHandler(edition, functionNo);
    sim.SetHandler(edition, functionNo, [answer, gate = gate_](const fxsim::SimRequest& request,
                                                              fxsim::SimAnswer& reply) {
      if (answer) answer(request, reply);
      std::unique_lock lock(gate->m);
      ++gate->held;
      gate->cv.notify_all();
      // Never longer than a test may take, so that a failed test ends.
      gate->cv.wait_for(lock, std::chrono::seconds(30), [&] { return gate->open; });
    });
  }
  ~HeldAnswers() { Release(); }
  HeldAnswers(const HeldAnswers&) = delete;
  HeldAnswers& operator=(const HeldAnswers&) = delete;

  // How many answers have been made and held so far.
  int Held() const {
    std::lock_guard lock(gate_->m);
    return gate_->held;
  }
  // Sends the held answers and every later one at once.
  void Release() {
    std::lock_guard lock(gate_->m);
    gate_->open = true;
    gate_->cv.notify_all();
  }

 private:
  struct Gate {
    mutable std::mutex m;
    std::condition_variable cv;
    int held = 0;
    bool open = false;
  };
  std::shared_ptr<Gate> gate_;
};

}  // namespace fxtest
