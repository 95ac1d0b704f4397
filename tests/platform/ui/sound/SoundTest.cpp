/*
 * Checks wave decoding, tone synthesis, wave encoding, playback and the installable sound service.
 * Test files are built byte by byte in memory, written to the temporary directory, then either
 * decoded directly or played. Most playback tests give DeviceSound an opener from a fake device,
 * which records streams as they are opened, written and closed. Playback runs apart from the
 * calling thread, so a test waits for idle and then takes the mutex before it reads what was
 * recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Sound.h"
#include "support/TempDir.h"

using namespace platform::ui;
using fxdesk::testing::TempDirTest;
using fxdesk::testing::writeBytes;

namespace {

// An upper bound, not a delay: the waits end as soon as their condition holds, so only a failing
// run spends the five seconds.
constexpr auto kDeadline = std::chrono::seconds(5);

// Low byte first, as RIFF wants it; each cast keeps the low eight bits. 8000 is 0x1F40 and gives
// 40 1F 00 00. The braces build the string from a list of characters, so zero bytes stay in it.
std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}
std::string le16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A RIFF/WAVE file with a "fmt " and a "data" chunk.
std::string wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& data, const std::string& extraChunk = {}) {
  // Bytes in one frame, that is one sample for each channel: 2 channels of 8 bits give 2, 6
  // channels of 16 bits give 12.
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  // Sixteen bytes in the fixed order of the format chunk. The second 32-bit value is bytes per
  // second: 8000 frames of 2 bytes give 16000.
  const std::string fmt =
      le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
  // The extra chunk is inserted as it is, so the caller supplies its id, size and pad byte.
  // Without one, the samples start at byte 44: 12 for the RIFF header, 24 for the format chunk, 8
  // for the data header.
  const std::string body = "WAVE" + std::string("fmt ") + le32(static_cast<std::uint32_t>(fmt.size())) + fmt +
                           extraChunk + "data" + le32(static_cast<std::uint32_t>(data.size())) + data;
  // The RIFF size counts what follows the size field, "WAVE" included: 8 bytes of samples make a
  // body of 44 and a file of 52.
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string silence16(std::size_t frames, unsigned channels) {
  return std::string(frames * channels * 2, '\0');
}

// An output that records what reaches it and, while held, keeps its first
// write waiting, so a test can post a second sound while the first plays.
struct FakeDevice {
  // One successful open. The samples are interleaved, so their number is frames times channels.
  struct Opened {
    unsigned rate = 0;
    unsigned channels = 0;
    std::size_t frames = 0;
    bool finished = false;
    bool aborted = false;
    std::vector<std::int16_t> samples;
  };

  // Guards the recorded streams and the hold flag once a sound is playing; tests set hold and fail
  // before they construct the DeviceSound.
  std::mutex mutex;
  // Signalled by a write, a finish, an abort and a release, but not by an open, so a test waits
  // for the first frames rather than for the open alone.
  std::condition_variable changed;
  // Grows in order of opening and is not trimmed, so an index stays valid where a reference would
  // be lost when the vector reallocates.
  std::vector<Opened> opened;
  bool hold = false;
  bool fail = false;

  // The opener and its outputs refer back to this device, so it must outlive the DeviceSound.
  // Tests declare the device first and it is destroyed last.
  PcmOpener opener() {
    return [this](unsigned rate, unsigned channels, std::string& error) -> std::unique_ptr<PcmOutput> {
      std::lock_guard lock(mutex);
      // A refused open leaves no entry, only the error text and a null output.
      if (fail) {
        error = "no sound device (test)";
        return nullptr;
      }
      Opened o;
      o.rate = rate;
      o.channels = channels;
      opened.push_back(o);
      return std::make_unique<Output>(*this, opened.size() - 1);
    };
  }

  // The predicate runs with the mutex held: it may read the recorded streams directly but must not
  // lock again. False means the deadline passed first.
  template <typename Pred>
  bool waitFor(Pred pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kDeadline, pred);
  }

  void release() {
    {
      // The flag changes under the lock so that a writer between its check and its wait cannot
      // miss the wake-up.
      std::lock_guard lock(mutex);
      hold = false;
    }
    changed.notify_all();
  }

  class Output : public PcmOutput {
   public:
    Output(FakeDevice& device, std::size_t index) : device_(device), index_(index) {}
    // Records first, then wakes the test, then waits, so a test sees the frames while the write is
    // still held. The wait gives up the mutex, and another open may then move the entries, so the
    // reference to the entry is not used after it.
    bool write(const std::int16_t* samples, std::size_t frames) override {
      std::unique_lock lock(device_.mutex);
      Opened& o = device_.opened[index_];
      o.samples.insert(o.samples.end(), samples, samples + frames * o.channels);
      o.frames += frames;
      device_.changed.notify_all();
      // With hold unset the condition is true at once and the write returns without waiting.
      device_.changed.wait_for(lock, kDeadline, [&] { return !device_.hold; });
      return true;
    }
    void finish() override { mark(&Opened::finished); }
    void abort() override { mark(&Opened::aborted); }

   private:
    // Finish and abort differ only in the flag they set, passed here as a pointer to member.
    void mark(bool Opened::*flag) {
      {
        std::lock_guard lock(device_.mutex);
        device_.opened[index_].*flag = true;
      }
      device_.changed.notify_all();
    }
    FakeDevice& device_;
    std::size_t index_;
  };
};

class SoundTest : public TempDirTest {};

TEST_F(SoundTest, DecodesPcmWaveFilesAndRefusesOthers) {
  // -1000 becomes 64536 as an unsigned value, 0xFC18, stored as 18 FC.
  writeBytes(dir_ / "mono16.wav", wav(1, 1, 8000, 16, le16(1000) + le16(static_cast<std::uint16_t>(-1000))));
  // The chunk before the data has the odd size 3 and a pad byte. A reader that skipped just 3
  // bytes would look for the data chunk one byte too early. Explicit lengths keep the zero bytes
  // inside the literals.
  writeBytes(dir_ / "stereo8.wav", wav(1, 2, 11025, 8, std::string("\x80\xff\x00\x80", 4),
                                       "LIST" + le32(3) + std::string("abc\0", 4)));
  PcmSound sound;
  std::string error;
  ASSERT_TRUE(decodeWav(dir_ / "mono16.wav", sound, error)) << error;
  EXPECT_EQ(sound.rate, 8000u);
  EXPECT_EQ(sound.channels, 1u);
  EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{1000, -1000}));
  ASSERT_TRUE(decodeWav(dir_ / "stereo8.wav", sound, error)) << error;
  EXPECT_EQ(sound.channels, 2u);
  EXPECT_EQ(sound.frames(), 2u);
  // Eight-bit samples are unsigned around 128 and are scaled by 256: 0xFF gives (255 - 128) * 256
  // = 32512, 0x00 gives -32768, 0x80 gives 0.
  EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 0}));

  const std::string good = wav(1, 1, 8000, 16, silence16(4, 1));
  // The truncated file declares 8 bytes of samples and holds 5. Cutting at byte 36 ends the last
  // file right after its format chunk, before any data header.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"empty.wav", ""},
      {"text.wav", "hello, this is not a sound file"},
      {"truncated.wav", good.substr(0, good.size() - 3)},
      {"float.wav", wav(3, 1, 8000, 32, std::string(8, '\0'))},
      {"24bit.wav", wav(1, 1, 8000, 24, std::string(6, '\0'))},
      {"sixchannels.wav", wav(1, 6, 8000, 16, silence16(2, 6))},
      {"nodata.wav", good.substr(0, 36)},
  };
  for (const auto& [name, bytes] : bad) {
    writeBytes(dir_ / name, bytes);
    // Cleared so that the name found below must come from this call.
    error.clear();
    EXPECT_FALSE(decodeWav(dir_ / name, sound, error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
  EXPECT_FALSE(decodeWav(dir_ / "missing.wav", sound, error));
}

TEST_F(SoundTest, TonesHaveTheirLengthFrequencyAndPauses) {
  // A tone is frequency, length and pause, the times in milliseconds. At 8000 frames a second 200
  // ms are 1600 frames and 150 ms are 1200; the pause after the last tone counts too.
  const PcmSound beeps = synthesizeTones({{1000, 200, 150}, {1000, 200, 150}, {1000, 200, 150}}, 8000);
  EXPECT_EQ(beeps.channels, 1u);
  EXPECT_EQ(beeps.frames(), 3u * (1600 + 1200));
  // 1000 Hz: two zero crossings a millisecond.
  int crossings = 0;
  for (std::size_t i = 1; i < 1600; ++i) crossings += (beeps.samples[i - 1] < 0) != (beeps.samples[i] < 0);
  // 200 ms at two crossings each make 400; the margin allows for samples at or near zero and for
  // the ends of the tone.
  EXPECT_NEAR(crossings, 400, 4);
  for (std::size_t i = 1600; i < 2800; ++i) ASSERT_EQ(beeps.samples[i], 0) << i;
  // The second tone starts at frame 2800. A period is 8 frames, and 402 is 50 periods and a
  // quarter, where a sine that began at zero is at its peak.
  EXPECT_NE(beeps.samples[2800 + 402], 0);
}

TEST_F(SoundTest, AWrittenSoundReadsBackAsItWas) {
  PcmSound stereo;
  stereo.rate = 11025;
  stereo.channels = 2;
  // Three frames holding both ends of the 16-bit range, with left and right different so that
  // swapped channels would show.
  stereo.samples = {0, -1, 32767, -32768, 1234, -4321};
  for (const PcmSound& sound : {synthesizeTones({{880, 50, 20}, {1320, 30, 0}}, 22050), stereo}) {
    writeBytes(dir_ / "written.wav", encodeWav(sound));
    PcmSound read;
    std::string error;
    ASSERT_TRUE(decodeWav(dir_ / "written.wav", read, error)) << error;
    EXPECT_EQ(read.rate, sound.rate);
    EXPECT_EQ(read.channels, sound.channels);
    EXPECT_EQ(read.samples, sound.samples);
  }
}

TEST_F(SoundTest, ANewFileReplacesTheOnePlaying) {
  writeBytes(dir_ / "long.wav", wav(1, 1, 8000, 16, silence16(8000, 1)));
  writeBytes(dir_ / "short.wav", wav(1, 2, 22050, 16, silence16(500, 2)));
  FakeDevice device;
  device.hold = true;
  std::vector<std::string> logs;
  DeviceSound sound([&](const std::string& text) { logs.push_back(text); }, device.opener());

  const auto started = std::chrono::steady_clock::now();
  sound.playFile(dir_ / "long.wav");
  // Once frames have arrived the first write is being held, so the next request surely meets a
  // sound in progress.
  ASSERT_TRUE(device.waitFor([&] { return !device.opened.empty() && device.opened[0].frames > 0; }));
  sound.playFile(dir_ / "short.wav");
  // The limit lies well below the five seconds a held write can last, so a call that waited for
  // that write would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started,
            std::chrono::seconds(1));  // never waits for the sound
  device.release();
  ASSERT_TRUE(sound.waitIdle(kDeadline));

  std::lock_guard lock(device.mutex);
  ASSERT_EQ(device.opened.size(), 2u);
  EXPECT_TRUE(device.opened[0].aborted);
  // Fewer than all frames shows that the sound was cut between writes; this relies on the player
  // handing over a file in pieces.
  EXPECT_LT(device.opened[0].frames, 8000u);
  EXPECT_EQ(device.opened[1].rate, 22050u);
  EXPECT_EQ(device.opened[1].channels, 2u);
  EXPECT_EQ(device.opened[1].frames, 500u);
  EXPECT_TRUE(device.opened[1].finished);
  EXPECT_TRUE(logs.empty());
}

TEST_F(SoundTest, StopEndsTheFilePlaying) {
  writeBytes(dir_ / "long.wav", wav(1, 1, 8000, 16, silence16(8000, 1)));
  FakeDevice device;
  device.hold = true;
  DeviceSound sound({}, device.opener());
  sound.playFile(dir_ / "long.wav");
  ASSERT_TRUE(device.waitFor([&] { return !device.opened.empty() && device.opened[0].frames > 0; }));
  // Stop comes before the release, so the request is already there when the held write returns.
  sound.stopFile();
  device.release();
  ASSERT_TRUE(sound.waitIdle(kDeadline));
  sound.stopFile();  // nothing playing: nothing happens
  ASSERT_TRUE(sound.waitIdle(kDeadline));
  std::lock_guard lock(device.mutex);
  ASSERT_EQ(device.opened.size(), 1u);
  EXPECT_TRUE(device.opened[0].aborted);
  EXPECT_LT(device.opened[0].frames, 8000u);
}

TEST_F(SoundTest, TonesPlayApartFromFiles) {
  writeBytes(dir_ / "fill.wav", wav(1, 1, 8000, 16, silence16(800, 1)));
  FakeDevice device;
  DeviceSound sound({}, device.opener());
  sound.playFile(dir_ / "fill.wav");
  sound.playTones({{1000, 600, 0}});
  ASSERT_TRUE(sound.waitIdle(kDeadline));
  std::lock_guard lock(device.mutex);
  std::vector<std::pair<unsigned, std::size_t>> played;
  for (const auto& o : device.opened) {
    EXPECT_TRUE(o.finished);
    played.emplace_back(o.rate, o.frames);
  }
  // The two streams may open in either order; sorting by rate puts the file first. 600 ms giving
  // 26460 frames corresponds to 44100 a second.
  std::sort(played.begin(), played.end());
  EXPECT_EQ(played,
            (std::vector<std::pair<unsigned, std::size_t>>{{8000, 800}, {DeviceSound::kToneRate, 26460}}));
}

TEST_F(SoundTest, WithoutADeviceNothingPlaysAndTheLogSaysSoOnce) {
  writeBytes(dir_ / "a.wav", wav(1, 1, 8000, 16, silence16(100, 1)));
  writeBytes(dir_ / "broken.wav", "RIFF");
  FakeDevice device;
  device.fail = true;
  // The log function may run on a playing thread, so the lines need a lock of their own.
  std::mutex mutex;
  std::vector<std::string> logs;
  DeviceSound sound(
      [&](const std::string& text) {
        std::lock_guard lock(mutex);
        logs.push_back(text);
      },
      device.opener());
  // Waiting after each request lets it reach the opener before the next could replace it: six
  // refused opens, one line in the log.
  for (int i = 0; i < 3; ++i) {
    sound.playFile(dir_ / "a.wav");
    ASSERT_TRUE(sound.waitIdle(kDeadline));
    sound.playTones({{1000, 20, 0}});
    ASSERT_TRUE(sound.waitIdle(kDeadline));
  }
  // A file that cannot be decoded is reported by name even after the device message has been used
  // up.
  sound.playFile(dir_ / "broken.wav");
  ASSERT_TRUE(sound.waitIdle(kDeadline));
  std::lock_guard lock(mutex);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("no sound device"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("broken.wav"), std::string::npos) << logs[1];
}

// The machine's own device: here there may be none. Either way the calls
// come back at once and at most one line is logged.
TEST_F(SoundTest, TheMachineDeviceNeverBlocksTheCaller) {
  writeBytes(dir_ / "a.wav", wav(1, 1, 8000, 16, silence16(80, 1)));
  std::mutex mutex;
  std::vector<std::string> logs;
  DeviceSound sound([&](const std::string& text) {
    std::lock_guard lock(mutex);
    logs.push_back(text);
  });
  const auto started = std::chrono::steady_clock::now();
  sound.playFile(dir_ / "a.wav");
  sound.playTones({{1000, 30, 0}});
  sound.playFile(dir_ / "a.wav");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  ASSERT_TRUE(sound.waitIdle(kDeadline));
  std::lock_guard lock(mutex);
  EXPECT_LE(logs.size(), 1u);
}

TEST_F(SoundTest, InstalledServiceRecordsForTests) {
  RecordingSound recording;
  {
    // Installed for this block only; the last check shows that another service answers afterwards.
    ScopedSoundService installed(recording);
    soundService().playFile("res/sound/委托成功.WAV");
    soundService().playTones({{1000, 200, 150}});
  }
  const auto requests = recording.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].file, std::filesystem::path("res/sound/委托成功.WAV"));
  EXPECT_EQ(requests[1].tones, (std::vector<Tone>{{1000, 200, 150}}));
  EXPECT_NE(&soundService(), &recording);
}

}  // namespace
