// The default trade sounds of both editions are shipped: each file the
// settings name by default lies in the program folder the build fills and
// plays as a short sound.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "mainwindow/settings/uTradeSettings.h"
#include "platform/ui/Sound.h"
#include "vip/window/settings/uTradeSettings.h"

namespace {

template <class Settings>
std::array<std::string, 4> SoundFiles(const Settings& s) {
  return {s.EntrustOKSound, s.EntrustFalseSound, s.RealBackSound, s.WithDrawSound};
}

TEST(TradeSoundFiles, EachEditionsDefaultSoundsPlay) {
  const std::filesystem::path programFolder = FXTEST_MODULE_DIR;
  const std::array<std::pair<const char*, std::array<std::string, 4>>, 2> editions{{
      {"fxdesk", SoundFiles(fxdesk::DefaultTradeSettings(programFolder))},
      {"fxdeskvip", SoundFiles(vip::DefaultTradeSettings(programFolder))},
  }};
  for (const auto& [edition, files] : editions) {
    for (const std::string& file : files) {
      SCOPED_TRACE(std::string(edition) + ": " + file);
      platform::ui::PcmSound sound;
      std::string error;
      ASSERT_TRUE(platform::ui::decodeWav(file, sound, error)) << error;
      ASSERT_GT(sound.rate, 0u);
      const double seconds = static_cast<double>(sound.frames()) / sound.rate;
      EXPECT_GT(seconds, 0.1);
      EXPECT_LT(seconds, 2.0);
    }
  }
}

}  // namespace
