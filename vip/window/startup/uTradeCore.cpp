/*
 * Routes the log-in answers by function number into the dictionary, the operator record and the
 * form state, tells the window through hooks and posted messages, and carries out the two shutdown
 * parts. The handlers go in during construction, before CreateThreads can bring any asynchronous
 * answer. They capture this, so the object must outlive the threads. ClosePush and LogOut are each
 * guarded by a flag of their own and do not depend on one another.
 */
#include "vip/window/startup/uTradeCore.h"

#include "platform/core/Dispatcher.h"
#include "platform/core/LocalTime.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uCommThread.h"

namespace vip {

TTradeCore::TTradeCore(IMainWindowServices& main)
    : TTradeCoreOf(main, {kConnectWaitMs, kTradeConnectFailedText, kPushConnectFailedText}, main) {
  InstallSharedAnswers();
}

// The answers' handlers use the dictionary and the hooks: the threads stop
// before they go.
TTradeCore::~TTradeCore() { Halt(); }

void TTradeCore::InstallSharedAnswers() {
  using fxdesk::answers::Trimmed;
  // Posts 1 or -1 with the function number to the wait window, whichever thread the answer is
  // handled on.
  auto progress = [this](int result, std::int32_t functionNo) {
    main_.PostToWindow(main_.WaitWindow(), fxdesk::WM_STEP_PROGRESS, result, functionNo);
  };
  recvData_.SetHandler(FN_QUERY_DICTIONARY,
                       [this](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
                         // A failed answer leaves the dictionary as it was and the hook uncalled;
                         // this handler posts no progress.
                         if (errorNo != 0) return;
                         dictionary_.LoadDictionary(u);
                         if (hooks_.DictionaryLoaded) hooks_.DictionaryLoaded(dictionary_);
                       });
  recvData_.SetHandler(
      FN_GET_EXCHANGE_TIME, [this, progress](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
        // Posted ahead of the error return, so a failed request is reported too, as -1.
        progress(errorNo != 0 ? -1 : 1, FN_GET_EXCHANGE_TIME);
        if (errorNo != 0) return;
        fxdesk::answers::ReadExchangeClockOffsets(u, platform::localNow, main_.FormState().FExchTimeDiff);
      });
  recvData_.SetHandler(FN_QUERY_SYSTEM_MESSAGES,
                       [this, progress](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
                         progress(errorNo != 0 ? -1 : 1, FN_QUERY_SYSTEM_MESSAGES);
                         if (errorNo != 0) return;
                         const auto row = fxdesk::answers::ReadSystemMessages(u);
                         TROperator& op = main_.Operator();
                         op.LastDate = row.LastDate;
                         // An answer without a message clears the old one, while one without a
                         // bill date leaves the date alone.
                         op.SysMessage = row.Message.value_or(std::string());
                         if (row.BillDate && hooks_.SetBillDayDate) hooks_.SetBillDayDate(*row.BillDate);
                       });
  recvData_.SetHandler(FN_QUERY_IDENTITY_INFO,
                       [this, progress](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
                         progress(errorNo != 0 ? -1 : 1, FN_QUERY_IDENTITY_INFO);
                         if (errorNo == 0) main_.Operator().IdentityInfo = Trimmed(u, "remark");
                       });
  recvData_.SetHandler(
      FN_SET_IDENTITY_INFO, [this](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
        if (errorNo != 0) {
          main_.ShowStatusMessage(kStatusError, std::string(kSetIdentityFailText) + Trimmed(u, "error_info"));
          return;
        }
        // The answer does not supply the new text; it comes from the form state, which must still
        // hold what was sent.
        main_.Operator().IdentityInfo = main_.FormState().FNewIdentityInfo;
        main_.ShowStatusMessage(kStatusInfo, kSetIdentityDoneText);
      });
}

// The dispatch is set before the threads are created, so no answer can arrive without a target.
void TTradeCore::CreateThreads() {
  // Asynchronous answers reach the same dispatcher as the synchronous ones.
  threads_.SetAnswerDispatch(
      [this](std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& u, const std::string& stamp) {
        recvData_.DispatchAnswer(functionNo, returnCode, u, stamp);
      });
  threads_.CreateThreads();
}

void TTradeCore::ClosePush() {
  if (pushClosed_) return;
  // Set before the work starts, so a call that comes in while processPending runs below returns at
  // once.
  pushClosed_ = true;
  // The state changes even when the push link is down and nothing is left to cancel.
  SetTradeLinkState(3);
  if (!PushLinkUp()) return;
  Guarded([&] { push_->CancelSubscription(kCancelOnClose, ISSUE_QUOTE); });
  Guarded([&] { platform::dispatcher().processPending(); });
  Guarded([&] { push_->ClosePushConnection(); });
}

void TTradeCore::LogOut() {
  if (loggedOut_) return;
  // Without a trade link nothing is sent, yet the log-out still counts as done.
  loggedOut_ = true;
  Guarded([&] {
    if (trade_) trade_->SendClientInfo('V', 'O', "VIP Logout");
  });
}

}  // namespace vip
