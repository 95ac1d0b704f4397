#include "vip/window/startup/uTradeCore.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/core/Dispatcher.h"
#include "platform/core/LocalTime.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/threads/uCommThread.h"

namespace vip {

namespace {

std::string ErrorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "?";
  }
}

}  // namespace

TTradeCore::TTradeCore(IMainWindowServices& main) : main_(main), threads_(main), recvData_(main) {
  InstallSharedAnswers();
}

TTradeCore::~TTradeCore() {
  // Shutdown normally ran already; this only covers a window that never got
  // that far. The callbacks go before the threads they feed.
  if (trade_) trade_->DetachCallbacks();
  if (push_) push_->DetachCallbacks();
  threads_.StopThreads();
}

void TTradeCore::InstallSharedAnswers() {
  using fxdesk::answers::Trimmed;
  auto progress = [this](int result, std::int32_t functionNo) {
    main_.PostToWindow(main_.WaitWindow(), fxdesk::WM_STEP_PROGRESS, result, functionNo);
  };
  recvData_.SetHandler(FN_QUERY_DICTIONARY,
                       [this](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
                         if (errorNo != 0) return;
                         dictionary_.LoadDictionary(u);
                         if (hooks_.DictionaryLoaded) hooks_.DictionaryLoaded(dictionary_);
                       });
  recvData_.SetHandler(
      FN_GET_EXCHANGE_TIME, [this, progress](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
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
        main_.Operator().IdentityInfo = main_.FormState().FNewIdentityInfo;
        main_.ShowStatusMessage(kStatusInfo, kSetIdentityDoneText);
      });
}

void TTradeCore::Start(const std::filesystem::path& programFolder) {
  if (started_) return;
  const std::filesystem::path logDir = programFolder / "Log";
  std::error_code ec;
  std::filesystem::create_directories(logDir, ec);
  if (!std::filesystem::is_directory(logDir)) throw std::runtime_error(logDir.string());

  // Asynchronous answers reach the same dispatcher as the synchronous ones.
  threads_.SetAnswerDispatch(
      [this](std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& u, const std::string& stamp) {
        recvData_.DispatchAnswer(functionNo, returnCode, u, stamp);
      });
  threads_.CreateThreads();
  log_ = std::make_unique<::TLogWriter>(threads_.LogThread(1), threads_.LogThread(2), threads_.LogThread(3));
  log_->OpenAppLog(platform::localNow());
  started_ = true;
  WriteLog(kLogApp, kProgramStartText);
}

bool TTradeCore::WriteLog(int kind, std::string_view text) { return log_ && log_->WriteLog(kind, text); }

bool TTradeCore::OpenAccountLogs(std::string_view fundAccount) {
  return log_ && log_->OpenAccountLogs(fundAccount, platform::localNow());
}

bool TTradeCore::WaitForLink(const std::function<bool()>& up) const {
  // Serves the main thread's messages while it looks, so that the windows
  // stay responsive and the link's posted events arrive.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(linkWaitMs_);
  for (;;) {
    platform::dispatcher().processPending();
    if (up()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool TTradeCore::ConnectTrade(const TROperator& op, const TProxyInfo& proxy) {
  if (trade_ && tradeLinkState_ == 1) return true;
  const bool first = !trade_;
  if (first) {
    trade_ = std::make_unique<TFuturesR4Comm>(&main_);
    trade_->SetAnswerDispatcher(&recvData_);
  }
  trade_->ConfigTradeConnection(op, proxy);
  trade_->CreateTradeConnection();
  if (const int rc = trade_->ConnectTrade(); rc != 0) {
    if (first) WriteLog(kLogApp, std::string(kTradeConnectFailedText) + trade_->GetTradeErrorText(rc));
    return false;
  }
  if (!WaitForLink([this] { return trade_->IsTradeConnected(); })) return false;
  tradeLinkState_ = 1;
  return true;
}

void TTradeCore::CloseTrade() {
  tradeLinkState_ = 3;
  if (!trade_) return;
  trade_->CloseTradeConnection();
  trade_->DetachCallbacks();
  trade_.reset();
}

bool TTradeCore::ConnectPush(TROperator& op, const TProxyInfo& proxy) {
  if (push_ && PushLinkUp()) return true;
  const bool first = !push_;
  if (first) {
    push_ = std::make_unique<TFuturesR4Comm>(&main_);
    push_->SetAnswerDispatcher(&recvData_);
  }
  push_->ConfigPushConnection(op, proxy);
  push_->CreatePushConnection();
  if (const int rc = push_->ConnectPush(); rc != 0) {
    if (first) WriteLog(kLogApp, std::string(kPushConnectFailedText) + push_->GetPushErrorText(rc));
    return false;
  }
  if (!WaitForLink([this] { return push_->IsPushConnected(); })) return false;
  main_.SetLinkIconState(TLinkSide::Push, 0);
  return true;
}

bool TTradeCore::PushLinkUp() const { return push_ && push_->IsPushConnected(); }

void TTradeCore::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    WriteLog(kLogApp, std::string(kUnknownErrorText) + ErrorText(std::current_exception()));
  }
}

void TTradeCore::ClosePush() {
  if (pushClosed_) return;
  pushClosed_ = true;
  tradeLinkState_ = 3;
  if (!PushLinkUp()) return;
  Guarded([&] { push_->CancelSubscription(kCancelOnClose, ISSUE_QUOTE); });
  Guarded([&] { platform::dispatcher().processPending(); });
  Guarded([&] { push_->ClosePushConnection(); });
}

void TTradeCore::LogOut() {
  if (loggedOut_) return;
  loggedOut_ = true;
  Guarded([&] {
    if (trade_) trade_->SendClientInfo('V', 'O', "VIP Logout");
  });
}

void TTradeCore::Stop() {
  if (stopped_) return;
  stopped_ = true;
  Guarded([&] { WriteLog(kLogApp, kProgramExitText); });
  // No callback may feed a queue once its thread is gone.
  Guarded([&] {
    if (trade_) trade_->DetachCallbacks();
    if (push_) push_->DetachCallbacks();
  });
  Guarded([&] { threads_.StopThreads(); });
  log_.reset();
}

}  // namespace vip
