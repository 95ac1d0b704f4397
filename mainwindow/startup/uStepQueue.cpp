#include "mainwindow/startup/uStepQueue.h"

#include <QPointer>

#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"

namespace fxdesk {

TStepQueue::TStepQueue(std::vector<std::int32_t> codes, THooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), queue_(codes.begin(), codes.end()) {
  stepTimer_.setSingleShot(true);
}

TStepQueue::~TStepQueue() = default;

void TStepQueue::WMNextStep(std::intptr_t wParam) {
  if (wParam != static_cast<std::intptr_t>(kFixedTagValue) || closed_) return;
  // Posted before the running step began: a second note of an earlier step.
  if (barrierPassed_ != serial_) return;
  RunNext();
}

void TStepQueue::RunNext() {
  stepTimer_.stop();
  if (queue_.empty() || closed_) {
    current_ = 0;
    return;
  }
  const std::int32_t code = queue_.front();
  queue_.pop_front();
  current_ = code;
  started_.push_back(code);
  if (hooks_.Starting) hooks_.Starting(code);
  BeginRun(code, hooks_.RunStep);
}

void TStepQueue::RunAgain() {
  if (current_ == 0 || closed_) return;
  stepTimer_.stop();
  BeginRun(current_, hooks_.AskAgain ? hooks_.AskAgain : hooks_.RunStep);
}

void TStepQueue::BeginRun(std::int32_t code, const std::function<void(std::int32_t)>& run) {
  // Everything queued up to now belongs to earlier steps or runs; the
  // barrier marks where the notes of this run begin.
  const std::uint64_t serial = ++serial_;
  platform::dispatcher().post([this, serial, alive = QPointer<TStepQueue>(this)] {
    if (alive && serial_ == serial) barrierPassed_ = serial;
  });
  ArmStepWait(code);
  try {
    if (run) run(code);
  } catch (const std::exception& e) {
    // A failed step (a folder that cannot be made, an answer that cannot be
    // opened) stops the sequence there.
    stepTimer_.stop();
    if (hooks_.Failed) hooks_.Failed(e);
  }
}

void TStepQueue::Clear() {
  queue_.clear();
  stepTimer_.stop();
}

void TStepQueue::Close() {
  Clear();
  closed_ = true;
  current_ = 0;
}

void TStepQueue::ArmStepWait(std::int32_t code) {
  if (!hooks_.WaitOf || hooks_.WaitOf(code) == TStepWait::None || stepWaitMs_ <= 0) return;
  const std::uint64_t serial = serial_;
  stepTimer_.disconnect();
  connect(&stepTimer_, &QTimer::timeout, this, [this, code, serial] { StepTimedOut(code, serial); });
  stepTimer_.start(stepWaitMs_);
}

void TStepQueue::StepTimedOut(std::int32_t code, std::uint64_t serial) {
  if (serial != serial_ || current_ != code) return;
  if (hooks_.WaitOf(code) == TStepWait::Told) {
    if (hooks_.StillWaiting) hooks_.StillWaiting(code);
    return;
  }
  if (hooks_.TimedOut) hooks_.TimedOut(code);
  RunNext();
}

}  // namespace fxdesk
