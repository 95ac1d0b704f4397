#pragma once
// Waits for a condition that another thread makes true: polls it until it
// holds or the deadline passes. For tests that must not sleep a fixed time.

#include <chrono>
#include <thread>

namespace fxdesk::testing {

template <class Pred>
bool eventually(Pred&& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace fxdesk::testing
