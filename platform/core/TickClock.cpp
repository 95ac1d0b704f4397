/*
 * Gives the tick count from the installed clock, or from the steady clock when none is set.
 */
#include "platform/core/TickClock.h"

#include <chrono>

namespace platform {
namespace {
std::atomic<const TickClock*> g_clock{nullptr};
}

std::uint32_t tickCount() {
  if (const TickClock* c = g_clock.load(std::memory_order_acquire)) return c->now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Keeps the low 32 bits: 4294967301 ms reads as 5.
  return static_cast<std::uint32_t>(ms.count());
}

// The clock must outlive its installation.
void setTickClock(const TickClock* c) { g_clock.store(c, std::memory_order_release); }

}  // namespace platform
