#pragma once
// Worker-thread queues. Producers on any thread put a copy of an item into a
// thread's ring of nodes and wake the thread; the thread takes the items one by
// one in arrival order. Queue threads hand each item to the main thread with a
// synchronised call through the platform dispatcher, so the handlers and the
// lists they touch need no lock. The log threads use the same ring but write
// their files on their own thread.
//
// The ring: nodes in a circular singly linked list under one lock. The read
// node is the oldest waiting item, the write node is always free; the ring is
// empty when both are the same node. A put that finds no free node after the
// write node inserts one, so the ring grows to the largest backlog it has seen
// and keeps its nodes and buffers for reuse: a put in the steady state costs
// one copy and no allocation, and what a growing put allocates it allocates
// outside the lock. The consumer takes the waiting items without the lock and
// gives their nodes back in groups; a put wakes the thread only when it sleeps
// for want of items.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/LocalTime.h"

// Item kinds carried in a queue node.
enum TQueueItemKind : std::uint8_t {
  qkQuote = 0,           // 312-byte contract quote record
  qkArbitQuote = 1,      // 128-byte combination quote record
  qkEntrustReport = 2,   // 232-byte order report record
  qkBusinessReport = 3,  // 248-byte fill report record
  qkAnswer = 4,          // body of a received message; tag A function number, tag B return code
  qkLogRecord = 5,       // bytes of one log record
};

// Length of the put time stamp "HH:MM:SS ZZZ ->" kept in every node.
inline constexpr std::size_t kQueueStampLength = 15;

struct TQueueNode {
  std::unique_ptr<char[]> data;  // the item's copy; grown on demand, never shrunk
  std::int32_t capacity = 0;     // bytes allocated at data
  std::int32_t length = 0;       // bytes of the current item
  std::int32_t tagA = 0;         // function number of an answer, else 0
  std::int32_t tagB = 0;         // return code of an answer, else 0
  std::uint8_t kind = 0;         // TQueueItemKind
  char stamp[16] = {};           // "HH:MM:SS ZZZ ->", NUL-padded
  TQueueNode* next = nullptr;

  std::string_view Bytes() const { return {data.get(), static_cast<std::size_t>(length)}; }
  std::string StampText() const;
};

// The ring of nodes with its lock; no thread of its own.
class TQueueRing {
 public:
  explicit TQueueRing(platform::LocalClock clock = platform::localNow);
  ~TQueueRing();
  TQueueRing(const TQueueRing&) = delete;
  TQueueRing& operator=(const TQueueRing&) = delete;

  // Puts a copy of the bytes with kind, tags and the put time. False (and the
  // ring as it was) when the item cannot be stored: longer than 2^31-1 bytes,
  // or out of memory. consumerAsleep, when given, tells whether the consumer
  // was asleep waiting for an item (SetConsumerAsleepLocked) when the item
  // went in: whether it must be woken.
  bool Put(const void* data, std::size_t length, std::uint8_t kind, std::int32_t tagA, std::int32_t tagB,
           bool* consumerAsleep = nullptr);

  // Consumer side. ReadNode is the oldest waiting item (only valid while the
  // ring is not empty); the producers never write it, so the consumer may read
  // it without the lock. Advance releases it to the producers.
  bool Empty() const;
  TQueueNode& ReadNode() const { return *read_; }
  // Returns whether more items wait.
  bool Advance();
  // The write node now: the items from the read node up to it wait. The
  // producers touch none of those nodes, nor the links between them, until
  // they are released, so the consumer may walk them (next) without the lock.
  const TQueueNode* End() const;
  // The consumer has handled the next item it walked to; it stays in the
  // ring until released, but no longer counts as queued (QueuedCount).
  void MarkHandled() {
    handled_.store(handled_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  // Releases `count` handled items from the read node on to the producers,
  // under one lock; returns End() as it is then.
  const TQueueNode* Release(std::size_t count);

  // Frees every node but one and leaves that one as an empty ring. Only while
  // no consumer is working on the waiting items (no hand-over under way).
  void Clear();

  std::mutex& Mutex() const { return mutex_; }
  bool EmptyLocked() const { return read_ == write_; }
  // Whether the consumer sleeps waiting for an item; set under the lock by
  // the consumer around its wait.
  void SetConsumerAsleepLocked(bool asleep) { consumerAsleep_ = asleep; }

  // Inspection (tests, diagnostics). QueuedCount: the items not yet handled,
  // the one a handler has in hand among them.
  std::size_t NodeCount() const;
  std::size_t QueuedCount() const;
  // Capacities of the nodes, starting at the read node.
  std::vector<std::int32_t> NodeCapacities() const;

 private:
  void FreeAll();

  mutable std::mutex mutex_;
  TQueueNode* read_ = nullptr;
  TQueueNode* write_ = nullptr;
  bool consumerAsleep_ = false;
  // Items from the read node on that the consumer handled and has not
  // released yet (written by the consumer alone).
  std::atomic<std::size_t> handled_{0};
  platform::LocalClock clock_;
  bool localNow_ = false;  // clock_ is the program's own clock (platform::localNow)
};

// Base of every queue thread. The thread is created suspended and starts at
// the first put (or Resume). Derived classes give Execute their loop and call
// Stop() in their destructor, before their own members go away.
class TBaseProessThread {
 public:
  // kindText prefixes the application-log record of a failed handler, e.g.
  // "交易应答处理异常: ".
  explicit TBaseProessThread(std::string kindText = {}, platform::LocalClock clock = platform::localNow);
  virtual ~TBaseProessThread();
  TBaseProessThread(const TBaseProessThread&) = delete;
  TBaseProessThread& operator=(const TBaseProessThread&) = delete;

  // Puts a copy of the bytes and wakes the thread; any thread. False when the
  // item could not be queued (nothing is queued then).
  bool PushData(const void* data, std::size_t length, std::uint8_t kind, std::int32_t tagA,
                std::int32_t tagB);
  bool PushKind(const void* data, std::size_t length, std::uint8_t kind) {
    return PushData(data, length, kind, 0, 0);
  }

  void ClearQueue() { ring_.Clear(); }
  void Lock() { ring_.Mutex().lock(); }
  void Unlock() { ring_.Mutex().unlock(); }

  // Thread control. Resume starts a suspended thread and wakes a sleeping one.
  void Resume();
  void Terminate();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  // Waits until the thread has ended. On the main thread it keeps running the
  // dispatcher's pending tasks meanwhile, so a synchronised call the thread is
  // making can complete.
  void WaitFor();
  // Terminate, resume, wait.
  void Stop();
  bool Started() const { return started_.load(std::memory_order_acquire); }

  const std::string& KindText() const { return kindText_; }
  // Receives the application-log text of a failed handler (on the main thread).
  void SetErrorLog(std::function<void(std::string_view)> log) { errorLog_ = std::move(log); }

  std::size_t NodeCount() const { return ring_.NodeCount(); }
  std::size_t QueuedCount() const { return ring_.QueuedCount(); }
  std::vector<std::int32_t> NodeCapacities() const { return ring_.NodeCapacities(); }

 protected:
  virtual void Execute() {}

  // Sleeps until an item waits (true) or the ring is empty and termination
  // was requested (false).
  bool WaitForItem();
  const TQueueNode& ReadNode() const { return ring_.ReadNode(); }
  // Releases the read node; true when more items wait.
  bool AdvanceRead() { return ring_.Advance(); }

  // Hand-overs begin at most this often: the first item after a quiet spell
  // goes at once, a stream of items goes in batches, so that the main thread
  // wakes a thousand times a second at most rather than once or twice an
  // item.
  static constexpr std::chrono::milliseconds kHandOverGap{1};

  // The loop of a queue thread: until termination, the items are handed to
  // handler on the main thread by synchronised calls, one at a time and in
  // order; one call takes what is waiting for at most kHandOverBudget, then
  // the main thread gets back to its own events. An exception from the
  // handler is logged with the kind text and the item counts as handled.
  // Termination ends the loop after the item in hand; items still queued are
  // dropped. Hand-overs begin at most every gap (kHandOverGap by default).
  void RunWorkerLoop(const std::function<void(const TQueueNode&)>& handler,
                     std::chrono::milliseconds gap = kHandOverGap);
  static constexpr std::chrono::milliseconds kHandOverBudget{4};
  // Handled items go back to the producers in groups of at most this many
  // (and at the end of each hand-over), one lock per group.
  static constexpr std::size_t kReleaseEvery = 32;

  // Writes kind-independent text to the error log (main thread).
  void LogError(std::string_view text) const;

 private:
  void ThreadMain();

  TQueueRing ring_;
  std::condition_variable wake_;
  std::string kindText_;
  std::function<void(std::string_view)> errorLog_;

  std::mutex threadMutex_;
  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::mutex doneMutex_;
  std::condition_variable doneCv_;
  bool done_ = false;
};

// A queue thread whose items go to a handler function on the main thread.
class TQueueWorkerThread : public TBaseProessThread {
 public:
  using Handler = std::function<void(const TQueueNode&)>;
  explicit TQueueWorkerThread(std::string kindText, Handler handler = {},
                              platform::LocalClock clock = platform::localNow);
  ~TQueueWorkerThread() override;
  // Replaces the handler; only before the first put.
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

 protected:
  void Execute() override;

 private:
  Handler handler_;
};

// The same ring without a thread.
class TLocalPriceList {
 public:
  TLocalPriceList() = default;
  void ClearQueue() { ring_.Clear(); }
  void Lock() { ring_.Mutex().lock(); }
  void Unlock() { ring_.Mutex().unlock(); }
  TQueueRing& Ring() { return ring_; }

 private:
  TQueueRing ring_;
};

// Files larger than this after a record are moved aside (10 MiB).
inline constexpr std::uint64_t kLogRollOverSize = 0xA00000;

// Appends one record to a log file: CRLF before it unless the file is empty,
// the file opened and closed for the record. When the old size plus the
// record's length passes rollOverSize, the file is moved to its name without
// ".log" + "YYYYMMDD_hhmmss" of now + ".log"; a move that fails, or whose new
// name exists already, leaves the file in place (the next record tries again).
// False when the file could not be opened or written (the record is lost).
bool AppendLogRecord(const std::filesystem::path& file, std::string_view record, std::uint64_t rollOverSize,
                     const platform::LocalClock& clock);

// A log thread: writes each queued record to its file on its own thread. On
// stop it writes everything still queued before it ends, so the last records
// of a run (the exit record) are never lost.
class TLogThreadProc : public TBaseProessThread {
 public:
  explicit TLogThreadProc(platform::LocalClock clock = platform::localNow,
                          std::uint64_t rollOverSize = kLogRollOverSize);
  ~TLogThreadProc() override;

  void SetFileName(const std::filesystem::path& name);
  std::filesystem::path FileName() const;
  // Queues the record's bytes (GBK, possibly scrambled) with kind 5.
  bool AddLog(std::string_view record) { return PushKind(record.data(), record.size(), qkLogRecord); }
  // Told on the log thread, once for each file, that a record could not be
  // written to it (the record is lost).
  void SetWriteFailed(std::function<void(const std::filesystem::path& file)> failed);

 protected:
  void Execute() override;

 private:
  mutable std::mutex nameMutex_;
  std::filesystem::path fileName_;
  std::function<void(const std::filesystem::path&)> writeFailed_;  // under nameMutex_
  std::filesystem::path failedFile_;                               // the log thread's
  platform::LocalClock clock_;
  std::uint64_t rollOverSize_;
};
