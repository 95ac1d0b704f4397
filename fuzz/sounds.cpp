// Feeds arbitrary bytes to the trade-sound reader as a WAV file on disk: a
// file it takes must hold whole frames of one or two channels at a rate, and
// its samples written out again must read back the same; a file it refuses
// must say why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/ScratchFolder.h"
#include "platform/ui/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFolder scratch("sounds");
  const auto [file, fresh] = fuzzsupport::writeInput(scratch, "委托成功.WAV", data, size);

  platform::ui::PcmSound sound;
  std::string error;
  if (!platform::ui::decodeWav(file, sound, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (sound.channels < 1 || sound.channels > 2 || sound.rate == 0 ||
      sound.samples.size() % sound.channels != 0)
    std::abort();
  fuzzsupport::writeBytes(fresh, platform::ui::encodeWav(sound));
  platform::ui::PcmSound back;
  if (!platform::ui::decodeWav(fresh, back, error)) std::abort();
  if (back.rate != sound.rate || back.channels != sound.channels || back.samples != sound.samples)
    std::abort();
  return 0;
}
