#pragma once
// Millisecond tick count with the 32-bit wrap of the platform's tick counter.
// Code that ages or times things out reads tickCount(); tests install a
// ManualTickClock and move time by hand.

#include <atomic>
#include <cstdint>

namespace platform {

class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual std::uint32_t now() const = 0;
};

// Milliseconds since an arbitrary start, wrapping at 2^32.
std::uint32_t tickCount();
// Installs c (not owned); nullptr restores the steady clock.
void setTickClock(const TickClock* c);

// Elapsed milliseconds from start to now, correct across one wrap.
inline std::uint32_t ticksSince(std::uint32_t start, std::uint32_t now) { return now - start; }

class ManualTickClock : public TickClock {
 public:
  explicit ManualTickClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t now() const override { return now_.load(); }
  void set(std::uint32_t t) { now_.store(t); }
  void advance(std::uint32_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::uint32_t> now_;
};

}  // namespace platform
