#include "mainwindow/startup/uLoginStepFlow.h"

#include "dialogs/login/ufrmWaitting.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {

TLoginStepFlow::TLoginStepFlow(TStepTable steps, TOutlet outlet)
    : name_(std::move(steps.Name)),
      outlet_(std::move(outlet)),
      queue_(std::move(steps.Codes),
             {[this](std::int32_t code) { RunStep(code); },
              [this](std::int32_t code) { ReportStepProgress(code); },
              [this](std::int32_t code) { StepTimedOut(code); },
              [this](const std::exception& e) { StepFailed(e); }, std::move(steps.WaitsForUser)}) {}

TLoginStepFlow::~TLoginStepFlow() = default;

TfrmWaitting2* TLoginStepFlow::WaitWindow() const { return wait_.get(); }

void TLoginStepFlow::WMNextStep(std::intptr_t wParam) { queue_.WMNextStep(wParam); }

void TLoginStepFlow::RunNextLoginStep() { queue_.RunNext(); }

void TLoginStepFlow::Close() {
  queue_.Close();
  CloseWaitWindow();
}

void TLoginStepFlow::ReportStepProgress(std::int32_t code) {
  if (wait_ && wait_->isVisible()) outlet_.PostToWindow(wait_->handle(), WM_STEP_PROGRESS, 0, code);
}

void TLoginStepFlow::StepTimedOut(std::int32_t code) {
  const std::string text = "『" + name_(code) + "』应答超时，继续后续步骤";
  if (wait_ && wait_->isVisible())
    outlet_.PostToWindow(wait_->handle(), WM_STEP_PROGRESS, static_cast<platform::WParam>(-1), code);
  outlet_.ReportError(text);
}

void TLoginStepFlow::PostNextStep() {
  outlet_.PostMainMessage(WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
}

void TLoginStepFlow::ShowWaitWindow() {
  if (!wait_) wait_ = std::make_unique<TfrmWaitting2>(nullptr, name_);
  wait_->show();
  platform::dispatcher().processPending();
}

void TLoginStepFlow::CloseWaitWindow() {
  if (wait_ && wait_->isVisible()) wait_->close();
}

}  // namespace fxdesk
