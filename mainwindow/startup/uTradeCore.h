#pragma once
// The trading core of the main window, apart from its widgets: the worker and
// log threads with their real handlers, the log writer, the data dictionary,
// the answer dispatcher with the session, report and dictionary answers
// installed, the two link objects, the follow-up engine and the margin pager.
// The main window owns one and reaches it for everything that is not a
// widget; it calls Start once, and Shutdown before its lists go away.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uMemTable.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uRCThreadManager.h"

namespace fxdesk {

class TUpdateProessThread;

inline constexpr std::string_view kProgramStartText = "程序启动";
inline constexpr std::string_view kProgramExitText = "程序退出";
inline constexpr std::string_view kUnknownErrorText = "未知系统错误:";

// A folder the program needs beside it (Log/, res/) that cannot be made:
// start-up cannot go on. The text names the folder.
class EFolderNotWritable : public std::runtime_error {
 public:
  explicit EFolderNotWritable(const std::filesystem::path& folder);
};

class TTradeCore {
 public:
  explicit TTradeCore(IMainWindowServices& main);
  ~TTradeCore();
  TTradeCore(const TTradeCore&) = delete;
  TTradeCore& operator=(const TTradeCore&) = delete;

  // Creates the "Log" folder of the program folder (throws
  // EFolderNotWritable when it cannot), the threads, names
  // the application log and writes "程序启动".
  void Start(const std::filesystem::path& programFolder);

  // Kind 0 application, 1 order, 2 message log; false when nothing was queued.
  bool WriteLog(int kind, std::string_view text);
  // Names the order and message logs of the account (false when the account
  // cannot name a folder).
  bool OpenAccountLogs(std::string_view fundAccount);

  // The trade link: created, configured and connected when it is not up,
  // polled until usable (serving the main thread's messages meanwhile).
  // True when the link is up.
  bool ConnectTrade(const TROperator& op, const TProxyInfo& proxy);
  void CloseTrade();
  int TradeLinkState() const { return tradeLinkState_; }
  void ResetTradeLinkState() { tradeLinkState_ = 3; }
  // The push link, once: false when it did not come up.
  bool ConnectPush(TROperator& op, const TProxyInfo& proxy);
  bool PushLinkUp() const { return pushConnectDone_; }

  // Shutdown in two halves, the main window's own clean-up between them.
  // LogOut: when logged in, 620002 on the push link and 634002 on the trade
  // link. Stop: "程序退出", the callbacks detached, the threads stopped.
  // Errors are swallowed so that the shutdown never stops half-way; the
  // application log gets their text while it still runs. A second call of
  // either does nothing.
  void LogOut(bool loggedIn, const TSessionRecord& session);
  void Stop();

  TFuturesR4Comm* Trade() { return trade_.get(); }
  TFuturesR4Comm* Push() { return push_.get(); }
  TProcessRecvData& Dispatcher() { return recvData_; }
  TMemDB& Dictionary() { return dictionary_; }
  TRCThreadManager& Threads() { return threads_; }
  TFollowUpEngine& FollowUps() { return followUps_; }
  TContractMarginsPager& Margins() { return margins_; }
  // Runs step, writing what it throws to the application log.
  void Guarded(const std::function<void()>& step);
  TUpdateProessThread* UpdateThread() const;
  // The page key of the transfer grid the next transfer query continues from.
  void SetBankReqPosition(std::string position) { bankReqPosition_ = std::move(position); }

 private:
  TRCThreadManager::Factories MakeFactories();
  void PollUntil(const std::function<bool()>& up);
  TPackContext PackContext() const;

  IMainWindowServices& main_;
  std::string bankReqPosition_;
  TFollowUpEngine followUps_;
  TContractMarginsPager margins_;
  TMemDB dictionary_;
  TRCThreadManager threads_;
  std::unique_ptr<TLogWriter> log_;
  TSessionAnswers sessionAnswers_;
  TProcessRecvData recvData_;
  std::unique_ptr<TFuturesR4Comm> trade_;
  std::unique_ptr<TFuturesR4Comm> push_;
  int tradeLinkState_ = 3;
  bool pushConnectDone_ = false;
  bool started_ = false;
  bool loggedOut_ = false;
  bool stopped_ = false;
};

}  // namespace fxdesk
