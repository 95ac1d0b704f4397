#pragma once
// The trade-answer thread: the callback queues the body of every received
// answer with its function number and return code; on the main thread each
// body is opened with the packet reader its first byte selects and handed to
// the answer dispatcher.

#include <functional>
#include <string>

#include "tradelink/packets/BizPacket.h"
#include "tradelink/threads/uCommThread.h"

namespace fxdesk {

inline constexpr const char* kTradeAnswerKindText = "交易应答处理异常: ";

class TTradeAnswerThreadProc : public TBaseProessThread {
 public:
  // Receives function number, return code, the opened reader and the put
  // time stamp ("HH:MM:SS ZZZ ->"); runs on the main thread.
  using AnswerDispatch = std::function<void(std::int32_t functionNo, std::int32_t returnCode,
                                            TBizUnpacker& unpacker, const std::string& stamp)>;

  explicit TTradeAnswerThreadProc(AnswerDispatch dispatch = {},
                                  platform::LocalClock clock = platform::localNow);
  ~TTradeAnswerThreadProc() override;

  // Only before the first answer is queued.
  void SetAnswerDispatch(AnswerDispatch dispatch) { dispatch_ = std::move(dispatch); }

  // Any thread.
  bool PushAnswer(const void* data, std::size_t length, std::int32_t functionNo, std::int32_t returnCode) {
    return PushData(data, length, qkAnswer, functionNo, returnCode);
  }

  // Main thread: opens and dispatches the item. A failure (a body the reader
  // refuses, an exception of the dispatcher) is written to the error log as
  // the kind text + message + ",iFuncID:" + function number.
  void ProcessAnswer(const TQueueNode& node);

 protected:
  void Execute() override;

 private:
  AnswerDispatch dispatch_;
  TBizPacketReader reader_;  // used on the main thread only
};

}  // namespace fxdesk
