#pragma once
// The steps between a successful log-in and a usable trading window, run one
// at a time by the step queue (mainwindow/startup/uStepQueue.h);
// TfrmWaitting2 shows the progress. A step whose completion never comes is
// reported failed after the step wait (wait window, status line, application
// log) and the sequence goes on, so that contracts and positions still load.
// Steps waiting for the user (the bill and system-message windows) have no
// such limit.
//
// What the steps do in the window beyond the services comes through
// ILoginStepWindow, which the main window implements.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uStepQueue.h"

class QWidget;

namespace fxdesk {

class IMainWindowServices;
class TTradeCore;
struct TTradeSettings;
class TfrmWaitting2;
class TfrmSysMsg;
class TfrmQueryBill;

// The codes of the post-login steps in their order.
std::vector<std::int32_t> LoginStepCodes();

inline constexpr std::string_view kRegistrationFailedText = "QRT客户注册失败，程序即将自动退出！\r";

// What the steps do in the window that are not their own.
class ILoginStepWindow {
 public:
  virtual ~ILoginStepWindow() = default;
  virtual IMainWindowServices& Services() = 0;
  virtual TTradeCore& Core() = 0;
  virtual const std::filesystem::path& ProgramFolder() const = 0;
  // The main window: owner of the step's windows; it closes to end the
  // program and turns opaque when the trading view is ready.
  virtual QWidget* Window() = 0;
  // A step that threw: logged and shown.
  virtual void AppException(std::string_view what) = 0;
  virtual void SetApplicationTitle(std::string title) = 0;
  // The certificate PIN dialog; true when confirmed.
  virtual bool AskCertificatePin() = 0;
  // Step 100 with the account's settings read: the components apply them,
  // the window takes its stored place, the push link connects, the price
  // pages load and the shell starts (menus, timers, notice).
  virtual void InitTradeView(const TTradeSettings& settings) = 0;
  // The system-message image stops flashing (its window shows).
  virtual void StopMessageFlash() = 0;
  // Step 102: the margin centre's site (not by button).
  virtual void OpenCfmmcBillSite() = 0;
  // Step 103: the trade view options restored; step 105: the fund bar's
  // refresh counted; step 104: the client version checked.
  virtual void RestoreTradeViewOptions() = 0;
  virtual void CountFundBarRefresh() = 0;
  virtual void CheckClientVersion() = 0;
};

class TLoginSteps : public QObject {
  Q_OBJECT

 public:
  explicit TLoginSteps(ILoginStepWindow& window);
  ~TLoginSteps() override;

  // Handler of WM_NEXT_STEP.
  void WMNextStep(std::intptr_t wParam);
  // TfrmMain.RunNextLoginStep.
  void RunNextLoginStep();
  void SetStepWait(int ms) { queue_.SetStepWait(ms); }

  std::int32_t CurrentStep() const { return queue_.CurrentStep(); }
  std::size_t Remaining() const { return queue_.Remaining(); }
  // The steps started so far, in order.
  const std::vector<std::int32_t>& Started() const { return queue_.Started(); }
  const std::filesystem::path& UserDir() const { return userDir_; }

  TfrmWaitting2* WaitWindow() const;
  TfrmSysMsg* SysMsgWindow() const { return sysMsg_; }
  TfrmQueryBill* BillWindow() const { return bill_; }

 private:
  void RunStep(std::int32_t code);
  void ReportStepProgress(std::int32_t code);
  void PostNextStep();
  void CloseWaitWindow();
  void StepTimedOut(std::int32_t code);

  void RegisterSession();          // 634001
  void QueryDictionary();          // 622101
  void PrepareTradeWindow();       // 100
  void InitTradeWindow();          // end of 100
  void QuerySystemMessages();      // 1016
  void QueryBillStep();            // 1521
  void ShowBillStep();             // 102
  void ShowSysMsgStep();           // 101
  void MakeWindowVisible();        // 103
  void SubscribeSystemMessages();  // part of 103
  void LoadHolds();                // 150302

  ILoginStepWindow& window_;
  IMainWindowServices& main_;
  TStepQueue queue_;
  bool billQueried_ = false;
  std::filesystem::path userDir_;
  std::unique_ptr<TfrmWaitting2> wait_;
  TfrmSysMsg* sysMsg_ = nullptr;   // owned by the main window
  TfrmQueryBill* bill_ = nullptr;  // owned by the main window
};

}  // namespace fxdesk
