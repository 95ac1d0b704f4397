#pragma once
// The post-login step queue of both main windows: each WM_NEXT_STEP (wParam
// the fixed tag value) takes the next code off the queue and runs it. A step
// that sends a request leaves the next WM_NEXT_STEP to the code that
// completes it. What a step does is the edition's; the queue only keeps the
// sequence moving exactly once per step:
// - a WM_NEXT_STEP that was already queued when a step started belongs to an
//   earlier step (a second post for the same step) and is ignored, so it
//   cannot make the step after this one start early;
// - a step that waits for a back-end answer which never comes is reported
//   after the step wait and the sequence goes on, unless what follows needs
//   that answer (the settlement bill the next step shows): such a step keeps
//   waiting, and the wait says what it waits for. The other steps (those that
//   build windows or wait for the user to close one) have no such limit;
// - a step whose request was lost (the link it went on dropped) runs again:
//   a note its earlier run had posted before counts no longer, and its step
//   wait starts again.
// A step that throws stops the sequence there.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

namespace fxdesk {

inline constexpr int kDefaultStepWaitMs = 15000;

// How the step wait treats a step.
enum class TStepWait : std::uint8_t {
  // No limit: a step of the client's own, or one that waits for the user.
  None,
  // A step that waits for a back-end answer: after the step wait it is
  // reported and the next step follows.
  CutShort,
  // A step whose answer the following steps need: after the step wait the
  // wait is told, and the step goes on waiting for its answer.
  Told,
};

class TStepQueue : public QObject {
  Q_OBJECT

 public:
  struct THooks {
    std::function<void(std::int32_t code)> RunStep;
    // The step begins (before RunStep): its progress report.
    std::function<void(std::int32_t code)> Starting;
    // The step wait passed without the step's completion; the next step
    // follows at once.
    std::function<void(std::int32_t code)> TimedOut;
    // RunStep threw: the sequence stops.
    std::function<void(const std::exception& e)> Failed;
    // What the step wait does with a step.
    std::function<TStepWait(std::int32_t code)> WaitOf;
    // A step of TStepWait::Told outlasted the step wait; it goes on waiting.
    std::function<void(std::int32_t code)> StillWaiting;
    // The running step asks again (RunAgain); RunStep when unset.
    std::function<void(std::int32_t code)> AskAgain;
  };

  TStepQueue(std::vector<std::int32_t> codes, THooks hooks, QObject* parent = nullptr);
  ~TStepQueue() override;

  // Handler of WM_NEXT_STEP.
  void WMNextStep(std::intptr_t wParam);
  // Runs the next step now (nothing when the queue is empty).
  void RunNext();
  // The running step asks again what it asked for (nothing when no step
  // runs): its earlier run's notes count no longer, its step wait restarts.
  void RunAgain();
  // Ends the sequence: no step follows, the step wait is off.
  void Clear();
  // Shutdown: the sequence ends and no later WM_NEXT_STEP runs a step.
  void Close();
  void SetStepWait(int ms) { stepWaitMs_ = ms; }

  std::int32_t CurrentStep() const { return current_; }
  std::size_t Remaining() const { return queue_.size(); }
  // The steps started so far, in order.
  const std::vector<std::int32_t>& Started() const { return started_; }

 private:
  // The step begins a run under a new serial: the barrier, the step wait,
  // then run (its throw stops the sequence).
  void BeginRun(std::int32_t code, const std::function<void(std::int32_t)>& run);
  void ArmStepWait(std::int32_t code);
  void StepTimedOut(std::int32_t code, std::uint64_t serial);

  THooks hooks_;
  std::deque<std::int32_t> queue_;
  std::vector<std::int32_t> started_;
  std::int32_t current_ = 0;
  // Serial of the running step; the barrier of a step carries it.
  std::uint64_t serial_ = 0;
  std::uint64_t barrierPassed_ = 0;
  int stepWaitMs_ = kDefaultStepWaitMs;
  bool closed_ = false;
  QTimer stepTimer_;
};

}  // namespace fxdesk
