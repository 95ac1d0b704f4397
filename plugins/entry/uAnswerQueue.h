#pragma once
// The panel's answer queue: the host hands answers, reports and its own
// traffic to DllModuleDeal on its receive thread; they are copied here under
// one lock and handed to the main thread, where the dispatcher reads them in
// the order they came. One posted drain serves any number of queued items.

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace orderplug {

class TTradeAnswerThreadProc {
 public:
  struct TItem {
    std::int32_t functionNo = 0;
    std::int32_t returnCode = 0;
    std::string stamp;  // "HH:MM:SS ZZZ ->" at queue time
    std::string body;
  };
  using Handler = std::function<void(const TItem&)>;

  // receiver: the main-thread object whose event loop runs the handler; it
  // must own this queue, so that a drain never outlives it.
  TTradeAnswerThreadProc(QObject* receiver, Handler handler);

  // Any thread: copies the bytes; false when stopped or given no data.
  bool PushAnswer(const void* data, std::int32_t length, std::int32_t returnCode, std::int32_t functionNo);
  // Main thread: hands every queued item to the handler.
  void Drain();
  // Drops what is queued; later pushes are refused.
  void Stop();
  std::size_t Pending() const;

 private:
  QObject* receiver_;
  Handler handler_;
  mutable std::mutex mutex_;
  std::deque<TItem> items_;
  bool drainPosted_ = false;
  bool stopped_ = false;
};

// "HH:MM:SS ZZZ ->" of the local time now.
std::string TimeStamp();

}  // namespace orderplug
