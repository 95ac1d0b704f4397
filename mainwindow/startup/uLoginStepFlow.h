#pragma once
// The post-login step mechanics both main windows share: the step queue
// (uStepQueue.h), the wait window TfrmWaitting2 that shows each step's
// progress, the report of a step whose completion never came (wait window,
// status line, application log) and the post of the next step. Which steps
// run, what they are called and what each does is the edition's: its
// TLoginSteps derives from TLoginStepFlow, passes its step codes, names and
// the steps that wait for the user, and runs each step in RunStep. The
// steps both editions do alike are here too: step 100's user folder, logs
// and certificate, and the settlement bill of steps 1521 and 102.

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uStepQueue.h"
#include "platform/core/WindowMessages.h"

namespace fxdesk {

class TfrmWaitting2;

// What the steps of either edition reach of its main window: its services
// and trading core, the program folder, the window itself (owner of the
// steps' windows; it closes to end the program), the certificate PIN dialog
// (true when confirmed) and the client-version check of step 104.
template <class TServices, class TCore>
class ILoginStepWindowOf {
 public:
  virtual ~ILoginStepWindowOf() = default;
  virtual TServices& Services() = 0;
  virtual TCore& Core() = 0;
  virtual const std::filesystem::path& ProgramFolder() const = 0;
  virtual QWidget* Window() = 0;
  virtual bool AskCertificatePin() = 0;
  virtual void CheckClientVersion() = 0;
};

class TLoginStepFlow : public QObject {
  Q_OBJECT

 public:
  // What the flow reaches of the window's services.
  struct TOutlet {
    std::function<bool(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                       platform::LParam lParam)>
        PostToWindow;
    std::function<bool(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)> PostMainMessage;
    // A failure said on the status line and written to the application log.
    std::function<void(std::string_view text)> ReportError;
    // Closes the main window: the program ends as at any close.
    std::function<void()> CloseWindow;
  };
  // The edition's steps. Steps 100 to 105 are the client's own (they build
  // the trading window and show what the user reads or confirms, waiting as
  // long as that takes); every other code names the request it sends, and
  // only such a step is reported when its answer does not come within the
  // step wait. The settlement bill's step (1521) is not cut short: the next
  // step shows the bill, so the sequence waits for it however long it takes;
  // the wait window says what it waits for from the moment it is asked (that
  // the trade link is down, while it is), and once the step wait has passed
  // it offers the trader a way out of the program and a way on without the
  // bill, which then counts as not answered (it stays unconfirmed). A
  // request step that runs when the trade link comes back asks again: what
  // it asked for went with the link.
  struct TStepTable {
    std::vector<std::int32_t> Codes;
    // The name of a step or request in the time-out report and the wait
    // window, for what LoginStepName does not name.
    std::function<std::string(std::int32_t code)> Name;
  };
  static bool IsLocalStep(std::int32_t code) { return code >= 100 && code <= 105; }
  static constexpr std::int32_t kBillStep = 1521;
  static TStepWait StepWaitOf(std::int32_t code) {
    if (IsLocalStep(code)) return TStepWait::None;
    return code == kBillStep ? TStepWait::Told : TStepWait::CutShort;
  }
  // The names of the steps both editions run alike (the local steps and the
  // dictionary query); nullptr for any other code.
  static const char* LoginStepName(std::int32_t code);

  ~TLoginStepFlow() override;

  // Handler of WM_NEXT_STEP.
  void WMNextStep(std::intptr_t wParam);
  // TfrmMain.RunNextLoginStep.
  void RunNextLoginStep();
  // The trade link is usable again (reconnected): the request step the
  // sequence waits on asks again; its request went out on the link that
  // dropped, or while it was down, and no answer will come to it.
  void TradeLinkBack();
  // The trade link went down: the wait window says so until it is back.
  void TradeLinkDown();
  // Shutdown: no later WM_NEXT_STEP runs a step.
  void Close();
  void SetStepWait(int ms) { queue_.SetStepWait(ms); }

  std::int32_t CurrentStep() const { return queue_.CurrentStep(); }
  std::size_t Remaining() const { return queue_.Remaining(); }
  // The steps started so far, in order.
  const std::vector<std::int32_t>& Started() const { return queue_.Started(); }

  // A step's name as the wait window and the time-out report give it.
  std::string StepName(std::int32_t code) const { return name_(code); }

  // TfrmWaitting2 while it exists.
  TfrmWaitting2* WaitWindow() const;

  // Program folder + trimmed fund account, from step 100 on.
  const std::filesystem::path& UserDir() const { return userDir_; }

  // The settlement bill of steps 1521 and 102, as the edition's windows
  // show it; unset, its step passes at once.
  struct TBillSeams {
    // Step 1521: the paged settlement-bill query from "-1"; its last page
    // posts the next step.
    std::function<void(std::string_view key)> QueryBill;
    // Step 102: the bill window with the bill file; it posts the next step
    // when it closes.
    std::function<void(const std::filesystem::path& billFile)> ShowBillWindow;
    // The steps went on without the bill: what still comes of its query is
    // the bill page's alone and moves no step.
    std::function<void()> LeaveBill;
  };
  TBillSeams& BillSeams() { return billSeams_; }
  // Between step 1521's query and step 102's window.
  bool BillPending() const { return billPending_; }

 protected:
  TLoginStepFlow(TStepTable steps, TOutlet outlet);

  // What a step does.
  virtual void RunStep(std::int32_t code) = 0;
  // RunStep threw: the sequence stops there; "未知系统错误:" and the text on
  // the status line and in the application log.
  virtual void StepFailed(const std::exception& e);

  void PostNextStep();
  // The wait window, made on first use, shows; what is pending is painted.
  // `then`, when given, runs once the window has drawn itself (the trade
  // window's build that follows keeps the main thread busy).
  void ShowWaitWindow(std::function<void()> then = {});
  void CloseWaitWindow();
  // Ends the sequence: no step follows.
  void ClearSteps() { queue_.Clear(); }

  // Step 100 as both editions begin it: the user folder with the edition's
  // folders below it, made when missing and rid of what writes cut short by
  // a crash left there; the account's order and message logs; the main
  // window named in the session record for the later log-in results; a
  // certificate account's PIN. False when there is no trading: a folder that
  // cannot be made (said in a box that names it) or no PIN; the steps end
  // and the main window, still transparent, closes.
  template <class TServices, class TCore>
  bool PrepareAccount(ILoginStepWindowOf<TServices, TCore>& window,
                      std::initializer_list<std::string_view> folders) {
    TServices& main = window.Services();
    std::string account;
    if (!MakeUserFolder(SessionFundAccount(main.Session()), folders, account)) {
      window.Window()->close();
      return false;
    }
    window.Core().OpenAccountLogs(account);
    main.Session().Window = main.Handle();
    if (main.Operator().CertRequired == 0 || window.AskCertificatePin()) return true;
    ClearSteps();
    window.Window()->close();
    return false;
  }
  // Step 1521: the bill is asked for when the log-in answer's confirmation
  // flag is "1" and it is not pending yet; else the next step.
  void QueryBillStep(std::string_view tabConfirmFlag);
  // Step 102 after the margin centre's site: the pending bill's window (the
  // wait window closes first); else the next step.
  void ShowBillStep();

 private:
  // The user folder of the fund account with the folders below it; account
  // the trimmed fund account. False when a folder could not be made: said,
  // and the steps ended.
  bool MakeUserFolder(std::string_view fundAccount, std::initializer_list<std::string_view> folders,
                      std::string& account);

  void ReportStepProgress(std::int32_t code);
  void StepTimedOut(std::int32_t code);
  void StepStillWaiting(std::int32_t code);
  // A step run again: the bill's step asks for the bill from its first
  // part; any other step runs as it ran.
  void AskStepAgain(std::int32_t code);
  // The trader confirmed leaving on the wait window: no step follows, the
  // wait window and the main window close.
  void LeaveProgram();
  // The trader chose to go on without the bill on the wait window: told
  // where to find it later, the bill step ends unanswered and no bill
  // window follows.
  void GoOnWithoutBill();

  std::function<std::string(std::int32_t code)> name_;
  TOutlet outlet_;
  TStepQueue queue_;
  std::unique_ptr<TfrmWaitting2> wait_;
  std::filesystem::path userDir_;
  TBillSeams billSeams_;
  bool billPending_ = false;
};

// The outlet over an edition's services interface (both have the two posts,
// the status line and the log); errorKind and appLog are that edition's
// status kind and log kind.
template <class Services>
TLoginStepFlow::TOutlet StepOutletOf(Services& services, std::uint8_t errorKind, int appLog) {
  return {[&services](platform::WindowHandle w, std::uint32_t msg, platform::WParam wp, platform::LParam lp) {
            return services.PostToWindow(w, msg, wp, lp);
          },
          [&services](std::uint32_t msg, platform::WParam wp, platform::LParam lp) {
            return services.PostMainMessage(msg, wp, lp);
          },
          [&services, errorKind, appLog](std::string_view text) {
            services.ShowStatusMessage(errorKind, text);
            services.WriteLog(appLog, text);
          },
          {}};
}

// The outlet over an edition's step window: its services, and the window
// that closes.
template <class TServices, class TCore>
TLoginStepFlow::TOutlet StepWindowOutletOf(ILoginStepWindowOf<TServices, TCore>& window,
                                           std::uint8_t errorKind, int appLog) {
  TLoginStepFlow::TOutlet outlet = StepOutletOf(window.Services(), errorKind, appLog);
  outlet.CloseWindow = [&window] { window.Window()->close(); };
  return outlet;
}

}  // namespace fxdesk
