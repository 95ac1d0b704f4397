/*
 * Turns order status characters into sounds: Apply copies the options in, then each PlayTradeSound
 * call maps its status to a group, checks that group's own interval and plays its file.
 */
#include "mainwindow/tables/uTradeSound.h"

#include <chrono>
#include <system_error>

#include "mainwindow/settings/uTradeSettings.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/Sound.h"

namespace fxdesk {

TTradeSounds::TTradeSounds(TickClock clock) : clock_(std::move(clock)) {
  if (!clock_)
    clock_ = [] {
      return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
    };
}

int TTradeSounds::GroupOf(char status) {
  switch (status) {
    case '2':
      return 0;
    case '9':
    case 'D':
      return 1;
    case '7':
    case '8':
      return 2;
    case '3':
    case '4':
    case '5':
    case '6':
      return 3;
    default:
      return -1;
  }
}

void TTradeSounds::Apply(const TTradeOptions& s) {
  Enabled = s.UseSoundHint;
  // The order must match GroupOf, whose result indexes these arrays.
  FSoundFile = {s.EntrustOKSound, s.EntrustFalseSound, s.RealBackSound, s.WithDrawSound};
  FSoundInterval = s.EntrustOKTime;
}

void TTradeSounds::PlayTradeSound(char status, platform::ui::SoundService& sound) {
  if (!Enabled) return;
  const int g = GroupOf(status);
  if (g < 0) return;
  const auto i = static_cast<std::size_t>(g);
  const std::uint32_t now = clock_();
  // Unsigned subtraction stays right across the 32-bit wrap: from 4294967290 to 5 gives 11 ms.
  const std::uint32_t since = now - FSoundTick[i];
  // Widened so that seconds times 1000 cannot overflow.
  if (static_cast<std::int64_t>(since) < static_cast<std::int64_t>(FSoundInterval[i]) * 1000) return;
  // Set before the file is looked for, so a blank or missing file also uses up the interval.
  FSoundTick[i] = now;
  std::string name = FSoundFile[i].substr(0, 1024);
  name = platform::trimBlanks(name);
  std::error_code ec;
  if (!name.empty() && std::filesystem::is_regular_file(name, ec)) sound.playFile(name);
}

}  // namespace fxdesk
