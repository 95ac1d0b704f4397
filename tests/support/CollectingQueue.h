#pragma once
// A queue thread that never runs its own worker: it keeps what it is given
// until the test takes it, so that tests can see what a link or a handler
// queued and in which order.

#include <cstdint>
#include <string>
#include <vector>

#include "tradelink/threads/uCommThread.h"

namespace fxtest {

class CollectingQueue : public ::TBaseProessThread {
 public:
  struct Item {
    std::uint8_t kind;
    std::string bytes;
  };
  ~CollectingQueue() override { Stop(); }
  // Everything queued so far, oldest first; the queue is empty afterwards.
  std::vector<Item> Take() {
    std::vector<Item> out;
    while (QueuedCount() > 0) {
      const TQueueNode& n = ReadNode();
      out.push_back({n.kind, std::string(n.Bytes())});
      AdvanceRead();
    }
    return out;
  }
  // Hands each queued node to handle, oldest first, as the queue's own
  // thread would on the main thread; the queue is empty afterwards.
  template <typename Handler>
  void HandOver(Handler&& handle) {
    while (QueuedCount() > 0) {
      handle(ReadNode());
      AdvanceRead();
    }
  }
};

}  // namespace fxtest
