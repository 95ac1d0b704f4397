#pragma once
// Where a synchronous request hands its answer: the answer dispatcher
// (TProcessRecvData.DispatchAnswer) implements this, and the connection
// object calls it on the thread that made the request, before the request
// method returns. Answers that take the callback path reach the same
// dispatcher through the trade-answer queue instead.

#include <cstdint>
#include <string>

class TBizUnpacker;

namespace fxdesk {

class IAnswerDispatcher {
 public:
  virtual ~IAnswerDispatcher() = default;
  // functionNo: the request's number; returnCode: the answer's return code as
  // the error number; unpacker: the answer body opened with the request's own
  // packet format; stamp: the queue's put time ("" for synchronous answers).
  virtual void DispatchAnswer(std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& unpacker,
                              const std::string& stamp) = 0;
};

}  // namespace fxdesk
