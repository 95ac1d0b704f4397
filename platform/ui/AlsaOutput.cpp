// The ALSA default device as a sound output.

#include <alsa/asoundlib.h>

#include <mutex>

#include "platform/ui/Sound.h"

namespace platform::ui {

namespace {

// ALSA prints its own complaints to stderr (a machine without a card gives a
// dozen lines per attempt); the output reports failures itself.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaOutput : public PcmOutput {
 public:
  AlsaOutput(snd_pcm_t* pcm, unsigned channels) : pcm_(pcm), channels_(channels) {}
  ~AlsaOutput() override { snd_pcm_close(pcm_); }

  bool write(const std::int16_t* samples, std::size_t frames) override {
    while (frames > 0) {
      snd_pcm_sframes_t done = snd_pcm_writei(pcm_, samples, frames);
      if (done < 0) done = snd_pcm_recover(pcm_, static_cast<int>(done), 1);
      if (done < 0) return false;
      frames -= static_cast<std::size_t>(done);
      samples += static_cast<std::size_t>(done) * channels_;
    }
    return true;
  }
  void finish() override { snd_pcm_drain(pcm_); }
  void abort() override { snd_pcm_drop(pcm_); }

 private:
  snd_pcm_t* pcm_;
  unsigned channels_;
};

}  // namespace

std::unique_ptr<PcmOutput> openAlsaOutput(unsigned rate, unsigned channels, std::string& error) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(&quietAlsa); });
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so a busy device fails at once instead of
  // holding the sound thread.
  int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc < 0) {
    error = std::string("no sound device (") + snd_strerror(rc) + ")";
    return nullptr;
  }
  auto output = std::make_unique<AlsaOutput>(pcm, channels);
  rc = snd_pcm_nonblock(pcm, 0);
  if (rc >= 0) {
    rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 1,
                            100000);
  }
  if (rc < 0) {
    error = std::string("sound device refused the format (") + snd_strerror(rc) + ")";
    return nullptr;
  }
  return output;
}

}  // namespace platform::ui
