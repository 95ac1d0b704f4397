// WAV files and generated tones as sample buffers.

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/ui/Sound.h"

namespace platform::ui {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64u * 1024 * 1024;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t le32(const unsigned char* p) {
  // Widened before shifting: a top byte of 128 or more shifted by 24 would not fit an int.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool decodeWav(const std::filesystem::path& file, PcmSound& sound, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = file.string() + ": " + why;
    return false;
  };
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot be read");
  if (size > kMaxFileBytes) return fail("too large for a sound");
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream's buffer directly and leave its state alone, so this catches a
  // file that could not be opened.
  if (!in.good() && !in.eof()) return fail("cannot be read");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t total = bytes.size();
  if (total < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return fail("not a WAVE file");
  }
  std::uint16_t format = 0;
  unsigned channels = 0;
  unsigned rate = 0;
  unsigned bits = 0;
  const unsigned char* samples = nullptr;
  std::size_t sampleBytes = 0;
  std::size_t at = 12;
  while (at + 8 <= total) {
    const unsigned char* chunk = data + at;
    const std::uint32_t length = le32(chunk + 4);
    // The loop condition keeps at + 8 within total, so the subtraction cannot wrap below zero.
    if (length > total - at - 8) return fail("truncated");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return fail("bad format chunk");
      format = le16(chunk + 8);
      channels = le16(chunk + 10);
      rate = le32(chunk + 12);
      bits = le16(chunk + 22);
      // The extensible format keeps the real format code in the first two bytes of its subformat,
      // 24 bytes into the chunk's content.
      if (format == kFormatExtensible && length >= 40) format = le16(chunk + 32);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      samples = chunk + 8;
      sampleBytes = length;
    }
    // Chunks are padded to an even length: a length of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + length + (length & 1u);
  }
  // Checked after the walk, so the order of the chunks does not matter. A data chunk of length 0
  // passes and gives a sound without frames.
  if (format == 0 || samples == nullptr) return fail("no format or no sound data");
  if (format != kFormatPcm) return fail("not PCM sound");
  // The last check before sound is written, so a failure leaves it as it was; it also keeps the
  // frame size below from being 0.
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1000 || rate > 192000) {
    return fail("unsupported sound format");
  }
  sound.rate = rate;
  sound.channels = channels;
  const std::size_t bytesPerFrame = channels * bits / 8;
  // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are
  // dropped.
  const std::size_t frames = sampleBytes / bytesPerFrame;
  sound.samples.resize(frames * channels);
  for (std::size_t i = 0; i < sound.samples.size(); ++i) {
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    sound.samples[i] = bits == 8 ? static_cast<std::int16_t>((static_cast<int>(samples[i]) - 128) * 256)
                                 : static_cast<std::int16_t>(le16(samples + 2 * i));
  }
  return true;
}

std::string encodeWav(const PcmSound& sound) {
  std::string bytes;
  auto put16 = [&](unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
  bytes += "RIFF";
  // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the data
  // chunk's header make the 36.
  put32(36 + dataBytes);
  bytes += "WAVEfmt ";
  put32(16);
  put16(kFormatPcm);
  put16(sound.channels);
  put32(sound.rate);
  put32(sound.rate * sound.channels * 2);  // bytes a second
  put16(sound.channels * 2);               // bytes a frame
  put16(16);
  bytes += "data";
  put32(dataBytes);
  for (const std::int16_t sample : sound.samples) put16(static_cast<std::uint16_t>(sample));
  return bytes;
}

PcmSound synthesizeTones(const std::vector<Tone>& tones, unsigned rate) {
  PcmSound sound;
  sound.rate = rate;
  sound.channels = 1;
  constexpr double kAmplitude = 0.3 * 32767;
  const std::size_t ramp = rate / 200;  // 5 ms in and out, so the tone does not click
  for (const Tone& tone : tones) {
    // Multiplied before dividing to keep the fraction: 15 ms at 44100 Hz give 661 samples. A
    // negative duration counts as 0.
    const auto length = static_cast<std::size_t>(std::max(tone.durationMs, 0)) * rate / 1000;
    const double step = 2 * std::numbers::pi * std::max(tone.frequencyHz, 0) / rate;
    for (std::size_t i = 0; i < length; ++i) {
      // The distance to the nearer end lets one formula fade in and out. A 5 ms tone at 44100 Hz
      // has 220 samples, so edge peaks at 109 of a ramp of 220 and the tone reaches about half its
      // volume. At rates below 200 the ramp is 0 and the division is not reached.
      const std::size_t edge = std::min(i, length - 1 - i);
      const double gain = edge < ramp ? static_cast<double>(edge) / ramp : 1.0;
      sound.samples.push_back(static_cast<std::int16_t>(kAmplitude * gain * std::sin(step * i)));
    }
    // resize() fills the added samples with zeros, which is the silence.
    sound.samples.resize(sound.samples.size() +
                         static_cast<std::size_t>(std::max(tone.pauseAfterMs, 0)) * rate / 1000);
  }
  return sound;
}

}  // namespace platform::ui
