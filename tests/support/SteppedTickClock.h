#pragma once
// The steady clock moved on by hand: a window's time-outs and idle times
// pass without the test waiting for them, while everything else runs in
// real time.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/core/TickClock.h"

namespace fxtest {

class SteppedTickClock : public platform::TickClock {
 public:
  std::uint32_t now() const override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count()) + offset_.load();
  }
  void Advance(std::uint32_t ms) { offset_ += ms; }

 private:
  std::atomic<std::uint32_t> offset_{0};
};

}  // namespace fxtest
