#pragma once
// What the trading cores of both main windows share, apart from their
// widgets: the worker and log threads with the log writer, the answer
// dispatcher, the two link objects with their connection and the state of
// the trade link, the guarded shutdown steps and the stop. Each edition's
// TTradeCore derives from TTradeCoreOf with its own parts (services, link
// class, thread owner, answer dispatcher) and adds what only it does: the
// answers it installs, how it makes its threads, its log-out.
//
// A link is waited for after its connect call for the edition's link wait,
// serving the main thread's messages meanwhile, so that the windows stay
// responsive and the link's posted state changes arrive.

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Dispatcher.h"
#include "platform/core/LocalTime.h"
#include "tradelink/links/uLinkSide.h"
#include "tradelink/links/uProxyInfo.h"
#include "tradelink/seam/IWindowTexts.h"
#include "tradelink/threads/uCommThread.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {

inline constexpr std::string_view kProgramStartText = "程序启动";
inline constexpr std::string_view kProgramExitText = "程序退出";
inline constexpr std::string_view kUnknownErrorText = "未知系统错误:";

// A folder the program needs (Log/, res/) that cannot be made: start-up
// cannot go on. The text names the folder.
class EFolderNotWritable : public std::runtime_error {
 public:
  explicit EFolderNotWritable(const std::filesystem::path& folder);
};

// Makes folder (and what lies above it) when missing; throws
// EFolderNotWritable when it is no folder afterwards.
void MakeProgramFolder(const std::filesystem::path& folder);

// The text of a caught exception ("?" for one that is no std::exception).
std::string ExceptionText(std::exception_ptr e);

// Looks whether up() holds until it does or waitMs have passed, serving the
// main thread's messages between the looks.
bool WaitForLink(const std::function<bool()>& up, int waitMs);

// Written to the application log with the link's error text when a link
// cannot be connected.
inline constexpr std::string_view kTradeConnectFailedText = "连接服务器失败:";
inline constexpr std::string_view kPushConnectFailedText = "连接M服务器失败:";

// The edition's differences in how its links come up.
struct TLinkStart {
  // How long a link is waited for after its connect call.
  int waitMs = 3000;
  // Written to the application log, with the link's error text, when the
  // first connection of the trade or push link fails or does not become
  // usable; empty: nothing.
  std::string_view tradeConnectFailedText = kTradeConnectFailedText;
  std::string_view pushConnectFailedText = kPushConnectFailedText;
};

// TParts names the edition's types:
//   Services   its main-window services (WriteLog, SetLinkIconState)
//   Link       its link class, a TLinkCore with the Config*Connection of its
//              operator block
//   Threads    its thread owner (CreateThreads, StopThreads, LogThread)
//   Dispatcher its answer dispatcher (an IAnswerDispatcher)
template <class TParts>
class TTradeCoreOf {
 public:
  using TServices = typename TParts::Services;
  using TLink = typename TParts::Link;
  using TThreads = typename TParts::Threads;
  using TDispatcher = typename TParts::Dispatcher;

  TTradeCoreOf(const TTradeCoreOf&) = delete;
  TTradeCoreOf& operator=(const TTradeCoreOf&) = delete;

  // Creates the "Log" folder of the program folder (throws
  // EFolderNotWritable when it cannot), the threads, names the application
  // log and writes "程序启动".
  void Start(const std::filesystem::path& programFolder) {
    if (started_) return;
    MakeProgramFolder(programFolder / "Log");
    CreateThreads();
    // An order or message log that cannot be written is said once a file,
    // on the status line and in the application log.
    for (int n : {2, 3})
      if (TLogThreadProc* thread = threads_.LogThread(n))
        thread->SetWriteFailed([this, alive = std::weak_ptr<int>(alive_)](const std::filesystem::path& file) {
          platform::dispatcher().post([this, alive, text = LogWriteFailedText(file)] {
            if (alive.expired() || stopped_) return;
            main_.ShowStatusMessage(kStatusError, text);
            WriteLog(lkApp, text);
          });
        });
    log_ = std::make_unique<TLogWriter>(threads_.LogThread(1), threads_.LogThread(2), threads_.LogThread(3));
    log_->OpenAppLog(platform::localNow());
    started_ = true;
    WriteLog(lkApp, kProgramStartText);
    Started();
  }

  // Kind 0 application, 1 order, 2 message log; false when nothing was queued.
  bool WriteLog(int kind, std::string_view text) { return log_ && log_->WriteLog(kind, text); }
  // Names the order and message logs of the account (false when the account
  // cannot name a folder).
  bool OpenAccountLogs(std::string_view fundAccount) {
    return log_ && log_->OpenAccountLogs(fundAccount, platform::localNow());
  }

  // The trade link: created, configured and connected when it is not
  // usable, then waited for; true when it is up (the link state is then 1).
  template <class TOperator>
  bool ConnectTrade(const TOperator& op, const TProxyInfo& proxy) {
    if (trade_ && tradeLinkState_ == 1 && trade_->IsTradeConnected()) return true;
    if (!ConnectLink<TLinkSide::Trade>(op, proxy)) return false;
    tradeLinkState_ = 1;
    return true;
  }
  // Closed and freed; a loss this close causes starts no reconnection.
  void CloseTrade() {
    tradeLinkState_ = 3;
    if (!trade_) return;
    trade_->CloseTradeConnection();
    trade_->DetachCallbacks();
    trade_.reset();
  }
  // 1 usable; 3 not connected (at start, after the trade link was closed
  // and once the window closes).
  int TradeLinkState() const { return tradeLinkState_; }
  void SetTradeLinkState(int state) { tradeLinkState_ = state; }

  // The push link: created, configured and connected when it is not up,
  // then waited for; true when it came up (its icon then shows it).
  template <class TOperator>
  bool ConnectPush(TOperator& op, const TProxyInfo& proxy) {
    if (PushConnected()) return true;
    if (!ConnectLink<TLinkSide::Push>(op, proxy)) return false;
    main_.SetLinkIconState(TLinkSide::Push, 0);
    pushConnectDone_ = true;
    return true;
  }
  // The push link exists and is connected now.
  bool PushConnected() const { return push_ && push_->IsPushConnected(); }
  // The push link came up once.
  bool PushConnectDone() const { return pushConnectDone_; }

  // Runs step, writing what it throws to the application log: a shutdown
  // step that fails lets the others run.
  void Guarded(const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
      WriteLog(lkApp, std::string(kUnknownErrorText) + ExceptionText(std::current_exception()));
    }
  }
  // "程序退出", the callbacks detached, the threads stopped; each part
  // guarded. A second call does nothing.
  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    Guarded([&] { WriteLog(lkApp, kProgramExitText); });
    // No callback may feed a queue once its thread is gone.
    Guarded([&] { DetachLinks(); });
    Guarded([&] { StopWorkers(); });
  }

  TLink* Trade() { return trade_.get(); }
  TLink* Push() { return push_.get(); }
  TDispatcher& Dispatcher() { return recvData_; }
  TThreads& Threads() { return threads_; }
  // Tests: how long each link is waited for after its connect call.
  void SetLinkWait(int ms) { linkStart_.waitMs = ms; }

 protected:
  // threadArgs: what the edition's thread owner is made of.
  template <class... TThreadArgs>
  TTradeCoreOf(TServices& main, TLinkStart linkStart, TThreadArgs&&... threadArgs)
      : main_(main),
        linkStart_(linkStart),
        threads_(std::forward<TThreadArgs>(threadArgs)...),
        recvData_(main) {}
  // Shutdown normally ran already; this only covers a window that never got
  // that far.
  virtual ~TTradeCoreOf() { Halt(); }

  // The edition's threads created (suspended), the trade answers handed to
  // the dispatcher.
  virtual void CreateThreads() = 0;
  // After the start: the answers that need the threads installed.
  virtual void Started() {}
  // A link object made on first use, its answers going to the dispatcher.
  virtual std::unique_ptr<TLink> NewLink() {
    auto link = std::make_unique<TLink>(&main_);
    link->SetAnswerDispatcher(&recvData_);
    return link;
  }
  // The callbacks detached before the threads they feed stop. The edition's
  // destructor calls it: the threads' handlers use the edition's members.
  void Halt() {
    DetachLinks();
    StopWorkers();
  }

  TServices& main_;
  TLinkStart linkStart_;
  TThreads threads_;
  std::unique_ptr<TLogWriter> log_;
  // Expires with the core: a task posted by a log thread finds it gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  TDispatcher recvData_;
  std::unique_ptr<TLink> trade_;
  std::unique_ptr<TLink> push_;

 private:
  void DetachLinks() {
    if (trade_) trade_->DetachCallbacks();
    if (push_) push_->DetachCallbacks();
  }
  // The log writer goes first: the threads stop one by one, serving the
  // main thread's queue meanwhile, and a task posted before (a link that
  // came up or went) that writes the log must not reach a log thread that
  // is gone. What was queued for the log threads is still written.
  void StopWorkers() {
    log_.reset();
    threads_.StopThreads();
  }
  // One link made on first use, configured, connected and waited for; a
  // first connect call that fails is logged with the edition's text.
  template <TLinkSide kSide, class TOperator>
  bool ConnectLink(TOperator& op, const TProxyInfo& proxy) {
    constexpr bool kTrade = kSide == TLinkSide::Trade;
    std::unique_ptr<TLink>& link = kTrade ? trade_ : push_;
    const bool first = !link;
    if (first) link = NewLink();
    int rc = 0;
    if constexpr (kTrade) {
      link->ConfigTradeConnection(op, proxy);
      link->CreateTradeConnection();
      rc = link->ConnectTrade();
    } else {
      link->ConfigPushConnection(op, proxy);
      link->CreatePushConnection();
      rc = link->ConnectPush();
    }
    const auto failed = [&](int code) {
      const std::string_view text =
          kTrade ? linkStart_.tradeConnectFailedText : linkStart_.pushConnectFailedText;
      if (first && !text.empty())
        WriteLog(lkApp,
                 std::string(text) + (kTrade ? link->GetTradeErrorText(code) : link->GetPushErrorText(code)));
      return false;
    };
    if (rc != 0) return failed(rc);
    if (WaitForLink([&link] { return kTrade ? link->IsTradeConnected() : link->IsPushConnected(); },
                    linkStart_.waitMs))
      return true;
    // Connected, then gone before it could be used: the reason it went.
    const auto connection = kTrade ? link->GetTradeConnection() : link->GetPushConnection();
    return failed(connection ? connection->GetLastError() : rc);
  }

  int tradeLinkState_ = 3;
  bool pushConnectDone_ = false;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace fxdesk
