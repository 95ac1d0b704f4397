#pragma once
// The trading core of the VIP main window, apart from its widgets: fxdesk's
// shared core (mainwindow/startup/uTradeCoreBase.h: threads, logs, answer
// dispatcher, links) over the VIP's own link class, six threads and answer
// dispatcher, with the answers the log-in steps share with fxdesk installed
// (dictionary, exchange clocks, system messages, identity text), and the
// VIP's shutdown. The main window owns one and reaches it for everything
// that is not a widget.
//
// Differs from fxdesk's: every link wait is for the link's connect time-out,
// a first failed connect call is logged, the push link counts as up only
// while it is connected, and the log-out is 1060 "VIP Logout".

#include <functional>
#include <string>
#include <string_view>

#include "mainwindow/startup/uTradeCoreBase.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/threads/uRCThreadManager.h"
#include "vip/toolkit/uMemTable.h"

namespace vip {

using fxdesk::kProgramExitText;
using fxdesk::kProgramStartText;
using fxdesk::kPushConnectFailedText;
using fxdesk::kTradeConnectFailedText;
using fxdesk::kUnknownErrorText;
inline constexpr std::string_view kSetIdentityDoneText = "『设置预留验证信息』成功";
inline constexpr std::string_view kSetIdentityFailText = "『设置预留验证信息』失败：";

// The VIP's parts of the shared core.
struct TVipCoreParts {
  using Services = IMainWindowServices;
  using Link = TFuturesR4Comm;
  using Threads = TRCThreadManager;
  using Dispatcher = TProcessRecvData;
};

class TTradeCore : public fxdesk::TTradeCoreOf<TVipCoreParts> {
 public:
  // What the core's answers do in the window.
  struct THooks {
    // The dictionary was loaded (the price and trade grids take it).
    std::function<void(const TMemDB&)> DictionaryLoaded;
    // The system-messages answer's bill date ("yyyy-mm-dd").
    std::function<void(const std::string&)> SetBillDayDate;
  };

  explicit TTradeCore(IMainWindowServices& main);
  ~TTradeCore() override;

  THooks& Hooks() { return hooks_; }

  // The push link is usable now.
  bool PushLinkUp() const { return PushConnected(); }

  // Shutdown, in the order of the window's close and destruction. Each part
  // writes an error to the application log and lets the rest run; a second
  // call does nothing.
  // FormClose: the quote subscription cancelled (620002, cancel type 1,
  // issue 16) and the push connection closed, when the push link is up.
  void ClosePush();
  // CloseMainForm's first step: 1060 "VIP Logout" when a trade link exists.
  void LogOut();

  TMemDB& Dictionary() { return dictionary_; }

 protected:
  void CreateThreads() override;

 private:
  void InstallSharedAnswers();

  THooks hooks_;
  TMemDB dictionary_;
  bool pushClosed_ = false;
  bool loggedOut_ = false;
};

}  // namespace vip
