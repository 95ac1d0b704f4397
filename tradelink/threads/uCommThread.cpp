#include "tradelink/threads/uCommThread.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "platform/core/Dispatcher.h"

// ---------------------------------------------------------------- TQueueNode

std::string TQueueNode::StampText() const {
  const char* end = static_cast<const char*>(std::memchr(stamp, '\0', sizeof stamp));
  return std::string(stamp, end ? static_cast<std::size_t>(end - stamp) : sizeof stamp);
}

// ---------------------------------------------------------------- TQueueRing

namespace {
// "HH:MM:SS ZZZ ->" into 16 bytes, NUL-padded; by hand, since every put
// takes a stamp.
void FormatStamp(const platform::LocalTime& t, char (&out)[16]) {
  auto two = [](char* p, int v) {
    p[0] = static_cast<char>('0' + (v / 10) % 10);
    p[1] = static_cast<char>('0' + v % 10);
  };
  two(out, t.hour);
  out[2] = ':';
  two(out + 3, t.minute);
  out[5] = ':';
  two(out + 6, t.second);
  out[8] = ' ';
  out[9] = static_cast<char>('0' + (t.millisecond / 100) % 10);
  two(out + 10, t.millisecond % 100);
  std::memcpy(out + 12, " ->", 3);
  out[15] = '\0';
}

// The stamp of now by the program's own clock. A burst puts many items in
// the same millisecond: each thread makes the text of a millisecond once.
void StampNow(char (&out)[16]) {
  thread_local std::int64_t madeMs = -1;
  thread_local char made[16] = {};
  const auto now = std::chrono::system_clock::now();
  const std::int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  if (ms != madeMs) {
    FormatStamp(platform::localTimeAt(now), made);
    madeMs = ms;
  }
  std::memcpy(out, made, sizeof out);
}

bool IsLocalNow(const platform::LocalClock& clock) {
  using Now = platform::LocalTime (*)();
  const Now* now = clock.target<Now>();
  return now != nullptr && *now == &platform::localNow;
}
}  // namespace

TQueueRing::TQueueRing(platform::LocalClock clock) : clock_(std::move(clock)), localNow_(IsLocalNow(clock_)) {
  read_ = write_ = new TQueueNode;
  read_->next = read_;
}

TQueueRing::~TQueueRing() { FreeAll(); }

void TQueueRing::FreeAll() {
  std::lock_guard lock(mutex_);
  TQueueNode* n = read_->next;
  while (n != read_) {
    TQueueNode* next = n->next;
    delete n;
    n = next;
  }
  delete read_;
  read_ = write_ = nullptr;
}

bool TQueueRing::Put(const void* data, std::size_t length, std::uint8_t kind, std::int32_t tagA,
                     std::int32_t tagB, bool* consumerAsleep) {
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  const auto size = static_cast<std::int32_t>(length);
  char stampText[16] = {};
  if (localNow_)
    StampNow(stampText);
  else if (clock_)
    FormatStamp(clock_(), stampText);
  // What the put needs beyond the ring's nodes, a node to grow by and a
  // longer buffer, is allocated outside the lock, so that neither the
  // consumer nor another producer waits for the allocator. Another producer
  // may have moved the write node meanwhile: the needs are looked at again
  // under the lock, and whatever turns out not to be needed (or the buffer a
  // longer one replaces) is freed after it. Declared before the lock, so
  // they go after it.
  std::unique_ptr<TQueueNode> fresh;
  std::unique_ptr<char[]> buffer;
  std::unique_lock lock(mutex_);
  bool full = false, shortBuffer = false;
  for (;;) {
    full = write_->next == read_;
    shortBuffer = write_->capacity < size;
    if ((!full || fresh) && (!shortBuffer || buffer)) break;
    lock.unlock();
    try {
      if (full && !fresh) fresh = std::make_unique<TQueueNode>();
      if (shortBuffer && !buffer) buffer = std::make_unique_for_overwrite<char[]>(length);
    } catch (const std::bad_alloc&) {
      return false;
    }
    lock.lock();
  }
  if (full) {
    fresh->next = write_->next;
    write_->next = fresh.release();
  }
  TQueueNode& node = *write_;
  node.kind = kind;
  std::memcpy(node.stamp, stampText, sizeof node.stamp);
  node.tagA = tagA;
  node.tagB = tagB;
  if (shortBuffer) {
    node.data.swap(buffer);
    node.capacity = size;
  }
  if (length > 0) std::memcpy(node.data.get(), data, length);
  node.length = size;
  write_ = write_->next;
  if (consumerAsleep) *consumerAsleep = consumerAsleep_;
  return true;
}

bool TQueueRing::Empty() const {
  std::lock_guard lock(mutex_);
  return read_ == write_;
}

bool TQueueRing::Advance() {
  std::lock_guard lock(mutex_);
  if (read_ != write_) read_ = read_->next;
  return read_ != write_;
}

const TQueueNode* TQueueRing::End() const {
  std::lock_guard lock(mutex_);
  return write_;
}

const TQueueNode* TQueueRing::Release(std::size_t count) {
  std::lock_guard lock(mutex_);
  const std::size_t handled = handled_.load(std::memory_order_relaxed);
  handled_.store(handled > count ? handled - count : 0, std::memory_order_relaxed);
  for (; count > 0 && read_ != write_; --count) read_ = read_->next;
  return write_;
}

void TQueueRing::Clear() {
  std::lock_guard lock(mutex_);
  TQueueNode* keep = write_;
  TQueueNode* n = keep->next;
  while (n != keep) {
    TQueueNode* next = n->next;
    delete n;
    n = next;
  }
  keep->next = keep;
  read_ = write_ = keep;
  handled_.store(0, std::memory_order_relaxed);
}

std::size_t TQueueRing::NodeCount() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 1;
  for (const TQueueNode* n = read_->next; n != read_; n = n->next) ++count;
  return count;
}

std::size_t TQueueRing::QueuedCount() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const TQueueNode* n = read_; n != write_; n = n->next) ++count;
  const std::size_t handled = handled_.load(std::memory_order_relaxed);
  return count > handled ? count - handled : 0;
}

std::vector<std::int32_t> TQueueRing::NodeCapacities() const {
  std::lock_guard lock(mutex_);
  std::vector<std::int32_t> caps{read_->capacity};
  for (const TQueueNode* n = read_->next; n != read_; n = n->next) caps.push_back(n->capacity);
  return caps;
}

// ---------------------------------------------------------- TBaseProessThread

TBaseProessThread::TBaseProessThread(std::string kindText, platform::LocalClock clock)
    : ring_(std::move(clock)), kindText_(std::move(kindText)) {}

TBaseProessThread::~TBaseProessThread() {
  // Derived classes stop the thread in their own destructor; this is the
  // safety net for a base used on its own.
  Stop();
}

bool TBaseProessThread::PushData(const void* data, std::size_t length, std::uint8_t kind, std::int32_t tagA,
                                 std::int32_t tagB) {
  bool asleep = false;
  if (!ring_.Put(data, length, kind, tagA, tagB, &asleep)) return false;
  // A thread busy with earlier items finds this one before it sleeps again
  // (it looks under the lock the put was made under): only a sleeping one is
  // woken.
  if (!Started())
    Resume();
  else if (asleep)
    wake_.notify_one();
  return true;
}

void TBaseProessThread::Resume() {
  if (!started_.load(std::memory_order_acquire)) {
    std::lock_guard lock(threadMutex_);
    if (!started_.load(std::memory_order_relaxed)) {
      thread_ = std::thread([this] { ThreadMain(); });
      started_.store(true, std::memory_order_release);
    }
  }
  // The put changed the ring under the lock the consumer tests it with, so
  // this wake cannot fall between its emptiness test and its sleep.
  wake_.notify_one();
}

void TBaseProessThread::Terminate() {
  {
    std::lock_guard lock(ring_.Mutex());
    terminated_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
}

void TBaseProessThread::WaitFor() {
  {
    std::lock_guard lock(threadMutex_);
    if (!thread_.joinable()) return;
  }
  platform::Dispatcher& d = platform::dispatcher();
  if (d.isMainThread()) {
    std::unique_lock lock(doneMutex_);
    while (!done_) {
      lock.unlock();
      d.processPending();
      lock.lock();
      doneCv_.wait_for(lock, std::chrono::milliseconds(1), [&] { return done_; });
    }
  }
  std::lock_guard lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

void TBaseProessThread::Stop() {
  Terminate();
  if (Started()) Resume();
  WaitFor();
}

void TBaseProessThread::ThreadMain() {
  try {
    Execute();
  } catch (...) {
    // A loop that lets an exception out ends its thread; nothing else to do.
  }
  std::lock_guard lock(doneMutex_);
  done_ = true;
  doneCv_.notify_all();
}

bool TBaseProessThread::WaitForItem() {
  std::unique_lock lock(ring_.Mutex());
  while (ring_.EmptyLocked() && !Terminated()) {
    // Puts wake the thread only while it sleeps here.
    ring_.SetConsumerAsleepLocked(true);
    wake_.wait(lock);
    ring_.SetConsumerAsleepLocked(false);
  }
  return !ring_.EmptyLocked();
}

void TBaseProessThread::RunWorkerLoop(const std::function<void(const TQueueNode&)>& handler,
                                      std::chrono::milliseconds gap) {
  std::chrono::steady_clock::time_point lastHandOver{};
  while (!Terminated()) {
    if (!WaitForItem() || Terminated()) break;
    if (const auto due = lastHandOver + gap; std::chrono::steady_clock::now() < due) {
      std::this_thread::sleep_until(due);
      if (Terminated()) break;
    }
    lastHandOver = std::chrono::steady_clock::now();
    // One synchronised call hands over what is waiting: each item is handled
    // on its own, in order; after the time budget the main thread gets back
    // to its own events. Under a burst this saves a pair of thread switches
    // per item. The items are walked without the lock (see End) and their
    // nodes go back to the producers in groups of kReleaseEvery.
    int handled = 0;
    try {
      platform::dispatcher().invoke([&] {
        const auto until = std::chrono::steady_clock::now() + kHandOverBudget;
        const TQueueNode* node = &ReadNode();
        const TQueueNode* end = ring_.End();
        std::size_t held = 0;
        for (;;) {
          try {
            if (handler) handler(*node);
          } catch (const std::exception& e) {
            LogError(kindText_ + e.what());
          } catch (...) {
            LogError(kindText_);
          }
          ring_.MarkHandled();
          ++handled;
          ++held;
          node = node->next;
          const bool stop = Terminated() || std::chrono::steady_clock::now() >= until;
          if (node == end || held == kReleaseEvery || stop) {
            end = ring_.Release(held);
            held = 0;
            if (node == end || stop) break;
          }
        }
      });
    } catch (...) {
      // The hand-over itself failed; the item counts as handled.
    }
    if (handled == 0) AdvanceRead();
  }
}

void TBaseProessThread::LogError(std::string_view text) const {
  if (errorLog_) errorLog_(text);
}

// --------------------------------------------------------- TQueueWorkerThread

TQueueWorkerThread::TQueueWorkerThread(std::string kindText, Handler handler, platform::LocalClock clock)
    : TBaseProessThread(std::move(kindText), std::move(clock)), handler_(std::move(handler)) {}

TQueueWorkerThread::~TQueueWorkerThread() { Stop(); }

void TQueueWorkerThread::Execute() { RunWorkerLoop(handler_); }
