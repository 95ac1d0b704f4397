/*
 * Runs a started link: one driver thread reads bytes into the frame reader and hands complete
 * frames to the sink, while send() may come from other threads. Each turn is await(), which
 * dispatches frames, fires the ping and silence timers and picks poll events, then step(), which
 * reads and flushes after the wait; finish() comes last. The send queue, the write error and the
 * transport's reads and writes are guarded by ioMutex_, and the rest of the loop's state belongs
 * to the driver. A failure is stored in code_ and detail_, which finish() reports to the sink
 * unless stop() was called.
 */
#include "platform/r4sdk/LinkEngine.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/Secret.h"
#include "platform/r4sdk/R4Sdk.h"

namespace r4sdk::net {
namespace {
// Besides the size of one read, this is the floor of baseCapacity_ and the margin
// chargeReceiveBuffer() adds to a frame's size.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kReadBatch = 1024 * 1024;  // bytes read before frames are handed on
constexpr std::size_t kKeepOutCapacity = 4 * 1024 * 1024;
// How often a link that waits for receive budget looks again.
constexpr int kBudgetRetryMs = 10;
}  // namespace

// Testing n against limit_ first keeps limit_ - n from wrapping. With limit 100 and 90 used, n =
// 20 fails because 90 > 80, while n = 10 passes. A failed exchange reloads used, so the test runs
// again on the fresh value.
bool ByteBudget::take(std::size_t n) {
  std::size_t used = used_.load();
  do {
    if (n > limit_ || used > limit_ - n) return false;
  } while (!used_.compare_exchange_weak(used, used + n));
  return true;
}

// Give back only what take() granted: used_ is unsigned, and returning more would wrap it and make
// later takes fail.
void ByteBudget::give(std::size_t n) { used_.fetch_sub(n); }

LinkEngine::LinkEngine(std::unique_ptr<Transport> transport, wire::FrameReader reader, LinkOptions options,
                       std::weak_ptr<LinkSink> sink)
    : transport_(std::move(transport)),
      reader_(std::move(reader)),
      options_(options),
      sink_(std::move(sink)),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  // A bound of 0 would make send() refuse each frame, since ends_.size() >= 0 holds even for an
  // empty queue.
  if (options_.sendQueueSize == 0) options_.sendQueueSize = 1;
  lastSend_ = Clock::now().time_since_epoch().count();
  // Growth is measured from this size. The reader may arrive with a larger buffer from the
  // start-up, and that size stays free of charge.
  baseCapacity_ = std::max(reader_.capacity(), kReadChunk);
}

LinkEngine::~LinkEngine() {
  if (options_.receiveBudget && charged_ > 0) options_.receiveBudget->give(charged_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Only the difference to charged_ is taken or given back, and on Wait or TooLarge charged_ stays
// as it was. With a 64 KiB base and a 1 MiB frame under way, room is at least 1 MiB + 64 KiB, so
// need is at least 1 MiB even before the buffer has grown.
LinkEngine::Charge LinkEngine::chargeReceiveBuffer() {
  if (!options_.receiveBudget) return Charge::Done;
  // The buffer as it is, or as large as the frame under way will make it.
  const std::size_t frame = reader_.incompleteFrameSize();
  const std::size_t room = std::max(reader_.capacity(), frame > 0 ? frame + kReadChunk : 0);
  const std::size_t need = room > baseCapacity_ ? room - baseCapacity_ : 0;
  if (need > charged_) {
    // Waiting could not help here: even with all other links' shares returned, the budget would be
    // too small.
    if (need > options_.receiveBudget->limit()) return Charge::TooLarge;
    if (!options_.receiveBudget->take(need - charged_)) return Charge::Wait;
  } else if (need < charged_) {
    options_.receiveBudget->give(charged_ - need);
  }
  charged_ = need;
  return Charge::Done;
}

bool LinkEngine::frameHoldsBudget() const {
  const std::size_t frame = reader_.incompleteFrameSize();
  return options_.receiveBudget && frame > 0 && frame + kReadChunk > baseCapacity_;
}

// An eventfd adds up its writes, so several wakes before the driver runs end in a single read in
// step().
void LinkEngine::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void LinkEngine::stop() {
  // The flag is set before the wake, so the driver finds it once poll returns.
  stop_.store(true, std::memory_order_release);
  wake();
}

// Writes from outPos_ until the queue is empty or the socket takes no more; a full socket counts
// as success. The caller must hold ioMutex_. Offsets in ends_ that have been passed are dropped,
// so ends_.size() counts the frames not yet fully written.
bool LinkEngine::flushLocked() {
  while (outPos_ < out_.size()) {
    IoResult r = transport_->write(out_.data() + outPos_, out_.size() - outPos_);
    if (r.status == Io::Ok) {
      // Bytes on their way are not kept: a frame may carry a secret.
      platform::wipeBytes(out_.data() + outPos_, r.n);
      outPos_ += r.n;
      while (!ends_.empty() && ends_.front() <= outPos_) ends_.pop_front();
      continue;
    }
    if (r.status == Io::WouldBlock) {
      // A TLS write may need incoming bytes before it can go on; await() then leaves out POLLOUT,
      // which would fire at once without helping.
      writeWantsRead_ = !r.wantWrite;
      break;
    }
    // The text must not be empty, because an empty writeError_ means that no write has failed.
    writeError_ = r.detail.empty() ? std::string("connection lost") : r.detail;
    return false;
  }
  if (outPos_ == out_.size()) {
    out_.clear();
    outPos_ = 0;
    ends_.clear();
    // Swapping with a fresh string releases the memory of a rare large burst, which clear() would
    // keep.
    if (out_.capacity() > kKeepOutCapacity) std::string().swap(out_);
  } else if (outPos_ > kKeepOutCapacity && outPos_ > out_.size() / 2) {
    // Moving the rest to the front waits until more than 4 MiB and over half the queue are
    // written. With 6 of 10 MiB sent, 4 MiB move and the offsets in ends_ shrink by 6 MiB. The
    // bound keeps small writes from causing a move each time.
    const std::size_t before = out_.size();
    out_.erase(0, outPos_);
    // The moved bytes' old places at the end are blanked too.
    platform::wipeBytes(out_.data() + out_.size(), before - out_.size());
    for (auto& e : ends_) e -= outPos_;
    outPos_ = 0;
  }
  return true;
}

int LinkEngine::send(wire::FrameKind kind, std::uint32_t id, const char* data, std::size_t n) {
  // maxFrame must be at least kHeaderRest, as the subtraction is unsigned.
  if (n > options_.maxFrame - wire::kHeaderRest) return kErrBadArgument;
  std::lock_guard lock(ioMutex_);
  if (closed_.load(std::memory_order_relaxed) || stop_.load(std::memory_order_relaxed))
    return kErrNotConnected;
  if (!writeError_.empty()) return kErrConnectionLost;
  if (ends_.size() >= options_.sendQueueSize) return kErrQueueFull;
  // The byte bound counts only when something is already waiting, so a single frame larger than
  // the bound still gets through on an empty queue.
  if (options_.sendQueueBytes > 0 && outPos_ < out_.size() &&
      out_.size() - outPos_ + wire::kHeaderSize + n > options_.sendQueueBytes)
    return kErrQueueFull;
  // Must be read before appendFrame() grows out_, after which the queue no longer looks empty.
  const bool idle = outPos_ == out_.size();
  wire::appendFrame(out_, kind, id, std::string_view(data ? data : "", n));
  ends_.push_back(out_.size());
  lastSend_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  if (idle) {
    // Nothing waiting: write now, on the caller's thread.
    if (!flushLocked()) {
      // The caller learns of the error here, but only the driver ends the link: the wake brings it
      // to await(), which finds writeError_.
      wake();
      return kErrConnectionLost;
    }
    if (outPos_ < out_.size()) wake();  // the link thread takes over the rest
  }
  return kOk;
}

void LinkEngine::run() {
  start();
  resume();
}

void LinkEngine::start() {
  if (auto sink = sink_.lock()) sink->onLinkStarted(*this);
  // Taken after onLinkStarted(), so time spent in that callback does not count as the peer's
  // silence.
  lastRecv_ = Clock::now();
  lastPing_ = lastRecv_;
}

void LinkEngine::resume() {
  short events = 0;
  int timeout = -1;
  // await() runs before the first poll because the reader may already hold whole frames from the
  // start-up, for which the socket would never signal.
  while (await(events, timeout)) {
    pollfd fds[2] = {{transport_->fd(), events, 0}, {wakeFd_, POLLIN, 0}};
    const int r = ::poll(fds, 2, timeout);
    if (r < 0 && errno != EINTR) {
      code_ = kErrConnectionLost;
      detail_ = "poll failed";
      break;
    }
    if (!step(r > 0 ? fds[0].revents : 0, r > 0 && (fds[1].revents & POLLIN))) break;
  }
  finish();
}

// Takes ioMutex_, so it must not be called while that lock is held.
bool LinkEngine::quietNow() {
  if (!options_.quietWhileSending) return false;
  std::lock_guard lock(ioMutex_);
  return outPos_ < out_.size();
}

void LinkEngine::loosen(std::size_t sendQueueBytes) {
  options_.readPerTurn = 0;
  options_.framesPerTurn = 0;
  options_.quietWhileSending = false;
  options_.mayHandOn = nullptr;
  heldUntil_ = {};
  // send() reads sendQueueBytes on other threads, hence the lock for this one option.
  std::lock_guard lock(ioMutex_);
  options_.sendQueueBytes = sendQueueBytes;
}

bool LinkEngine::dispatch() {
  std::shared_ptr<LinkSink> sink;
  std::size_t handed = 0;
  for (;;) {
    // Checked before each frame, since the sink may call stop() while handling the previous one.
    if (stop_.load(std::memory_order_acquire)) return true;
    // The held frame's bytes stay in the reader, which is not fed meanwhile.
    wire::Frame frame;
    if (held_) {
      frame = *held_;
      held_.reset();
    } else {
      const auto res = reader_.next(frame);
      if (res == wire::FrameReader::Result::NeedMore) {
        // Compacting comes first, so that the charge is worked out on the buffer as it is
        // afterwards.
        reader_.compact();
        chargeReceiveBuffer();  // gives back what the frames handed out held
        return true;
      }
      if (res == wire::FrameReader::Result::Error) {
        code_ = kErrBadFrame;
        detail_ = reader_.error();
        return false;
      }
    }
    // Pings and pongs are handled ahead of the turn bound and the gate, so they neither count as
    // handed on nor get held.
    if (frame.kind == wire::FrameKind::Ping) {
      send(wire::FrameKind::Pong, frame.id, nullptr, 0);
      continue;
    }
    if (frame.kind == wire::FrameKind::Pong) continue;
    if ((options_.framesPerTurn > 0 && handed >= options_.framesPerTurn) || quietNow()) {
      held_ = frame;
      heldUntil_ = {};
      return true;
    }
    if (options_.mayHandOn) {
      // retry starts as the current time, so a gate that refuses without setting it is asked again
      // almost at once.
      Clock::time_point retry = Clock::now();
      if (!options_.mayHandOn(retry, retry)) {
        held_ = frame;
        heldUntil_ = retry;
        return true;
      }
    }
    ++handed;
    // Locked once per call and kept, so the sink lives until the batch is through. When it is
    // already gone, frames are consumed and dropped.
    if (!sink) sink = sink_.lock();
    if (sink) sink->onLinkFrame(*this, frame);
  }
}

bool LinkEngine::await(short& events, int& timeoutMs) {
  if (!dispatch() || stop_.load(std::memory_order_acquire)) return false;
  const auto now = Clock::now();
  int timeout = -1;
  auto consider = [&](Clock::time_point due) {
    // The cast cuts off fractions, so 1 ms is added: a timer due in 0.4 ms gives 1, not 0, and
    // poll does not spin until it is due. The cap keeps the value within int.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
    const int t = ms <= 0 ? 0 : (ms > 3600000 ? 3600000 : static_cast<int>(ms));
    if (timeout < 0 || t < timeout) timeout = t;
  };
  if (options_.pingIntervalMs > 0) {
    // Ping when we sent nothing for an interval (the peer watches for our
    // silence) or heard nothing for an interval since the last ping (a
    // live peer answers with a pong).
    const std::chrono::milliseconds interval(options_.pingIntervalMs);
    const Clock::time_point sent{Clock::duration(lastSend_.load(std::memory_order_relaxed))};
    // With an interval of 1000, last send at 5000, last receive at 4200 and last ping at 3000, the
    // ping is due at min(5000, 4200) + 1000 = 5200. After it both terms stand at 5200, so the next
    // is due at 6200.
    const auto due = std::min(sent, std::max(lastRecv_, lastPing_)) + interval;
    if (due <= now) {
      send(wire::FrameKind::Ping, 0, nullptr, 0);
      lastPing_ = now;
      consider(now + interval);
    } else {
      consider(due);
    }
  }
  // The peer is not silent while the link leaves its bytes unread.
  if (waitingForBudget_ || held_) lastRecv_ = now;
  if (options_.silenceLimitMs > 0) {
    const auto due = lastRecv_ + std::chrono::milliseconds(options_.silenceLimitMs);
    if (due <= now) {
      code_ = kErrHeartbeat;
      detail_ = "no data from the peer for " + std::to_string(options_.silenceLimitMs) + " ms";
      return false;
    }
    consider(due);
  }
  if (options_.partialFrameSilenceMs > 0 && frameHoldsBudget()) {
    const auto due = lastRecv_ + std::chrono::milliseconds(options_.partialFrameSilenceMs);
    if (due <= now) {
      code_ = kErrHeartbeat;
      detail_ = "an incomplete frame of " + std::to_string(reader_.incompleteFrameSize()) +
                " bytes held its memory for " + std::to_string(options_.partialFrameSilenceMs) +
                " ms without a byte from the peer";
      return false;
    }
    consider(due);
  }
  if (held_) {
    // A frame held for the next turn is handed on at once; one the gate
    // holds when the gate says.
    if (heldUntil_ == Clock::time_point{}) {
      timeout = 0;
    } else if (!quietNow()) {
      consider(heldUntil_);
    }
  } else if (moreToRead_) {
    timeout = 0;
  }
  // No link is told when another gives budget back, so a waiting one has to look again by itself.
  if (waitingForBudget_ && (timeout < 0 || timeout > kBudgetRetryMs)) timeout = kBudgetRetryMs;

  bool reading = !waitingForBudget_ && !held_;
  {
    std::lock_guard lock(ioMutex_);
    if (!writeError_.empty()) {
      code_ = kErrConnectionLost;
      detail_ = writeError_;
      return false;
    }
    const bool sending = outPos_ < out_.size();
    if (sending && options_.quietWhileSending) reading = false;
    // Even with no events requested, poll still reports POLLHUP and POLLERR, which step() relies
    // on while the link is not reading.
    events = reading ? POLLIN : 0;
    if ((sending && !writeWantsRead_) || readWantsWrite_) events |= POLLOUT;
  }
  timeoutMs = timeout;
  return true;
}

bool LinkEngine::step(short revents, bool woken) {
  if (woken) {
    std::uint64_t v;
    // Reading resets the eventfd to zero; otherwise the next poll would return at once.
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &v, sizeof v);
  }
  if (stop_.load(std::memory_order_acquire)) return false;

  if (waitingForBudget_ && (revents & (POLLHUP | POLLERR))) {
    code_ = kErrConnectionLost;
    detail_ = "the peer went away while its frame waited for memory";
    return false;
  }

  if ((held_ || quietNow()) && (revents & (POLLHUP | POLLERR))) {
    code_ = kErrConnectionLost;
    detail_ = "the peer went away while its frames waited";
    return false;
  }

  bool gotBytes = false;
  {
    std::lock_guard lock(ioMutex_);
    // Tests the queue directly because quietNow() would lock ioMutex_, already held here, a second
    // time.
    const bool quiet = held_ || (options_.quietWhileSending && outPos_ < out_.size());
    const std::size_t batch = options_.readPerTurn > 0 ? options_.readPerTurn : kReadBatch;
    const std::size_t chunk = std::min(kReadChunk, batch);
    if (!quiet && (waitingForBudget_ || moreToRead_ || (revents & (POLLIN | POLLHUP | POLLERR)) ||
                   (readWantsWrite_ && (revents & POLLOUT)))) {
      waitingForBudget_ = false;
      moreToRead_ = false;
      readWantsWrite_ = false;
      std::size_t total = 0;
      // Takes from the budget what the frame under way and the buffer
      // need; false when the link must stop reading.
      auto charge = [&] {
        const Charge c = chargeReceiveBuffer();
        if (c == Charge::TooLarge) {
          code_ = kErrRejected;
          detail_ = "a frame of " + std::to_string(reader_.incompleteFrameSize()) +
                    " bytes needs more than the memory budget of all sessions";
        } else if (c == Charge::Wait) {
          waitingForBudget_ = true;
        }
        return c == Charge::Done;
      };
      for (;;) {
        // Charged once for a frame whose size is known, before the buffer grows for it, and again
        // after prepare(), which may have enlarged the buffer.
        if (!charge()) break;
        char* p = reader_.prepare(chunk);
        if (!charge()) break;
        IoResult rr = transport_->read(p, chunk);
        if (rr.status == Io::Ok) {
          reader_.commit(rr.n);
          total += rr.n;
          gotBytes = true;
          if (total >= batch) {
            // Leaves the loop so that frames are handed on between batches; the next step() reads
            // on without needing POLLIN.
            moreToRead_ = true;
            break;
          }
          // A short read means the socket is drained, unless the transport itself still buffers
          // bytes, which poll cannot see.
          if (rr.n < chunk && !transport_->hasBuffered()) break;
        } else if (rr.status == Io::WouldBlock) {
          readWantsWrite_ = rr.wantWrite;
          break;
        } else {
          code_ = rr.tlsAlert ? kErrTls : kErrConnectionLost;
          detail_ = rr.detail;
          break;
        }
      }
    }
    if (code_ == 0 && !flushLocked()) {
      code_ = kErrConnectionLost;
      detail_ = writeError_;
    }
  }
  if (gotBytes) lastRecv_ = Clock::now();
  if (code_ != 0) {
    // Runs after the lock is released, since answering a ping calls send(), which takes ioMutex_.
    dispatch();  // what arrived before the end still counts (a malformed frame among it says so)
    return false;
  }
  return true;
}

void LinkEngine::finish() {
  {
    std::lock_guard lock(ioMutex_);
    // Set under the lock, so a send() either finishes before the shutdown or sees the link closed.
    closed_.store(true, std::memory_order_release);
    if (transport_) transport_->shutdown();
  }
  if (!stop_.load(std::memory_order_acquire) && code_ != 0) {
    if (auto sink = sink_.lock()) sink->onLinkClosed(*this, code_, detail_);
  }
}

}  // namespace r4sdk::net
