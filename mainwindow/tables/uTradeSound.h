#pragma once
// The trade sounds: one sound per group of order statuses (accepted,
// rejected, filled, cancelled), each with its own file and minimum interval,
// so a burst of reports of one kind sounds once.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace platform::ui {
class SoundService;
}

namespace fxdesk {

struct TTradeOptions;

class TTradeSounds {
 public:
  // Milliseconds of the system tick count.
  using TickClock = std::function<std::uint32_t()>;
  explicit TTradeSounds(TickClock clock = {});

  // The group of a status character: 0 accepted, 1 rejected, 2 filled,
  // 3 cancelled; -1 none.
  static int GroupOf(char status);

  bool Enabled = false;
  std::array<std::string, 4> FSoundFile;
  std::array<std::int32_t, 4> FSoundInterval{};  // seconds
  std::array<std::uint32_t, 4> FSoundTick{};

  // The sound settings both editions read (their options' common part).
  void Apply(const TTradeOptions& settings);
  // TfrmMain.PlayTradeSound.
  void PlayTradeSound(char status, platform::ui::SoundService& sound);

 private:
  TickClock clock_;
};

}  // namespace fxdesk
