#pragma once
// The trading core of fxdesk's main window, apart from its widgets: the
// shared core (mainwindow/startup/uTradeCoreBase.h: threads, logs, answer
// dispatcher, links) with the session, report and dictionary answers
// installed, the data dictionary, the follow-up engine and the margin pager.
// The main window owns one and reaches it for everything that is not a
// widget; it calls Start once, and LogOut and Stop when it goes.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "mainwindow/startup/uTradeCoreBase.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uMemTable.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/threads/uRCThreadManager.h"

namespace fxdesk {

class TUpdateProessThread;

// fxdesk's parts of the shared core.
struct TDeskCoreParts {
  using Services = IMainWindowServices;
  using Link = TFuturesR4Comm;
  using Threads = TRCThreadManager;
  using Dispatcher = TProcessRecvData;
};

class TTradeCore : public TTradeCoreOf<TDeskCoreParts> {
 public:
  explicit TTradeCore(IMainWindowServices& main);
  ~TTradeCore() override;

  // The push link came up once (post-login step 100).
  bool PushLinkUp() const { return PushConnectDone(); }

  // When logged in, 620002 on the push link and 634002 on the trade link;
  // each guarded. A second call does nothing.
  void LogOut(bool loggedIn, const TSessionRecord& session);

  TMemDB& Dictionary() { return dictionary_; }
  TFollowUpEngine& FollowUps() { return followUps_; }
  TContractMarginsPager& Margins() { return margins_; }
  TUpdateProessThread* UpdateThread() const;
  // The page key of the transfer grid the next transfer query continues from.
  void SetBankReqPosition(std::string position) { bankReqPosition_ = std::move(position); }

 protected:
  void CreateThreads() override;
  void Started() override;
  std::unique_ptr<TFuturesR4Comm> NewLink() override;

 private:
  static TRCThreadManager::Factories MakeFactories(TTradeCore* core, IMainWindowServices& services);
  TPackContext PackContext() const;

  std::string bankReqPosition_;
  TFollowUpEngine followUps_;
  TContractMarginsPager margins_;
  TMemDB dictionary_;
  TSessionAnswers sessionAnswers_;
  bool loggedOut_ = false;
};

}  // namespace fxdesk
