#include "tradelink/threads/uTradeAnswerThread.h"

#include <exception>

namespace fxdesk {

TTradeAnswerThreadProc::TTradeAnswerThreadProc(AnswerDispatch dispatch, platform::LocalClock clock)
    : TBaseProessThread(kTradeAnswerKindText, std::move(clock)), dispatch_(std::move(dispatch)) {}

TTradeAnswerThreadProc::~TTradeAnswerThreadProc() { Stop(); }

void TTradeAnswerThreadProc::Execute() {
  RunWorkerLoop([this](const TQueueNode& node) { ProcessAnswer(node); });
}

void TTradeAnswerThreadProc::ProcessAnswer(const TQueueNode& node) {
  std::string failure;
  try {
    TBizUnpacker& unpacker = reader_.Open(node.Bytes());
    if (dispatch_) dispatch_(node.tagA, node.tagB, unpacker, node.StampText());
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
  }
  LogError(KindText() + failure + ",iFuncID:" + std::to_string(node.tagA));
}

}  // namespace fxdesk
