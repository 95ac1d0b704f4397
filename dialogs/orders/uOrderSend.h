#pragma once
// The last step of an order from an entry, the same in both editions: the
// question "下单确认" when the settings ask for it, the send, and for an
// order that went out its line in the order log, the waiting indicator and
// the periodic refresh that the session's first order starts. An order that
// did not go out (declined, or not taken by the trade link, whose sender has
// said why) leaves no line in the order log and nothing waiting; the caller
// keeps what the trader typed.
//
// Each edition fills the order record's head and builds the order text
// itself (their records differ) and passes its own hooks. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace fxdesk {

enum class TOrderSendResult : std::uint8_t {
  Sent,      // went out on the trade link
  Declined,  // the trader answered No: nothing was sent
  NotSent,   // the trade link did not take it
};

struct TOrderToSend {
  // "合约：…|…|数量：…": shown a part a line in the question, logged as is.
  std::string text;
  // The order source's text that ends the log line ("普通委托", …).
  std::string source;
  // "下单确认" is asked when the settings ask for it, unless a reverse open
  // sends its orders or one-click mode is on.
  bool confirmEntrust = false;
  bool reverseOpenRunning = false;
  bool oneClick = false;
};

class TOrderSendStep {
 public:
  struct THooks {
    // The order log line ("HH:MM:SS ZZZ ->委托单：" text "|" source).
    std::function<void(const std::string& line)> writeOrderLog;
    // The waiting indicator for the order's answer.
    std::function<void()> showWaiting;
    // The periodic refresh of the trade pages; run once, by the first order
    // that goes out.
    std::function<void()> startRefresh;
  };

  explicit TOrderSendStep(THooks hooks) : hooks_(std::move(hooks)) {}

  // parent: the question's window. send hands the order to the trade link
  // and tells whether it went out.
  TOrderSendResult Run(QWidget* parent, const TOrderToSend& order, const std::function<bool()>& send);

 private:
  THooks hooks_;
  bool refreshStarted_ = false;
};

}  // namespace fxdesk
