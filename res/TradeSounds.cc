// Writes the default trade sounds into a folder: short tones, one pattern per
// sound, so that the four can be told apart by ear.
//   tradesounds <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/Sound.h"

namespace {

using platform::ui::Tone;

constexpr unsigned kRate = 22050;

struct DefaultSound {
  const char* file;  // UTF-8, the name the settings default to
  std::vector<Tone> tones;
};

const std::vector<DefaultSound>& DefaultSounds() {
  static const std::vector<DefaultSound> sounds = {
      // Accepted: two notes up.
      {"委托成功.WAV", {{880, 90, 30}, {1320, 140, 0}}},
      // Rejected: two low notes down.
      {"委托失败.WAV", {{440, 160, 40}, {294, 260, 0}}},
      // Filled: a quick rising chime of three notes.
      {"成交回报.WAV", {{1047, 70, 15}, {1319, 70, 15}, {1568, 160, 0}}},
      // Cancelled: one note repeated.
      {"撤单成功.WAV", {{660, 90, 60}, {660, 90, 0}}},
  };
  return sounds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const DefaultSound& sound : DefaultSounds()) {
    const std::filesystem::path file = folder / sound.file;
    const std::string bytes = platform::ui::encodeWav(platform::ui::synthesizeTones(sound.tones, kRate));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
