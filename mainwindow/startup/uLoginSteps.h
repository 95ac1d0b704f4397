#pragma once
// The steps between a successful log-in and a usable trading window, run one
// at a time: each WM_NEXT_STEP (wParam the fixed tag value) takes the next
// code off the queue. A step that sends a request leaves the next
// WM_NEXT_STEP to the code that completes it; TfrmWaitting2 shows the
// progress.
//
// Two guards keep the sequence moving exactly once per step:
// - a WM_NEXT_STEP that was already queued when a step started belongs to an
//   earlier step (a second post for the same step) and is ignored, so it
//   cannot make the step after this one start early;
// - a step whose completion never comes is reported failed after the step
//   wait (wait window, status line, application log) and the sequence goes
//   on, so that contracts and positions still load. Steps waiting for the
//   user (the bill and system-message windows) have no such limit.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fxdesk {

class TfrmMain;
class TfrmWaitting2;
class TfrmSysMsg;
class TfrmQueryBill;

// The codes of the post-login steps in their order.
std::vector<std::int32_t> LoginStepCodes();

inline constexpr int kDefaultStepWaitMs = 15000;
inline constexpr std::string_view kRegistrationFailedText = "QRT客户注册失败，程序即将自动退出！\r";

class TLoginSteps : public QObject {
  Q_OBJECT

 public:
  explicit TLoginSteps(TfrmMain& main);
  ~TLoginSteps() override;

  // Handler of WM_NEXT_STEP.
  void WMNextStep(std::intptr_t wParam);
  // TfrmMain.RunNextLoginStep.
  void RunNextLoginStep();
  void SetStepWait(int ms) { stepWaitMs_ = ms; }

  std::int32_t CurrentStep() const { return current_; }
  std::size_t Remaining() const { return queue_.size(); }
  // The steps started so far, in order.
  const std::vector<std::int32_t>& Started() const { return started_; }
  const std::filesystem::path& UserDir() const { return userDir_; }

  TfrmWaitting2* WaitWindow() const;
  TfrmSysMsg* SysMsgWindow() const { return sysMsg_; }
  TfrmQueryBill* BillWindow() const { return bill_; }

 private:
  void RunStep(std::int32_t code);
  void ReportStepProgress(std::int32_t code);
  void PostNextStep();
  void CloseWaitWindow();
  void ArmStepWait(std::int32_t code);
  void StepTimedOut(std::int32_t code, std::uint64_t serial);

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

  TfrmMain& main_;
  std::deque<std::int32_t> queue_;
  std::vector<std::int32_t> started_;
  std::int32_t current_ = 0;
  // Serial of the running step; the barrier of a step carries it.
  std::uint64_t serial_ = 0;
  std::uint64_t barrierPassed_ = 0;
  int stepWaitMs_ = kDefaultStepWaitMs;
  QTimer stepTimer_;
  bool billQueried_ = false;
  std::filesystem::path userDir_;
  std::unique_ptr<TfrmWaitting2> wait_;
  TfrmSysMsg* sysMsg_ = nullptr;   // owned by the main window
  TfrmQueryBill* bill_ = nullptr;  // owned by the main window
};

}  // namespace fxdesk
