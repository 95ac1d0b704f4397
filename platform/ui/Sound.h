#pragma once
// Sounds of the client: WAV files (trade sounds, alarm files) and generated
// tones (the alarm beeps). Nothing here waits for a sound: the caller only
// hands over what to play. A machine without a sound device plays nothing and
// says so once in the log.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/ScopedInstall.h"

namespace platform::ui {

struct Tone {
  int frequencyHz = 1000;
  int durationMs = 0;
  int pauseAfterMs = 0;  // silence after the tone
  bool operator==(const Tone&) const = default;
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Plays a WAV file; a new file replaces one still playing. A missing or
  // unreadable file plays nothing.
  virtual void playFile(const std::filesystem::path& file) = 0;
  // Ends the file playing (and drops one waiting to play); tones go on.
  virtual void stopFile() = 0;
  // Plays the tones one after the other, apart from the files; new tones
  // replace tones still playing.
  virtual void playTones(const std::vector<Tone>& tones) = 0;
};

// The installed service; nullptr restores the machine's own.
SoundService& soundService();
void setSoundService(SoundService* service);

// Decoded sound: interleaved signed 16-bit samples.
struct PcmSound {
  unsigned rate = 0;
  unsigned channels = 0;
  std::vector<std::int16_t> samples;
  std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Reads a RIFF/WAVE file of 8- or 16-bit PCM, mono or stereo. Returns false
// with a message naming the file when it cannot be played.
bool decodeWav(const std::filesystem::path& file, PcmSound& sound, std::string& error);
// The bytes of a RIFF/WAVE file of 16-bit PCM holding the sound.
std::string encodeWav(const PcmSound& sound);
// The tones as one mono sound at the given rate, pauses as silence.
PcmSound synthesizeTones(const std::vector<Tone>& tones, unsigned rate);

// Where a playing sound goes: one opened device.
class PcmOutput {
 public:
  virtual ~PcmOutput() = default;
  // Blocks until the frames are queued; false when the device failed.
  virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
  virtual void finish() = 0;  // lets what is queued play out
  virtual void abort() = 0;   // drops what is queued
};
// Opens the device for a format; nullptr with a message when there is none.
using PcmOpener =
    std::function<std::unique_ptr<PcmOutput>(unsigned rate, unsigned channels, std::string& error)>;
// The ALSA default device.
std::unique_ptr<PcmOutput> openAlsaOutput(unsigned rate, unsigned channels, std::string& error);

using SoundLog = std::function<void(const std::string&)>;

// Files on one thread, tones on another; each takes the newest request and
// drops the sound it is playing for it. Errors go to the log: the first
// failure to open a device, and every file that cannot be read.
class DeviceSound : public SoundService {
 public:
  static constexpr unsigned kToneRate = 44100;

  // Without a log the messages go to stderr; without an opener sounds go to
  // the ALSA default device.
  explicit DeviceSound(SoundLog log = {}, PcmOpener opener = {});
  ~DeviceSound() override;

  void playFile(const std::filesystem::path& file) override;
  void stopFile() override;
  void playTones(const std::vector<Tone>& tones) override;

  // For tests and shutdown: true once both threads have nothing left to play.
  bool waitIdle(std::chrono::milliseconds timeout);

 private:
  class Channel;
  std::unique_ptr<Channel> files_;
  std::unique_ptr<Channel> tones_;
};

// For tests: remembers what it was asked to play.
class RecordingSound : public SoundService {
 public:
  struct Request {
    std::filesystem::path file;  // empty for tones and stops
    std::vector<Tone> tones;
    bool stop = false;  // stopFile
  };
  void playFile(const std::filesystem::path& file) override;
  void stopFile() override;
  void playTones(const std::vector<Tone>& tones) override;
  std::vector<Request> requests() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

// Installs a service for a scope and restores the machine's own afterwards.
using ScopedSoundService = ScopedInstall<SoundService, setSoundService>;

}  // namespace platform::ui
