#include "mainwindow/startup/uTradeCore.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/core/Dispatcher.h"
#include "platform/core/Paths.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/reports/uReportAnswers.h"
#include "tradelink/reports/uReportThreads.h"

namespace fxdesk {

namespace {

// A link is polled this many times, this long apart, after its connect.
constexpr int kConnectPolls = 6;
constexpr auto kConnectPollWait = std::chrono::milliseconds(500);
constexpr auto kConnectPollSlice = std::chrono::milliseconds(10);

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

EFolderNotWritable::EFolderNotWritable(const std::filesystem::path& folder)
    : std::runtime_error("文件夹无法创建或写入，程序无法启动：" + folder.string()) {}

TTradeCore::TTradeCore(IMainWindowServices& main)
    : main_(main), followUps_(main), threads_(MakeFactories()), sessionAnswers_(main), recvData_(main) {
  InstallSessionAnswers(recvData_, sessionAnswers_);
  recvData_.SetOutsideHandler(FN_QUERY_DICTIONARY, [this](TBizUnpacker& u, std::int32_t errorNo) {
    if (errorNo == 0) dictionary_.LoadDictionary(u);
  });
  recvData_.SetRelogin([this](TSessionRecord& session) {
    if (trade_) trade_->ReLogin(&session);
  });
}

TTradeCore::~TTradeCore() {
  // Shutdown normally ran already; this only covers a window that never
  // got that far. The callbacks go before the threads they feed.
  if (trade_) trade_->DetachCallbacks();
  if (push_) push_->DetachCallbacks();
  threads_.StopThreads();
}

TRCThreadManager::Factories TTradeCore::MakeFactories() {
  TRCThreadManager::Factories f;
  f.marketPrice = [this] { return std::make_unique<TMarketPriceProessThread>(main_); };
  f.calculate = [this] { return std::make_unique<TCalculateProessThread>(main_); };
  f.update = [this] {
    return std::make_unique<TUpdateProessThread>(main_, [this](std::string& error) {
      if (!trade_) {
        error = "交易连接未建立";
        return false;
      }
      return trade_->LoadHoldsList(&error);
    });
  };
  f.report = [this] {
    return std::make_unique<TRealBackProcessThread>(main_, followUps_, [this] {
      if (auto* update = UpdateThread()) update->RefreshHolds();
    });
  };
  return f;
}

TUpdateProessThread* TTradeCore::UpdateThread() const {
  return dynamic_cast<TUpdateProessThread*>(threads_.UpdateThread());
}

void TTradeCore::Start(const std::filesystem::path& programFolder) {
  if (started_) return;
  const std::filesystem::path logDir = programFolder / "Log";
  std::error_code ec;
  std::filesystem::create_directories(logDir, ec);
  if (!std::filesystem::is_directory(logDir)) throw EFolderNotWritable(logDir);

  threads_.SetErrorLog([this](std::string_view text) { WriteLog(lkApp, text); });
  threads_.CreateThreads();
  // Asynchronous answers reach the same dispatcher as the synchronous ones.
  threads_.TradeAnswerThread()->SetAnswerDispatch(
      [this](std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& u, const std::string& stamp) {
        recvData_.DispatchAnswer(functionNo, returnCode, u, stamp);
      });
  log_ = std::make_unique<TLogWriter>(threads_.LogThread(1), threads_.LogThread(2), threads_.LogThread(3));
  log_->OpenAppLog(platform::localNow());
  started_ = true;
  WriteLog(lkApp, kProgramStartText);

  TReportSinks sinks;
  sinks.report = threads_.ReportThread();
  sinks.update = threads_.UpdateThread();
  sinks.refreshHolds = [this] {
    if (auto* update = UpdateThread()) update->RefreshHolds();
  };
  InstallReportAnswers(recvData_, main_, sinks, margins_);
}

bool TTradeCore::WriteLog(int kind, std::string_view text) { return log_ && log_->WriteLog(kind, text); }

bool TTradeCore::OpenAccountLogs(std::string_view fundAccount) {
  return log_ && log_->OpenAccountLogs(fundAccount, platform::localNow());
}

TPackContext TTradeCore::PackContext() const {
  TPackContext c;
  c.ReuseToken = main_.Operator().ReuseToken;
  c.BankReqPositionStr = bankReqPosition_;
  return c;
}

void TTradeCore::PollUntil(const std::function<bool()>& up) {
  // Serves the main thread's messages between the looks, so that the
  // windows stay responsive and the link's posted state changes arrive.
  for (int i = 0; i < kConnectPolls; ++i) {
    const auto until = std::chrono::steady_clock::now() + kConnectPollWait;
    do {
      platform::dispatcher().processPending();
      if (up()) return;
      std::this_thread::sleep_for(kConnectPollSlice);
    } while (std::chrono::steady_clock::now() < until);
  }
}

bool TTradeCore::ConnectTrade(const TROperator& op, const TProxyInfo& proxy) {
  if (trade_ && tradeLinkState_ == 1 && trade_->IsTradeConnected()) return true;
  if (!trade_) {
    trade_ = std::make_unique<TFuturesR4Comm>(&main_);
    trade_->SetAnswerDispatcher(&recvData_);
    trade_->SetPackContextSource([this] { return PackContext(); });
  }
  trade_->ConfigTradeConnection(op, proxy);
  trade_->CreateTradeConnection();
  if (trade_->ConnectTrade() != 0) return false;
  PollUntil([&] { return trade_->IsTradeConnected(); });
  if (!trade_->IsTradeConnected()) return false;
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
  if (push_ && pushConnectDone_) return true;
  if (!push_) {
    push_ = std::make_unique<TFuturesR4Comm>(&main_);
    push_->SetAnswerDispatcher(&recvData_);
    push_->SetPackContextSource([this] { return PackContext(); });
  }
  push_->ConfigPushConnection(op, proxy);
  push_->CreatePushConnection();
  if (push_->ConnectPush() != 0) return false;
  PollUntil([&] { return push_->IsPushConnected(); });
  if (!push_->IsPushConnected()) return false;
  main_.SetLinkIconState(TLinkSide::Push, 0);
  pushConnectDone_ = true;
  return true;
}

void TTradeCore::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    WriteLog(lkApp, std::string(kUnknownErrorText) + ErrorText(std::current_exception()));
  }
}

void TTradeCore::LogOut(bool loggedIn, const TSessionRecord& session) {
  if (loggedOut_) return;
  loggedOut_ = true;
  if (loggedIn) {
    Guarded([&] {
      if (push_ && push_->IsPushConnected()) push_->CancelSubscription(1, ISSUE_QUOTE);
    });
    Guarded([&] {
      if (trade_ && trade_->IsTradeConnected()) trade_->CloseTokenSession(session);
    });
  }
  tradeLinkState_ = 3;
}

void TTradeCore::Stop() {
  if (stopped_) return;
  stopped_ = true;
  Guarded([&] { WriteLog(lkApp, kProgramExitText); });
  // No callback may feed a queue once its thread is gone.
  Guarded([&] {
    if (trade_) trade_->DetachCallbacks();
    if (push_) push_->DetachCallbacks();
  });
  Guarded([&] { threads_.StopThreads(); });
  log_.reset();
}

}  // namespace fxdesk
