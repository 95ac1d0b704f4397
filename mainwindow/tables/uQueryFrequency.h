#pragma once
// The query-rate guard of the trade pages: queries closer together than a
// limit are refused with kQueryTooFastText. The tick clock is the owner's,
// so tests move it by hand. Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

namespace fxdesk {

inline constexpr std::string_view kQueryTooFastText = "您的查询频率太快了，请减慢按键速度！";

class TQueryFrequency {
 public:
  // tick: milliseconds of a steadily rising clock (wrapping at 2^32).
  explicit TQueryFrequency(std::function<std::uint32_t()> tick) : tick_(std::move(tick)) {}

  // Fewer than ms have passed since the last stamp; never before the first.
  bool TooSoon(std::uint32_t ms) const { return stamped_ && tick_() - last_ < ms; }
  void Stamp() {
    last_ = tick_();
    stamped_ = true;
  }
  // Not too soon: stamps and agrees.
  bool Take(std::uint32_t ms) {
    if (TooSoon(ms)) return false;
    Stamp();
    return true;
  }

 private:
  std::function<std::uint32_t()> tick_;
  std::uint32_t last_ = 0;
  bool stamped_ = false;
};

}  // namespace fxdesk
