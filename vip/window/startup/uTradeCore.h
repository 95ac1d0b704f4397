#pragma once
// The trading core of the VIP main window, apart from its widgets: the six
// worker threads with their log writer, the data dictionary, the answer
// dispatcher with the answers the log-in steps share with fxdesk installed
// (dictionary, exchange clocks, system messages, identity text), and the two
// link objects. The main window owns one and reaches it for everything that
// is not a widget.
//
// Every link wait is for the link's connect time-out: a connect call waits
// that long for the link to come up, and the look that follows serves the
// main thread's messages for as long again, so a link that is slower than a
// few milliseconds is still used.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tradelink/threads/uLogWriter.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/threads/uRCThreadManager.h"
#include "vip/toolkit/uMemTable.h"

namespace vip {

inline constexpr std::string_view kProgramStartText = "程序启动";
inline constexpr std::string_view kProgramExitText = "程序退出";
inline constexpr std::string_view kUnknownErrorText = "未知系统错误:";
inline constexpr std::string_view kTradeConnectFailedText = "连接服务器失败:";
inline constexpr std::string_view kPushConnectFailedText = "连接M服务器失败:";
inline constexpr std::string_view kSetIdentityDoneText = "『设置预留验证信息』成功";
inline constexpr std::string_view kSetIdentityFailText = "『设置预留验证信息』失败：";

class TTradeCore {
 public:
  // What the core's answers do in the window.
  struct THooks {
    // The dictionary was loaded (the price and trade grids take it).
    std::function<void(const TMemDB&)> DictionaryLoaded;
    // The system-messages answer's bill date ("yyyy-mm-dd").
    std::function<void(const std::string&)> SetBillDayDate;
  };

  explicit TTradeCore(IMainWindowServices& main);
  ~TTradeCore();
  TTradeCore(const TTradeCore&) = delete;
  TTradeCore& operator=(const TTradeCore&) = delete;

  THooks& Hooks() { return hooks_; }

  // Creates the "Log" folder of the program folder (throws
  // std::runtime_error carrying the path when it cannot), the six suspended
  // threads, names the application log and writes "程序启动".
  void Start(const std::filesystem::path& programFolder);

  // Kind 0 application, 1 order, 2 message log; false when nothing was queued.
  bool WriteLog(int kind, std::string_view text);
  // Names the order and message logs of the account (false when the account
  // cannot name a folder).
  bool OpenAccountLogs(std::string_view fundAccount);

  // TfrmMain.OpenTradeConnection's link part: the trade link created,
  // configured and connected when it is not usable; true when it is.
  bool ConnectTrade(const TROperator& op, const TProxyInfo& proxy);
  // Closed and freed; a loss this close causes starts no reconnection.
  void CloseTrade();
  int TradeLinkState() const { return tradeLinkState_; }
  void SetTradeLinkState(int state) { tradeLinkState_ = state; }
  // TfrmMain.OpenPushLink's link part; true when the push link is usable.
  bool ConnectPush(TROperator& op, const TProxyInfo& proxy);
  bool PushLinkUp() const;

  // Shutdown, in the order of the window's close and destruction. Each part
  // writes an error to the application log and lets the rest run; a second
  // call does nothing.
  // FormClose: the quote subscription cancelled (620002, cancel type 1,
  // issue 16) and the push connection closed, when the push link is up.
  void ClosePush();
  // CloseMainForm's first step: 1060 "VIP Logout" when a trade link exists.
  void LogOut();
  // "程序退出", the callbacks detached, the threads stopped one by one.
  void Stop();

  // Runs step, writing what it throws to the application log.
  void Guarded(const std::function<void()>& step);

  TFuturesR4Comm* Trade() { return trade_.get(); }
  TFuturesR4Comm* Push() { return push_.get(); }
  TProcessRecvData& Dispatcher() { return recvData_; }
  TMemDB& Dictionary() { return dictionary_; }
  TRCThreadManager& Threads() { return threads_; }
  // Tests: how long each link is waited for after its connect call.
  void SetLinkWait(int ms) { linkWaitMs_ = ms; }

 private:
  void InstallSharedAnswers();
  bool WaitForLink(const std::function<bool()>& up) const;

  IMainWindowServices& main_;
  THooks hooks_;
  TMemDB dictionary_;
  TRCThreadManager threads_;
  std::unique_ptr<::TLogWriter> log_;
  TProcessRecvData recvData_;
  std::unique_ptr<TFuturesR4Comm> trade_;
  std::unique_ptr<TFuturesR4Comm> push_;
  int tradeLinkState_ = 3;
  int linkWaitMs_ = kConnectWaitMs;
  bool started_ = false;
  bool pushClosed_ = false;
  bool loggedOut_ = false;
  bool stopped_ = false;
};

}  // namespace vip
