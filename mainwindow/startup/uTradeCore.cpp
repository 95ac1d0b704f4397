/*
 * Ties the session, dictionary and report answers, the worker threads and the links into one
 * trading core. The constructor installs the answers that need no thread. Start, in the base
 * class, then calls CreateThreads, opens the log and calls Started, which adds the report answers
 * because their sinks are threads made just before. Synchronous and asynchronous answers both end
 * in recvData_.
 */
#include "mainwindow/startup/uTradeCore.h"

#include "tradelink/links/uPushNumbers.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/reports/uReportAnswers.h"
#include "tradelink/reports/uReportThreads.h"

namespace fxdesk {

TTradeCore::TTradeCore(IMainWindowServices& main)
    : TTradeCoreOf(main, TLinkStart{}, MakeFactories(this, main)), followUps_(main), sessionAnswers_(main) {
  InstallSessionAnswers(recvData_, sessionAnswers_);
  // An answer with an error number leaves the dictionary as it was.
  recvData_.SetOutsideHandler(FN_QUERY_DICTIONARY, [this](TBizUnpacker& u, std::int32_t errorNo) {
    if (errorNo == 0) dictionary_.LoadDictionary(u);
  });
  recvData_.SetRelogin([this](TSessionRecord& session) {
    if (trade_) trade_->ReLogin(&session);
  });
}

// The report thread works with the follow-up engine: it stops before the
// engine goes.
TTradeCore::~TTradeCore() { Halt(); }

TRCThreadManager::Factories TTradeCore::MakeFactories(TTradeCore* core, IMainWindowServices& services) {
  // The makers run once the core is whole (Start).
  TRCThreadManager::Factories f;
  IMainWindowServices* main = &services;
  f.marketPrice = [main] { return std::make_unique<TMarketPriceProessThread>(*main); };
  f.calculate = [main] { return std::make_unique<TCalculateProessThread>(*main); };
  f.update = [core, main] {
    return std::make_unique<TUpdateProessThread>(*main, [core](std::string& error) {
      if (!core->trade_) {
        error = "交易连接未建立";
        return false;
      }
      return core->trade_->LoadHoldsList(&error);
    });
  };
  f.report = [core, main] {
    return std::make_unique<TRealBackProcessThread>(*main, core->followUps_, [core] {
      if (auto* update = core->UpdateThread()) update->RefreshHolds();
    });
  };
  return f;
}

// Null when the manager holds no update thread or one of another type, so callers test the result.
TUpdateProessThread* TTradeCore::UpdateThread() const {
  return dynamic_cast<TUpdateProessThread*>(threads_.UpdateThread());
}

void TTradeCore::CreateThreads() {
  // Start makes the log writer after this call; until then WriteLog returns false and the text is
  // dropped.
  threads_.SetErrorLog([this](std::string_view text) { WriteLog(lkApp, text); });
  threads_.CreateThreads();
  // Asynchronous answers reach the same dispatcher as the synchronous ones.
  threads_.TradeAnswerThread()->SetAnswerDispatch(
      [this](std::int32_t functionNo, std::int32_t returnCode, TBizUnpacker& u, const std::string& stamp) {
        recvData_.DispatchAnswer(functionNo, returnCode, u, stamp);
      });
}

void TTradeCore::Started() {
  TReportSinks sinks;
  sinks.report = threads_.ReportThread();
  sinks.update = threads_.UpdateThread();
  sinks.refreshHolds = [this] {
    if (auto* update = UpdateThread()) update->RefreshHolds();
  };
  InstallReportAnswers(recvData_, main_, sinks, margins_);
}

std::unique_ptr<TFuturesR4Comm> TTradeCore::NewLink() {
  std::unique_ptr<TFuturesR4Comm> link = TTradeCoreOf::NewLink();
  // A source instead of a fixed copy: each call reads the reuse token and the page key as they
  // stand then.
  link->SetPackContextSource([this] { return PackContext(); });
  return link;
}

TPackContext TTradeCore::PackContext() const {
  TPackContext c;
  c.ReuseToken = main_.Operator().ReuseToken;
  c.BankReqPositionStr = bankReqPosition_;
  return c;
}

void TTradeCore::LogOut(bool loggedIn, const TSessionRecord& session) {
  if (loggedOut_) return;
  // Set before the steps, so a call made while they run sends nothing twice.
  loggedOut_ = true;
  if (loggedIn) {
    Guarded([&] {
      if (push_ && push_->IsPushConnected()) push_->CancelSubscription(1, ISSUE_QUOTE);
    });
    // Guarded apart from the step above: a failed unsubscribe must not keep the token session from
    // being closed.
    Guarded([&] {
      if (trade_ && trade_->IsTradeConnected()) trade_->CloseTokenSession(session);
    });
  }
  SetTradeLinkState(3);
}

}  // namespace fxdesk
