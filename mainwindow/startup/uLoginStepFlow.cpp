/*
 * Runs the post-login sequence as a loop through the message queue: the step queue calls RunStep,
 * a finished step posts WM_NEXT_STEP, and its handler gives control back to the queue. Time-outs,
 * failures and retries come in through the callbacks handed over in the constructor. The bill
 * spans two steps joined by billPending_, which the query sets and which showing the bill, or
 * going on without it, clears. Step 100 must set userDir_ before the bill step uses it.
 */
#include "mainwindow/startup/uLoginStepFlow.h"

#include <optional>
#include <stdexcept>

#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/login/ufrmWaitting.h"
#include "mainwindow/startup/uMainFormStart.h"
#include "mainwindow/startup/uTradeCoreBase.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/FileIo.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/Paths.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/MessageBoxes.h"
#include "tradelink/links/uLinkCore.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {

const char* TLoginStepFlow::LoginStepName(std::int32_t code) {
  switch (code) {
    case 622101:
      return "数据字典";
    case 100:
      return "交易界面";
    case 101:
      return "消息通知";
    case 102:
      return "最近帐单";
    case 103:
      return "主界面";
    case 104:
      return "客户端版本";
    case 105:
      return "资金栏";
    default:
      return nullptr;
  }
}

TLoginStepFlow::TLoginStepFlow(TStepTable steps, TOutlet outlet)
    : name_([own = std::move(steps.Name)](std::int32_t code) {
        // Shared names win: 100 reads 交易界面 whatever the table says, while 1528 falls to the table,
        // or reads "1528" when there is no name function.
        if (const char* name = LoginStepName(code)) return std::string(name);
        return own ? own(code) : std::to_string(code);
      }),
      outlet_(std::move(outlet)),
      queue_(std::move(steps.Codes), {[this](std::int32_t code) { RunStep(code); },
                                      [this](std::int32_t code) { ReportStepProgress(code); },
                                      [this](std::int32_t code) { StepTimedOut(code); },
                                      [this](const std::exception& e) { StepFailed(e); },
                                      [](std::int32_t code) { return StepWaitOf(code); },
                                      [this](std::int32_t code) { StepStillWaiting(code); },
                                      [this](std::int32_t code) { AskStepAgain(code); }}) {}

TLoginStepFlow::~TLoginStepFlow() = default;

TfrmWaitting2* TLoginStepFlow::WaitWindow() const { return wait_.get(); }

void TLoginStepFlow::WMNextStep(std::intptr_t wParam) { queue_.WMNextStep(wParam); }

void TLoginStepFlow::RunNextLoginStep() { queue_.RunNext(); }

void TLoginStepFlow::TradeLinkDown() {
  if (wait_) wait_->SayLinkDown(kTradeLinkDownText);
}

void TLoginStepFlow::TradeLinkBack() {
  if (wait_) wait_->SayLinkBack();
  // Code 0 has nothing to repeat, and a local step waits for no answer: 102 is left alone, while
  // 1528 runs again.
  const std::int32_t code = queue_.CurrentStep();
  if (code == 0 || StepWaitOf(code) == TStepWait::None) return;
  queue_.RunAgain();
}

void TLoginStepFlow::AskStepAgain(std::int32_t code) {
  // Running 1521 afresh would find billPending_ set and post the next step, so step 102 would open
  // a bill that has not arrived; the query is repeated directly instead.
  if (code == kBillStep && billPending_) {
    // The bill from its first part: what came of it went with the link.
    if (billSeams_.QueryBill) billSeams_.QueryBill("-1");
    return;
  }
  RunStep(code);
}

void TLoginStepFlow::Close() {
  // The queue closes first, so a message already posted runs no step once the window goes.
  queue_.Close();
  CloseWaitWindow();
}

void TLoginStepFlow::ReportStepProgress(std::int32_t code) {
  if (wait_ && wait_->isVisible()) outlet_.PostToWindow(wait_->handle(), WM_STEP_PROGRESS, 0, code);
}

void TLoginStepFlow::StepTimedOut(std::int32_t code) {
  const std::string text = "『" + name_(code) + "』应答超时，继续后续步骤";
  // wParam -1 marks the time-out where ReportStepProgress sends 0; the error below is reported
  // even with no wait window.
  if (wait_ && wait_->isVisible())
    outlet_.PostToWindow(wait_->handle(), WM_STEP_PROGRESS, static_cast<platform::WParam>(-1), code);
  outlet_.ReportError(text);
}

void TLoginStepFlow::StepStillWaiting(std::int32_t code) {
  if (!wait_ || !wait_->isVisible()) return;
  wait_->SayWaitingFor(name_(code));
  // A wait with no end in sight: the trader may leave instead.
  wait_->OfferLeave();
}

void TLoginStepFlow::LeaveProgram() {
  queue_.Close();
  CloseWaitWindow();
  if (outlet_.CloseWindow) outlet_.CloseWindow();
}

void TLoginStepFlow::GoOnWithoutBill() {
  if (queue_.CurrentStep() != kBillStep || !billPending_) return;
  platform::ui::messageBox(wait_.get(), kBillNotReturnedText, "系统提示", platform::ui::MsgIcon::Information);
  // The bill may have come while the box was up: then it shows as usual.
  if (queue_.CurrentStep() != kBillStep || !billPending_) return;
  // With the flag down, step 102 finds no pending bill and passes without opening a window.
  billPending_ = false;
  if (billSeams_.LeaveBill) billSeams_.LeaveBill();
  StepTimedOut(kBillStep);
  queue_.RunNext();
}

void TLoginStepFlow::StepFailed(const std::exception& e) {
  outlet_.ReportError(std::string(kUnknownErrorText) + e.what());
}

void TLoginStepFlow::PostNextStep() {
  // Posted, not called, so the finishing step returns before the next one starts.
  outlet_.PostMainMessage(WM_NEXT_STEP, static_cast<platform::WParam>(kFixedTagValue), 0);
}

void TLoginStepFlow::ShowWaitWindow(std::function<void()> then) {
  if (!wait_) {
    wait_ = std::make_unique<TfrmWaitting2>(nullptr, name_);
    wait_->Leave = [this] { LeaveProgram(); };
    wait_->GoOn = [this] { GoOnWithoutBill(); };
  }
  wait_->show();
  // Pending events may close the window again, hence the second visibility check: a hidden window
  // would not draw, and the work passed in would be left waiting.
  platform::dispatcher().processPending();
  if (!then) return;
  if (wait_->isVisible())
    wait_->AfterDrawn(std::move(then));
  else
    then();
}

void TLoginStepFlow::CloseWaitWindow() {
  if (wait_ && wait_->isVisible()) wait_->close();
}

bool TLoginStepFlow::MakeUserFolder(std::string_view fundAccount,
                                    std::initializer_list<std::string_view> folders, std::string& account) {
  account = platform::trimBlanks(fundAccount);
  try {
    // The user folder is named only by an account of ASCII letters and digits.
    const std::optional<std::filesystem::path> dir = platform::accountFolder(account);
    if (!dir) throw std::runtime_error("资金帐号不能用作目录名：" + account);
    MakeProgramFolder(*dir);
    for (std::string_view below : folders) MakeProgramFolder(*dir / below);
    // Set after the last folder exists, so a failure leaves the former path in place.
    userDir_ = *dir;
  } catch (const std::exception& e) {
    // The window is still transparent: a box of its own says why it ends.
    const std::string text = e.what();
    outlet_.ReportError(text);
    // Cleared before the box opens, because its event loop can still deliver a posted
    // WM_NEXT_STEP.
    ClearSteps();
    CloseWaitWindow();
    platform::ui::messageBox(nullptr, text, std::string(kStartErrorCaption), platform::ui::MsgIcon::Error);
    return false;
  }
  // What a write cut short by a crash left behind goes before anything is read.
  platform::removeInterruptedWrites(userDir_, true);
  return true;
}

void TLoginStepFlow::QueryBillStep(std::string_view tabConfirmFlag) {
  if (billPending_ || tabConfirmFlag != "1" || !billSeams_.QueryBill) {
    PostNextStep();
    return;
  }
  // Raised before the query goes out, so an answer that comes during the call finds it set.
  billPending_ = true;
  // The bill can take longer than any other step: the wait says so from now.
  if (wait_ && wait_->isVisible()) wait_->SayWaitingFor(name_(kBillStep));
  billSeams_.QueryBill("-1");
}

void TLoginStepFlow::ShowBillStep() {
  if (!billPending_) {
    PostNextStep();
    return;
  }
  CloseWaitWindow();
  // Cleared before the window opens, so a reconnect or GoOnWithoutBill no longer sees a bill
  // outstanding.
  billPending_ = false;
  if (!billSeams_.ShowBillWindow) {
    PostNextStep();
    return;
  }
  billSeams_.ShowBillWindow(userDir_ / "bill.prn");
}

}  // namespace fxdesk
