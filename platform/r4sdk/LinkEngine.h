#pragma once
// The running half of a link, the same on both sides: one thread (run(), or
// an event loop that drives it with start/await/step/finish) reads frames and
// hands them to the sink, answers pings, sends pings when idle and notices
// silence; send() may be called from any thread and writes straight to the
// socket when nothing is waiting, otherwise queues (bounded) and wakes the
// link's driver (wakeFd()). The sink is never called with a lock held.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Transport.h"

namespace r4sdk::net {

class LinkEngine;

class LinkSink {
 public:
  virtual ~LinkSink() = default;
  virtual void onLinkStarted(LinkEngine&) {}
  virtual void onLinkFrame(LinkEngine& link, const wire::Frame& frame) = 0;
  // The link went down by itself (not after stop()).
  virtual void onLinkClosed(LinkEngine& link, int code, const std::string& detail) = 0;
};

// Bytes that several links share for the frames they are still receiving.
// Thread-safe.
class ByteBudget {
 public:
  explicit ByteBudget(std::size_t limit) : limit_(limit) {}
  // Takes n bytes; false (nothing taken) when that would pass the limit.
  bool take(std::size_t n);
  void give(std::size_t n);
  std::size_t used() const { return used_.load(); }
  std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> used_{0};
};

struct LinkOptions {
  std::size_t sendQueueSize = 1000;  // frames waiting for the socket
  std::size_t sendQueueBytes = 0;    // bytes waiting for the socket (one frame always may); 0 = no bound
  std::uint32_t maxFrame = wire::kDefaultMaxFrame;  // larger sends are refused (the peer would drop the link)
  int pingIntervalMs = 0;  // ping after this long without sending, or without hearing; 0 = never
  int silenceLimitMs = 0;  // the link is dead after this long without a byte; 0 = never
  // When set, the receive buffer's growth beyond its first size is taken from
  // this budget: a frame whose length has arrived takes all it needs before
  // more of its bytes are read. While the budget cannot give it the link
  // reads nothing (the peer's bytes wait in the socket, its sends slow down)
  // and its silence does not count; a frame that needs more than the whole
  // budget closes the link.
  std::shared_ptr<ByteBudget> receiveBudget;
  // A link whose incomplete frame holds budget is dead after this long
  // without a byte; 0 = only the silence limit.
  int partialFrameSilenceMs = 0;
  // A turn of the link's driver (a step and the await after it) reads at
  // most readPerTurn bytes (0: a large batch) and hands on at most
  // framesPerTurn frames (0: all that arrived); a frame that must wait is
  // held, and nothing more is read while one is, so that the peer's further
  // frames wait in the socket (its sends slow down), not in memory.
  std::size_t readPerTurn = 0;
  std::size_t framesPerTurn = 0;
  // Nothing is read or handed on while sent frames wait for the peer's socket.
  bool quietWhileSending = false;
  // Asked before each frame other than a ping or pong is handed on: false
  // holds the frame until `retry` (when it is asked again).
  std::function<bool(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point& retry)>
      mayHandOn;
};

class LinkEngine {
 public:
  // reader holds what arrived after the start-up messages and the kinds the link accepts.
  LinkEngine(std::unique_ptr<Transport> transport, wire::FrameReader reader, LinkOptions options,
             std::weak_ptr<LinkSink> sink);
  ~LinkEngine();
  LinkEngine(const LinkEngine&) = delete;
  LinkEngine& operator=(const LinkEngine&) = delete;

  // The link loop; returns when the link is down or stop() was called.
  void run();
  // The same loop driven by its caller, one thread at a time: start() once;
  // then, again and again, await() tells which events of fd() to wait for
  // (POLLIN / POLLOUT) and for how long at most (ms, -1: no limit), handing
  // on the frames that arrived, and step() does what is due once the wait is
  // over (revents of fd(), woken when wakeFd() was readable). Both return
  // false once the link is down (or stopped); finish() then ends it and
  // reports the end to the sink. resume() goes on as run() does with a link
  // that a caller drove so far, on the calling thread.
  void start();
  bool await(short& events, int& timeoutMs);
  bool step(short revents, bool woken);
  void finish();
  void resume();
  // Lifts the per-turn bounds and the gate and sets the bound of the send
  // queue anew: called by the link's driver, before another one takes over.
  void loosen(std::size_t sendQueueBytes);
  // Whether the link holds a frame it has not handed on yet.
  bool holding() const { return held_.has_value(); }
  int fd() const { return transport_->fd(); }
  int wakeFd() const { return wakeFd_; }
  // Thread-safe. 0, kErrNotConnected, kErrQueueFull, kErrBadArgument (frame above
  // the maximum) or kErrConnectionLost.
  int send(wire::FrameKind kind, std::uint32_t id, const char* data, std::size_t n);
  // Ends run() soon, without onLinkClosed. Thread-safe.
  void stop();
  bool isOpen() const { return !closed_.load(std::memory_order_acquire); }
  // False when the engine could not get its wake-up descriptor (the process
  // is out of descriptors): such an engine cannot be stopped and must not run.
  bool usable() const { return wakeFd_ >= 0; }

 private:
  using Clock = std::chrono::steady_clock;
  // Writes what is queued; under ioMutex_. false on a write error.
  bool flushLocked();
  // Brings what the link holds from the budget in line with its receive
  // buffer and the frame under way.
  enum class Charge { Done, Wait, TooLarge };
  Charge chargeReceiveBuffer();
  // The frame under way needs more than the buffer's first size.
  bool frameHoldsBudget() const;
  // Hands every complete frame to the sink; false on a malformed frame.
  bool dispatch();
  void wake();
  // Whether sent frames wait for the peer's socket while the link must be quiet.
  bool quietNow();

  std::unique_ptr<Transport> transport_;
  wire::FrameReader reader_;
  LinkOptions options_;
  std::weak_ptr<LinkSink> sink_;
  int wakeFd_ = -1;

  std::mutex ioMutex_;
  std::string out_;               // queued bytes not yet written
  std::size_t outPos_ = 0;        // first unwritten byte of out_
  std::deque<std::size_t> ends_;  // end offset in out_ of each queued frame
  bool writeWantsRead_ = false;   // TLS write waits for the socket to be readable
  std::string writeError_;        // set when a write failed; the loop closes the link
  std::string scratch_;           // frame being built for a direct write
  std::atomic<Clock::rep> lastSend_{0};

  std::atomic<bool> stop_{false};
  std::atomic<bool> closed_{false};
  // The loop's own state, touched only by whoever drives the link.
  int code_ = 0;
  std::string detail_;
  Clock::time_point lastRecv_;
  Clock::time_point lastPing_;
  bool readWantsWrite_ = false;
  bool moreToRead_ = false;
  bool waitingForBudget_ = false;
  std::size_t baseCapacity_ = 0;     // receive buffer size that costs no budget
  std::size_t charged_ = 0;          // taken from the receive budget
  std::optional<wire::Frame> held_;  // read, not handed on yet (bounded turn or gate)
  Clock::time_point heldUntil_{};    // when the gate is asked again; epoch: at the next turn
};

}  // namespace r4sdk::net
