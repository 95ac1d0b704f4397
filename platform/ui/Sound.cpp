/*
 * Plays WAV files and generated tones on two background threads and hands out the sound service in
 * use. A request is stored as a function that makes the samples; the channel's thread runs it,
 * opens a device and writes the sound in short pieces. Each new request, stop or shutdown raises a
 * counter, and the playing thread compares it with the value taken along with its job to learn
 * that the job is out of date.
 */
#include "platform/ui/Sound.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <optional>
#include <thread>

namespace platform::ui {

namespace {

std::mutex gInstalledMutex;
// Not owned: an installed service must be taken out again before it is destroyed.
SoundService* gInstalled = nullptr;

// What both channels of one service share: where messages go, how a device
// is opened, and whether the missing device was reported already.
struct SoundContext {
  SoundLog log;
  PcmOpener open;
  std::atomic<bool> noDeviceLogged{false};
};

}  // namespace

// One playing thread: it takes the newest request, and a request that comes
// while a sound plays ends that sound at the next 20 ms chunk.
class DeviceSound::Channel {
 public:
  using Producer = std::function<bool(PcmSound&, std::string&)>;

  explicit Channel(std::shared_ptr<SoundContext> context)
      : context_(std::move(context)), thread_([this] { run(); }) {}

  ~Channel() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      // Without the raised counter the join below would wait for the whole sound to play out.
      ++generation_;
    }
    wake_.notify_all();
    thread_.join();
  }

  void post(Producer producer) {
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(producer);
      ++generation_;
    }
    wake_.notify_all();
  }

  // Drops the job waiting and ends the one playing.
  void cancel() {
    {
      std::lock_guard lock(mutex_);
      pending_.reset();
      ++generation_;
    }
    // The dropped job may be all that waitIdle() was waiting for; a job still playing makes run()
    // notify when it ends.
    idle_.notify_all();
  }

  bool waitIdle(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return idle_.wait_until(lock, deadline, [this] { return !pending_ && !busy_; });
  }

 private:
  void run() {
    for (;;) {
      Producer job;
      unsigned generation = 0;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        // Job, busy mark and counter are taken under one lock: waitIdle() sees no gap between
        // waiting and playing, and a later post() or cancel() makes this generation stale.
        job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        generation = generation_;
      }
      play(job, generation);
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      idle_.notify_all();
    }
  }

  bool current(unsigned generation) const { return generation_.load() == generation; }

  void play(const Producer& job, unsigned generation) {
    // An exception leaving the thread's function would end the program.
    try {
      PcmSound sound;
      std::string error;
      if (!job(sound, error)) {
        context_->log(error);
        return;
      }
      // A newer request may have come while the samples were made; then, or without frames, no
      // device is opened.
      if (!current(generation) || sound.frames() == 0) return;
      std::unique_ptr<PcmOutput> output = context_->open(sound.rate, sound.channels, error);
      if (!output) {
        // exchange() returns the old value, so only the first failure of either channel is logged,
        // though later sounds try the device again.
        if (!context_->noDeviceLogged.exchange(true)) context_->log(error + "; sounds are not played");
        return;
      }
      // At 44100 Hz a chunk is 882 frames; the minimum of 1 keeps the loop moving at rates below
      // 50.
      const std::size_t chunk = std::max<std::size_t>(sound.rate / 50, 1);
      for (std::size_t at = 0; at < sound.frames(); at += chunk) {
        const std::size_t frames = std::min(chunk, sound.frames() - at);
        if (!current(generation) || !output->write(&sound.samples[at * sound.channels], frames)) {
          output->abort();
          return;
        }
      }
      if (current(generation)) {
        output->finish();
      } else {
        output->abort();
      }
    } catch (const std::exception& e) {
      context_->log(std::string("sound failed: ") + e.what());
    }
  }

  std::shared_ptr<SoundContext> context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<Producer> pending_;
  // Changed under mutex_ but read by current() without it, hence atomic.
  std::atomic<unsigned> generation_{0};
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts when everything above is ready
};

DeviceSound::DeviceSound(SoundLog log, PcmOpener opener) {
  auto context = std::make_shared<SoundContext>();
  context->log =
      log ? std::move(log) : [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  context->open = opener ? std::move(opener) : PcmOpener(&openAlsaOutput);
  files_ = std::make_unique<Channel>(context);
  tones_ = std::make_unique<Channel>(context);
}

DeviceSound::~DeviceSound() = default;

void DeviceSound::playFile(const std::filesystem::path& file) {
  // The path is copied into the job and the file is read on the channel's thread, so the caller
  // does not wait for the disk.
  files_->post([file](PcmSound& sound, std::string& error) { return decodeWav(file, sound, error); });
}

void DeviceSound::stopFile() { files_->cancel(); }

void DeviceSound::playTones(const std::vector<Tone>& tones) {
  tones_->post([tones](PcmSound& sound, std::string&) {
    sound = synthesizeTones(tones, kToneRate);
    return true;
  });
}

bool DeviceSound::waitIdle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Both waits share one deadline: of 500 ms, 300 spent on the files leave 200 for the tones.
  return files_->waitIdle(deadline) && tones_->waitIdle(deadline);
}

void RecordingSound::playFile(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  requests_.push_back({file, {}});
}

void RecordingSound::stopFile() {
  std::lock_guard lock(mutex_);
  requests_.push_back({{}, {}, true});
}

void RecordingSound::playTones(const std::vector<Tone>& tones) {
  std::lock_guard lock(mutex_);
  requests_.push_back({{}, tones});
}

std::vector<RecordingSound::Request> RecordingSound::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RecordingSound::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

SoundService& soundService() {
  std::lock_guard lock(gInstalledMutex);
  if (gInstalled != nullptr) return *gInstalled;
  // Made at the first call that finds nothing installed, so its threads do not start while another
  // service stands in.
  static DeviceSound machine;
  return machine;
}

void setSoundService(SoundService* service) {
  std::lock_guard lock(gInstalledMutex);
  gInstalled = service;
}

}  // namespace platform::ui
