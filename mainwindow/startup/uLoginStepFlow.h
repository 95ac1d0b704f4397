#pragma once
// The post-login step mechanics both main windows share: the step queue
// (uStepQueue.h), the wait window TfrmWaitting2 that shows each step's
// progress, the report of a step whose completion never came (wait window,
// status line, application log) and the post of the next step. Which steps
// run, what they are called and what each does is the edition's: its
// TLoginSteps derives from TLoginStepFlow, passes its step codes, names and
// the steps that wait for the user, and runs each step in RunStep.

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/startup/uStepQueue.h"
#include "platform/core/WindowMessages.h"

namespace fxdesk {

class TfrmWaitting2;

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
  };
  // The edition's steps.
  struct TStepTable {
    std::vector<std::int32_t> Codes;
    // A step's name in the time-out report and the wait window.
    std::function<std::string(std::int32_t code)> Name;
    // Steps that wait for a window the user closes: no step wait.
    std::function<bool(std::int32_t code)> WaitsForUser;
  };

  ~TLoginStepFlow() override;

  // Handler of WM_NEXT_STEP.
  void WMNextStep(std::intptr_t wParam);
  // TfrmMain.RunNextLoginStep.
  void RunNextLoginStep();
  // Shutdown: no later WM_NEXT_STEP runs a step.
  void Close();
  void SetStepWait(int ms) { queue_.SetStepWait(ms); }

  std::int32_t CurrentStep() const { return queue_.CurrentStep(); }
  std::size_t Remaining() const { return queue_.Remaining(); }
  // The steps started so far, in order.
  const std::vector<std::int32_t>& Started() const { return queue_.Started(); }

  // TfrmWaitting2 while it exists.
  TfrmWaitting2* WaitWindow() const;

 protected:
  TLoginStepFlow(TStepTable steps, TOutlet outlet);

  // What a step does.
  virtual void RunStep(std::int32_t code) = 0;
  // RunStep threw: the sequence stops there.
  virtual void StepFailed(const std::exception& e) = 0;

  void PostNextStep();
  // The wait window, made on first use, shows; what is pending is painted.
  void ShowWaitWindow();
  void CloseWaitWindow();
  // Ends the sequence: no step follows.
  void ClearSteps() { queue_.Clear(); }

 private:
  void ReportStepProgress(std::int32_t code);
  void StepTimedOut(std::int32_t code);

  std::function<std::string(std::int32_t code)> name_;
  TOutlet outlet_;
  TStepQueue queue_;
  std::unique_ptr<TfrmWaitting2> wait_;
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
          }};
}

}  // namespace fxdesk
