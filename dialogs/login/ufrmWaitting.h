#pragma once
// The two wait windows. TfrmWaitting: a picture strip the log-in dialog shows
// while the back-end log-in runs. TfrmWaitting2: the post-login progress
// window; the step runner and the answer handlers report into it with
// WM_STEP_PROGRESS (wParam 0 started, 1 succeeded, -1 failed; lParam the step
// or function number). A wait that outlasts the step wait offers the trader
// a way out of the program (btnExit), asked once more before it is taken,
// and a way on without what it waits for (btnEnter). While the link the
// wait depends on is down, the label says so instead of what it waits for.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/MessageForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QProgressBar;

namespace fxdesk {

class TfrmWaitting : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmWaitting(QWidget* parent = nullptr);
  QLabel* img1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

class TfrmWaitting2 : public QWidget, public platform::ui::MessageForm {
  Q_OBJECT

 public:
  // The name of a step or function number in the progress lines.
  using TFunctionNamer = std::function<std::string(std::int32_t functionNo)>;

  // namer: the edition's names (fxdesk's when none is given).
  explicit TfrmWaitting2(QWidget* parent = nullptr, TFunctionNamer namer = {});

  void AddLine(std::string_view text);
  // The label says what the window waits for ("正在等待『name』应答..."),
  // at once or, while the link is said to be down, once it is back.
  void SayWaitingFor(std::string_view name);
  // The link is down (text: the status line's words for it): the label
  // says so until SayLinkBack, which brings back what it said before.
  void SayLinkDown(std::string_view text);
  void SayLinkBack();
  // The WM_STEP_PROGRESS handler.
  void WMStepProgress(platform::WParam wParam, platform::LParam lParam);
  // btnExit and btnEnter show: the wait has no end in sight.
  void OfferLeave();
  // Runs `then` once the shown window has drawn itself, at the latest after
  // kDrawnWaitMs: what follows may keep the main thread busy, and a window
  // mapped but not yet drawn shows as a black box meanwhile. Dropped when
  // the window hides first.
  void AfterDrawn(std::function<void()> then);
  static constexpr int kDrawnWaitMs = 250;
  // btnExit: "即将退出本系统，是否继续？"; Yes runs Leave.
  void btnExitClick();
  // btnEnter: runs GoOn.
  void btnEnterClick();

  // What leaving does (the steps end, the program closes).
  std::function<void()> Leave;
  // What going on without the awaited answer does.
  std::function<void()> GoOn;

  QLabel* img1 = nullptr;
  QLabel* lbl1 = nullptr;
  QProgressBar* pbProgress = nullptr;
  QLabel* lblProgress = nullptr;
  QPlainTextEdit* mmoLog = nullptr;
  // "退出系统" and "进入系统", hidden until OfferLeave.
  QPushButton* btnExit = nullptr;
  QPushButton* btnEnter = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void RunAfterDrawn();

  TFunctionNamer namer_;
  std::function<void()> afterDrawn_;
  bool drawn_ = false;  // painted since it was last shown
  QString said_;        // what lbl1 says while no link is down
  bool linkDown_ = false;
};

}  // namespace fxdesk
