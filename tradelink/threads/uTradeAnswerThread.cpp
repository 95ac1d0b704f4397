#include "tradelink/threads/uTradeAnswerThread.h"

#include <exception>

namespace fxdesk {

TTradeAnswerThreadProc::TTradeAnswerThreadProc(AnswerDispatch dispatch, platform::LocalClock clock)
    : TBaseProessThread(kTradeAnswerKindText, std::move(clock)), dispatch_(std::move(dispatch)) {}

TTradeAnswerThreadProc::~TTradeAnswerThreadProc() { Stop(); }

void TTradeAnswerThreadProc::Execute() {
  // An answer goes to the main thread as soon as it comes, with no gap since
  // the hand-over before: the main thread asked for it, and a walk of pages
  // asks each page only once the one before is in, so a gap would hold every
  // page of it. Answers that came while the main thread was busy still go
  // together in one hand-over.
  RunWorkerLoop([this](const TQueueNode& node) { ProcessAnswer(node); }, std::chrono::milliseconds{0});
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
